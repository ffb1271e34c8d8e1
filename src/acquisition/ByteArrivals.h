#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace halvik {

// The counter's bytes as they come off the line, paired on arrival.
//
// A reading is two bytes sent back to back: at 9600 baud they arrive within a
// few milliseconds, and readings come a second apart. So a byte that has had
// no partner for more than StrayAfterMs was not the first half of a reading
// but a stray (a glitch when a cable is plugged in, a byte lost from a pair),
// and it is dropped when its would-be partner comes. Without this, one odd
// byte shifts the pairing for good and every later reading is read with its
// bytes crossed (5 becomes 1280).
//
// Bytes are released in pairs: a lone trailing byte is held back, not counted
// and not handed out, until its partner arrives (both are released together)
// or it turns out to be a stray. A pair that straddles a poll is therefore
// still joined: the poll simply sees it one poll later.
//
// Arrival times are milliseconds on any steady clock; only differences count.
// Bytes handed over together arrived together.
class ByteArrivals {
public:
    static constexpr std::int64_t StrayAfterMs = 250;

    void Arrive(const QByteArray& bytes, std::int64_t atMs);

    // Released bytes not yet taken (always an even number).
    [[nodiscard]] qsizetype Count() const { return m_released.size(); }
    // Released and held bytes: what the adapter holds in all.
    [[nodiscard]] qsizetype Size() const { return m_released.size() + (m_held ? 1 : 0); }
    [[nodiscard]] bool Holding() const { return m_held.has_value(); }

    // Up to `maxBytes` released bytes in arrival order, removed.
    [[nodiscard]] QByteArray Take(qsizetype maxBytes);

    // Everything forgotten, the held byte too: a port that (re)opens starts
    // on a new pairing.
    void Clear();

private:
    struct Held {
        char byte = 0;
        std::int64_t atMs = 0;
    };

    QByteArray m_released;
    std::optional<Held> m_held;
};

} // namespace halvik
