/*
 * Renders a LiveState as the /api/live JSON object and as Prometheus metrics text, and builds the
 * broker text the page shows. LiveJson reuses the MQTT reading's payload when there is one, and
 * otherwise writes the same keys with nulls; either way it then appends a status object.
 * MetricsText writes each metric as a HELP line, a TYPE line and one sample line, through Metric
 * and Sample.
 */
#include "LiveState.h"

#include "plotfile/Journal.h"
#include "publish/ReadingMessage.h"

#include <string>

namespace halvik {

namespace {

const char* CounterName(LiveState::Counter counter)
{
    // A value outside the enum falls out of the switch and is named "stopped".
    switch (counter) {
    case LiveState::Counter::Receiving:
        return "receiving";
    case LiveState::Counter::Silent:
        return "silent";
    case LiveState::Counter::Stopped:
        break;
    }
    return "stopped";
}

const char* BrokerName(LiveState::Broker broker)
{
    // Likewise, a value outside the enum is named "lost".
    switch (broker) {
    case LiveState::Broker::Connected:
        return "connected";
    case LiveState::Broker::Connecting:
        return "connecting";
    case LiveState::Broker::Lost:
        break;
    }
    return "lost";
}

// A label value: backslash, quote and line feed escaped.
std::string LabelText(const QString& text)
{
    // Works byte by byte on the UTF-8 text, so bytes of multibyte characters never match and pass
    // through unchanged. A line feed becomes the two characters backslash and n.
    std::string escaped;
    for (const char c : text.toStdString()) {
        if (c == '\\' || c == '"')
            escaped += '\\';
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        escaped += c;
    }
    return escaped;
}

// Prometheus reads Go's float syntax; the plot file's digits are fine, with
// a 0 before a leading point.
std::string MetricNumber(double value) { return JsonNumberText(value); }

// Writes one metric's block. The sample is the whole line that Sample made, and every line of the
// block ends with a line feed.
void Metric(std::string& out, const char* name, const char* type, const char* help, const std::string& sample)
{
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
    out += sample;
    out += '\n';
}

// The labels arrive already written as key="value". With none, no braces are written, so the line
// is just the name, a space and the value.
std::string Sample(const char* name, double value, const std::string& labels = {})
{
    std::string line = name;
    if (!labels.empty())
        line += '{' + labels + '}';
    line += ' ';
    line += MetricNumber(value);
    return line;
}

} // namespace

QString BrokerWhere(bool tls, const QString& host, std::uint16_t port)
{
    const QString shownHost = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1://%2:%3").arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), shownHost).arg(port);
}

QByteArray LiveJson(const LiveState& state)
{
    std::string out;
    out.reserve(1024);
    if (state.reading) {
        QByteArray payload = ReadingPayload(*state.reading, state.seq);
        // The reading's own object, opened up to take the rest.
        payload.chop(1);
        out.append(payload.constData(), size_t(payload.size()));
        // record follows the reading's own keys inside the same object. The closing "}}" at the
        // end shuts status and then this object.
        out += ", \"record\": " + std::to_string(state.reading->record);
    } else {
        // Without a reading, the same keys stand with nulls, except mode, period_s and the units,
        // which are known before any period ends. dose_rate appears only when a rate unit is set.
        out += "{\"seq\": null, \"time\": null, \"mode\": " + JsonStringText(state.modeName)
            + ", \"period_s\": " + std::to_string(state.periodSeconds)
            + ", \"counts\": null, \"cpm\": null, \"dose\": null, \"dose_unit\": " + JsonStringText(state.doseUnit);
        if (!state.doseRateUnit.isEmpty())
            out += ", \"dose_rate\": null, \"dose_rate_unit\": " + JsonStringText(state.doseRateUnit);
        out += ", \"alarm\": false, \"record\": null";
    }
    // The status object holds what is on show now, whether or not a period has been recorded.
    out += ", \"status\": {\"cps\": " + std::to_string(state.countsPerSecond);
    out += ", \"period_total\": " + std::to_string(state.periodTotal);
    out += ", \"dose\": " + JsonNumberText(state.dose);
    out += ", \"dose_unit\": " + JsonStringText(state.doseUnit);
    out += std::string(", \"alarm\": ") + (state.alarm ? "true" : "false");
    out += std::string(", \"counter\": \"") + CounterName(state.counter) + '"';
    out += ", \"silent_s\": " + std::to_string(state.silentSeconds);
    if (state.broker) {
        out += ", \"broker\": {\"where\": " + JsonStringText(state.broker->where);
        out += std::string(", \"state\": \"") + BrokerName(state.broker->state) + '"';
        out += ", \"waiting\": " + std::to_string(state.broker->waiting) + '}';
    } else {
        // A logger that does not publish gives "broker": null rather than a missing key.
        out += ", \"broker\": null";
    }
    out += ", \"records\": " + std::to_string(state.records);
    out += ", \"counts_total\": " + JsonNumberText(state.countsTotal);
    out += ", \"record_failures\": " + std::to_string(state.recordFailures);
    out += ", \"version\": " + JsonStringText(state.version);
    // now is written as journal time text, not as milliseconds.
    out += ", \"now\": " + JsonStringText(JournalTimeText(state.nowMs));
    out += "}}";
    return QByteArray(out.data(), qsizetype(out.size()));
}

QByteArray MetricsText(const LiveState& state)
{
    std::string out;
    out.reserve(2048);
    Metric(out, "halvik_counts_total", "counter", "Counts recorded in the recording, earlier runs on the same file included.",
           Sample("halvik_counts_total", state.countsTotal));
    Metric(out, "halvik_counts_per_second", "gauge", "The counter's last reading.",
           Sample("halvik_counts_per_second", state.countsPerSecond));
    // Counts per minute from the last recorded period: 30 counts in a 10 s period give 30 * 60 /
    // 10 = 180. With no reading, or with a period of 0 or less, the value is 0.
    const double cpm = state.reading && state.reading->periodSeconds > 0
                           ? state.reading->counts * 60.0 / state.reading->periodSeconds
                           : 0.0;
    Metric(out, "halvik_counts_per_minute", "gauge", "The last recorded period's counts scaled to a minute.",
           Sample("halvik_counts_per_minute", cpm));
    Metric(out, "halvik_dose_rate", "gauge", "The dose rate on show, in the unit its label names.",
           Sample("halvik_dose_rate", state.dose, "unit=\"" + LabelText(state.doseUnit) + '"'));
    Metric(out, "halvik_alarm", "gauge", "1 while the alarm is lit.", Sample("halvik_alarm", state.alarm ? 1 : 0));
    Metric(out, "halvik_counter_receiving", "gauge", "1 while readings come from the counter.",
           Sample("halvik_counter_receiving", state.counter == LiveState::Counter::Receiving ? 1 : 0));
    // Both broker metrics report 0 when no broker is configured, so the series exist either way.
    Metric(out, "halvik_broker_connected", "gauge", "1 while the MQTT broker is connected (0 when none is configured).",
           Sample("halvik_broker_connected",
                  state.broker && state.broker->state == LiveState::Broker::Connected ? 1 : 0));
    Metric(out, "halvik_outbox_readings", "gauge", "Readings waiting for the MQTT broker.",
           Sample("halvik_outbox_readings", state.broker ? double(state.broker->waiting) : 0.0));
    Metric(out, "halvik_records_written_total", "counter", "Records in the recording, earlier runs on the same file included.",
           Sample("halvik_records_written_total", double(state.records)));
    Metric(out, "halvik_record_failures_total", "counter", "Periods this run could not write to the recording.",
           Sample("halvik_record_failures_total", double(state.recordFailures)));
    // The build_info sample is always 1; the version travels in its label.
    Metric(out, "halvik_build_info", "gauge", "The logger's version, as a label.",
           Sample("halvik_build_info", 1, "version=\"" + LabelText(state.version) + '"'));
    return QByteArray(out.data(), qsizetype(out.size()));
}

} // namespace halvik
