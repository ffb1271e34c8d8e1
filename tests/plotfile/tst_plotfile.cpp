/*
 * Tests the plot recording reader and writer: a header field followed by pairs of a value and a
 * dose, split into fields by commas and line ends. ModelFields and ModelRead restate the field and
 * record-count rules one character at a time, and most reading tests compare ReadPlotFile with
 * them on fixed, shifted, random and large inputs. Other tests check FieldValue::Of's number rule
 * directly and through FieldReader's paths, and the exact text WritePlotHeader and
 * AppendPlotRecord write. Further tests cover the reasons given for failed and short writes, the
 * refusal of anything but regular files, and progress and cancelling. All the files live in m_dir,
 * which every test function shares.
 */
#include "common/FieldReader.h"
#include "common/FieldValue.h"
#include "plotfile/PlotFile.h"

#include "support/FileBytes.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <csignal>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace halvik;

namespace {

// A plain model of the field rules, one character at a time over the whole text.
std::vector<std::string> ModelFields(const std::string& text)
{
    // Fields end at a comma, a CR or an LF, and CR LF counts as one delimiter. Blanks before a
    // field are skipped. A quoted field takes everything up to the next quote, commas and line
    // ends included, and drops whatever follows the closing quote up to the delimiter. A delimiter
    // at the very end of the text starts no field. For example, "1\r\n37,2," gives three fields:
    // "1", "37" and "2".
    const auto isDelimiter = [](char c) { return c == ',' || c == '\r' || c == '\n'; };
    std::vector<std::string> fields;
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Empty text gives no fields. A field is pushed after each delimiter, so "\r\n" alone gives
    // one empty field.
    while (i < n) {
        while (i < n && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::string field;
        // A quote that is never closed takes the rest of the text as one field. So
        // "1\r\n\"5,1\r\n6,2\r\n" has only two fields.
        if (i < n && text[i] == '"') {
            ++i;
            while (i < n && text[i] != '"')
                field += text[i++];
            while (i < n && !isDelimiter(text[i]))
                ++i; // the closing quote and anything after it
        } else {
            while (i < n && !isDelimiter(text[i]))
                field += text[i++];
        }
        if (i < n) {
            const char delimiter = text[i++];
            if (delimiter == '\r' && i < n && text[i] == '\n')
                ++i;
        }
        fields.push_back(field);
    }
    return fields;
}

// The model's reading of a file: the record count, the header field's value, the values only
// (doses are not kept), and whether a counted record lacks its value or its dose.
struct ModelPlot {
    qint64 recordCount = 0;
    double header = 0;
    std::vector<double> values;
    bool endedEarly = false;
};

ModelPlot ModelRead(const std::string& text)
{
    const auto fields = ModelFields(text);
    ModelPlot plot;
    const auto f = qint64(fields.size());
    // With F fields, the count is (F−1)/2 rounded to nearest with ties to even, under the default
    // rounding mode. Examples: F=7 gives 3; F=4 gives 1.5, so 2; F=6 gives 2.5, so 2; F=8 gives
    // 3.5, so 4; F=2 gives 0.5, so 0.
    plot.recordCount = f == 0 ? 0 : qint64(std::nearbyint(double(f - 1) / 2)); // ties to even
    if (plot.recordCount == 0)
        return plot;
    plot.header = FieldValue::Of(fields[0]);
    // Record j has its value in field 2j−1 and its dose in field 2j. With F=4 and a count of 2,
    // record 2 has its value in field 3, but field 4 is missing, so the file ended early with
    // values from fields 1 and 3.
    for (qint64 j = 1; j <= plot.recordCount; ++j) {
        if (2 * j - 1 >= f) {
            plot.endedEarly = true;
            break;
        }
        plot.values.push_back(FieldValue::Of(fields[std::size_t(2 * j - 1)]));
        if (2 * j >= f) {
            plot.endedEarly = true;
            break;
        }
    }
    return plot;
}

// Random text that is mostly the characters the rules care about, with any
// other byte mixed in.
std::string RandomText(std::mt19937& random, std::size_t maxLength)
{
    // Digits, commas and CR LF appear more than once, so they are drawn more often. The letters
    // are those that start exponents, hexadecimal and octal.
    static const std::string alphabet = "0123456789012345.,,,-+ \t\r\n\r\n\"&HhOoEeDdx";
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> percent(0, 99);
    // The length is drawn from 0 to maxLength inclusive, so empty text is possible.
    std::string text(length(random), '\0');
    for (char& c : text)
        c = percent(random) < 10 ? char(anyByte(random)) : alphabet[pick(random)];
    return text;
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too, not only a failed open.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The two overloads turn the model's values and the reader's values into one list type, so that
// they can be compared with ==.
QList<double> ToList(const std::vector<double>& values)
{
    return QList<double>(values.begin(), values.end());
}

QList<double> ToList(const RecordValues& values)
{
    return QList<double>(values.begin(), values.end());
}

// How a reading of `text` differs from the model's (the same doubles, not
// ones within QCOMPARE's tolerance); empty when it does not.
QString DifferenceFromModel(const PlotData& data, const std::string& text)
{
    const ModelPlot model = ModelRead(text);
    QStringList differences;
    if (data.recordCount != model.recordCount)
        differences << QStringLiteral("%1 records, the model %2").arg(data.recordCount).arg(model.recordCount);
    if (data.header != model.header)
        differences << QStringLiteral("header %1, the model %2").arg(data.header, 0, 'g', 17).arg(model.header, 0, 'g', 17);
    if (ToList(data.values) != ToList(model.values))
        differences << QStringLiteral("other values");
    if (data.endedEarly != model.endedEarly)
        differences << QStringLiteral("ended early: %1, the model %2").arg(data.endedEarly).arg(model.endedEarly);
    return differences.join(QStringLiteral("; "));
}

} // namespace

// QCOMPARE takes doubles as equal within a relative 1e-12; these must be the same double.
#define COMPARE_EXACTLY(actual, expected)                                                        \
    do {                                                                                         \
        const double a_ = (actual);                                                              \
        const double e_ = (expected);                                                            \
        QVERIFY2(a_ == e_, qPrintable(QStringLiteral("%1 is not %2").arg(a_, 0, 'g', 17).arg(e_, 0, 'g', 17))); \
    } while (false)

class TestPlotFile : public QObject {
    Q_OBJECT

private slots:
    void readFixture_data();
    void readFixture();
    void fieldValue_data();
    void fieldValue();
    void unopenableFileReadsAsNothing();
    void headerIsTheModeAndCrLf_data();
    void headerIsTheModeAndCrLf();
    void recordText_data();
    void recordText();
    void recordTextIgnoresTheLocale();
    void appendCreatesAMissingFileWithoutHeader();
    void failingWriteReportsTheReason_data();
    void failingWriteReportsTheReason();
    void shortWriteNamesItsCause_data();
    void shortWriteNamesItsCause();
    void randomRecordsRoundTrip();
    void fieldsStraddlingBlocksReadTheSame();
    void arbitraryBytesReadAsTheModelSays();
    void recordsAtEveryPlaceReadAsTheModelSays_data();
    void recordsAtEveryPlaceReadAsTheModelSays();
    void plausibleRecordsReadAsTheModelSays();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void readingTellsItsProgressAndStops_data();
    void readingTellsItsProgressAndStops();

private:
    // One temporary folder for the whole test object, removed when it is destroyed. Tests reuse
    // file names in it and write each file afresh.
    QTemporaryDir m_dir;
};

// Each row gives the bytes, the expected record count, the header, the values and the early end.
// Row names give F, the field count that the rounding rule works from.
void TestPlotFile::readFixture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("recordCount");
    QTest::addColumn<double>("header");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<bool>("endedEarly");

    const QList<double> none;
    QTest::newRow("fresh header, F=1") << QByteArray("1\r\n") << qint64(0) << 0.0 << none << false;
    QTest::newRow("empty file, F=0") << QByteArray() << qint64(0) << 0.0 << none << false;
    QTest::newRow("header and three records, F=7")
        << QByteArray("1\r\n37,1.924\r\n1,.052\r\n25,1.3\r\n") << qint64(3) << 1.0
        << QList<double>{37, 1, 25} << false;
    QTest::newRow("last line only a value, F=4 rounds up")
        << QByteArray("2\r\n10,.52\r\n20\r\n") << qint64(2) << 2.0 << QList<double>{10, 20} << true;
    QTest::newRow("last line only a value, F=6 rounds down")
        << QByteArray("2\r\n10,.52\r\n20,1.04\r\n30\r\n") << qint64(2) << 2.0
        << QList<double>{10, 20} << false;
    QTest::newRow("F=8 rounds up to 4") << QByteArray("3\r\n1,1\r\n2,2\r\n3,3\r\n4\r\n") << qint64(4)
                                        << 3.0 << QList<double>{1, 2, 3, 4} << true;
    QTest::newRow("F=2 rounds down to 0") << QByteArray("1\r\n5\r\n") << qint64(0) << 0.0 << none
                                          << false;
    // "abc" has no number in it and reads as 0, but it still counts as a field, so the record
    // stays.
    QTest::newRow("letters where a value belongs")
        << QByteArray("1\r\nabc,1\r\n5,2\r\n") << qint64(2) << 1.0 << QList<double>{0, 5} << false;
    // A number ends at the first character that cannot continue it: "12abc" gives 12, and the
    // second point in "1.2.3" gives 1.2.
    QTest::newRow("number then letters") << QByteArray("1\r\n12abc,1\r\n1.2.3,2\r\n") << qint64(2)
                                         << 1.0 << QList<double>{12, 1.2} << false;
    QTest::newRow("space after the comma, two records on a line")
        << QByteArray("1\r\n5,.1, 7,.2\r\n") << qint64(2) << 1.0 << QList<double>{5, 7} << false;
    QTest::newRow("blanks inside a value") << QByteArray("1\r\n1 2\t3,1\r\n- 4,1\r\n") << qint64(2)
                                           << 1.0 << QList<double>{123, -4} << false;
    // The quoted "3,9" is one field. Inside it the comma still ends the number, so its value is 3.
    QTest::newRow("quoted field with a comma")
        << QByteArray("1\r\n\"3,9\",1\r\n  \"4\",2\r\n") << qint64(2) << 1.0 << QList<double>{3, 4}
        << false;
    QTest::newRow("quote never closed runs to the end")
        << QByteArray("1\r\n\"5,1\r\n6,2\r\n") << qint64(0) << 0.0 << none << false;
    QTest::newRow("hexadecimal and octal") << QByteArray("1\r\n&H1F,1\r\n&o17,2\r\n") << qint64(2)
                                           << 1.0 << QList<double>{31, 15} << false;
    QTest::newRow("exponent with D and E") << QByteArray("1\r\n1.5D2,1\r\n2e-1,1\r\n") << qint64(2)
                                           << 1.0 << QList<double>{150, 0.2} << false;
    QTest::newRow("signs") << QByteArray("1\r\n-5,1\r\n+6,1\r\n") << qint64(2) << 1.0
                           << QList<double>{-5, 6} << false;
    QTest::newRow("LF line ends") << QByteArray("4\n37,1.924\n1,.052\n") << qint64(2) << 4.0
                                  << QList<double>{37, 1} << false;
    QTest::newRow("lone CR line ends") << QByteArray("1\r37,1\r2,1\r") << qint64(2) << 1.0
                                       << QList<double>{37, 2} << false;
    // The empty line is an empty field with value 0. The fields are "1", "", "5" and "1", so F=4
    // and there are 2 records. The values are 0 and 1, and the second record lacks its dose.
    QTest::newRow("empty line is one empty field")
        << QByteArray("1\r\n\r\n5,1\r\n") << qint64(2) << 1.0 << QList<double>{0, 1} << true;
    QTest::newRow("record split over two lines")
        << QByteArray("1\r\n5\r\n1\r\n6,2\r\n") << qint64(2) << 1.0 << QList<double>{5, 6} << false;
    QTest::newRow("no line end after the last record")
        << QByteArray("1\r\n37,2") << qint64(1) << 1.0 << QList<double>{37} << false;
    // Without the trailing comma rule there would be a fourth field, F would be 4 and there would
    // be 2 records.
    QTest::newRow("comma at the end of the file starts no field")
        << QByteArray("1\r\n37,2,") << qint64(1) << 1.0 << QList<double>{37} << false;
    QTest::newRow("header rounds later, read as written")
        << QByteArray("2.5\r\n1,1\r\n") << qint64(1) << 2.5 << QList<double>{1} << false;
    // The reader works plain numbers out itself up to these lengths; the
    // first ones past them are read by the full rule, to the same doubles.
    QTest::newRow("8 digits, then 9")
        << QByteArray("1\r\n99999999,1\r\n123456789,1\r\n") << qint64(2) << 1.0
        << QList<double>{99999999, 123456789} << false;
    // 2^53 + 1 is not a double, and the nearest even one is 2^53 itself. The 19- and 20-digit
    // values are given by their nearest doubles.
    QTest::newRow("2^53, 2^53 + 1, 19 and 20 digits")
        << QByteArray("1\r\n9007199254740992,1\r\n9007199254740993,1\r\n1234567890123456789,1\r\n"
                      "12345678901234567890,1\r\n")
        << qint64(4) << 1.0
        << QList<double>{9007199254740992.0, 9007199254740992.0, 1234567890123456789.0, 12345678901234567890.0}
        << false;
    QTest::newRow("leading zeros") << QByteArray("1\r\n00000000,1\r\n000000007,1\r\n") << qint64(2) << 1.0
                                   << QList<double>{0, 7} << false;
    // A sign without digits gives 0, the same as an empty field.
    QTest::newRow("signs on whole numbers")
        << QByteArray("1\r\n+7,1\r\n-7,1\r\n-0,1\r\n+,1\r\n-,1\r\n") << qint64(5) << 1.0
        << QList<double>{7, -7, 0, 0, 0} << false;
    QTest::newRow("fractions at the edges")
        << QByteArray("1\r\n.5,1\r\n-.25,1\r\n5.,1\r\n0.1234567890123456789,1\r\n") << qint64(4) << 1.0
        << QList<double>{0.5, -0.25, 5, 0.1234567890123456789} << false;
    QTest::newRow("exponents after digits")
        << QByteArray("1\r\n1E3,1\r\n25e-2,1\r\n7D2,1\r\n3E,1\r\n") << qint64(4) << 1.0
        << QList<double>{1000, 0.25, 700, 3} << false;
    QTest::newRow("blanks inside numbers")
        << QByteArray("1\r\n12 34,1\r\n5\t6,1\r\n1 .5,1\r\n") << qint64(3) << 1.0
        << QList<double>{1234, 56, 1.5} << false;
    // F=4: the second record has a value but no dose, so the file ended early. In the next row F=5
    // and the record is whole.
    QTest::newRow("a value cut by the end of the file")
        << QByteArray("1\r\n37,2\r\n12345") << qint64(2) << 1.0 << QList<double>{37, 12345} << true;
    QTest::newRow("a dose cut by the end of the file")
        << QByteArray("1\r\n37,2\r\n12,3") << qint64(2) << 1.0 << QList<double>{37, 12} << false;
}

// The header must be the exact double, but the values go through QCOMPARE on lists, which allows
// its relative tolerance.
void TestPlotFile::readFixture()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, recordCount);
    QFETCH(double, header);
    QFETCH(QList<double>, values);
    QFETCH(bool, endedEarly);

    const QString path = m_dir.filePath(QStringLiteral("fixture.Rdx"));
    QVERIFY(WriteAll(path, bytes));
    const auto data = ReadPlotFile(path);
    QVERIFY(data);
    QCOMPARE(data->recordCount, recordCount);
    COMPARE_EXACTLY(data->header, header);
    QCOMPARE(ToList(data->values), values);
    QCOMPARE(data->endedEarly, endedEarly);
}

