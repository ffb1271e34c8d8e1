#pragma once

#include "publish/PublishedReading.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

namespace halvik {

// A number as a JSON number with the plot file's digits (15 significant,
// exactly rounded) and the 0 before a leading point that JSON requires
// ("0.052", "-0.5", where the plot file has ".052" and "-.5").
[[nodiscard]] std::string JsonNumberText(double value);

// A text as a JSON string, quotes included.
[[nodiscard]] std::string JsonStringText(const QString& text);

// "second", "minute", "hour", "day"; another period is named by its length
// ("7s") so that a message never claims a mode it was not recorded in.
[[nodiscard]] QString ModeName(std::int32_t periodSeconds);

// The message of one reading, keys in a fixed order:
// {"seq": 17, "time": "2026-12-13T04:12:07.000Z", "mode": "second", "period_s": 1,
//  "counts": 300, "cpm": 18000, "dose": 0.16, "dose_unit": "mSv/hr", "alarm": false}
// cpm is the count scaled to a minute (counts * 60 / period_s, 0 for a period
// that is not positive). dose and dose_unit are the plot file's (the unit
// changes with the mode); dose_rate is the same dose in one unit for every
// mode, micro-units per hour, with its dose_rate_unit ("uSv/h", "uR/h"). A
// reading sent again after a restart ends with "replayed": true.
[[nodiscard]] QByteArray ReadingPayload(const PublishedReading& reading, std::int64_t seq);

} // namespace halvik
