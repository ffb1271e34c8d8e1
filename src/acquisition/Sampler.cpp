/*
 * Each tick decodes one reading, adds it to the period total and counts the tick. When the count
 * reaches the period length, the total becomes a point in the next chart slot, and the period
 * starts again from zero. Clear keeps the tick count, so it does not move the schedule; SetMode
 * resets it.
 */
#include "Sampler.h"

#include "common/CheckedMath.h"

namespace halvik {

Sampler::Sampler() = default;

std::optional<Sampler::CompletedPoint> Sampler::Tick(const QByteArray& bytes)
{
    m_silentTicks = 0;
    if (!m_decoder)
        m_decoder = std::make_unique<clsBufferManager>();
    m_currentReading = m_decoder->GetMachineReadingFromBuffer(bytes);

    // On overflow the total keeps its previous value rather than wrapping.
    if (auto total = CheckedAdd<std::int64_t>(m_periodTotal, m_currentReading))
        m_periodTotal = *total;
    m_shownTotal = m_periodTotal;

    if (auto ticks = CheckedAdd<std::int32_t>(m_tickCount, 1))
        m_tickCount = *ticks;
    // Widened to 64 bits before subtracting; with a period of 10, the third tick shows 7 left.
    m_shownTicksLeft = std::int64_t(m_mode.periodLength) - m_tickCount;

    if (m_tickCount < m_mode.periodLength)
        return std::nullopt;

    CompletedPoint point;
    m_tickCount = 0;
    if (m_pointIndex < 1)
        m_pointIndex = 1;
    m_points[std::size_t(m_pointIndex)] = m_periodTotal;
    point.total = m_periodTotal;
    point.slot = m_pointIndex;
    m_lastPoint = m_periodTotal;
    ++m_totalPoints;

    // Once full, the window scrolls: slots 1-59 take points 2-60 and slot 60
    // keeps the newest point, so it shows in rows 59 and 60 until the next one.
    ++m_pointIndex;
    if (m_pointIndex > kSlots) {
        for (std::size_t i = 1; i < kSlots; ++i)
            m_points[i] = m_points[i + 1];
        m_pointIndex = kSlots;
        point.scrolledRows = kSlots - 1;
    }
    // Reset only after m_shownTotal has copied it, so the completed total stays on show.
    m_periodTotal = 0;
    return point;
}

void Sampler::NewDecoder()
{
    m_decoder = std::make_unique<clsBufferManager>();
    m_silentTicks = 0;
}

void Sampler::Clear()
{
    m_points.fill(0);
    m_pointIndex = 1;
    m_periodTotal = 0;
    m_currentReading = 0;
    m_totalPoints = 0;
    m_lastPoint.reset();
    m_shownTotal = 0;
    m_shownTicksLeft = 0;
}

void Sampler::SetMode(const TimeMode& mode)
{
    m_mode = mode;
    // m_shownTicksLeft is left alone and changes only on the next tick.
    m_tickCount = 0;
}

} // namespace halvik
