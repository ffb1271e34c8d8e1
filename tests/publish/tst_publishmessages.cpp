/*
 * Checks the message builders on their own, with no broker: ReadingPayload's exact text,
 * JsonNumberText, escaping, the discovery configs, DeviceName, DiscoveryId and ClientIdFor. The
 * number tests write a real record through AppendPlotRecord in a temporary directory and require
 * the payload's counts and dose to carry that record's digits, keeping both writers in step.
 * Discovery tests parse each config and compare its fields one by one; data-driven rows come in
 * through QTest columns and QFETCH.
 */
#include "plotfile/PlotFile.h"
#include "common/TimeMode.h"
#include "plotfile/Journal.h"
#include "publish/Discovery.h"
#include "publish/PublishTopics.h"
#include "publish/ReadingMessage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace halvik;

// Registers PublishedReading as a metatype so it can be a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(halvik::PublishedReading)

namespace {

// The raw text of a number member of a flat JSON object: what stands between
// `"key": ` and the next ',' or '}'.
QByteArray RawMember(const QByteArray& json, const QByteArray& key)
{
    // Matches a quoted key, a colon and one space, the spacing ReadingPayload writes; only the
    // first occurrence is found.
    const QByteArray start = '"' + key + "\": ";
    const qsizetype at = json.indexOf(start);
    // This text never equals a number, so a missing member fails the comparison visibly.
    if (at < 0)
        return "<missing>";
    const qsizetype from = at + start.size();
    qsizetype end = from;
    // Example: in {"seq": 1, "counts": 300} the key counts yields 300; the loop also stops at the
    // end of the text.
    while (end < json.size() && json[end] != ',' && json[end] != '}')
        ++end;
    return json.mid(from, end - from);
}

// The record line that the plot file writer makes of the same two numbers.
QList<QByteArray> PlotRecordFields(double counts, double dose)
{
    // Each call uses a fresh directory that is removed on return, so the file holds only this one
    // record.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Temp.Rdx"));
    // Any failure returns an empty list, which fails the caller's check for two fields.
    if (AppendPlotRecord(path, counts, dose).Failed())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray line = file.readAll();
    // The record must end with CR LF; chopping it leaves the dose field holding only its digits.
    if (!line.endsWith("\r\n"))
        return {};
    line.chop(2);
    // Field 0 is the counts text, field 1 the dose text.
    return line.split(',');
}

// The plot file's number text as JSON writes it: a leading point gets its 0.
QByteArray AsJsonNumber(QByteArray plotText)
{
    // Example: ".052" becomes "0.052" and "-.5" becomes "-0.5"; any other text is returned
    // unchanged.
    if (plotText.startsWith('.'))
        plotText.prepend('0');
    else if (plotText.startsWith("-."))
        plotText.insert(1, '0');
    return plotText;
}

QDateTime Utc(const char* text)
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    // Forcing UTC keeps the expected times independent of how the parsed text set its zone.
    time.setTimeZone(QTimeZone::utc());
    return time;
}

} // namespace