// The rule's edges: words and lone signs read as 0, and blanks inside a number are passed over. D
// works like E as an exponent, &H and &O give hexadecimal and octal, too large a value clamps to
// the largest double, and too small a value gives 0.
void TestPlotFile::fieldValue_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<double>("value");

    const double largest = std::numeric_limits<double>::max();
    QTest::newRow("empty") << QByteArray() << 0.0;
    QTest::newRow("word") << QByteArray("abc") << 0.0;
    QTest::newRow("no leading zero") << QByteArray(".052") << 0.052;
    QTest::newRow("leading zero") << QByteArray("0.052") << 0.052;
    QTest::newRow("negative fraction") << QByteArray("-.5") << -0.5;
    QTest::newRow("plus sign") << QByteArray("+3") << 3.0;
    QTest::newRow("point at the end") << QByteArray("5.") << 5.0;
    QTest::newRow("sign alone") << QByteArray("-") << 0.0;
    QTest::newRow("point alone") << QByteArray(".") << 0.0;
    QTest::newRow("negative zero is zero") << QByteArray("-0") << 0.0;
    QTest::newRow("E exponent") << QByteArray("1.5E3") << 1500.0;
    QTest::newRow("lower-case d exponent") << QByteArray("15d-3") << 0.015;
    QTest::newRow("exponent without digits") << QByteArray("2E") << 2.0;
    QTest::newRow("exponent sign without digits") << QByteArray("2E+x") << 2.0;
    QTest::newRow("exponent without mantissa") << QByteArray("E5") << 0.0;
    QTest::newRow("blanks everywhere") << QByteArray(" 1 . 5 e\t1\n") << 15.0;
    QTest::newRow("carriage return ends the number") << QByteArray("1\r2") << 1.0;
    QTest::newRow("second point ends the number") << QByteArray("1.2.3") << 1.2;
    // Only the point is a decimal separator, so the comma ends the number at 1.
    QTest::newRow("comma is no decimal separator") << QByteArray("1,5") << 1.0;
    QTest::newRow("hexadecimal") << QByteArray("&HFF") << 255.0;
    QTest::newRow("hexadecimal lower case") << QByteArray("&hff") << 255.0;
    QTest::newRow("octal") << QByteArray("&O17") << 15.0;
    // 8 is not an octal digit, so it ends the number after 7.
    QTest::newRow("octal stops at 8") << QByteArray("&O78") << 7.0;
    QTest::newRow("ampersand without base") << QByteArray("&X1") << 0.0;
    QTest::newRow("hexadecimal without digits") << QByteArray("&H") << 0.0;
    QTest::newRow("too large") << QByteArray("1e400") << largest;
    QTest::newRow("too large negative") << QByteArray("-1e400") << -largest;
    QTest::newRow("too small") << QByteArray("1e-400") << 0.0;
    QTest::newRow("huge exponent") << QByteArray("1e99999999999999") << largest;
    QTest::newRow("largest double") << QByteArray("1.7976931348623157e308") << largest;
    // Numbers with hundreds of digits, or with hundreds of zeros before the significant ones, must
    // still round to the nearest double rather than lose digits.
    QTest::newRow("301 digits") << (QByteArray("1") + QByteArray(300, '0')) << 1e300;
    QTest::newRow("many leading zeros")
        << (QByteArray("0.") + QByteArray(1000, '0') + QByteArray("5e1003")) << 500.0;
    QTest::newRow("long fraction rounds correctly")
        << (QByteArray("0.1") + QByteArray(900, '0') + QByteArray("1")) << 0.1;
    QTest::newRow("one digit") << QByteArray("7") << 7.0;
    QTest::newRow("8 digits") << QByteArray("99999999") << 99999999.0;
    QTest::newRow("8 zeros") << QByteArray("00000000") << 0.0;
    QTest::newRow("9 digits") << QByteArray("999999999") << 999999999.0;
    QTest::newRow("2^53") << QByteArray("9007199254740992") << 9007199254740992.0;
    QTest::newRow("2^53 + 1 rounds to even") << QByteArray("9007199254740993") << 9007199254740992.0;
    QTest::newRow("19 digits") << QByteArray("9999999999999999999") << 9999999999999999999.0;
    QTest::newRow("20 digits") << QByteArray("99999999999999999999") << 99999999999999999999.0;
    QTest::newRow("19 digits after the point") << QByteArray(".9999999999999999999") << .9999999999999999999;
    QTest::newRow("digits then a letter") << QByteArray("1234567x") << 1234567.0;
    QTest::newRow("digits then a colon") << QByteArray("1234567:") << 1234567.0;
    QTest::newRow("digits then a slash") << QByteArray("12/") << 12.0;
    QTest::newRow("plus sign on digits") << QByteArray("+12345678") << 12345678.0;
}

