#pragma once

#include <QString>

namespace halvik {

// Where a publisher with topic prefix PREFIX writes:
//   PREFIX/reading  one message per completed period, QoS 1, not retained
//   PREFIX/status   "online" (retained) while connected; "offline" as the
//                   will and on a clean stop
[[nodiscard]] QString ReadingTopic(const QString& prefix);
[[nodiscard]] QString StatusTopic(const QString& prefix);
// Each line of the recording's journal, as it is written.
[[nodiscard]] QString EventTopic(const QString& prefix);
// "receiving" or "silent", retained: whether the counter's readings come.
[[nodiscard]] QString CounterTopic(const QString& prefix);

inline constexpr char kCounterReceiving[] = "receiving";
inline constexpr char kCounterSilent[] = "silent";

inline constexpr char kStatusOnline[] = "online";
inline constexpr char kStatusOffline[] = "offline";

// The node id under which Home Assistant files the device: "halvik_" and the
// prefix, every character outside [A-Za-z0-9_-] (the '/' first of all) made
// a '_', since Home Assistant takes nothing else in a discovery topic.
[[nodiscard]] QString DiscoveryId(const QString& prefix);

// The MQTT client id: stable for a program and a prefix, so that the broker
// keeps one session per monitor across restarts, and different for the
// window and the logger on one prefix, which would otherwise throw each other
// off the broker. At most 23 characters, the length every broker must accept:
// the program's name (at most 13 characters of [A-Za-z0-9_-]), '-', and hex
// digits of the prefix's hash to fill the rest.
[[nodiscard]] QString ClientIdFor(const QString& program, const QString& prefix);
// The same for the running program, named after its executable.
[[nodiscard]] QString ClientIdFor(const QString& prefix);

} // namespace halvik
