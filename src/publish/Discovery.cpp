#include "Discovery.h"

#include "PublishTopics.h"
#include "plotfile/Journal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace halvik {

namespace {

QJsonObject Device(const QString& prefix)
{
    return QJsonObject{
        {QStringLiteral("identifiers"), QJsonArray{DiscoveryId(prefix)}},
        {QStringLiteral("name"), QStringLiteral("Halvik %1").arg(prefix)},
        {QStringLiteral("manufacturer"), QStringLiteral("Halvik")},
        {QStringLiteral("model"), QStringLiteral("Geiger counter monitor")},
    };
}

// What every entity of the device shares: where its state comes from, when
// it is available, and the device it belongs to.
QJsonObject Entity(const QString& prefix, const QString& key, const QString& name, const QString& valueTemplate)
{
    const QString id = DiscoveryId(prefix);
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("unique_id"), id + u'_' + key},
        {QStringLiteral("object_id"), id + u'_' + key},
        {QStringLiteral("state_topic"), ReadingTopic(prefix)},
        {QStringLiteral("value_template"), valueTemplate},
        {QStringLiteral("availability_topic"), StatusTopic(prefix)},
        {QStringLiteral("payload_available"), QString::fromLatin1(kStatusOnline)},
        {QStringLiteral("payload_not_available"), QString::fromLatin1(kStatusOffline)},
        {QStringLiteral("device"), Device(prefix)},
    };
}

// A device trigger that fires on one kind of event.
QJsonObject Trigger(const QString& prefix, const QString& event, const QString& subtype)
{
    return QJsonObject{
        {QStringLiteral("automation_type"), QStringLiteral("trigger")},
        {QStringLiteral("topic"), EventTopic(prefix)},
        {QStringLiteral("value_template"), QStringLiteral("{{ value_json.event }}")},
        {QStringLiteral("payload"), event},
        {QStringLiteral("type"), QStringLiteral("alarm")},
        {QStringLiteral("subtype"), subtype},
        {QStringLiteral("device"), Device(prefix)},
    };
}

TopicMessage Config(const QString& component, const QString& prefix, const QString& key, const QJsonObject& config)
{
    return TopicMessage{
        QStringLiteral("homeassistant/%1/%2/%3/config").arg(component, DiscoveryId(prefix), key),
        QJsonDocument(config).toJson(QJsonDocument::Compact),
    };
}

} // namespace

TopicMessage DoseDiscovery(const QString& prefix, const QString& doseUnit)
{
    QJsonObject dose = Entity(prefix, QStringLiteral("dose"), QStringLiteral("Dose rate"),
                              QStringLiteral("{{ value_json.dose }}"));
    dose.insert(QStringLiteral("unit_of_measurement"), doseUnit);
    dose.insert(QStringLiteral("state_class"), QStringLiteral("measurement"));
    dose.insert(QStringLiteral("icon"), QStringLiteral("mdi:radioactive"));
    return Config(QStringLiteral("sensor"), prefix, QStringLiteral("dose"), dose);
}

std::vector<TopicMessage> DiscoveryMessages(const QString& prefix, const QString& doseUnit)
{
    QJsonObject counts = Entity(prefix, QStringLiteral("counts"), QStringLiteral("Count rate"),
                                QStringLiteral("{{ value_json.cpm }}"));
    counts.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("CPM"));
    counts.insert(QStringLiteral("state_class"), QStringLiteral("measurement"));
    counts.insert(QStringLiteral("icon"), QStringLiteral("mdi:radioactive"));

    QJsonObject alarm = Entity(prefix, QStringLiteral("alarm"), QStringLiteral("Alarm"),
                               QStringLiteral("{{ 'ON' if value_json.alarm else 'OFF' }}"));
    alarm.insert(QStringLiteral("payload_on"), QStringLiteral("ON"));
    alarm.insert(QStringLiteral("payload_off"), QStringLiteral("OFF"));
    alarm.insert(QStringLiteral("device_class"), QStringLiteral("safety"));

    QJsonObject events = Entity(prefix, QStringLiteral("events"), QStringLiteral("Events"),
                                QStringLiteral("{{ {'event_type': value_json.event} | to_json }}"));
    events.insert(QStringLiteral("state_topic"), EventTopic(prefix));
    events.insert(QStringLiteral("event_types"), QJsonArray::fromStringList(JournalEventKinds()));
    events.insert(QStringLiteral("icon"), QStringLiteral("mdi:alarm-light"));
    return {
        Config(QStringLiteral("sensor"), prefix, QStringLiteral("counts"), counts),
        DoseDiscovery(prefix, doseUnit),
        Config(QStringLiteral("binary_sensor"), prefix, QStringLiteral("alarm"), alarm),
        Config(QStringLiteral("event"), prefix, QStringLiteral("events"), events),
        Config(QStringLiteral("device_automation"), prefix, QStringLiteral("alarm_raised"),
               Trigger(prefix, QStringLiteral("alarm"), QStringLiteral("raised"))),
        Config(QStringLiteral("device_automation"), prefix, QStringLiteral("alarm_cleared"),
               Trigger(prefix, QStringLiteral("alarm_cleared"), QStringLiteral("cleared"))),
    };
}

} // namespace halvik
