#pragma once

#include "publish/BrokerAddress.h"
#include "publish/Outbox.h"

#include <QString>

#include <cstddef>

namespace halvik {

// Everything a Publisher needs, checked and complete (ResolvePublishConfig
// makes one from what the user wrote).
struct PublisherOptions {
    BrokerAddress broker;
    QString topicPrefix;  // "halvik/<host name>" unless the user chose one
    QString caFile;       // mqtts: the CA that signed the broker's certificate; empty: the system's CAs
    QString password;     // held in memory only, never written out or logged; empty: none
    std::size_t outboxCapacity = Outbox::kDefaultCapacity;
    int keepAliveSeconds = 30;
};

} // namespace halvik
