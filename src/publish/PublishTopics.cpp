/*
 * Builds topic names by appending a fixed level to a prefix, and derives two names from the prefix
 * that may hold only [A-Za-z0-9_-]: the discovery node id and the MQTT client id.
 */
#include "PublishTopics.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>

namespace halvik {

QString ReadingTopic(const QString& prefix)
{
    return prefix + QStringLiteral("/reading");
}

QString StatusTopic(const QString& prefix)
{
    return prefix + QStringLiteral("/status");
}

QString EventTopic(const QString& prefix)
{
    return prefix + QStringLiteral("/event");
}

QString CounterTopic(const QString& prefix)
{
    return prefix + QStringLiteral("/counter");
}

QString DiscoveryId(const QString& prefix)
{
    // For the prefix halvik/lab-1 this gives halvik_halvik_lab-1.
    QString id = QStringLiteral("halvik_") + prefix;
    for (QChar& c : id) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'_' || c == u'-';
        if (!allowed)
            c = u'_';
    }
    return id;
}

QString ClientIdFor(const QString& program, const QString& prefix)
{
    constexpr qsizetype kLongest = 23;
    constexpr qsizetype kLongestName = 13;
    QString name;
    for (const QChar c : program) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'_' || c == u'-';
        // Disallowed characters are skipped, not replaced, and only the first 13 allowed ones are
        // kept.
        if (allowed && name.size() < kLongestName)
            name += c;
    }
    if (name.isEmpty())
        name = QStringLiteral("halvik");
    const QByteArray hash = QCryptographicHash::hash(prefix.toUtf8(), QCryptographicHash::Sha256);
    // The hex digits fill what is left of 23: a 13-character name leaves 9, and "a.out", kept as
    // "aout", leaves 18.
    return name + u'-' + QString::fromLatin1(hash.toHex().left(kLongest - name.size() - 1));
}

QString ClientIdFor(const QString& prefix)
{
    const QString program = QCoreApplication::instance()
                                ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                : QString();
    return ClientIdFor(program, prefix);
}

} // namespace halvik
