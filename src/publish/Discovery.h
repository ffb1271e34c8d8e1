#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace halvik {

// One message: a topic and its payload.
struct TopicMessage {
    QString topic;
    QByteArray payload;
};

// Home Assistant discovery: three retained configs that make one device with
// three entities, all fed by PREFIX/reading and available while PREFIX/status
// says "online":
//   homeassistant/sensor/<id>/counts/config         count rate, CPM
//   homeassistant/sensor/<id>/dose/config           dose rate, in doseUnit
//   homeassistant/binary_sensor/<id>/alarm/config   the alarm
// <id> is DiscoveryId(prefix). The counts entity shows counts per minute, the
// one figure that compares across the four time modes.
//
// Then the events, fed by PREFIX/event: an event entity that takes every
// kind the journal writes, and two device triggers for automations:
//   homeassistant/event/<id>/events/config
//   homeassistant/device_automation/<id>/alarm_raised/config
//   homeassistant/device_automation/<id>/alarm_cleared/config
[[nodiscard]] std::vector<TopicMessage> DiscoveryMessages(const QString& prefix, const QString& doseUnit);

// The dose entity alone: sent again whenever the dose unit changes, since
// Home Assistant takes the unit from the config and not from the message.
[[nodiscard]] TopicMessage DoseDiscovery(const QString& prefix, const QString& doseUnit);

} // namespace halvik