class tst_PublishMessages : public QObject {
    Q_OBJECT

private slots:
    void readingPayloadIsExact_data()
    {
        QTest::addColumn<PublishedReading>("reading");
        QTest::addColumn<qint64>("seq");
        QTest::addColumn<QByteArray>("expected");

        // cpm is counts times 60 over the period: 300 counts in 1 s gives 18000.
        QTest::newRow("second")
            << PublishedReading{Utc("2026-12-13T04:12:07Z"), 1, 300, 0.16, QStringLiteral("mSv/hr"), false} << qint64(17)
            << QByteArray(R"({"seq": 17, "time": "2026-12-13T04:12:07.000Z", "mode": "second", "period_s": 1, "counts": 300, )"
                          R"("cpm": 18000, "dose": 0.16, "dose_unit": "mSv/hr", "alarm": false})");
        QTest::newRow("minute, alarm, dose above 1")
            << PublishedReading{Utc("2026-01-02T03:04:00Z"), 60, 37, 1.924, QStringLiteral("mR/hr"), true} << qint64(1)
            << QByteArray(R"({"seq": 1, "time": "2026-01-02T03:04:00.000Z", "mode": "minute", "period_s": 60, "counts": 37, )"
                          R"("cpm": 37, "dose": 1.924, "dose_unit": "mR/hr", "alarm": true})");
        // 100 counts in 3600 s gives 100 * 60 / 3600, written with 15 significant digits; the seq
        // needs more than 32 bits.
        QTest::newRow("hour: cpm with 15 digits")
            << PublishedReading{Utc("2026-06-30T23:00:00Z"), 3600, 100, 0.052, QStringLiteral("uSv/hr"), false}
            << qint64(123456789012)
            << QByteArray(R"({"seq": 123456789012, "time": "2026-06-30T23:00:00.000Z", "mode": "hour", "period_s": 3600, )"
                          R"("counts": 100, "cpm": 1.66666666666667, "dose": 0.052, "dose_unit": "uSv/hr", "alarm": false})");
        // A period of 86400 s is named "day", and zero values are written as 0.
        QTest::newRow("day, zero")
            << PublishedReading{Utc("2026-03-01T00:00:00Z"), 86400, 0, 0, QStringLiteral("uR/hr"), false} << qint64(2)
            << QByteArray(R"({"seq": 2, "time": "2026-03-01T00:00:00.000Z", "mode": "day", "period_s": 86400, "counts": 0, )"
                          R"("cpm": 0, "dose": 0, "dose_unit": "uR/hr", "alarm": false})");
        // The dose in one unit for every mode, when the caller gives it.
        PublishedReading withRate{Utc("2026-12-13T04:12:07Z"), 60, 60, 0.52, QStringLiteral("uSv/hr"), false};
        // dose_rate and dose_rate_unit appear only when set, placed after dose_unit and before
        // alarm.
        withRate.doseRate = 0.52;
        withRate.doseRateUnit = QStringLiteral("uSv/h");
        QTest::newRow("with the dose rate")
            << withRate << qint64(4)
            << QByteArray(R"({"seq": 4, "time": "2026-12-13T04:12:07.000Z", "mode": "minute", "period_s": 60, "counts": 60, )"
                          R"("cpm": 60, "dose": 0.52, "dose_unit": "uSv/hr", "dose_rate": 0.52, "dose_rate_unit": "uSv/h", )"
                          R"("alarm": false})");
        // The start of the period is sent in UTC whatever zone it was given in.
        QTest::newRow("time given at +02:00")
            << PublishedReading{QDateTime::fromString(QStringLiteral("2026-12-13T06:12:07+02:00"), Qt::ISODate), 1, 5,
                                0.003, QStringLiteral("mSv/hr"), false}
            << qint64(3)
            << QByteArray(R"({"seq": 3, "time": "2026-12-13T04:12:07.000Z", "mode": "second", "period_s": 1, "counts": 5, )"
                          R"("cpm": 300, "dose": 0.003, "dose_unit": "mSv/hr", "alarm": false})");
    }

    void readingPayloadIsExact()
    {
        QFETCH(PublishedReading, reading);
        QFETCH(qint64, seq);
        QFETCH(QByteArray, expected);
        const QByteArray payload = ReadingPayload(reading, seq);
        // Compared byte for byte, so member order, spacing and digits all matter.
        QCOMPARE(payload, expected);
        QJsonParseError error{};
        // The exact text must also parse as a JSON object without error.
        QVERIFY(QJsonDocument::fromJson(payload, &error).isObject());
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

    // counts and dose carry the record line's own digits: whatever number the
    // recording writes, the message says the same, and a JSON reader gets the
    // value the plot file reader gets.
    void numbersAreThePlotFileTexts_data()
    {
        QTest::addColumn<double>("counts");
        QTest::addColumn<double>("dose");

        QTest::newRow("small dose") << 1.0 << 0.052;
        QTest::newRow("three decimals") << 37.0 << 1.924;
        // 0.1 + 0.2 is not exactly 0.3 in binary, so the digits come from how the plot writer
        // rounds.
        QTest::newRow("dose rounded to 3 of a binary fraction") << 12.0 << 0.1 + 0.2;
        QTest::newRow("32-bit maximum") << 2147483647.0 << 12345.678;
        // Above 2^53, where a double cannot hold every integer, so the text is whatever the stored
        // value prints as.
        QTest::newRow("64-bit total") << 9007199254740993.0 << 98765432.1;
        QTest::newRow("tiny dose") << 2.0 << 0.001;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("negative below 1") << 3.0 << -0.5;
        // NaN and infinity are included so the payload must still match the plot text and parse as
        // JSON.
        QTest::newRow("not a number") << 4.0 << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.5;
    }

    void numbersAreThePlotFileTexts()
    {
        QFETCH(double, counts);
        QFETCH(double, dose);
        const QList<QByteArray> record = PlotRecordFields(counts, dose);
        QCOMPARE(record.size(), 2);

        const QByteArray payload = ReadingPayload(
            PublishedReading{Utc("2026-12-13T04:12:07Z"), 1, counts, dose, QStringLiteral("mSv/hr"), false}, 1);
        // The raw texts must agree once a leading point gets the 0 that JSON requires.
        QCOMPARE(RawMember(payload, "counts"), AsJsonNumber(record[0]));
        QCOMPARE(RawMember(payload, "dose"), AsJsonNumber(record[1]));

        const QJsonObject object = QJsonDocument::fromJson(payload).object();
        // On failure the message shows the payload itself.
        QVERIFY2(!object.isEmpty(), payload.constData());
        // A JSON reader gets the same value as reading the record's text.
        QCOMPARE(object.value(QStringLiteral("counts")).toDouble(), record[0].toDouble());
        QCOMPARE(object.value(QStringLiteral("dose")).toDouble(), record[1].toDouble());
    }

    void jsonNumberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("whole") << 18000.0 << QByteArray("18000");
        QTest::newRow("below 1") << 0.16 << QByteArray("0.16");
        QTest::newRow("negative below 1") << -0.25 << QByteArray("-0.25");
        QTest::newRow("negative whole") << -3.0 << QByteArray("-3");
        // NaN, which JSON cannot hold, is written as 0.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QByteArray("0");
        // 2/3 rounds to 15 significant digits.
        QTest::newRow("15 digits") << 2.0 / 3.0 << QByteArray("0.666666666666667");
    }

