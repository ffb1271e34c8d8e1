#pragma once

#include "publish/PublishedReading.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace halvik {

// What the logger is doing now, as the page, /api/live and /metrics tell it.
struct LiveState {
    enum class Counter : std::uint8_t { Receiving, Silent, Stopped };
    enum class Broker : std::uint8_t { Connecting, Connected, Lost };

    // The last period recorded, as its MQTT reading has it (nullopt before
    // the first); `seq` counts them from 1 in this run, as MQTT's does.
    std::optional<PublishedReading> reading;
    std::int64_t seq = 0;
    // On show now: the second's reading, the period under way, the dose and
    // the alarm as the window would show them.
    std::int32_t countsPerSecond = 0;
    std::int64_t periodTotal = 0;
    double dose = 0;
    QString doseUnit;
    QString doseRateUnit; // the MQTT reading's one unit for every mode; empty: none
    QString modeName = QStringLiteral("second");
    std::int32_t periodSeconds = 1;
    bool alarm = false;
    Counter counter = Counter::Stopped;
    int silentSeconds = 0;
    // The broker, never with its user name or password: nullopt when the
    // logger does not publish.
    struct BrokerState {
        QString where; // "mqtt://broker.local:1883"
        Broker state = Broker::Connecting;
        std::int64_t waiting = 0;
    };
    std::optional<BrokerState> broker;
    // Of the recording: its records and the sum of their counts (earlier
    // runs on the same file included), and the records this run could not
    // write.
    std::int64_t records = 0;
    double countsTotal = 0;
    std::int64_t recordFailures = 0;
    QString version;
    std::int64_t nowMs = 0;
};

// {"seq": 17, "time": ..., "mode": ..., "period_s": ..., "counts": ...,
//  "cpm": ..., "dose": ..., "dose_unit": ..., "alarm": ..., "record": ...,
//  "status": {...}}: the MQTT reading's keys in its order with its number
// texts (null before the first period), then what is on show now.
[[nodiscard]] QByteArray LiveJson(const LiveState& state);

// The Prometheus text exposition format (version 0.0.4).
[[nodiscard]] QByteArray MetricsText(const LiveState& state);

// The broker as the page may show it: scheme, host and port, no user.
[[nodiscard]] QString BrokerWhere(bool tls, const QString& host, std::uint16_t port);

} // namespace halvik
