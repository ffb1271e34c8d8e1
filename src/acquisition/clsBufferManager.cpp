/*
 * Pairs a held-over byte with incoming bytes into a low-byte-first 16-bit reading, and keeps the
 * last reading for calls that cannot form one.
 */
#include "clsBufferManager.h"

namespace halvik {

std::int32_t clsBufferManager::GetMachineReadingFromBuffer(const QByteArray& arrData)
{
    const qsizetype pending = (m_pending ? 1 : 0) + arrData.size();
    if (pending < 2) {
        if (!arrData.isEmpty())
            m_pending = std::uint8_t(arrData[0]);
        return m_lastReading;
    }
    const std::uint8_t low = m_pending ? *m_pending : std::uint8_t(arrData[0]);
    const std::uint8_t high = m_pending ? std::uint8_t(arrData[0]) : std::uint8_t(arrData[1]);
    // With low 0x34 and high 0x12, the reading is 4660.
    m_lastReading = std::int32_t(high) * 256 + low;
    // An odd pending count leaves the last byte unpaired, so it waits for the next call.
    if (pending % 2 == 0)
        m_pending.reset();
    else
        m_pending = std::uint8_t(arrData.back());
    return m_lastReading;
}

} // namespace halvik
