/*
 * Builds the Home Assistant discovery messages for one monitor, one per topic of the form
 * homeassistant/<component>/<id>/<key>/config with a compact JSON payload. Entity gives the shared
 * fields of every entity: name, ids, state topic, value template, availability and device.
 * DiscoveryMessages then adds or overrides fields for each of the count, dose, alarm and event
 * entities, and adds two device triggers. Every entity and trigger embeds the same Device object,
 * so all of them group under one device.
 */
#include "Discovery.h"

#include "PublishTopics.h"
#include "plotfile/Journal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace halvik {

namespace {

// The identifiers array holds only DiscoveryId(prefix), so two prefixes with the same id would
// merge into one device.
QJsonObject Device(const QString& prefix)
{
    return QJsonObject{
        {QStringLiteral("identifiers"), QJsonArray{DiscoveryId(prefix)}},
        {QStringLiteral("name"), DeviceName(prefix)},
        {QStringLiteral("manufacturer"), QStringLiteral("Halvik")},
        {QStringLiteral("model"), QStringLiteral("Geiger counter monitor")},
    };
}

// Both must be online: the program, and the counter it reads.
QJsonArray Availability(const QString& prefix)
{
    // The status topic comes first: DiscoveryMessages takes element 0 to make the events entity
    // depend on the program's status alone.
    return QJsonArray{
        QJsonObject{{QStringLiteral("topic"), StatusTopic(prefix)},
                    {QStringLiteral("payload_available"), QString::fromLatin1(kStatusOnline)},
                    {QStringLiteral("payload_not_available"), QString::fromLatin1(kStatusOffline)}},
        QJsonObject{{QStringLiteral("topic"), CounterTopic(prefix)},
                    {QStringLiteral("payload_available"), QString::fromLatin1(kCounterReceiving)},
                    {QStringLiteral("payload_not_available"), QString::fromLatin1(kCounterSilent)}},
    };
}

// What every entity of the device shares: where its state comes from, when
// it is available, and the device it belongs to.
QJsonObject Entity(const QString& component, const QString& prefix, const QString& key, const QString& name,
                   const QString& valueTemplate)
{
    const QString id = DiscoveryId(prefix);
    // With the key "dose" and the component "sensor", unique_id is <id>_dose and default_entity_id
    // is sensor.<id>_dose. The keys must therefore differ between entities of the same prefix. The
    // "all" mode below makes the entity unavailable as soon as either availability topic reports
    // its not-available payload.
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("unique_id"), id + u'_' + key},
        {QStringLiteral("default_entity_id"), component + u'.' + id + u'_' + key},
        {QStringLiteral("state_topic"), ReadingTopic(prefix)},
        {QStringLiteral("value_template"), valueTemplate},
        {QStringLiteral("availability"), Availability(prefix)},
        {QStringLiteral("availability_mode"), QStringLiteral("all")},
        {QStringLiteral("device"), Device(prefix)},
    };
}

// A device trigger that fires on one kind of event.
QJsonObject Trigger(const QString& prefix, const QString& event, const QString& subtype)
{
    // The template pulls the event field from each JSON message on the event topic, and the
    // trigger fires only when that field equals `event`.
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
    // Each argument fills one placeholder in order. DiscoveryId supplies <id>, and the component
    // and key match those given to Entity, so the config topic and unique_id agree.
    return TopicMessage{
        QStringLiteral("homeassistant/%1/%2/%3/config").arg(component, DiscoveryId(prefix), key),
        QJsonDocument(config).toJson(QJsonDocument::Compact),
    };
}

} // namespace

QString DeviceName(const QString& prefix)
{
    QString name = prefix;
    // Only a leading "halvik/" is dropped; the 7 is its length. Traced: "halvik/garage" becomes
    // "garage", then "Halvik garage".
    if (name.startsWith(QStringLiteral("halvik/")))
        name.remove(0, 7);
    // Every slash becomes a space, and trimmed drops those left by a leading or trailing slash.
    // Traced: "lab/geiger/2/" becomes "lab geiger 2 ", then "Halvik lab geiger 2".
    name.replace(u'/', u' ');
    return QStringLiteral("Halvik ") + name.trimmed();
}

