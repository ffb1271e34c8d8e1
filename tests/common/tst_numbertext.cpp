/*
 * Tests the number-text helpers. NumberText formats a value at fixed decimals with half-to-even
 * rounding and no trailing zeros. SignificantText takes two roundings and a choice of leading
 * zero. RoundHalfEven and NumericValue's parsing are tested too, along with time-mode lookups,
 * packed colour values and checked integer arithmetic. initTestCase first switches the C and Qt
 * locales to ones whose decimal separator is a comma, and every expected text uses a point. Two
 * round-trip tests with fixed seeds check that texts with enough digits parse back through
 * NumericValue to the identical double. Doubles are compared with ==, so results within QCOMPARE's
 * tolerance do not pass.
 */
#include "common/CheckedMath.h"
#include "common/ColorValue.h"
#include "common/NumberText.h"
#include "common/TimeMode.h"

#include <QLocale>
#include <QTest>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace halvik;

// Lets the two enums be table columns read back with QFETCH.
Q_DECLARE_METATYPE(halvik::SignificantRounding)
Q_DECLARE_METATYPE(halvik::LeadingZero)

class tst_NumberText : public QObject {
    Q_OBJECT

private slots:
    // Tries the names in order and keeps the first that setlocale accepts. If none is accepted,
    // the process keeps the locale it had.
    void initTestCase()
    {
        // Every text must come out the same under a locale whose decimal
        // separator is a comma.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"})
            if (std::setlocale(LC_ALL, name))
                break;
        // Set separately from the C locale, because Qt's default locale does not follow setlocale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << 3 << "0";
        // Negative zero prints without a minus sign.
        QTest::newRow("negative zero") << -0.0 << 3 << "0";
        QTest::newRow("whole") << 104.0 << 3 << "104";
        QTest::newRow("leading zero kept") << 0.052 << 3 << "0.052";
        QTest::newRow("trailing zeros dropped") << 5.2 << 3 << "5.2";
        QTest::newRow("rounded") << 250.46666666 << 3 << "250.467";
        QTest::newRow("no thousands separator") << 1234567.5 << 1 << "1234567.5";
        // Half-way values go to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2.
        QTest::newRow("half to even down") << 0.5 << 0 << "0";
        QTest::newRow("half to even up") << 1.5 << 0 << "2";
        QTest::newRow("half to even 2.5") << 2.5 << 0 << "2";
        // 0.125 and 0.375 are exact in binary, so they really are half-way: 0.12 and 0.38 end in
        // even digits.
        QTest::newRow("half at 2 decimals") << 0.125 << 2 << "0.12";
        QTest::newRow("half at 2 decimals up") << 0.375 << 2 << "0.38";
        QTest::newRow("negative") << -1.25 << 1 << "-1.2";
        // -0.0001 at 3 decimals rounds to zero and shows as "0", not "-0".
        QTest::newRow("tiny negative rounds to zero") << -0.0001 << 3 << "0";
        QTest::newRow("beyond 2^53") << 1e17 << 3 << "100000000000000000";
        QTest::newRow("five decimals") << 0.006018518 << 5 << "0.00602";

        // Where value x 10^decimals reaches 9e15 the digits asked for run past
        // what a double holds; the digits it does hold stay.
        QTest::newRow("fraction kept past 9e15") << 12345678.5 << 9 << "12345678.5";
        QTest::newRow("negative fraction kept past 9e15") << -12345678.5 << 9 << "-12345678.5";
        // 8999999.5 × 10^9 is 8.9999995e15, just under 9e15.
        QTest::newRow("just below 9e15") << 8999999.5 << 9 << "8999999.5";
        // 2^52 - 0.5: the largest value with a half that a double holds. Scaled by 10 it is about
        // 4.5e16.
        QTest::newRow("half below 2^52 at one decimal") << 4503599627370495.5 << 1 << "4503599627370495.5";
        // 0.1 is not exact in binary, and 17 decimals must not bring its binary error into the
        // text.
        QTest::newRow("tenth at 17 decimals, no binary noise") << 0.1 << 17 << "0.1";
        QTest::newRow("chart label at 12 decimals") << 12345.25 << 12 << "12345.25";
        QTest::newRow("whole beyond 2^53 at many decimals") << 1e17 << 12 << "100000000000000000";
        // 2^100 is shown with all 31 of its digits, with no exponent and no decimals.
        QTest::newRow("huge at many decimals") << std::ldexp(1.0, 100) << 12 << "1267650600228229401496703205376";
        QTest::newRow("huge negative at many decimals") << -std::ldexp(1.0, 70) << 30 << "-1180591620717411303424";
        // 10^decimals itself overflows from 309 decimals on.
        QTest::newRow("tiny at 400 decimals") << 1e-300 << 400 << "0." + QString(299, u'0') + "1";
        QTest::newRow("subnormal half rounds up to even") << 1.5e-323 << 323 << "0." + QString(322, u'0') + "2";
        QTest::newRow("subnormal half rounds down to even") << 2.5e-323 << 323 << "0." + QString(322, u'0') + "2";
        QTest::newRow("negative subnormal") << -1.5e-323 << 323 << "-0." + QString(322, u'0') + "2";
        // The smallest negative subnormal rounds to zero at 320 decimals, and shows without a
        // sign.
        QTest::newRow("smallest subnormal rounds to zero") << -5e-324 << 320 << "0";
        QTest::newRow("zero at 400 decimals") << 0.0 << 400 << "0";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(NumberText(value, decimals), text);
    }

