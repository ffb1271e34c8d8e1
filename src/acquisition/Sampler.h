#pragma once

#include "acquisition/clsBufferManager.h"
#include "common/TimeMode.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace halvik {

// The state of the live monitor's one-second tick: the decoder, the period
// under way, the 60 points of the chart window and the counters the window
// shows. Time is counted in ticks on which data arrived, not in clock time.
class Sampler {
public:
    static constexpr int kSlots = 60;

    // A period that the tick completed.
    struct CompletedPoint {
        std::int64_t total = 0; // the new point: what the chart plots and the recording keeps
        int slot = 1;           // the slot (chart row) it went to
        // Rows 1..scrolledRows now hold the point that was one row further on
        // (59 once the window is full, else 0).
        int scrolledRows = 0;
    };

    Sampler();

    // One tick with the bytes read from the port (empty when the read failed:
    // the decoder then repeats its last reading). The caller has already
    // passed over ticks with fewer than two waiting bytes.
    [[nodiscard]] std::optional<CompletedPoint> Tick(const QByteArray& bytes);

    // A tick on which no reading came; how many in a row there have been.
    int TickWithoutData() { return ++m_silentTicks; }
    [[nodiscard]] int SilentTicks() const { return m_silentTicks; }

    // Start replaces the decoder; the period, the points and the counters go on.
    void NewDecoder();
    // Empties the window and the period total; the countdown keeps running, so
    // the next point completes on schedule with only what came after the clear.
    void Clear();
    // A new time mode starts its period from the beginning.
    void SetMode(const TimeMode& mode);

    [[nodiscard]] const TimeMode& Mode() const { return m_mode; }
    [[nodiscard]] std::int32_t PeriodLength() const { return m_mode.periodLength; }
    [[nodiscard]] std::int32_t TickCount() const { return m_tickCount; }
    [[nodiscard]] std::int32_t CurrentReading() const { return m_currentReading; }
    [[nodiscard]] std::int64_t PeriodTotal() const { return m_periodTotal; }
    [[nodiscard]] std::int16_t PointIndex() const { return m_pointIndex; }
    [[nodiscard]] std::int64_t Point(int slot) const { return m_points.at(std::size_t(slot)); }
    [[nodiscard]] std::int64_t TotalPoints() const { return m_totalPoints; }
    // The newest completed point since the last clear, if any.
    [[nodiscard]] std::optional<std::int64_t> LastPoint() const { return m_lastPoint; }
    [[nodiscard]] const clsBufferManager* Decoder() const { return m_decoder.get(); }

    // The counters as the window shows them. They change only on a tick and on
    // Clear: after a completed period the total stays on show (the period
    // total itself is already 0) until the next tick, and the countdown is not
    // reset by a mode change.
    [[nodiscard]] std::int64_t ShownTotal() const { return m_shownTotal; }
    [[nodiscard]] std::int64_t ShownTicksLeft() const { return m_shownTicksLeft; }

private:
    TimeMode m_mode = kTimeModes[0];
    std::unique_ptr<clsBufferManager> m_decoder;
    std::int32_t m_currentReading = 0;
    // 64 bits: a Day at a high rate must not overflow the total.
    std::int64_t m_periodTotal = 0;
    std::int32_t m_tickCount = 0;
    // 0 until the first point after start-up, which still goes to slot 1.
    std::int16_t m_pointIndex = 0;
    std::array<std::int64_t, kSlots + 1> m_points{}; // slots 1..60
    std::int64_t m_totalPoints = 0;
    std::optional<std::int64_t> m_lastPoint;
    std::int64_t m_shownTotal = 0;
    std::int64_t m_shownTicksLeft = 0;
    int m_silentTicks = 0;
};

} // namespace halvik
