/*
 * Checks how a period's count total becomes a dose rate and how that rate is shown. The rows pin
 * DoseOfPoint with DoseText, the unit captions and dose multiplier, the dose axis decimals and
 * maximum, and when the CPS and dose alarms fire. Each expectation is compared as formatted text
 * or exact values, so rounding and unit choice are part of what is checked.
 */
#include "acquisition/Alarm.h"
#include "acquisition/DoseRate.h"

#include <QTest>

using namespace halvik;

class tst_DoseRate : public QObject {
    Q_OBJECT

private slots:
    void doseOfPoint_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("text");
        const QString us = QStringLiteral("StandardUS");
        const QString si = QStringLiteral("SI");
        // The first US rows are linear at 0.052 per count: 100 gives 5.2 and 289 gives 15.028.
        // From 290 another formula applies, giving 15 where the linear rule would give 15.08.
        QTest::newRow("second us 0") << qint64(0) << 1 << us << "0";
        QTest::newRow("second us 100") << qint64(100) << 1 << us << "5.2";
        QTest::newRow("second us 289 linear") << qint64(289) << 1 << us << "15.028";
        QTest::newRow("second us 290 integer formula") << qint64(290) << 1 << us << "15";
        QTest::newRow("second us 1000") << qint64(1000) << 1 << us << "56";
        QTest::newRow("second us 10000") << qint64(10000) << 1 << us << "970";
        // The SI rows are the US values divided by 100: 5.2 becomes 0.052 and 56 becomes 0.56.
        QTest::newRow("second si 100") << qint64(100) << 1 << si << "0.052";
        QTest::newRow("second si 1") << qint64(1) << 1 << si << "0.001";
        QTest::newRow("second si 1000") << qint64(1000) << 1 << si << "0.56";
        // An empty unit string falls back to the SI result.
        QTest::newRow("unknown unit is sievert") << qint64(100) << 1 << "" << "0.052";
        QTest::newRow("minute us 120") << qint64(120) << 60 << us << "104";
        // Per-period scaling: 289 counts in 60 s gives 289 / 60 × 52 ≈ 250.467, with the minute
        // multiplier of 1000 applied.
        QTest::newRow("minute us 289") << qint64(289) << 60 << us << "250.467";
        QTest::newRow("minute us 290 uses the formula") << qint64(290) << 60 << us << "250";
        QTest::newRow("minute us 3000") << qint64(3000) << 60 << us << "3250";
        QTest::newRow("minute si 120") << qint64(120) << 60 << si << "1.04";
        QTest::newRow("day us 86400") << qint64(86400) << 86400 << us << "440";
        // 32-bit steps overflow first here; 64-bit steps give the formula's value.
        QTest::newRow("second us 2178859") << qint64(2178859) << 1 << us << "21474746";
        QTest::newRow("second us 2178860") << qint64(2178860) << 1 << us << "21474844";
        QTest::newRow("hour us 2178860") << qint64(2178860) << 3600 << us << "5965234.444";
        // The total exceeds 2^31, so it must be carried as qint64 throughout.
        QTest::newRow("day beyond 2^31") << qint64(3000000000) << 86400 << us << "468751805555.556";
    }
    void doseOfPoint()
    {
        QFETCH(qint64, total);
        QFETCH(int, period);
        QFETCH(QString, units);
        QFETCH(QString, text);
        const std::optional<double> dose = DoseOfPoint(total, period, units);
        QVERIFY(dose);
        // DoseText shows up to three decimals and drops trailing zeros, as "0", "5.2" and "15.028"
        // show.
        QCOMPARE(DoseText(*dose), text);
    }

    void captions()
    {
        // The bool chooses a milli or micro caption.
        QCOMPARE(DoseUnitCaption(true, QStringLiteral("StandardUS")), QStringLiteral("mR/hr"));
        QCOMPARE(DoseUnitCaption(false, QStringLiteral("StandardUS")), QStringLiteral("uR/hr"));
        QCOMPARE(DoseUnitCaption(true, QStringLiteral("SI")), QStringLiteral("mSv/hr"));
        // The unit match is case-sensitive: lowercase "standardus" is not US and gets the sievert
        // caption.
        QCOMPARE(DoseUnitCaption(false, QStringLiteral("standardus")), QStringLiteral("uSv/hr"));
        QCOMPARE(DoseMultiplierFor(1), std::int16_t(1));
        QCOMPARE(DoseMultiplierFor(60), std::int16_t(1000));
    }

    void doseScaleDecimals_data()
    {
        QTest::addColumn<int>("periodLength");
        QTest::addColumn<int>("onChange");       // units, mode or data changed
        QTest::addColumn<int>("onNotification"); // the chart drew a new point
        // Only the day period shows 5 decimals after a settings or mode change; every period
        // longer than a second uses 2 after a chart notification.
        QTest::newRow("second") << 1 << 3 << 3;
        QTest::newRow("minute") << 60 << 3 << 2;
        QTest::newRow("hour") << 3600 << 3 << 2;
        QTest::newRow("day") << 86400 << 5 << 2;
    }
    void doseScaleDecimals()
    {
        QFETCH(int, periodLength);
        QFETCH(int, onChange);
        QFETCH(int, onNotification);
        QCOMPARE(DoseScaleDecimals(periodLength, DoseScaleEvent::SettingsOrMode), onChange);
        QCOMPARE(DoseScaleDecimals(periodLength, DoseScaleEvent::ChartNotification), onNotification);
    }

    void doseAxisMaximum_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("dose");
        QTest::addColumn<double>("countMaximum");
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("standardUS");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("maximum");
        // With no dose, the count axis maximum is converted like a one-second total: 100 counts
        // gives 5.2 US or 0.052 SI.
        QTest::newRow("second us no dose") << 0.0 << 0.0 << 100.0 << 1 << true << 3 << 5.2;
        QTest::newRow("second si no dose") << 0.0 << 0.0 << 100.0 << 1 << false << 3 << 0.052;
        QTest::newRow("after clear us") << 0.0 << 0.0 << 1.0 << 1 << true << 3 << 0.052;
        // One count gives 0.00052 SI, which is rounded up to 0.001 at three decimals.
        QTest::newRow("after clear si") << 0.0 << 0.0 << 1.0 << 1 << false << 3 << 0.001;
        QTest::newRow("day small rounds up") << 0.0 << 0.0 << 10.0 << 86400 << true << 2 << 0.01;
        QTest::newRow("minute from the shown dose") << 600.0 << 1.5 << 1000.0 << 60 << true << 2 << 2.5;
        // With counts but no dose: 1000 / 60 × 52 = 866.666…, rounded to the 2 decimals given.
        QTest::newRow("counts but no dose") << 600.0 << 0.0 << 1000.0 << 60 << true << 2 << 866.67;
    }
    void doseAxisMaximum()
    {
        QFETCH(double, base);
        QFETCH(double, dose);
        QFETCH(double, countMaximum);
        QFETCH(int, period);
        QFETCH(bool, standardUS);
        QFETCH(int, decimals);
        QFETCH(double, maximum);
        DoseScaleInput in;
        in.base = base;
        in.dose = dose;
        in.countAxisMaximum = countMaximum;
        in.periodLength = period;
        // The multiplier is derived from the period here so that each row keeps it consistent with
        // DoseMultiplierFor.
        in.doseMultiplier = DoseMultiplierFor(period);
        in.standardUS = standardUS;
        in.decimals = decimals;
        QCOMPARE(DoseAxisMaximum(in), maximum);
    }

    void alarmConditions()
    {
        const AlarmSettings cps{true, QStringLiteral("CPS"), 50};
        // The CPS alarm fires when the value reaches the threshold, so 50 fires and 49 does not.
        QVERIFY(CpsAlarmReached(cps, 50));
        QVERIFY(!CpsAlarmReached(cps, 49));
        QVERIFY(!DoseAlarmReached(cps, 500));
        const AlarmSettings dose{true, QStringLiteral("mRh"), 100};
        QVERIFY(DoseAlarmReached(dose, 104));
        QVERIFY(!CpsAlarmReached(dose, 1000));
        // Units are matched case-sensitively; any other spelling fires neither alarm, even at 1e9.
        for (const char* unit : {"cps", "MRH", "", "uRh"}) {
            const AlarmSettings odd{true, QLatin1String(unit), 0};
            QVERIFY(!CpsAlarmReached(odd, 1e9));
            QVERIFY(!DoseAlarmReached(odd, 1e9));
        }
        // A disabled alarm never fires, even with a threshold of 0.
        QVERIFY(!CpsAlarmReached({false, QStringLiteral("CPS"), 0}, 1));
    }
};

QTEST_APPLESS_MAIN(tst_DoseRate)
#include "tst_doserate.moc"