    void jsonNumberText()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(JsonNumberText(value)), expected);
    }

    void textsAreEscaped()
    {
        // A null time, a 7 s period and a unit holding a quote, backslash, newline and control
        // character.
        const QByteArray payload = ReadingPayload(
            PublishedReading{QDateTime(), 7, 1, 1, QStringLiteral("a\"b\\c\nd\x01"), false}, 9);
        const QJsonObject object = QJsonDocument::fromJson(payload).object();
        QVERIFY2(!object.isEmpty(), payload.constData());
        // The unit survives a JSON round trip unchanged, so each special character was escaped.
        QCOMPARE(object.value(QStringLiteral("dose_unit")).toString(), QStringLiteral("a\"b\\c\nd\x01"));
        // A period of none of the four modes is named by its length, and a
        // missing time stays empty rather than made up.
        QCOMPARE(object.value(QStringLiteral("mode")).toString(), QStringLiteral("7s"));
        QCOMPARE(object.value(QStringLiteral("time")).toString(), QString());
    }

    void discoveryConfigs_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("id");
        // The id is the prefix with '/' and '.' replaced by '_' after "halvik_", as both rows
        // show; hyphens stay.
        QTest::newRow("default form") << QStringLiteral("halvik/bench-pc") << QStringLiteral("halvik_halvik_bench-pc");
        QTest::newRow("deeper, with a dotted host")
            << QStringLiteral("lab/geiger.one/2") << QStringLiteral("halvik_lab_geiger_one_2");
    }

    void discoveryConfigs()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, id);
        QCOMPARE(DiscoveryId(prefix), id);

        const std::vector<TopicMessage> all = DiscoveryMessages({prefix, false, 1});
        // Six messages: three entity configs, then the events config and two triggers.
        QCOMPARE(all.size(), std::size_t(6));
        // The three sensors; the events follow (eventDiscovery).
        const std::vector<TopicMessage> configs(all.begin(), all.begin() + 3);
        const QStringList topics{
            QStringLiteral("homeassistant/sensor/%1/counts/config").arg(id),
            QStringLiteral("homeassistant/sensor/%1/dose/config").arg(id),
            QStringLiteral("homeassistant/binary_sensor/%1/alarm/config").arg(id),
        };
        const QStringList templates{
            QStringLiteral("{{ value_json.cpm }}"),
            QStringLiteral("{{ value_json.dose_rate }}"),
            QStringLiteral("{{ 'ON' if value_json.alarm else 'OFF' }}"),
        };
        const QStringList entityIds{QStringLiteral("sensor.%1_counts").arg(id), QStringLiteral("sensor.%1_dose").arg(id),
                                    QStringLiteral("binary_sensor.%1_alarm").arg(id)};
        // The alarm entity has no unit, so its expected unit is empty; the dose unit is the
        // sievert one since roentgen is false.
        const QStringList units{QStringLiteral("CPM"), QStringLiteral("\u00b5Sv/h"), QString()};
        // Both the program and the counter must be online.
        const QJsonArray availability{
            QJsonObject{{QStringLiteral("topic"), prefix + QStringLiteral("/status")},
                        {QStringLiteral("payload_available"), QStringLiteral("online")},
                        {QStringLiteral("payload_not_available"), QStringLiteral("offline")}},
            QJsonObject{{QStringLiteral("topic"), prefix + QStringLiteral("/counter")},
                        {QStringLiteral("payload_available"), QStringLiteral("receiving")},
                        {QStringLiteral("payload_not_available"), QStringLiteral("silent")}}};

        QSet<QString> uniqueIds;
        QJsonObject firstDevice;
        for (std::size_t i = 0; i < configs.size(); ++i) {
            const TopicMessage& config = configs[i];
            QCOMPARE(config.topic, topics[int(i)]);
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(config.payload, &error);
            QCOMPARE(error.error, QJsonParseError::NoError);
            const QJsonObject object = document.object();
            QCOMPARE(object.value(QStringLiteral("state_topic")).toString(), prefix + QStringLiteral("/reading"));
            QCOMPARE(object.value(QStringLiteral("availability")).toArray(), availability);
            QCOMPARE(object.value(QStringLiteral("availability_mode")).toString(), QStringLiteral("all"));
            QCOMPARE(object.value(QStringLiteral("value_template")).toString(), templates[int(i)]);
            QCOMPARE(object.value(QStringLiteral("unit_of_measurement")).toString(), units[int(i)]);
            // object_id is gone from Home Assistant; default_entity_id took its place.
            QVERIFY(!object.contains(QStringLiteral("object_id")));
            QCOMPARE(object.value(QStringLiteral("default_entity_id")).toString(), entityIds[int(i)]);
            // With a 1 s period expire_after is 3 * 1 + 10 = 13.
            QCOMPARE(object.value(QStringLiteral("expire_after")).toInt(), 13);
            const bool sensor = config.topic.startsWith(QStringLiteral("homeassistant/sensor/"));
            // Only sensors have a state_class; the binary sensor's is absent and reads as empty.
            QCOMPARE(object.value(QStringLiteral("state_class")).toString(),
                     sensor ? QStringLiteral("measurement") : QString());
            uniqueIds.insert(object.value(QStringLiteral("unique_id")).toString());

            const QJsonObject device = object.value(QStringLiteral("device")).toObject();
            // Every config names the same single identifier and an identical device, so the three
            // entities group under one device.
            QCOMPARE(device.value(QStringLiteral("identifiers")).toArray(), QJsonArray{id});
            if (i == 0)
                firstDevice = device;
            QCOMPARE(device, firstDevice);
        }
        // Three distinct, non-empty unique ids.
        QCOMPARE(uniqueIds.size(), 3);
        QVERIFY(!uniqueIds.contains(QString()));
    }

    void deviceNamesRead_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("name");
        // The name is "Halvik " followed by the prefix with '/' turned into spaces; dots stay,
        // unlike in DiscoveryId.
        QTest::newRow("default form") << "halvik/garage" << "Halvik garage";
        QTest::newRow("instance") << "halvik/pi/ttyUSB0" << "Halvik pi ttyUSB0";
        QTest::newRow("own prefix") << "lab/geiger.one/2" << "Halvik lab geiger.one 2";
    }
    void deviceNamesRead()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, name);
        QCOMPARE(DeviceName(prefix), name);
        // The first config's device carries that name.
        const QJsonObject config = QJsonDocument::fromJson(DiscoveryMessages({prefix, false, 1})[0].payload).object();
        QCOMPARE(config.value(QStringLiteral("device")).toObject().value(QStringLiteral("name")).toString(), name);
    }

    // One entity, one unit: the dose entity's unit depends on the unit
    // system alone, never on the mode; how soon a value is stale follows the
    // mode.
    void discoveryAcrossModesAndUnits_data()
    {
        QTest::addColumn<bool>("roentgen");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("expireAfter");
        // Every mode in both unit systems; expire_after is 3 periods plus 10 s, e.g. 190 for a 60
        // s period.
        for (const TimeMode& mode : kTimeModes) {
            QTest::addRow("%s, sievert", mode.name) << false << int(mode.periodLength) << QStringLiteral("\u00b5Sv/h")
                                                    << int(3 * mode.periodLength + 10);
            QTest::addRow("%s, roentgen", mode.name) << true << int(mode.periodLength) << QStringLiteral("\u00b5R/h")
                                                     << int(3 * mode.periodLength + 10);
        }
    }
    void discoveryAcrossModesAndUnits()
    {
        QFETCH(bool, roentgen);
        QFETCH(int, period);
        QFETCH(QString, unit);
        QFETCH(int, expireAfter);
        const std::vector<TopicMessage> all = DiscoveryMessages({QStringLiteral("halvik/pc"), roentgen, period});
        // all[1] is the dose config.
        const QJsonObject dose = QJsonDocument::fromJson(all[1].payload).object();
        QCOMPARE(dose.value(QStringLiteral("unit_of_measurement")).toString(), unit);
        // The unique id ignores mode and unit, so the entity survives a change of either.
        QCOMPARE(dose.value(QStringLiteral("unique_id")).toString(), QStringLiteral("halvik_halvik_pc_dose"));
        // All three entity configs share the same expire_after.
        for (std::size_t i = 0; i < 3; ++i)
            QCOMPARE(QJsonDocument::fromJson(all[i].payload).object().value(QStringLiteral("expire_after")).toInt(),
                     expireAfter);
    }

    // The events entity takes every kind the journal writes; the two triggers
    // pick the alarm's raising and clearing out of PREFIX/event.
    void eventDiscovery()
    {
        const QString prefix = QStringLiteral("halvik/garage");
        const QString id = DiscoveryId(prefix);
        const std::vector<TopicMessage> all = DiscoveryMessages({prefix, false, 60});
        // The events config follows the three entity configs at index 3.
        QCOMPARE(all[3].topic, QStringLiteral("homeassistant/event/%1/events/config").arg(id));
        const QJsonObject events = QJsonDocument::fromJson(all[3].payload).object();
        QCOMPARE(events.value(QStringLiteral("state_topic")).toString(), QStringLiteral("halvik/garage/event"));
        // The event types are exactly JournalEventKinds, in its order.
        QCOMPARE(events.value(QStringLiteral("event_types")).toArray(), QJsonArray::fromStringList(JournalEventKinds()));
        QVERIFY(events.value(QStringLiteral("event_types")).toArray().contains(QStringLiteral("alarm_acknowledged")));
        QCOMPARE(events.value(QStringLiteral("value_template")).toString(),
                 QStringLiteral("{{ {'event_type': value_json.event} | to_json }}"));
        // Only the program's status says whether it is there.
        QCOMPARE(events.value(QStringLiteral("availability")).toArray().size(), 1);
        const QJsonObject device = events.value(QStringLiteral("device")).toObject();
        const QStringList triggers{QStringLiteral("alarm_raised"), QStringLiteral("alarm_cleared")};
        const QStringList payloads{QStringLiteral("alarm"), QStringLiteral("alarm_cleared")};
        for (int i = 0; i < 2; ++i) {
            // The two triggers sit at indexes 4 and 5.
            const TopicMessage& trigger = all[std::size_t(4 + i)];
            QCOMPARE(trigger.topic, QStringLiteral("homeassistant/device_automation/%1/%2/config").arg(id, triggers[i]));
            const QJsonObject config = QJsonDocument::fromJson(trigger.payload).object();
            QCOMPARE(config.value(QStringLiteral("automation_type")).toString(), QStringLiteral("trigger"));
            QCOMPARE(config.value(QStringLiteral("topic")).toString(), QStringLiteral("halvik/garage/event"));
            // alarm_raised matches the event name "alarm", the name a raised alarm's journal line
            // carries.
            QCOMPARE(config.value(QStringLiteral("payload")).toString(), payloads[i]);
            // Each trigger names the same device as the events config.
            QCOMPARE(config.value(QStringLiteral("device")).toObject(), device);
        }
    }

    void clientIdIsStableAndShort_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("short") << QStringLiteral("halvik/pc");
        QTest::newRow("long") << QStringLiteral("site/building-seven/floor-three/room-twelve/counter");
    }

    void clientIdIsStableAndShort()
    {
        QFETCH(QString, prefix);
        const QString id = ClientIdFor(prefix);
        // The same prefix always gives the same id.
        QCOMPARE(id, ClientIdFor(prefix));
        // 23 characters is the longest client id that MQTT 3.1 servers must accept.
        QCOMPARE(id.size(), 23);
        // This test program's name, then the prefix's hash.
        QVERIFY2(QRegularExpression(QStringLiteral("^tst_publishme-[0-9a-f]{9}$")).match(id).hasMatch(), qPrintable(id));
        // Adding one character to the prefix changes the id.
        QVERIFY(id != ClientIdFor(prefix + QStringLiteral("x")));
    }
};

QTEST_GUILESS_MAIN(tst_PublishMessages)
#include "tst_publishmessages.moc"
