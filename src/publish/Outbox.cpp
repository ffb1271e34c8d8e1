/*
 * Keeps messages in a deque, with a count of how many at its front are in flight. Push trims from
 * the front when full, NextUnsent and MarkSent move the in-flight boundary forward one message at
 * a time, Acknowledge removes one in-flight message by id, and ResendAll moves the boundary back
 * to zero.
 */
#include "Outbox.h"

#include <algorithm>
#include <utility>

namespace halvik {

Outbox::Outbox(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1))
{
}

std::size_t Outbox::Push(Message message)
{
    std::size_t dropped = 0;
    // The capacity is fixed, so the loop drops at most one message per Push; trimming from the
    // front keeps the in-flight messages first.
    while (m_messages.size() >= m_capacity) {
        // A message in flight that is dropped may still be acknowledged;
        // Acknowledge then finds nothing to remove.
        if (m_inFlight > 0)
            --m_inFlight;
        m_messages.pop_front();
        ++dropped;
    }
    // Cleared so that a message pushed with an id still counts as unsent.
    message.messageId.reset();
    m_messages.push_back(std::move(message));
    return dropped;
}

const Outbox::Message* Outbox::NextUnsent() const
{
    return m_inFlight < m_messages.size() ? &m_messages[m_inFlight] : nullptr;
}

void Outbox::MarkSent(int messageId)
{
    if (m_inFlight < m_messages.size())
        m_messages[m_inFlight++].messageId = messageId;
}

bool Outbox::Acknowledge(int messageId)
{
    const auto inFlightEnd = m_messages.begin() + std::ptrdiff_t(m_inFlight);
    const auto it = std::find_if(m_messages.begin(), inFlightEnd,
                                 [messageId](const Message& m) { return m.messageId == messageId; });
    if (it == inFlightEnd)
        return false;
    m_messages.erase(it);
    --m_inFlight;
    return true;
}

void Outbox::ResendAll()
{
    for (std::size_t i = 0; i < m_inFlight; ++i)
        m_messages[i].messageId.reset();
    m_inFlight = 0;
}

} // namespace halvik