std::int32_t ExpireAfterSeconds(std::int32_t periodSeconds)
{
    // Three missed periods plus a 10 s margin. Period 1 gives 13 s, and period 60 gives 190 s.
    return 3 * periodSeconds + 10;
}

std::vector<TopicMessage> DiscoveryMessages(const DiscoverySettings& settings)
{
    const QString& prefix = settings.prefix;
    const int expireAfter = ExpireAfterSeconds(settings.periodSeconds);
    QJsonObject counts = Entity(QStringLiteral("sensor"), prefix, QStringLiteral("counts"), QStringLiteral("Count rate"),
                                QStringLiteral("{{ value_json.cpm }}"));
    counts.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("CPM"));
    counts.insert(QStringLiteral("state_class"), QStringLiteral("measurement"));
    counts.insert(QStringLiteral("icon"), QStringLiteral("mdi:radioactive"));
    // The same expire_after applies to counts, dose and alarm, since all three are read from the
    // one reading topic.
    counts.insert(QStringLiteral("expire_after"), expireAfter);
    QJsonObject dose = Entity(QStringLiteral("sensor"), prefix, QStringLiteral("dose"), QStringLiteral("Dose rate"),
                              QStringLiteral("{{ value_json.dose_rate }}"));
    // Only the unit changes with the setting; the value template reads dose_rate either way.
    dose.insert(QStringLiteral("unit_of_measurement"),
                settings.roentgen ? QStringLiteral("\u00b5R/h") : QStringLiteral("\u00b5Sv/h"));
    dose.insert(QStringLiteral("state_class"), QStringLiteral("measurement"));
    dose.insert(QStringLiteral("icon"), QStringLiteral("mdi:radioactive"));
    dose.insert(QStringLiteral("expire_after"), expireAfter);
    QJsonObject alarm = Entity(QStringLiteral("binary_sensor"), prefix, QStringLiteral("alarm"), QStringLiteral("Alarm"),
                               QStringLiteral("{{ 'ON' if value_json.alarm else 'OFF' }}"));
    alarm.insert(QStringLiteral("payload_on"), QStringLiteral("ON"));
    alarm.insert(QStringLiteral("payload_off"), QStringLiteral("OFF"));
    alarm.insert(QStringLiteral("device_class"), QStringLiteral("safety"));
    alarm.insert(QStringLiteral("expire_after"), expireAfter);
    QJsonObject events = Entity(QStringLiteral("event"), prefix, QStringLiteral("events"), QStringLiteral("Events"),
                                QStringLiteral("{{ {'event_type': value_json.event} | to_json }}"));
    // insert replaces the reading topic that Entity set. The events entity gets no expire_after,
    // since an event is not a value that goes stale.
    events.insert(QStringLiteral("state_topic"), EventTopic(prefix));
    events.insert(QStringLiteral("event_types"), QJsonArray::fromStringList(JournalEventKinds()));
    events.insert(QStringLiteral("icon"), QStringLiteral("mdi:alarm-light"));
    // Events come when they come: only the program's status says whether the
    // entity is there.
    events.insert(QStringLiteral("availability"), QJsonArray{Availability(prefix).at(0)});
    // Six configs: four entities, then the raised and cleared triggers. The journal kinds "alarm"
    // and "alarm_cleared" are matched against the event field.
    return {
        Config(QStringLiteral("sensor"), prefix, QStringLiteral("counts"), counts),
        Config(QStringLiteral("sensor"), prefix, QStringLiteral("dose"), dose),
        Config(QStringLiteral("binary_sensor"), prefix, QStringLiteral("alarm"), alarm),
        Config(QStringLiteral("event"), prefix, QStringLiteral("events"), events),
        Config(QStringLiteral("device_automation"), prefix, QStringLiteral("alarm_raised"),
               Trigger(prefix, QStringLiteral("alarm"), QStringLiteral("raised"))),
        Config(QStringLiteral("device_automation"), prefix, QStringLiteral("alarm_cleared"),
               Trigger(prefix, QStringLiteral("alarm_cleared"), QStringLiteral("cleared"))),
    };
}

} // namespace halvik
