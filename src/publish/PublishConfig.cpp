/*
 * Turns the user's publishing settings into connection options, and reads and writes publish.conf.
 * ResolvePublishConfig builds on a copy of the options: it parses the URL, checks the prefix and
 * CA file and picks up a password, and writes the copy back only when every step passed. The file
 * readers share OpenRegularFile, so a FIFO cannot hold any of them up. LoadPublishConf and
 * SavePublishConf go through QSettings in INI format, and TextOf undoes its splitting of unquoted
 * values at commas.
 */
#include "PublishConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace halvik {

namespace {

// The keys as publish.conf holds them; loading reads all five, and saving writes all but http.
constexpr char kUrlKey[] = "url";
constexpr char kTopicKey[] = "topic";
constexpr char kCaKey[] = "ca";
constexpr char kPasswordFileKey[] = "password_file";
constexpr char kHttpKey[] = "http";

// An INI value with a comma in it comes back as a list when it was written
// by hand without quotes; it is one text all the same.
QString TextOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

QString SystemReason(int error)
{
    // strerror's text is in the locale's encoding, hence fromLocal8Bit.
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens `path` for reading only when it is a regular file (after links). The
// open does not block on a FIFO that took the name in between.
Outcome OpenRegularFile(const QString& path, QFile& file)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file passes.
    if (::stat(name.constData(), &status) != 0)
        return Outcome::Failure(SystemReason(errno));
    if (!S_ISREG(status.st_mode))
        return Outcome::Failure(QStringLiteral("not a regular file"));
    // O_NONBLOCK keeps open from waiting for a writer if a FIFO replaced the file after the stat;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Outcome::Failure(SystemReason(errno));
    // The opened descriptor is checked again, since the name may now lead to a different file than
    // the one stat saw.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Outcome::Failure(QStringLiteral("not a regular file"));
    }
    // With AutoCloseHandle, the QFile owns the descriptor from here on and closes it when it
    // closes; on failure the descriptor is closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Outcome::Failure(file.errorString());
    }
    return Outcome::Done();
}

// The password from the service manager's credential; empty when there is
// none. A credential whose first line is empty is none: the unit declares a
// line feed as the default for a host without a password file.
Outcome ReadCredential(QString& password)
{
    const QString directory = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
    // No credentials directory, or no credential in it, means no password and is no failure.
    if (directory.isEmpty())
        return Outcome::Done();
    const QString path = QDir(directory).filePath(QLatin1String(kPasswordCredential));
    if (!QFileInfo::exists(path))
        return Outcome::Done();
    QFile file;
    if (const Outcome opened = OpenRegularFile(path, file); opened.Failed())
        return Outcome::Failure(QStringLiteral("cannot read the credential %1: %2").arg(path, opened.Reason()));
    // At most 64 KiB of the first line are read; "secret\r\n" becomes secret, and a lone line feed
    // becomes an empty password.
    QByteArray line = file.readLine(64 * 1024);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    password = QString::fromUtf8(line);
    return Outcome::Done();
}

} // namespace

QString DefaultTopicPrefix()
{
    // Each '/', '+', '#', white space or unprintable character turns into '_', so the name is one
    // topic level: "lab box" gives halvik/lab_box.
    QString host = QSysInfo::machineHostName();
    for (QChar& c : host)
        if (c == u'/' || c == u'+' || c == u'#' || c.isSpace() || !c.isPrint())
            c = u'_';
    // An empty host name, or one starting with '$', is replaced by localhost.
    if (host.isEmpty() || host.startsWith(u'$'))
        host = QStringLiteral("localhost");
    return QStringLiteral("halvik/") + host;
}

Outcome CheckTopicPrefix(const QString& prefix)
{
    if (prefix.isEmpty())
        return Outcome::Failure(QStringLiteral("the topic prefix is empty"));
    // Before anything repeats the prefix: a control character would break the
    // log line that shows it.
    for (const QChar c : prefix)
        if (c.category() == QChar::Other_Control)
            return Outcome::Failure(QStringLiteral("the topic prefix holds a control character (U+%1)")
                                        .arg(uint(c.unicode()), 4, 16, QLatin1Char('0')));
    // The checks run in this order, so the first rule broken gives the reason: "a/+" fails as a
    // wildcard before any later rule is looked at.
    if (prefix.contains(u'+') || prefix.contains(u'#'))
        return Outcome::Failure(QStringLiteral("the topic prefix \"%1\" holds a wildcard ('+' or '#')").arg(prefix));
    if (prefix.startsWith(u'$'))
        return Outcome::Failure(QStringLiteral("the topic prefix \"%1\" starts with '$', which is the broker's own").arg(prefix));
    // "a//b", "/a" and "a/" each have an empty level.
    if (prefix.startsWith(u'/') || prefix.endsWith(u'/') || prefix.contains(QStringLiteral("//")))
        return Outcome::Failure(QStringLiteral("the topic prefix \"%1\" has an empty level").arg(prefix));
    // The limit counts UTF-8 bytes, as MQTT measures topic length, not characters.
    if (prefix.toUtf8().size() > 60000)
        return Outcome::Failure(QStringLiteral("the topic prefix is too long"));
    return Outcome::Done();
}

