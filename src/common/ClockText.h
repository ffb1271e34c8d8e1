#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>

namespace halvik {

// The clock times are shown on: the machine's local time, or a zone of
// one's choosing (tests pick theirs so the texts do not depend on the
// machine).
struct ClockZone {
    std::optional<QTimeZone> zone;
    [[nodiscard]] QDateTime At(std::int64_t utcMs) const;
};

// "13 Dec 2026 08:40:02 (UTC+01:00)": always English and always these
// fields, whatever the locale says, like every number of the program.
[[nodiscard]] QString TimeText(std::int64_t utcMs, const ClockZone& clock);

// "13 Dec 2026 08:40:02 – 08:41:01 (UTC+01:00)"; the date again at the end
// when it is another day; each end with its own offset when a change of
// summer time falls between them; a single time when both ends are the same.
[[nodiscard]] QString SpanText(std::int64_t fromMs, std::int64_t toMs, const ClockZone& clock);

} // namespace halvik
