#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace halvik {

// Turns the counter's bytes into readings. Each reading is two bytes, low
// byte first. One call yields at most one reading: of all pending bytes only
// the first two count, the rest are dropped, except that an odd byte at the
// end stays pending and becomes the low byte of the next reading.
class clsBufferManager {
public:
    // An empty array adds nothing and returns the previous reading again
    // (0 for a new instance). Readings come out as 0..65535.
    [[nodiscard]] std::int32_t GetMachineReadingFromBuffer(const QByteArray& arrData);

    // What is still waiting for its partner (nullopt when nothing is).
    [[nodiscard]] std::optional<std::uint8_t> PendingByte() const { return m_pending; }

private:
    std::optional<std::uint8_t> m_pending;
    std::int32_t m_lastReading = 0;
};

} // namespace halvik
