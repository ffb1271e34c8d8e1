#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace halvik {

// One message: a topic and its payload.
struct TopicMessage {
    QString topic;
    QByteArray payload;
};

// What the discovery says of the monitor, from the settings in force: never
// sent before they are known, so that Home Assistant never sees a unit that
// changes back a moment later.
struct DiscoverySettings {
    QString prefix;
    bool roentgen = false;         // uR/h rather than uSv/h
    std::int32_t periodSeconds = 1; // the mode in force: how soon a value is stale
};

// Home Assistant discovery: retained configs that make one device, named
// after the prefix ("Halvik garage" for halvik/garage):
//   homeassistant/sensor/<id>/counts/config         count rate, CPM
//   homeassistant/sensor/<id>/dose/config           dose rate, uSv/h or uR/h
//   homeassistant/binary_sensor/<id>/alarm/config   the alarm
// fed by PREFIX/reading; then the events, fed by PREFIX/event: an event
// entity that takes every kind the journal writes, and two device triggers:
//   homeassistant/event/<id>/events/config
//   homeassistant/device_automation/<id>/alarm_raised/config
//   homeassistant/device_automation/<id>/alarm_cleared/config
// <id> is DiscoveryId(prefix). The counts entity shows counts per minute and
// the dose entity the dose rate in micro-units per hour: the figures that
// keep their unit across the four time modes, so one entity keeps one unit.
// The entities are available while PREFIX/status says "online" and
// PREFIX/counter says "receiving"; a value older than ExpireAfterSeconds is
// shown as unknown, not as current.
[[nodiscard]] std::vector<TopicMessage> DiscoveryMessages(const DiscoverySettings& settings);

// A few periods of the mode, and never less than a few seconds.
[[nodiscard]] std::int32_t ExpireAfterSeconds(std::int32_t periodSeconds);

// "Halvik garage" for halvik/garage, "Halvik lab geiger 2" for lab/geiger/2.
[[nodiscard]] QString DeviceName(const QString& prefix);

} // namespace halvik