    // The 15-digit texts of the plot file (Exact, no zero before the point),
    // of JSON messages (Exact) and of the viewer's rows and CSV (AtDecimals).
    void significantText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<SignificantRounding>("rounding");
        QTest::addColumn<LeadingZero>("zero");
        QTest::addColumn<QString>("text");
        constexpr auto exact = SignificantRounding::Exact;
        constexpr auto atDecimals = SignificantRounding::AtDecimals;
        constexpr auto kept = LeadingZero::Kept;
        constexpr auto dropped = LeadingZero::Dropped;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();

        for (const SignificantRounding rounding : {exact, atDecimals}) {
            const char* name = rounding == exact ? "exact" : "at decimals";
            // NaN and both infinities give "0".
            QTest::addRow("%s: zero", name) << 0.0 << 15 << rounding << kept << "0";
            QTest::addRow("%s: negative zero", name) << -0.0 << 15 << rounding << dropped << "0";
            QTest::addRow("%s: not a number", name) << nan << 15 << rounding << kept << "0";
            QTest::addRow("%s: infinity", name) << inf << 15 << rounding << kept << "0";
            QTest::addRow("%s: minus infinity", name) << -inf << 15 << rounding << dropped << "0";
            QTest::addRow("%s: whole", name) << 37.0 << 15 << rounding << kept << "37";
            QTest::addRow("%s: trailing zeros dropped", name) << 15.0280 << 15 << rounding << kept << "15.028";
            QTest::addRow("%s: zero before the point", name) << 0.052 << 15 << rounding << kept << "0.052";
            QTest::addRow("%s: no zero before the point", name) << 0.052 << 15 << rounding << dropped << ".052";
            QTest::addRow("%s: negative, no zero", name) << -0.5 << 15 << rounding << dropped << "-.5";
            QTest::addRow("%s: negative, zero", name) << -0.5 << 15 << rounding << kept << "-0.5";
            // Even at 1.5e-7 the text is written out in full, never with an exponent.
            QTest::addRow("%s: no exponent when tiny", name) << 1.5e-7 << 15 << rounding << kept << "0.00000015";
            QTest::addRow("%s: 15 digits", name) << 2.0 / 3.0 << 15 << rounding << kept << "0.666666666666667";
            QTest::addRow("%s: 15 digits with whole part", name)
                << 123456789.123456789 << 15 << rounding << kept << "123456789.123457";
            // 0.1 + 0.2 is 0.30000000000000004 as a double; at 15 digits it is ".3".
            QTest::addRow("%s: binary noise rounded away", name) << 0.1 + 0.2 << 15 << rounding << dropped << ".3";
            // Rounding to 15 digits carries all the way up, so the text is "10", not
            // "10.0000000000000".
            QTest::addRow("%s: carried into the next power", name)
                << 9.9999999999999995 << 15 << rounding << kept << "10";
            QTest::addRow("%s: three digits", name) << 2.0 / 3.0 << 3 << rounding << kept << "0.667";
            QTest::addRow("%s: huge whole", name) << 1e20 << 15 << rounding << kept << "100000000000000000000";
        }