// Checks the rule directly, then through FieldReader's single-field reading and its pair reading,
// on a text where every delimiter has been turned into a blank.
void TestPlotFile::fieldValue()
{
    QFETCH(QByteArray, field);
    QFETCH(double, value);
    COMPARE_EXACTLY(FieldValue::Of(std::string_view(field.constData(), std::size_t(field.size()))), value);

    // The reader's fast path and its careful path agree with the rule.
    QByteArray text = field;
    // Commas and line ends would split the field, so they become blanks and the whole text stays
    // one field. Its value then differs from the row's: "1,5" becomes "1 5", which reads as 15.
    // That is why both readers are compared with FieldValue::Of(text), not with the row.
    text.replace(',', ' ');
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    text += ",";
    QBuffer buffer(&text);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    FieldReader reader(buffer);
    const auto read = reader.ReadField();
    QVERIFY(read);
    COMPARE_EXACTLY(*read, FieldValue::Of(std::string_view(text.constData(), std::size_t(text.size()))));

    // And as the first of a pair with a long second field behind it, so that
    // the pair reader finds the field within its window.
    QByteArray pair = text + QByteArray(100, '9') + ",";
    QBuffer pairBuffer(&pair);
    QVERIFY(pairBuffer.open(QIODevice::ReadOnly));
    FieldReader pairReader(pairBuffer);
    std::vector<double> taken;
    // ReadPairs hands over only the first field of each pair, the value, and returns the number of
    // fields it passed. Two fields give one value.
    const std::int64_t fields = pairReader.ReadPairs([&](auto v) { taken.push_back(double(v)); });
    QCOMPARE(fields, std::int64_t(2));
    QCOMPARE(taken.size(), std::size_t(1));
    COMPARE_EXACTLY(taken[0], FieldValue::Of(std::string_view(text.constData(), std::size_t(text.size()))));
}