Outcome ReadPasswordFile(const QString& path, QString& password)
{
    QFile file;
    if (const Outcome opened = OpenRegularFile(path, file); opened.Failed())
        return Outcome::Failure(QStringLiteral("cannot read the password file %1: %2").arg(path, opened.Reason()));
    QByteArray line = file.readLine(64 * 1024);
    // A read error must be told apart here, since readLine returns an empty line on error as it
    // does for an empty file.
    if (file.error() != QFileDevice::NoError)
        return Outcome::Failure(QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString()));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // Unlike the service credential, a password file must give a password: an empty first line is
    // a failure.
    if (line.isEmpty())
        return Outcome::Failure(QStringLiteral("the password file %1 has an empty first line").arg(path));
    password = QString::fromUtf8(line);
    return Outcome::Done();
}

QString PasswordFileWarning(const QString& path)
{
    struct stat status {};
    // A file that stat cannot reach gets no warning; only the group and other read bits count, not
    // write or execute.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || (status.st_mode & (S_IRGRP | S_IROTH)) == 0)
        return {};
    return QStringLiteral("the password file %1 can be read by %2 (chmod 600 it)")
        .arg(path, (status.st_mode & S_IROTH) ? QStringLiteral("every user") : QStringLiteral("its group"));
}

Outcome CheckCaFile(const QString& path)
{
    QFile file;
    if (const Outcome opened = OpenRegularFile(path, file); opened.Failed())
        return Outcome::Failure(QStringLiteral("cannot read the CA file %1: %2").arg(path, opened.Reason()));
    // A bundle of every public CA is about 200 kB.
    constexpr qint64 kMaxCaFile = 16 << 20;
    // One byte past the limit is asked for, so a file of exactly 16 MiB passes and a longer one is
    // caught without reading all of it.
    const QByteArray text = file.read(kMaxCaFile + 1);
    if (text.size() > kMaxCaFile)
        return Outcome::Failure(QStringLiteral("the CA file %1 is too large for certificates").arg(path));
    // OpenSSL's own PEM reader: the one the TLS connection loads the file
    // with, so what passes here loads there.
    BIO* memory = BIO_new_mem_buf(text.constData(), int(text.size()));
    if (!memory)
        return Outcome::Failure(QStringLiteral("cannot check the CA file %1: out of memory").arg(path));
    int certificates = 0;
    // Each certificate read is counted and freed at once; the loop ends when the reader returns
    // null.
    while (X509* certificate = PEM_read_bio_X509(memory, nullptr, nullptr, nullptr)) {
        X509_free(certificate);
        ++certificates;
    }
    BIO_free(memory);
    // The reader ends on an error (no more PEM blocks): not ours to keep.
    ERR_clear_error();
    if (certificates == 0)
        return Outcome::Failure(QStringLiteral("the CA file %1 holds no PEM certificate").arg(path));
    return Outcome::Done();
}

Outcome ResolvePublishConfig(const PublishConfig& config, PublisherOptions& options)
{
    // Works on a copy, so a failure leaves the caller's options as they were.
    PublisherOptions resolved = options;
    if (const Outcome parsed = ParseBrokerUrl(config.url, resolved.broker); parsed.Failed())
        return parsed;

    // An empty prefix in the configuration means the default, which is then checked like a given
    // one.
    resolved.topicPrefix = config.topicPrefix.isEmpty() ? DefaultTopicPrefix() : config.topicPrefix;
    if (const Outcome checked = CheckTopicPrefix(resolved.topicPrefix); checked.Failed())
        return checked;

    resolved.caFile = config.caFile;
    if (!resolved.caFile.isEmpty()) {
        if (!resolved.broker.tls)
            return Outcome::Failure(QStringLiteral("a CA file is given but the broker URL is mqtt://; use mqtts:// for TLS"));
        if (const Outcome checked = CheckCaFile(resolved.caFile); checked.Failed())
            return checked;
    }

    // Cleared first, so a password from the incoming options never survives a configuration that
    // gives none.
    resolved.password.clear();
    if (!config.passwordFile.isEmpty()) {
        if (resolved.broker.user.isEmpty())
            return Outcome::Failure(QStringLiteral("a password file is given but no user name: mqtt://user@host"));
        if (const Outcome read = ReadPasswordFile(config.passwordFile, resolved.password); read.Failed())
            return read;
    } else if (!resolved.broker.user.isEmpty()) {
        // Without a user name the credential and the variable are not ours
        // to use: they may be meant for another program.
        if (const Outcome read = ReadCredential(resolved.password); read.Failed())
            return read;
        // The credential comes first; the environment variable is read only when the credential
        // gave nothing, and it may itself be empty, leaving no password.
        if (resolved.password.isEmpty())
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
    // A file QSettings cannot parse reports a format error, and the configuration is left
    // untouched.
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
    if (file.contains(kHttpKey))
        loaded.http = TextOf(file.value(kHttpKey)).trimmed();
    config = std::move(loaded);
    return Outcome::Done();
}

Outcome SavePublishConf(const QString& path, const PublishConfig& config)
{
    const QString directory = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the directory exists already.
    if (!QDir().mkpath(directory))
        return Outcome::Failure(QStringLiteral("cannot create the directory %1").arg(directory));
    QSettings file(path, QSettings::IniFormat);
    file.setValue(kUrlKey, config.url);
    file.setValue(kTopicKey, config.topicPrefix);
    file.setValue(kCaKey, config.caFile);
    file.setValue(kPasswordFileKey, config.passwordFile);
    // sync writes the file now, so the status shows before returning whether the write worked.
    file.sync();
    if (file.status() != QSettings::NoError)
        return Outcome::Failure(QStringLiteral("cannot write %1").arg(path));
    return Outcome::Done();
}

QString UserPublishConfPath()
{
    // The directory is Qt's AppConfigLocation for the running program and need not exist yet;
    // SavePublishConf creates it.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("publish.conf"));
}

} // namespace halvik
