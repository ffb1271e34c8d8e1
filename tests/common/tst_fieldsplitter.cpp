#include "common/FieldReader.h"
#include "common/FieldSplitter.h"
#include "common/FieldValue.h"

#include "support/FieldSplitRows.h"

#include <QBuffer>
#include <QTest>

#include <string>

using namespace halvik;

namespace {

// Bytes from memory, as SplitField takes them.
class TextBytes {
public:
    explicit TextBytes(const QByteArray& text)
        : m_text(text)
    {
    }
    int Peek() const { return m_at < m_text.size() ? static_cast<unsigned char>(m_text[m_at]) : -1; }
    void Take() { ++m_at; }
    [[nodiscard]] qsizetype At() const { return m_at; }

private:
    QByteArray m_text;
    qsizetype m_at = 0;
};

QStringList SplitAll(const QByteArray& bytes)
{
    TextBytes text(bytes);
    QStringList fields;
    QByteArray field;
    while (SplitField(text, [&field](char c) {
        field += c;
        return true;
    })) {
        fields << QString::fromLatin1(field);
        field.clear();
    }
    return fields;
}

} // namespace

class tst_FieldSplitter : public QObject {
    Q_OBJECT

private slots:
    void splitsFields_data() { testing::AddFieldSplitRows(); }
    void splitsFields()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QCOMPARE(SplitAll(bytes), expected);
    }

    // The plot file's reader takes well-formed fields its own fast ways; with
    // blocks of one byte every field straddles them and takes SplitField.
    // Either way it finds the same fields, with the values of their texts.
    void plotReaderFindsTheSameFields_data() { testing::AddFieldSplitRows(); }
    void plotReaderFindsTheSameFields()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        for (const qint64 block : {qint64(1), qint64(2), FieldReader::kDefaultBlockSize}) {
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            FieldReader reader(buffer, block);
            QList<double> values;
            while (const std::optional<double> value = reader.ReadField())
                values << *value;
            QList<double> expectedValues;
            for (const QString& field : expected)
                expectedValues << FieldValue::Of(field.toStdString());
            QCOMPARE(values, expectedValues);

            QVERIFY(buffer.seek(0));
            FieldReader skipper(buffer, block);
            qsizetype skipped = 0;
            while (skipper.SkipField())
                ++skipped;
            QCOMPARE(skipped, expected.size());

            QVERIFY(buffer.seek(0));
            QCOMPARE(FieldReader(buffer, block).CountFields(), std::int64_t(expected.size()));
        }
    }

    // A field whose value is settled early (FieldValue stops taking bytes) is
    // still read to its end, so the next field starts where it should.
    void keepThatStopsStillReadsTheField_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<qsizetype>("next");
        QTest::newRow("plain") << QByteArray("12345,6") << QByteArray("12") << qsizetype(6);
        QTest::newRow("quoted") << QByteArray("\"1,2,3\"x\r\n6") << QByteArray("1,") << qsizetype(10);
        QTest::newRow("blanks first") << QByteArray("  123\r6") << QByteArray("12") << qsizetype(6);
    }
    void keepThatStopsStillReadsTheField()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, kept);
        QFETCH(qsizetype, next);
        TextBytes text(bytes);
        QByteArray got;
        int calls = 0;
        QVERIFY(SplitField(text, [&](char c) {
            ++calls;
            got += c;
            return got.size() < 2;
        }));
        QCOMPARE(got, kept);
        QCOMPARE(calls, 2);
        QCOMPARE(text.At(), next);
    }
};

QTEST_APPLESS_MAIN(tst_FieldSplitter)
#include "tst_fieldsplitter.moc"