void TestPlotFile::unopenableFileReadsAsNothing()
{
    // A missing file and a folder both give no data, not an empty recording.
    QVERIFY(!ReadPlotFile(m_dir.filePath(QStringLiteral("no such file.Rdx"))));
    QVERIFY(!ReadPlotFile(m_dir.path()));
}

void TestPlotFile::headerIsTheModeAndCrLf_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Second") << 1 << QByteArray("1\r\n");
    QTest::newRow("Day") << 4 << QByteArray("4\r\n");
}

// The mode number is written as the whole header with CR LF. After the header the file has one
// field and therefore 0 records.
void TestPlotFile::headerIsTheModeAndCrLf()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("Temp.Rdx"));
    QVERIFY(WriteAll(path, "9\r\n1,1\r\n2,2\r\n")); // the earlier content goes
    QVERIFY(WritePlotHeader(path, std::int16_t(mode)).Succeeded());
    QCOMPARE(testing::FileBytes(path), bytes);
    const auto data = ReadPlotFile(path);
    QVERIFY(data);
    QCOMPARE(data->recordCount, qint64(0));
}

// Numbers are written with at most 15 significant digits, with no zero before the point, and
// without trailing zeros. Negative zero and NaN are written as "0". For example, 0.1 + 0.2 is
// 0.30000000000000004, which at 15 digits becomes ".3".
void TestPlotFile::recordText_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("zero") << 0.0 << QByteArray("0");
    QTest::newRow("negative zero") << -0.0 << QByteArray("0");
    QTest::newRow("whole") << 37.0 << QByteArray("37");
    QTest::newRow("whole hundred") << 104.0 << QByteArray("104");
    QTest::newRow("below one") << 0.052 << QByteArray(".052");
    QTest::newRow("half") << 0.5 << QByteArray(".5");
    QTest::newRow("small") << 0.0005 << QByteArray(".0005");
    QTest::newRow("three decimals") << 1.924 << QByteArray("1.924");
    QTest::newRow("trailing zero dropped") << 15.0280 << QByteArray("15.028");
    QTest::newRow("1e14 whole") << 1e14 << QByteArray("100000000000000");
    QTest::newRow("negative") << -2.25 << QByteArray("-2.25");
    QTest::newRow("negative below one") << -0.5 << QByteArray("-.5");
    QTest::newRow("15 significant digits") << 2.0 / 3.0 << QByteArray(".666666666666667");
    QTest::newRow("15 digits with whole part") << 123456789.123456789
                                               << QByteArray("123456789.123457");
    QTest::newRow("binary noise rounded away") << 0.1 + 0.2 << QByteArray(".3");
    QTest::newRow("largest 32-bit count") << 2147483647.0 << QByteArray("2147483647");
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QByteArray("0");
}

