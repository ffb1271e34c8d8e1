#pragma once

#include "common/Outcome.h"
#include "publish/PublisherOptions.h"

#include <QString>

namespace halvik {

// What the user configured for publishing, as written (publish.conf, then
// the command line over it). An empty url means: do not publish.
struct PublishConfig {
    QString url;          // mqtt://[user@]host[:port] or mqtts://...
    QString topicPrefix;  // empty: DefaultTopicPrefix()
    QString caFile;       // for mqtts
    QString passwordFile; // the password is its first line
    QString http;         // the logger's web server: [ADDRESS:]PORT; empty: none
};

// The environment variable a password may come from instead of a file.
inline constexpr char kPasswordVariable[] = "HALVIK_MQTT_PASSWORD";
// The credential a service manager hands over (systemd's LoadCredential=), read
// from $CREDENTIALS_DIRECTORY when no password file is named. One with an
// empty first line is no password, so a unit can always declare it.
inline constexpr char kPasswordCredential[] = "mqtt-password";

// "halvik/" and this machine's host name (characters a topic level cannot
// hold made '_').
[[nodiscard]] QString DefaultTopicPrefix();

// A prefix is one or more topic levels: not empty, no wildcard ('+', '#'),
// no empty level, not starting with '$' (the broker's own topics).
[[nodiscard]] Outcome CheckTopicPrefix(const QString& prefix);

// The first line of a password file, without its line end. Only a regular
// file is read: a FIFO would hold the caller up until someone writes to it.
[[nodiscard]] Outcome ReadPasswordFile(const QString& path, QString& password);

// Empty, or a warning that the password file can be read by its group or by
// everyone.
[[nodiscard]] QString PasswordFileWarning(const QString& path);

// The CA file holds at least one PEM certificate that OpenSSL can read, as
// the TLS connection will read it; checked at start so a wrong file is one
// clear failure, not a connection refused for ever.
[[nodiscard]] Outcome CheckCaFile(const QString& path);

// Checks the configuration and completes it: the URL read, the default prefix
// put in, the password read from the password file or, when there is none,
// from the service credential or else HALVIK_MQTT_PASSWORD. A password needs a user name, and a CA file
// needs mqtts://. The reason never holds the password.
[[nodiscard]] Outcome ResolvePublishConfig(const PublishConfig& config, PublisherOptions& options);

// publish.conf, an INI file with the keys url, topic, ca and password_file
// (and http, which only the logger reads and nothing here writes).
// Loading sets only the keys the file has; a file that does not exist leaves
// the configuration as it was and is no failure. Saving writes all four keys
// (an empty one stays empty) and creates the directory when needed.
[[nodiscard]] Outcome LoadPublishConf(const QString& path, PublishConfig& config);
// The publish.conf that the window and the logger share: in the user's
// configuration directory of the running program.
[[nodiscard]] QString UserPublishConfPath();
[[nodiscard]] Outcome SavePublishConf(const QString& path, const PublishConfig& config);

} // namespace halvik
