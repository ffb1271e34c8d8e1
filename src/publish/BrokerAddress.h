#pragma once

#include "common/Outcome.h"

#include <QString>

#include <cstdint>

namespace halvik {

// Where the broker is: mqtt://[user@]host[:port] or mqtts://[user@]host[:port]
// (TLS). The ports default to 1883 and 8883. A host may be a name, an IPv4
// address or an IPv6 address in brackets ("mqtt://[::1]").
struct BrokerAddress {
    bool tls = false;
    QString user;     // empty: no user name
    QString host;     // without brackets
    std::uint16_t port = 1883;

    // The address written back as a URL, the default port included.
    [[nodiscard]] QString Url() const;
};

// Reads a broker URL. A failure's reason is one line that names what is wrong
// and never repeats a password: a URL with "user:password@" is refused, since
// a password given on a command line is seen by every user of the machine.
[[nodiscard]] Outcome ParseBrokerUrl(const QString& text, BrokerAddress& address);

} // namespace halvik