// The file is removed first because appending to a missing file creates it without a header, so it
// holds this one record alone. The number is written as both the value and the dose.
void TestPlotFile::recordText()
{
    QFETCH(double, number);
    QFETCH(QByteArray, text);
    const QString path = m_dir.filePath(QStringLiteral("record.Rdx"));
    QFile::remove(path);
    QVERIFY(AppendPlotRecord(path, number, number).Succeeded());
    QCOMPARE(testing::FileBytes(path), text + ',' + text + "\r\n");
}

// A German locale writes a comma as the decimal separator, which would split "1.924" into two
// fields. The results are only stored while the locales are switched, and checked after both are
// restored, so that a failing QVERIFY cannot return with the locale still German.
void TestPlotFile::recordTextIgnoresTheLocale()
{
    const QLocale before;
    // setlocale(LC_ALL, nullptr) returns the current name without changing it. It is copied into a
    // string because later setlocale calls may overwrite the returned text.
    const std::string cBefore = std::setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::German));
    const bool cGerman = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;

    const QString path = m_dir.filePath(QStringLiteral("locale.Rdx"));
    const auto header = WritePlotHeader(path, 2);
    const auto first = AppendPlotRecord(path, 1234567, 1.924);
    const auto second = AppendPlotRecord(path, 15.028, 0.052);
    const QByteArray bytes = testing::FileBytes(path);
    const auto data = ReadPlotFile(path);

    QLocale::setDefault(before);
    std::setlocale(LC_ALL, cBefore.c_str());

    QVERIFY(header.Succeeded());
    QVERIFY(first.Succeeded());
    QVERIFY(second.Succeeded());
    QCOMPARE(bytes, QByteArray("2\r\n1234567,1.924\r\n15.028,.052\r\n"));
    QVERIFY(data);
    QCOMPARE(ToList(data->values), (QList<double>{1234567, 15.028}));
    if (!cGerman)
        qInfo("de_DE.UTF-8 is not installed; only the Qt default locale was German");
}

// Without a header, "5" would be read as the header and the records would shift by one field, so
// the check is on the bytes alone.
void TestPlotFile::appendCreatesAMissingFileWithoutHeader()
{
    const QString path = m_dir.filePath(QStringLiteral("missing.Rdx"));
    QVERIFY(!QFile::exists(path));
    QVERIFY(AppendPlotRecord(path, 5, 0.26).Succeeded());
    QVERIFY(AppendPlotRecord(path, 6, 0.312).Succeeded());
    QCOMPARE(testing::FileBytes(path), QByteArray("5,.26\r\n6,.312\r\n"));
}

// Each row is a write that must fail, together with text its reason must contain: the path and the
// cause.
void TestPlotFile::failingWriteReportsTheReason_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cause");

    const QString missing = m_dir.filePath(QStringLiteral("no such directory/Temp.Rdx"));
    const QString noDirectory = QStringLiteral("No such file or directory");
    QTest::newRow("header in a missing directory") << true << missing << noDirectory;
    QTest::newRow("append in a missing directory") << false << missing << noDirectory;
    // Opening succeeds; the write itself fails.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        const QString full = QStringLiteral("/dev/full");
        const QString noSpace = QStringLiteral("No space left on the device");
        QTest::newRow("header on a full device") << true << full << noSpace;
        QTest::newRow("append on a full device") << false << full << noSpace;
    }
}

// Either a header or a record is written, as the row says. The reason must name the path and a
// real cause, not a generic one.
void TestPlotFile::failingWriteReportsTheReason()
{
    QFETCH(bool, header);
    QFETCH(QString, path);
    QFETCH(QString, cause);
    const Outcome outcome = header ? WritePlotHeader(path, 1) : AppendPlotRecord(path, 37, 1.924);
    const QString& reason = outcome.Reason();
    QVERIFY(outcome.Failed());
    QVERIFY2(reason.contains(path), qPrintable(reason));
    QVERIFY2(reason.contains(cause), qPrintable(reason));
    QVERIFY2(!reason.contains(QStringLiteral("Unknown error")), qPrintable(reason));
}

// A write that stops part way (the file may grow no further) names its cause
// and leaves the file as it was: a partial record is taken back off it, and a
// header that could not be written whole replaces nothing.
void TestPlotFile::shortWriteNamesItsCause_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("room");
    QTest::addColumn<QByteArray>("after");

    const QByteArray recording("1\r\n37,1.924\r\n");
    QTest::newRow("record cut after 3 bytes") << false << recording << 3 << recording;
    QTest::newRow("record finds no room") << false << recording << 0 << recording;
    QTest::newRow("header cut after 1 byte") << true << recording << 1 << recording;
    QTest::newRow("header finds no room") << true << recording << 0 << recording;
}

