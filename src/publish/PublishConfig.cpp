#include "PublishConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>

#include <utility>

namespace halvik {

namespace {

constexpr char kUrlKey[] = "url";
constexpr char kTopicKey[] = "topic";
constexpr char kCaKey[] = "ca";
constexpr char kPasswordFileKey[] = "password_file";

// An INI value with a comma in it comes back as a list when it was written
// by hand without quotes; it is one text all the same.
QString TextOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

} // namespace

QString DefaultTopicPrefix()
{
    QString host = QSysInfo::machineHostName();
    for (QChar& c : host)
        if (c == u'/' || c == u'+' || c == u'#' || c.isSpace() || !c.isPrint())
            c = u'_';
    if (host.isEmpty() || host.startsWith(u'$'))
        host = QStringLiteral("localhost");
    return QStringLiteral("halvik/") + host;
}

Outcome CheckTopicPrefix(const QString& prefix)
{
    if (prefix.isEmpty())
        return Outcome::Failure(QStringLiteral("the topic prefix is empty"));
    if (prefix.contains(u'+') || prefix.contains(u'#'))
        return Outcome::Failure(QStringLiteral("the topic prefix \"%1\" holds a wildcard ('+' or '#')").arg(prefix));
    if (prefix.startsWith(u'$'))
        return Outcome::Failure(QStringLiteral("the topic prefix \"%1\" starts with '$', which is the broker's own").arg(prefix));
    if (prefix.contains(QChar(0)))
        return Outcome::Failure(QStringLiteral("the topic prefix holds a NUL character"));
    if (prefix.startsWith(u'/') || prefix.endsWith(u'/') || prefix.contains(QStringLiteral("//")))
        return Outcome::Failure(QStringLiteral("the topic prefix \"%1\" has an empty level").arg(prefix));
    if (prefix.toUtf8().size() > 60000)
        return Outcome::Failure(QStringLiteral("the topic prefix is too long"));
    return Outcome::Done();
}

Outcome ReadPasswordFile(const QString& path, QString& password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::Failure(QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString()));
    QByteArray line = file.readLine(64 * 1024);
    if (file.error() != QFileDevice::NoError)
        return Outcome::Failure(QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString()));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return Outcome::Failure(QStringLiteral("the password file %1 has an empty first line").arg(path));
    password = QString::fromUtf8(line);
    return Outcome::Done();
}

Outcome ResolvePublishConfig(const PublishConfig& config, PublisherOptions& options)
{
    PublisherOptions resolved = options;
    if (const Outcome parsed = ParseBrokerUrl(config.url, resolved.broker); parsed.Failed())
        return parsed;

    resolved.topicPrefix = config.topicPrefix.isEmpty() ? DefaultTopicPrefix() : config.topicPrefix;
    if (const Outcome checked = CheckTopicPrefix(resolved.topicPrefix); checked.Failed())
        return checked;

    resolved.caFile = config.caFile;
    if (!resolved.caFile.isEmpty()) {
        if (!resolved.broker.tls)
            return Outcome::Failure(QStringLiteral("a CA file is given but the broker URL is mqtt://; use mqtts:// for TLS"));
        const QFileInfo ca(resolved.caFile);
        if (!ca.isFile() || !ca.isReadable())
            return Outcome::Failure(QStringLiteral("cannot read the CA file %1").arg(resolved.caFile));
    }

    resolved.password.clear();
    if (!config.passwordFile.isEmpty()) {
        if (resolved.broker.user.isEmpty())
            return Outcome::Failure(QStringLiteral("a password file is given but no user name: mqtt://user@host"));
        if (const Outcome read = ReadPasswordFile(config.passwordFile, resolved.password); read.Failed())
            return read;
    } else if (!resolved.broker.user.isEmpty()) {
        // Without a user name the variable is not ours to use: it may be set
        // for another program.
        resolved.password = qEnvironmentVariable(kPasswordVariable);
    }

    options = std::move(resolved);
    return Outcome::Done();
}

Outcome LoadPublishConf(const QString& path, PublishConfig& config)
{
    if (!QFileInfo::exists(path))
        return Outcome::Done();
    if (!QFileInfo(path).isReadable())
        return Outcome::Failure(QStringLiteral("cannot read %1").arg(path));
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return Outcome::Failure(QStringLiteral("cannot read %1: it is not an INI file").arg(path));
    PublishConfig loaded = config;
    if (file.contains(kUrlKey))
        loaded.url = TextOf(file.value(kUrlKey)).trimmed();
    if (file.contains(kTopicKey))
        loaded.topicPrefix = TextOf(file.value(kTopicKey)).trimmed();
    if (file.contains(kCaKey))
        loaded.caFile = TextOf(file.value(kCaKey)).trimmed();
    if (file.contains(kPasswordFileKey))
        loaded.passwordFile = TextOf(file.value(kPasswordFileKey)).trimmed();
    config = std::move(loaded);
    return Outcome::Done();
}

Outcome SavePublishConf(const QString& path, const PublishConfig& config)
{
    const QString directory = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(directory))
        return Outcome::Failure(QStringLiteral("cannot create the directory %1").arg(directory));
    QSettings file(path, QSettings::IniFormat);
    file.setValue(kUrlKey, config.url);
    file.setValue(kTopicKey, config.topicPrefix);
    file.setValue(kCaKey, config.caFile);
    file.setValue(kPasswordFileKey, config.passwordFile);
    file.sync();
    if (file.status() != QSettings::NoError)
        return Outcome::Failure(QStringLiteral("cannot write %1").arg(path));
    return Outcome::Done();
}

QString UserPublishConfPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("publish.conf"));
}

} // namespace halvik
