#pragma once

#include "RecordingFiles.h"
#include "common/TimeMode.h"
#include "plotfile/Journal.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <cstdint>

namespace halvik::testing {

// A morning's recording of 300 seconds with its journal: started at
// 07:40:02 UTC (08:40:02 in Central Europe), stopped after 120 records and
// resumed 1:05:10 later, stopped again after record 160 for half a minute,
// then anchored once with the time running on as expected (no gap). Record
// index i (from 0) starts at
//
//     i < 120:   T0 + i s
//     i < 160:   T0 + 3910 s + i s
//     otherwise: T0 + 3940 s + i s
//
// The values are the records' own numbers (1..300).
namespace morning {

inline constexpr int kRecords = 300;
inline constexpr std::int64_t kGapLongMs = 3910 * 1000;  // 1:05:10, before index 120
inline constexpr std::int64_t kGapShortMs = 30 * 1000;   // 0:00:30, before index 160

inline std::int64_t T0()
{
    return QDateTime(QDate(2026, 12, 13), QTime(7, 40, 2), Qt::UTC).toMSecsSinceEpoch();
}

// When record index `i` starts, by the rule above.
inline std::int64_t StartOf(std::int64_t i)
{
    const std::int64_t skipped = i < 120 ? 0 : (i < 160 ? kGapLongMs : kGapLongMs + kGapShortMs);
    return T0() + skipped + i * 1000;
}

inline JournalLine Line(const char* event, std::int64_t record, std::int64_t timeMs)
{
    JournalLine line;
    line.event = QString::fromLatin1(event);
    line.record = record;
    line.timeMs = timeMs;
    return line;
}

inline QByteArray Journal()
{
    const TimeMode second = *TimeModeByNumber(1);
    QByteArray text = JournalHeaderText(second);
    text += JournalLineText(Line(JournalEvent::kStart, 1, StartOf(0)));
    text += JournalLineText(Line(JournalEvent::kStop, 121, StartOf(120) - kGapLongMs));
    text += JournalLineText(Line(JournalEvent::kResume, 121, StartOf(120)));
    text += JournalLineText(Line(JournalEvent::kStop, 161, StartOf(160) - kGapShortMs));
    text += JournalLineText(Line(JournalEvent::kResume, 161, StartOf(160)));
    text += JournalLineText(Line(JournalEvent::kAnchor, 261, StartOf(260)));
    return text;
}

inline QByteArray Recording()
{
    return RecordingText(1, Numbered(kRecords));
}

// The same journal with two alarms, as a counter raises them a second at a
// time (each line names the next record, after the reading that decided it,
// a few milliseconds off the records' clock): one raised by the reading of
// index 55 and cleared by that of index 65, so lit over 55..64; one raised
// by the reading of index 250 and never cleared, lit to the end (299). The
// events between them are words only.
inline QByteArray AlarmedJournal()
{
    const TimeMode second = *TimeModeByNumber(1);
    const auto with = [](JournalLine line, QJsonObject extra) {
        line.extra = std::move(extra);
        return line;
    };
    QByteArray text = JournalHeaderText(second);
    text += JournalLineText(Line(JournalEvent::kStart, 1, StartOf(0)));
    text += JournalLineText(with(Line(JournalEvent::kAlarm, 57, StartOf(56) + 4),
                                 {{"kind", "CPS"}, {"value", 75}, {"threshold", 60}}));
    text += JournalLineText(Line(JournalEvent::kAlarmAcknowledged, 60, StartOf(59) + 400));
    text += JournalLineText(with(Line(JournalEvent::kAlarmCleared, 67, StartOf(66) - 3),
                                 {{"kind", "CPS"}, {"peak", 81}}));
    text += JournalLineText(Line(JournalEvent::kStop, 121, StartOf(120) - kGapLongMs));
    text += JournalLineText(Line(JournalEvent::kResume, 121, StartOf(120)));
    text += JournalLineText(Line(JournalEvent::kStop, 161, StartOf(160) - kGapShortMs));
    text += JournalLineText(Line(JournalEvent::kResume, 161, StartOf(160)));
    text += JournalLineText(with(Line(JournalEvent::kAlarm, 252, StartOf(251) + 2),
                                 {{"kind", "CPS"}, {"value", 64}, {"threshold", 60}}));
    text += JournalLineText(Line(JournalEvent::kAnchor, 261, StartOf(260)));
    return text;
}

// The same journal with its start said only at record 51 (the first fifty
// records have no time) and a line that is not JSON: the times are partly
// unknown.
inline QByteArray DamagedJournal()
{
    const TimeMode second = *TimeModeByNumber(1);
    QByteArray text = JournalHeaderText(second);
    text += "{\"record\":12,\"time\":\n";
    text += JournalLineText(Line(JournalEvent::kContinue, 51, StartOf(50)));
    text += JournalLineText(Line(JournalEvent::kStop, 121, StartOf(120) - kGapLongMs));
    text += JournalLineText(Line(JournalEvent::kResume, 121, StartOf(120)));
    return text;
}

} // namespace morning

} // namespace halvik::testing