// On POSIX systems, lowers the file size limit of this process just for one write, then restores
// the limit and the signal before checking anything, so that a failed check cannot leave them in
// place.
void TestPlotFile::shortWriteNamesItsCause()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, header);
    QFETCH(QByteArray, before);
    QFETCH(int, room);
    QFETCH(QByteArray, after);

    const QString path = m_dir.filePath(QStringLiteral("limited.Rdx"));
    QVERIFY(WriteAll(path, before));

    // A limit on the size of the files this process writes: the write that
    // crosses it stops short there, the next fails with EFBIG (and a signal
    // that would end the process unless ignored). No privileges needed.
    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // The existing recording is 13 bytes. A record is added after them, so the limit is 13 + room,
    // and a room of 3 stops "5,.26\r\n" after 3 of its 7 bytes. A header starts the file from its
    // first byte, so its limit is room alone.
    const rlim_t limit = rlim_t((header ? 0 : before.size()) + room);
    // setrlimit cannot raise the soft limit above the hard one, so the test cannot run under a
    // lower hard limit.
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < limit)
        QSKIP("the hard file size limit is below the one this test sets");
    // SIGXFSZ would otherwise end the whole test process at the write that crosses the limit.
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = limit;
    const bool limited = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
    // The write runs only when the limit was set. If setting it failed, outcome stays empty and
    // QVERIFY(limited) fails before outcome is used.
    const auto outcome = !limited ? std::nullopt
        : header                  ? std::optional<Outcome>(WritePlotHeader(path, 1))
                                  : std::optional<Outcome>(AppendPlotRecord(path, 5, 0.26));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    QVERIFY(limited);
    QVERIFY(outcome->Failed());
    const QString& reason = outcome->Reason();
    QVERIFY2(reason.contains(path), qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("File too large")), qPrintable(reason));
    QVERIFY2(!reason.contains(QStringLiteral("Unknown error")), qPrintable(reason));
    // When some bytes fit, the reason must say how many were written: "only 3 of" in the first
    // row.
    if (room > 0)
        QVERIFY2(reason.contains(QStringLiteral("only %1 of").arg(room)), qPrintable(reason));
    // In every row the file must be exactly as before: the partial record is taken back off, and
    // the header replaces nothing.
    QCOMPARE(testing::FileBytes(path), after);
#else
    QSKIP("a file size limit needs a POSIX system");
#endif
}

void TestPlotFile::randomRecordsRoundTrip()
{
    // A fixed seed, so every run writes the same 400 records.
    std::mt19937 random(20240613);
    // Counts up to 2^40 are whole numbers of at most 13 digits. They fit the writer's 15
    // significant digits and come back as the same double.
    std::uniform_int_distribution<std::int64_t> count(0, std::int64_t(1) << 40);
    std::uniform_int_distribution<int> milli(0, 5'000'000);
    std::uniform_real_distribution<double> anything(-1e6, 1e6);

    const QString path = m_dir.filePath(QStringLiteral("roundtrip.Rdx"));
    QVERIFY(WritePlotHeader(path, 3).Succeeded());
    QList<double> expected;
    for (int i = 0; i < 400; ++i) {
        // counts, three-decimal doses, and now and then a value of 15 digits
        double value = double(count(random));
        // A dose-like value with six decimals from to_string, at most 5000, has at most 10
        // significant digits. A value from 'g' with 15 digits is exactly what the writer keeps.
        // When both branches apply, the later one wins.
        if (i % 7 == 3)
            value = std::stod(std::to_string(milli(random) / 1000.0));
        if (i % 11 == 5)
            value = std::stod(QByteArray::number(anything(random), 'g', 15).toStdString());
        const double dose = milli(random) / 1000.0;
        QVERIFY(AppendPlotRecord(path, value, dose).Succeeded());
        expected << value;
    }
    const auto data = ReadPlotFile(path);
    QVERIFY(data);
    QCOMPARE(data->recordCount, qint64(expected.size()));
    COMPARE_EXACTLY(data->header, 3.0);
    QCOMPARE(ToList(data->values), expected);
    QVERIFY(!data->endedEarly);
}

// Fields cut by block ends at every place read as whole ones: the same field
// values with tiny blocks as with the default one, and as the model says.
void TestPlotFile::fieldsStraddlingBlocksReadTheSame()
{
    std::mt19937 random(7);
    for (int round = 0; round < 1500; ++round) {
        const std::string text = RandomText(random, 120);
        const auto fields = ModelFields(text);
        QByteArray bytes(text.data(), qsizetype(text.size()));
        for (const qint64 block : {qint64(1), qint64(2), qint64(3), qint64(7), qint64(64),
                                   FieldReader::kDefaultBlockSize}) {
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            FieldReader reader(buffer, block);
            // Alternate reading values and skipping, as the plot reader does.
            std::size_t i = 0;
            for (;; ++i) {
                // Every third field is skipped rather than read. The loop must stop exactly after
                // the model's last field, whichever call meets the end.
                if (i % 3 == 2) {
                    if (!reader.SkipField())
                        break;
                    continue;
                }
                const auto value = reader.ReadField();
                if (!value)
                    break;
                // Random bytes include control characters, so the failing text is printed
                // percent-encoded.
                QVERIFY2(i < fields.size(), qPrintable(QByteArray(bytes).toPercentEncoding()));
                COMPARE_EXACTLY(*value, FieldValue::Of(fields[i]));
            }
            QVERIFY2(i == fields.size(), qPrintable(QByteArray(bytes).toPercentEncoding()));

            // CountFields counts from the start of the same buffer and must give the model's field
            // count.
            QVERIFY(buffer.seek(0));
            FieldReader counter(buffer, block);
            QCOMPARE(counter.CountFields(), std::int64_t(fields.size()));
        }
    }
}

