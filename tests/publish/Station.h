#pragma once

// A monitor's publishing end as the program builds it: the libmosquitto
// client and the Publisher over it.

#include "publish/MosquittoClient.h"
#include "publish/Publisher.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cstdint>
#include <utility>

struct Station {
    explicit Station(halvik::PublisherOptions options)
        : publisher(client, std::move(options))
    {
    }
    halvik::MosquittoClient client; // first: it outlives the publisher
    halvik::Publisher publisher;
};

inline halvik::PublisherOptions PlainOptions(std::uint16_t port, const QString& prefix)
{
    halvik::PublisherOptions options;
    options.broker.host = QStringLiteral("127.0.0.1");
    options.broker.port = port;
    options.topicPrefix = prefix;
    return options;
}

// The n-th reading of a run: n counts, a dose that has decimals.
inline halvik::PublishedReading NthReading(std::int64_t n)
{
    const QDateTime start(QDate(2026, 12, 13), QTime(4, 0), QTimeZone::utc());
    return halvik::PublishedReading{start.addSecs(n), 1, double(n % 1000), double(n % 1000) * 0.0057,
                                    QStringLiteral("uSv/hr"), false};
}

inline qint64 SeqOf(const QByteArray& payload)
{
    return QJsonDocument::fromJson(payload).object().value(QStringLiteral("seq")).toInteger(-1);
}
