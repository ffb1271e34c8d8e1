#include "common/CheckedMath.h"
#include "common/ColorValue.h"
#include "common/NumberText.h"
#include "common/TimeMode.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <cstdint>
#include <limits>

using namespace halvik;

class tst_NumberText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every text must come out the same under a locale whose decimal
        // separator is a comma.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"})
            if (std::setlocale(LC_ALL, name))
                break;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << 3 << "0";
        QTest::newRow("negative zero") << -0.0 << 3 << "0";
        QTest::newRow("whole") << 104.0 << 3 << "104";
        QTest::newRow("leading zero kept") << 0.052 << 3 << "0.052";
        QTest::newRow("trailing zeros dropped") << 5.2 << 3 << "5.2";
        QTest::newRow("rounded") << 250.46666666 << 3 << "250.467";
        QTest::newRow("no thousands separator") << 1234567.5 << 1 << "1234567.5";
        QTest::newRow("half to even down") << 0.5 << 0 << "0";
        QTest::newRow("half to even up") << 1.5 << 0 << "2";
        QTest::newRow("half to even 2.5") << 2.5 << 0 << "2";
        QTest::newRow("half at 2 decimals") << 0.125 << 2 << "0.12";
        QTest::newRow("half at 2 decimals up") << 0.375 << 2 << "0.38";
        QTest::newRow("negative") << -1.25 << 1 << "-1.2";
        QTest::newRow("tiny negative rounds to zero") << -0.0001 << 3 << "0";
        QTest::newRow("beyond 2^53") << 1e17 << 3 << "100000000000000000";
        QTest::newRow("five decimals") << 0.006018518 << 5 << "0.00602";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(NumberText(value, decimals), text);
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        QTest::newRow("dose axis 0.0060") << 0.052 / 86400 * 10 * 1000 << 2 << 0.01;
        QTest::newRow("half even") << 2.5 << 0 << 2.0;
        QTest::newRow("half odd") << 3.5 << 0 << 4.0;
        QTest::newRow("already exact") << 5.2 << 3 << 5.2;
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
        QTest::newRow("exponent without digits") << "2E" << 2.0;
        QTest::newRow("dose text") << "0.0" << 0.0;
    }
    void numericValue()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(NumericValue(text), value);
    }

    void timeModes()
    {
        QCOMPARE(TimeModeByNumber(3)->periodLength, 3600);
        QCOMPARE(QString::fromLatin1(TimeModeByPeriod(86400)->countAxisTitle), QStringLiteral("Counts Per Day"));
        QVERIFY(!TimeModeByNumber(0));
        QVERIFY(!TimeModeByNumber(5));
        QVERIFY(!TimeModeByPeriod(2));
    }

    void colorValues()
    {
        QCOMPARE(SplitColor(14737632), (Rgb{224, 224, 224}));
        QCOMPARE(SplitColor(11954481), (Rgb{49, 105, 182}));
        QCOMPARE(ColorValue(49, 105, 182), 11954481);
        QCOMPARE(SplitColor(0), (Rgb{0, 0, 0}));
    }

    void checkedArithmetic()
    {
        QCOMPARE(CheckedAdd<std::int32_t>(1, 2), std::optional<std::int32_t>(3));
        QVERIFY(!CheckedAdd<std::int32_t>(std::numeric_limits<std::int32_t>::max(), 1));
        QVERIFY(!CheckedMul<std::int32_t>(217886, 9856));
        QCOMPARE(CheckedMul<std::int64_t>(217886, 9856), std::optional<std::int64_t>(2147484416));
    }
};

QTEST_APPLESS_MAIN(tst_NumberText)
#include "tst_numbertext.moc"
