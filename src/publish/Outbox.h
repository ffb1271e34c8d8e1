#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace halvik {

// The readings that the broker has not acknowledged yet, oldest first. A
// message stays here from the moment it is queued until its acknowledgement
// comes, so a connection that breaks loses nothing: what was in flight is
// sent again, in order, on the next connection (and may then arrive twice,
// with the same seq and payload).
//
// The queue is bounded. When it is full the oldest message makes room for the
// newest: a long outage keeps the latest readings, and Push says how many
// were dropped.
class Outbox {
public:
    // More than a day of Second readings.
    static constexpr std::size_t kDefaultCapacity = 100000;

    struct Message {
        QString topic;
        QByteArray payload;
        std::int64_t seq = 0;
        std::optional<int> messageId; // set while the message is in flight
        std::int64_t record = 0;      // the plot file's record it carries, 0 for none
    };

    // A capacity below 1 is taken as 1.
    explicit Outbox(std::size_t capacity = kDefaultCapacity);

    // Queues at the back; returns the number of oldest messages dropped to
    // make room (0 or 1).
    [[nodiscard]] std::size_t Push(Message message);

    // The oldest message not yet handed to the connection, or nullptr.
    [[nodiscard]] const Message* NextUnsent() const;
    // NextUnsent() went out under this message id.
    void MarkSent(int messageId);
    // The broker acknowledged a message: it leaves the queue. False when no
    // message in flight has that id (it was dropped meanwhile).
    bool Acknowledge(int messageId);
    // The connection broke: everything in flight is unsent again, in order.
    void ResendAll();

    [[nodiscard]] std::size_t Size() const { return m_messages.size(); }
    [[nodiscard]] bool Empty() const { return m_messages.empty(); }
    [[nodiscard]] std::size_t InFlight() const { return m_inFlight; }
    [[nodiscard]] std::size_t Capacity() const { return m_capacity; }
    [[nodiscard]] const std::deque<Message>& Messages() const { return m_messages; }

private:
    std::size_t m_capacity;
    std::deque<Message> m_messages;
    // Messages go out strictly in order, so the ones in flight are always the
    // first m_inFlight of the queue.
    std::size_t m_inFlight = 0;
};

} // namespace halvik
