#pragma once

#include "common/Outcome.h"

#include <QHostAddress>
#include <QString>

#include <cstdint>

namespace halvik {

// Where the web server listens: "8080" (this machine only), "0.0.0.0:8080",
// "192.168.1.5:8080", "[::]:8080". A bare port never reaches the network:
// any other address must be named.
struct ListenAddress {
    QHostAddress address{QHostAddress::LocalHost};
    std::uint16_t port = 0;
    // As a person would type it back: "127.0.0.1:8080", "[::]:8080".
    [[nodiscard]] QString Text() const;
};

// A failure's reason is one line naming what is wrong. Host names are not
// taken: what a name resolves to can change under a running logger.
[[nodiscard]] Outcome ParseListenAddress(const QString& text, ListenAddress& listen);

} // namespace halvik
