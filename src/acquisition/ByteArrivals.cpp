#include "acquisition/ByteArrivals.h"

#include <algorithm>

namespace halvik {

void ByteArrivals::Arrive(const QByteArray& bytes, std::int64_t atMs)
{
    if (bytes.isEmpty())
        return;
    qsizetype next = 0;
    if (m_held) {
        // Measured from the held byte's own arrival, not from the last chunk:
        // a lone byte that came long after the previous reading may still be
        // the first half of the next one.
        if (atMs - m_held->atMs <= StrayAfterMs) {
            m_released.append(m_held->byte);
            m_released.append(bytes.front());
            next = 1;
        }
        m_held.reset();
    }
    const qsizetype pairs = (bytes.size() - next) / 2;
    m_released.append(bytes.constData() + next, pairs * 2);
    next += pairs * 2;
    if (next < bytes.size())
        m_held = Held {bytes.back(), atMs};
}

QByteArray ByteArrivals::Take(qsizetype maxBytes)
{
    // Released bytes always come in pairs; an odd limit must not split one.
    const qsizetype count = std::min(m_released.size(), maxBytes - maxBytes % 2);
    QByteArray taken = m_released.left(count);
    m_released.remove(0, count);
    return taken;
}

void ByteArrivals::Clear()
{
    m_released.clear();
    m_held.reset();
}

} // namespace halvik
