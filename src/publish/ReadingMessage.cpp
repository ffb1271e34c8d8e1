/*
 * Builds the JSON text of one reading message by hand. Numbers go through SignificantText at 15
 * digits, and strings are escaped byte by byte from their UTF-8 form. The mode is named from the
 * period's time mode, or by its length when no mode matches. ReadingPayload joins these pieces
 * with its keys in a fixed order, adding dose_rate only when a rate unit is given and "replayed"
 * only when it is true.
 */
#include "ReadingMessage.h"

#include "common/NumberText.h"
#include "common/TimeMode.h"

namespace halvik {

std::string JsonNumberText(double value)
{
    return SignificantText(value, 15);
}

std::string JsonStringText(const QString& text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\t':
            json += "\\t";
            break;
        default:
            if (byte < 0x20) {
                json += "\\u00";
                json += kHex[byte >> 4];
                json += kHex[byte & 0xF];
            } else {
                json += c;
            }
        }
    }
    json += '"';
    return json;
}

QString ModeName(std::int32_t periodSeconds)
{
    if (const auto mode = TimeModeByPeriod(periodSeconds))
        return QString::fromLatin1(mode->name).toLower();
    // A period with no time mode is named by its length, e.g. 7 gives "7s".
    return QStringLiteral("%1s").arg(periodSeconds);
}

QByteArray ReadingPayload(const PublishedReading& reading, std::int64_t seq)
{
    // For example, 300 counts over 1 s give 18000 cpm, and over 60 s give 300; a period of zero or
    // less gives 0 instead of dividing by it.
    const double cpm = reading.periodSeconds > 0 ? reading.counts * 60.0 / reading.periodSeconds : 0.0;
    // An invalid start still writes the key, as "time": "".
    const QString time = reading.periodStart.isValid()
        ? reading.periodStart.toUTC().toString(Qt::ISODateWithMs)
        : QString();

    std::string json = "{\"seq\": " + std::to_string(seq);
    json += ", \"time\": " + JsonStringText(time);
    json += ", \"mode\": " + JsonStringText(ModeName(reading.periodSeconds));
    json += ", \"period_s\": " + std::to_string(reading.periodSeconds);
    json += ", \"counts\": " + JsonNumberText(reading.counts);
    json += ", \"cpm\": " + JsonNumberText(cpm);
    json += ", \"dose\": " + JsonNumberText(reading.dose);
    json += ", \"dose_unit\": " + JsonStringText(reading.doseUnit);
    if (!reading.doseRateUnit.isEmpty()) {
        json += ", \"dose_rate\": " + JsonNumberText(reading.doseRate);
        json += ", \"dose_rate_unit\": " + JsonStringText(reading.doseRateUnit);
    }
    json += ", \"alarm\": ";
    json += reading.alarm ? "true" : "false";
    if (reading.replayed)
        json += ", \"replayed\": true";
    json += '}';
    return QByteArray::fromStdString(json);
}

} // namespace halvik
