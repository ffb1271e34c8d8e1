#include "PublishTopics.h"

#include <QCryptographicHash>

namespace halvik {

QString ReadingTopic(const QString& prefix)
{
    return prefix + QStringLiteral("/reading");
}

QString StatusTopic(const QString& prefix)
{
    return prefix + QStringLiteral("/status");
}

QString DiscoveryId(const QString& prefix)
{
    QString id = QStringLiteral("halvik_") + prefix;
    for (QChar& c : id) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'_' || c == u'-';
        if (!allowed)
            c = u'_';
    }
    return id;
}

QString ClientIdFor(const QString& prefix)
{
    const QByteArray hash = QCryptographicHash::hash(prefix.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("halvik-") + QString::fromLatin1(hash.toHex().left(16));
}

} // namespace halvik