// Any bytes at all load, in bounds, as the model of the rules reads them; big
// enough files make fields straddle the reader's real blocks.
void TestPlotFile::arbitraryBytesReadAsTheModelSays()
{
    // 300 random files. Every 50th round, rounds 49, 99 and so on up to 299, may be as long as 3
    // 000 000 bytes, so fields cross the reader's real blocks.
    std::mt19937 random(99);
    const QString path = m_dir.filePath(QStringLiteral("random.Rdx"));
    for (int round = 0; round < 300; ++round) {
        std::string text = RandomText(random, round % 50 == 49 ? 3'000'000 : 400);
        QVERIFY(WriteAll(path, QByteArray(text.data(), qsizetype(text.size()))));
        const auto data = ReadPlotFile(path);
        QVERIFY(data);
        const QString difference = DifferenceFromModel(*data, text);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

// Record lines of every kind the reader meets, shifted through every place
// of its 64-byte windows and its line ends, read as the model says: each
// value is the full rule's, and the record count and the early end follow
// the fields. Records are separated by '|' in the rows.
void TestPlotFile::recordsAtEveryPlaceReadAsTheModelSays_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::newRow("counts") << QByteArray("37,1.924|1,.052|0,0|25,1.3|65535,3407.82|4294967296,1");
    QTest::newRow("longest digit runs")
        << QByteArray("99999999,1|123456789,1|9007199254740992,1|9007199254740993,1|1234567890123456789,1|"
                      "12345678901234567890,1");
    QTest::newRow("leading zeros") << QByteArray("00000000,1|000000007,1|0000000000000000000000000001,1");
    QTest::newRow("signs") << QByteArray("+7,1|-7,1|-0,1|+,1|-,1|+.5,1|--5,1|-12345678,1");
    QTest::newRow("fractions") << QByteArray(".5,1|-.25,1|5.,1|0.1234567890123456789,1|1.2.3,1|.,1");
    QTest::newRow("exponents") << QByteArray("1E3,1|2.5e-1,-1|7D2,1|3E,1|1e400,1|-1e-400,1|12345678e1,1");
    QTest::newRow("blanks inside numbers") << QByteArray("12 34,1|5\t6,1|1 .5,1| 7,1|\t8, 9|12345 678,1");
    QTest::newRow("quotes") << QByteArray("\"3,9\",1|\"\",2|  \"4\"x,3|5,\"6,7\"|8\"9,1");
    QTest::newRow("empty fields") << QByteArray(",|,,|7,,|,5");
    QTest::newRow("hexadecimal and words") << QByteArray("&HFF,1|&O17,1|abc,1|12abc,1|1234567:,1");
    QTest::newRow("a long value") << (QByteArray("1") + QByteArray(99, '0') + ",1|" + QByteArray(70, '7') + ",2");
    QTest::newRow("a long dose") << (QByteArray("5,") + QByteArray(130, '1') + "|6,1");
    QTest::newRow("a lone last value") << QByteArray("5,1|12345");
}

void TestPlotFile::recordsAtEveryPlaceReadAsTheModelSays()
{
    QFETCH(QByteArray, records);
    const QString path = m_dir.filePath(QStringLiteral("placed.Rdx"));
    // Each row is tried with CR LF, LF and lone CR line ends, which replace the '|' separators.
    for (const QByteArray& lineEnd : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
        QByteArray body = records;
        body.replace('|', lineEnd);
        // Shifts of 0 to 70 zeros move everything after the first record through more than one
        // 64-byte window. A shift of 0 gives an empty first value, which reads as 0 like the
        // others.
        for (int shift = 0; shift <= 70; ++shift) {
            for (const bool lastLineEnd : {true, false}) {
                // A first record whose value is `shift` zeros moves the rest
                // through the windows; the lines repeat so that they meet the
                // windows' ends at many places.
                QByteArray text = "1" + lineEnd + QByteArray(shift, '0') + ",1" + lineEnd;
                // The body is written seven times. Each copy starts at another offset, so its
                // lines meet the window ends at more places.
                for (int i = 0; i < 6; ++i)
                    text += body + lineEnd;
                text += body;
                if (lastLineEnd)
                    text += lineEnd;
                // A new file each time: truncating one makes some file systems
                // flush it to the disk first.
                QFile::remove(path);
                QVERIFY(WriteAll(path, text));
                const auto data = ReadPlotFile(path);
                QVERIFY(data);
                const QString difference = DifferenceFromModel(*data, text.toStdString());
                QVERIFY2(difference.isEmpty(), qPrintable(difference + QStringLiteral(" in ") + text.toPercentEncoding()));
            }
        }
    }
}

// Files of records such as counters and hand edits write, large enough to
// fill the reader's blocks many times over, read as the model says.
void TestPlotFile::plausibleRecordsReadAsTheModelSays()
{
    std::mt19937 random(2024);
    // Draws from 0 to n−1 inclusive from the shared generator.
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const auto digits = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += char('0' + pick(10));
        return text;
    };
    // Of the 20 cases, eight draw special fields: negative numbers, fractions, exponents, a blank
    // inside, quoted commas, empty fields, long digit runs and a leading blank. The other twelve,
    // the default, give plain counts.
    const auto field = [&]() -> std::string {
        switch (pick(20)) {
        case 0:
            return "-" + digits(1 + pick(9));
        case 1:
            return digits(pick(4)) + "." + digits(pick(5));
        case 2:
            return digits(1 + pick(3)) + "E" + (pick(2) ? "-" : "") + digits(1 + pick(3));
        case 3:
            return digits(1 + pick(3)) + " " + digits(1 + pick(3));
        case 4:
            return "\"" + digits(pick(3)) + "," + digits(pick(3)) + "\"";
        case 5:
            return std::string();
        case 6:
            return digits(9 + pick(12));
        case 7:
            return " " + digits(1 + pick(3));
        default:
            return digits(1 + pick(pick(2) ? 3 : 8)); // mostly counts
        }
    };
    // CR LF is drawn three times in six. A comma in place of a line end runs the next record on in
    // the same line.
    const std::string lineEnds[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", ","};
    const QString path = m_dir.filePath(QStringLiteral("plausible.Rdx"));
    for (int round = 0; round < 24; ++round) {
        // Every sixth round, four of the 24, writes 200 000 records. The others write 300 to 3299
        // records.
        const int records = round % 6 == 5 ? 200'000 : 300 + pick(3000);
        // The header is a whole number from 1 to 4, followed by CR LF.
        std::string text = std::to_string(1 + pick(4)) + "\r\n";
        for (int i = 0; i < records; ++i)
            text += field() + "," + field() + lineEnds[pick(6)];
        if (pick(2))
            text += field(); // a lone last value, or a line without its end
        QVERIFY(WriteAll(path, QByteArray(text.data(), qsizetype(text.size()))));
        const auto data = ReadPlotFile(path);
        QVERIFY(data);
        const QString difference = DifferenceFromModel(*data, text);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

// A FIFO, a device, a socket or a folder is refused at once, without being
// opened for reading; a link is followed to what it names.
void TestPlotFile::onlyRegularFilesAreRead_data()
{
    // Builds one of each kind of path that is not a regular file on POSIX systems, plus a link to
    // a real recording. The folder row runs on every system.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("read");
#ifdef Q_OS_UNIX
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.Rdx"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString socketPath = m_dir.filePath(QStringLiteral("socket.Rdx"));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    // address is zero-initialised and the name is shorter than sun_path, so the memcpy leaves a
    // terminating NUL after it.
    QVERIFY(std::size_t(socketName.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), std::size_t(socketName.size()));
    // bind creates the socket file at the path. Closing the socket does not remove that file.
    QVERIFY(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    ::close(listening); // the socket file stays
    const QString toDevice = m_dir.filePath(QStringLiteral("zero.Rdx"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), toDevice));
    const QString recording = m_dir.filePath(QStringLiteral("linked recording.Rdx"));
    QVERIFY(WriteAll(recording, "1\r\n5,.1\r\n"));
    const QString toRecording = m_dir.filePath(QStringLiteral("link.Rdx"));
    QVERIFY(QFile::link(recording, toRecording));

    QTest::newRow("a FIFO") << fifo << false;
    QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero") << false;
    QTest::newRow("a link to /dev/zero") << toDevice << false;
    QTest::newRow("a socket") << socketPath << false;
    QTest::newRow("a link to a recording") << toRecording << true;
#endif
    QTest::newRow("a folder") << m_dir.path() << false;
}

// The reading runs on its own thread with a cancel flag. The test waits up to 5 s for it to
// finish, then checks whether data came back and which failure was reported.
void TestPlotFile::onlyRegularFilesAreRead()
{
    QFETCH(QString, path);
    QFETCH(bool, read);

    // Read on a thread of its own, so that a reading that waits or never
    // ends fails the test instead of hanging it: the watchdog stops it.
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    PlotRead result;
    PlotReadControl control;
    control.cancel = &cancel;
    std::thread reading([&] {
        result = ReadPlotFile(path, control);
        done = true;
    });
    // The guard is declared after the thread, so it runs first on every exit, including a failed
    // check. It cancels, releases a reader blocked in opening a FIFO, and joins the thread. That
    // join keeps the lambda's references to these locals valid, and destroying a thread that could
    // still be joined would end the process.
    const auto release = qScopeGuard([&] {
        cancel = true;
#ifdef Q_OS_UNIX
        // A reader stuck opening a FIFO goes on once a writer comes and goes.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        // A non-blocking open for writing fails when no reader has the FIFO open. Only the case
        // where it succeeds needs closing.
        if (writer >= 0)
            ::close(writer);
#endif
        reading.join();
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QCOMPARE(result.data.has_value(), read);
    // A refused path reports Unreadable and no data. The linked recording reads its single value,
    // 5.
    QCOMPARE(result.failure, read ? PlotReadFailure::None : PlotReadFailure::Unreadable);
    if (read)
        QCOMPARE(ToList(result.data->values), QList<double>{5});
}

void TestPlotFile::readingTellsItsProgressAndStops_data()
{
    QTest::addColumn<int>("cancelAfterBlock"); // 0: never
    QTest::newRow("read to the end") << 0;
    QTest::newRow("stopped after the first block") << 1;
    QTest::newRow("stopped after the fourth block") << 4;
}

// Writes a file of over four megabytes, reads it with a progress callback, and sets cancel from
// inside the callback after the given number of calls.
void TestPlotFile::readingTellsItsProgressAndStops()
{
    QFETCH(int, cancelAfterBlock);
    // Four megabytes of records, 16 blocks of the reader.
    const int records = (4 << 20) / 8;
    // Each record line "12,.052\r\n" is 9 bytes. With 524 288 records behind the 3-byte header,
    // the file is 4 718 595 bytes.
    QByteArray text = "1\r\n";
    text.reserve(records * 8 + 3);
    for (int i = 0; i < records; ++i)
        text += "12,.052\r\n";
    const QString path = m_dir.filePath(QStringLiteral("watched.Rdx"));
    QVERIFY(WriteAll(path, text));

    std::atomic<bool> cancel{false};
    std::vector<std::int64_t> told;
    std::int64_t sizeTold = -1;
    PlotReadControl control;
    control.cancel = &cancel;
    // The callback is given the bytes read so far and the file size. It records each call, and
    // sets cancel on the call whose number equals cancelAfterBlock.
    control.progress = [&](std::int64_t read, std::int64_t size) {
        sizeTold = size;
        told.push_back(read);
        if (std::int64_t(told.size()) == cancelAfterBlock)
            cancel = true;
    };
    const PlotRead result = ReadPlotFile(path, control);
    QCOMPARE(sizeTold, std::int64_t(text.size()));
    // The bytes reported must never go down from one call to the next.
    QVERIFY(std::is_sorted(told.begin(), told.end()));
    if (cancelAfterBlock == 0) {
        QCOMPARE(result.failure, PlotReadFailure::None);
        QCOMPARE(result.data->recordCount, std::int64_t(records));
        // A full reading ends with a report equal to the file size and has at least 16 reports.
        // The record count must match every line.
        QCOMPARE(told.back(), std::int64_t(text.size()));
        QVERIFY(told.size() >= 16);
    } else {
        QCOMPARE(result.failure, PlotReadFailure::Cancelled);
        QVERIFY(!result.data);
        // A cancelled reading gives no data and makes no further report after the one that set
        // cancel.
        QCOMPARE(told.size(), std::size_t(cancelAfterBlock));
    }
}

QTEST_GUILESS_MAIN(TestPlotFile)
#include "tst_plotfile.moc"
