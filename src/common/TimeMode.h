#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace halvik {

// The four time bases of the live monitor. The number heads every plot file.
struct TimeMode {
    std::int16_t number;        // 1 = Second, 2 = Minute, 3 = Hour, 4 = Day
    std::int32_t periodLength;  // ticks (seconds) per period
    const char* name;           // "Second", ...
    const char* countAxisTitle; // "Counts Per Second", ...
};

inline constexpr std::array<TimeMode, 4> kTimeModes{{
    {1, 1, "Second", "Counts Per Second"},
    {2, 60, "Minute", "Counts Per Minute"},
    {3, 3600, "Hour", "Counts Per Hour"},
    {4, 86400, "Day", "Counts Per Day"},
}};

[[nodiscard]] constexpr std::optional<TimeMode> TimeModeByNumber(int number)
{
    for (const auto& mode : kTimeModes)
        if (mode.number == number)
            return mode;
    return std::nullopt;
}

[[nodiscard]] constexpr std::optional<TimeMode> TimeModeByPeriod(std::int64_t periodLength)
{
    for (const auto& mode : kTimeModes)
        if (mode.periodLength == periodLength)
            return mode;
    return std::nullopt;
}

} // namespace halvik