        // Where the two roundings part: whole digits past the last significant
        // one, and a half-way digit that NumberText's scaling lands on.
        QTest::newRow("exact: whole digits past 15 are zeros")
            << 123456789012345678.0 << 15 << exact << kept << "123456789012346000";
        QTest::newRow("at decimals: whole digits all kept")
            << 123456789012345678.0 << 15 << atDecimals << kept << "123456789012345680";
        // At 3 digits, Exact gives 1230000, while AtDecimals keeps the whole part 1234567.
        QTest::newRow("exact: three digits of a whole") << 1234567.0 << 3 << exact << kept << "1230000";
        QTest::newRow("at decimals: three digits of a whole") << 1234567.0 << 3 << atDecimals << kept << "1234567";
        // The same double ends in 9 when rounded from its binary value, and in 8 when rounded from
        // the scaled value.
        QTest::newRow("exact: from the binary value") << 62.551623242103851 << 15 << exact << kept << "62.5516232421039";
        QTest::newRow("at decimals: from the scaled value")
            << 62.551623242103851 << 15 << atDecimals << kept << "62.5516232421038";
    }
    void significantText()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(SignificantRounding, rounding);
        QFETCH(LeadingZero, zero);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(SignificantText(value, digits, rounding, zero)), text);
    }

    // 17 significant digits hold any double: the text reads back as the same
    // value, with no exponent and no trailing zero, however large or small.
    void significantTextReadsBack()
    {
        // A fixed seed makes any failing value come back on every run.
        std::mt19937_64 random(20261214);
        std::uniform_real_distribution<double> exponent(-300, 300);
        std::uniform_int_distribution<int> sign(0, 1);
        for (int i = 0; i < 5000; ++i) {
            // Magnitudes are 10^u with u anywhere from -300 to 300, with a random sign.
            const double value = (sign(random) ? -1 : 1) * std::pow(10.0, exponent(random));
            for (const LeadingZero zero : {LeadingZero::Kept, LeadingZero::Dropped}) {
                const QString text = QString::fromStdString(SignificantText(value, 17, SignificantRounding::Exact, zero));
                // No exponent, and no zero at the end of a text that has a point.
                QVERIFY2(!text.contains(u'e') && !(text.contains(u'.') && text.endsWith(u'0')), qPrintable(text));
                QVERIFY2(NumericValue(text) == value,
                         qPrintable(QStringLiteral("%1 gave %2").arg(value, 0, 'g', 17).arg(text)));
            }
        }
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        // 0.052 / 86400 × 10000 is about 0.0060185, which rounds to 0.01 at 2 decimals.
        QTest::newRow("dose axis 0.0060") << 0.052 / 86400 * 10 * 1000 << 2 << 0.01;
        QTest::newRow("half even") << 2.5 << 0 << 2.0;
        QTest::newRow("half odd") << 3.5 << 0 << 4.0;
        QTest::newRow("already exact") << 5.2 << 3 << 5.2;
        // 1e300 at 3 decimals comes back as it went in.
        QTest::newRow("huge untouched") << 1e300 << 3 << 1e300;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, rounded);
        QCOMPARE(RoundHalfEven(value, decimals), rounded);
    }

    void numericValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // Parsing takes the longest number at the start of the text and stops at the first
        // character that cannot continue it; with no number at all the value is 0.
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("integer") << "42" << 42.0;
        QTest::newRow("decimal") << "15.028" << 15.028;
        QTest::newRow("no leading zero") << ".052" << 0.052;
        QTest::newRow("leading number only") << "12abc" << 12.0;
        QTest::newRow("text") << "abc" << 0.0;
        QTest::newRow("comma is not a separator") << "1,5" << 1.0;
        QTest::newRow("second point ends it") << "1.2.3" << 1.2;
        QTest::newRow("blanks before") << "  7" << 7.0;
        QTest::newRow("sign") << "-3" << -3.0;
        QTest::newRow("lone sign") << "-" << 0.0;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("exponent") << "2E3" << 2000.0;
        // An exponent marker with no digits after it is ignored, so "2E" gives 2.
        QTest::newRow("exponent without digits") << "2E" << 2.0;
        QTest::newRow("dose text") << "0.0" << 0.0;

        // The same rule as a field of a plot file.
        QTest::newRow("blank inside") << "1 000" << 1000.0;
        QTest::newRow("blanks and tabs everywhere") << " 1\t2 . 5 " << 12.5;
        QTest::newRow("line feed inside") << "1\n2" << 12.0;
        QTest::newRow("carriage return ends it") << "1\r2" << 1.0;
        QTest::newRow("blank after the sign") << "- 5" << -5.0;
        QTest::newRow("D exponent") << "1.5D3" << 1500.0;
        QTest::newRow("lower-case d exponent") << "15d-3" << 0.015;
        // &H reads hexadecimal and &O reads octal. Any other letter after & gives 0.
        QTest::newRow("hexadecimal") << "&HFF" << 255.0;
        QTest::newRow("octal") << "&O17" << 15.0;
        QTest::newRow("ampersand without base") << "&X1" << 0.0;
        // Only ASCII counts: a no-break space ends the number, and the dotless i is not a digit.
        QTest::newRow("no-break space ends it") << QStringLiteral("1\u00A0000") << 1.0;
        QTest::newRow("dotless i is no digit") << QStringLiteral("7\u0131") << 7.0;

        // Beyond the range of a double: too small is 0, too large is the
        // largest double of its sign.
        QTest::newRow("underflow") << "1e-400" << 0.0;
        QTest::newRow("negative underflow") << "-1e-400" << 0.0;
        QTest::newRow("below the smallest subnormal") << "1e-330" << 0.0;
        // 1e-320 is subnormal and must be kept, not flushed to zero.
        QTest::newRow("subnormal") << "1e-320" << 1e-320;
        QTest::newRow("smallest subnormal") << "4.9e-324" << std::numeric_limits<double>::denorm_min();
        QTest::newRow("small") << "1e-300" << 1e-300;
        QTest::newRow("large") << "1e308" << 1e308;
        // 1e309 overflows and is clamped to the largest finite double of its sign.
        QTest::newRow("overflow") << "1e309" << std::numeric_limits<double>::max();
        QTest::newRow("negative overflow") << "-1e309" << -std::numeric_limits<double>::max();
    }
    void numericValue()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // The same double, not one within QCOMPARE's tolerance (1e-320 is not 0).
        const double actual = NumericValue(text);
        QVERIFY2(actual == value, qPrintable(QStringLiteral("%1 is not %2").arg(actual, 0, 'g', 17).arg(value, 0, 'g', 17)));
    }

    // A value shown with at least the decimals of its 17th significant digit
    // reads back as the same double.
    void numberTextReadsBack()
    {
        // Exponents from -20 to 300, so whole parts reach 300 digits.
        std::mt19937_64 random(20261213);
        std::uniform_real_distribution<double> exponent(-20, 300);
        std::uniform_int_distribution<int> sign(0, 1);
        for (int i = 0; i < 5000; ++i) {
            const double value = (sign(random) ? -1 : 1) * std::pow(10.0, exponent(random));
            // For example, 3.2e5 gives leading 5, so decimals = 16 - 5 = 11 plus extra, which puts
            // the 17th significant digit at the 11th decimal.
            const int leading = int(std::floor(std::log10(std::fabs(value))));
            for (const int extra : {0, 3, 13}) {
                // From 1e16 upward, 17 significant digits are all whole digits, so only `extra`
                // decimals are asked for.
                const int decimals = std::max(0, 16 - leading) + extra;
                const QString text = NumberText(value, decimals);
                QVERIFY2(!text.contains(u'e') && !(text.contains(u'.') && text.endsWith(u'0')), qPrintable(text));
                QVERIFY2(NumericValue(text) == value,
                         qPrintable(QStringLiteral("%1 at %2 decimals gave %3")
                                        .arg(value, 0, 'g', 17)
                                        .arg(decimals)
                                        .arg(text)));
            }
        }
    }

    void timeModes()
    {
        // Mode 3 has a period of 3600 seconds, and the 86400-second period has the title "Counts
        // Per Day".
        QCOMPARE(TimeModeByNumber(3)->periodLength, 3600);
        QCOMPARE(QString::fromLatin1(TimeModeByPeriod(86400)->countAxisTitle), QStringLiteral("Counts Per Day"));
        // Numbers 0 and 5 and a period of 2 give no mode, an empty pointer.
        QVERIFY(!TimeModeByNumber(0));
        QVERIFY(!TimeModeByNumber(5));
        QVERIFY(!TimeModeByPeriod(2));
    }

    void colorValues()
    {
        // 14737632 splits into 224 three times. The low byte comes first: 49 + 105 × 256 + 182 ×
        // 65536 = 11954481.
        QCOMPARE(SplitColor(14737632), (Rgb{224, 224, 224}));
        QCOMPARE(SplitColor(11954481), (Rgb{49, 105, 182}));
        QCOMPARE(ColorValue(49, 105, 182), 11954481);
        QCOMPARE(SplitColor(0), (Rgb{0, 0, 0}));

        // A colour on its way to a chart: the low 24 bits of a colour value,
        // or Keep, which no colour value turns into.
        QCOMPARE(ChartColor(16777216 + 255).Value(), 255);
        // -1 has all its low 24 bits set, giving white, not Keep.
        QCOMPARE(ChartColor(-1).Components(), (Rgb{255, 255, 255}));
        QVERIFY(!ChartColor(-1).IsKeep());
        QCOMPARE(ChartColor::FromRgb(49, 105, 182), ChartColor(11954481));
        QCOMPARE(ChartColor::FromRgb(49, 105, 182).Components(), (Rgb{49, 105, 182}));
        QVERIFY(ChartColor::Keep().IsKeep());
        // Keep's components are -1 each, which no real colour has.
        QCOMPARE(ChartColor::Keep().Components(), (Rgb{-1, -1, -1}));
        QVERIFY(ChartColor::Keep() != ChartColor(0));
        // A default-built ChartColor is colour value 0.
        QCOMPARE(ChartColor(), ChartColor(0));
    }

    void checkedArithmetic()
    {
        // The result is an empty optional when the sum or product does not fit the type.
        QCOMPARE(CheckedAdd<std::int32_t>(1, 2), std::optional<std::int32_t>(3));
        QVERIFY(!CheckedAdd<std::int32_t>(std::numeric_limits<std::int32_t>::max(), 1));
        // 217886 × 9856 = 2147484416, which is 769 past the int32 maximum of 2147483647, but fits
        // in int64.
        QVERIFY(!CheckedMul<std::int32_t>(217886, 9856));
        QCOMPARE(CheckedMul<std::int64_t>(217886, 9856), std::optional<std::int64_t>(2147484416));
    }
};

// Runs with no application object.
QTEST_APPLESS_MAIN(tst_NumberText)
#include "tst_numbertext.moc"
