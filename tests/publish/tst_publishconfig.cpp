#include "publish/PublishConfig.h"
#include "publish/PublishTopics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace halvik;

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Sets or clears the password variable for one test and puts it back after.
class PasswordVariable {
public:
    explicit PasswordVariable(const QByteArray& value)
        : m_had(qEnvironmentVariableIsSet(kPasswordVariable))
        , m_old(qgetenv(kPasswordVariable))
    {
        if (value.isNull())
            qunsetenv(kPasswordVariable);
        else
            qputenv(kPasswordVariable, value);
    }
    ~PasswordVariable()
    {
        if (m_had)
            qputenv(kPasswordVariable, m_old);
        else
            qunsetenv(kPasswordVariable);
    }

private:
    bool m_had;
    QByteArray m_old;
};

// A real certificate, as a CA file holds it.
constexpr char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBiDCCAS+gAwIBAgIUZolf4bw7r9oU6bfpD35QmFtPKI0wCgYIKoZIzj0EAwIw
GTEXMBUGA1UEAwwOSGFsdmlrIHRlc3QgQ0EwIBcNMjYxMjEzMTA1MzIwWhgPMjEy
NjExMTkxMDUzMjBaMBkxFzAVBgNVBAMMDkhhbHZpayB0ZXN0IENBMFkwEwYHKoZI
zj0CAQYIKoZIzj0DAQcDQgAEN7p+QdyxU9OYkDZhVV507GITo1L6aNghd17MYpd7
dCG8Za2AP89EpnZF6tGhwuuW/R7Mo0plEatr3x4cRdzS5qNTMFEwHQYDVR0OBBYE
FN0hWMIfaiTrej+4OgbygN2Rg8qxMB8GA1UdIwQYMBaAFN0hWMIfaiTrej+4Ogby
gN2Rg8qxMA8GA1UdEwEB/wQFMAMBAf8wCgYIKoZIzj0EAwIDRwAwRAIgY8h//Bfw
tbAIUs+7ZHtNi1AO0oSRhpYJYapxAiLK3qUCIEcRyuUW4SOgAdJM9w9z1xXALPbp
sDiInIlahjIpBVlG
-----END CERTIFICATE-----
)";

// Sets CREDENTIALS_DIRECTORY for one test, as systemd does for a service.
class CredentialsDirectory {
public:
    explicit CredentialsDirectory(const QString& path)
    {
        if (path.isEmpty())
            qunsetenv("CREDENTIALS_DIRECTORY");
        else
            qputenv("CREDENTIALS_DIRECTORY", QFile::encodeName(path));
    }
    ~CredentialsDirectory() { qunsetenv("CREDENTIALS_DIRECTORY"); }
};

} // namespace

class tst_PublishConfig : public QObject {
    Q_OBJECT

private slots:
    void goodUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");

        QTest::newRow("plain, default port") << "mqtt://broker.lan" << false << "" << "broker.lan" << 1883;
        QTest::newRow("tls, default port") << "mqtts://broker.lan" << true << "" << "broker.lan" << 8883;
        QTest::newRow("user and port") << "mqtt://geiger@10.0.0.5:1884" << false << "geiger" << "10.0.0.5" << 1884;
        QTest::newRow("tls with user and port") << "mqtts://ha@home:443" << true << "ha" << "home" << 443;
        QTest::newRow("IPv6") << "mqtt://[::1]" << false << "" << "::1" << 1883;
        QTest::newRow("IPv6 with port") << "mqtts://[fe80::1]:9001" << true << "" << "fe80::1" << 9001;
        QTest::newRow("scheme in capitals, spaces around") << "  MQTTS://Broker:65535 " << true << "" << "Broker" << 65535;
        QTest::newRow("trailing slash") << "mqtt://broker/" << false << "" << "broker" << 1883;
        QTest::newRow("lowest port") << "mqtt://b:1" << false << "" << "b" << 1;
        QTest::newRow("percent and digits in the user name") << "mqtt://ann%1%2x@b:1884" << false << "ann%1%2x" << "b"
                                                              << 1884;
    }

    void goodUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, tls);
        QFETCH(QString, user);
        QFETCH(QString, host);
        QFETCH(int, port);
        BrokerAddress address;
        const Outcome parsed = ParseBrokerUrl(url, address);
        QVERIFY2(parsed.Succeeded(), qPrintable(parsed.Reason()));
        QCOMPARE(address.tls, tls);
        QCOMPARE(address.user, user);
        QCOMPARE(address.host, host);
        QCOMPARE(int(address.port), port);
        // Written back and read again it is the same address.
        QVERIFY2(address.Url().endsWith(QStringLiteral("://") + (user.isEmpty() ? QString() : user + u'@')
                                        + (host.contains(u':') ? u'[' + host + u']' : host) + u':'
                                        + QString::number(port)),
                 qPrintable(address.Url()));
        BrokerAddress again;
        QVERIFY(ParseBrokerUrl(address.Url(), again).Succeeded());
        QCOMPARE(again.Url(), address.Url());
    }

    void badUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("reasonHolds");

        QTest::newRow("empty") << "" << "no broker URL";
        QTest::newRow("no scheme") << "broker:1883" << "mqtt://";
        QTest::newRow("other scheme") << "http://broker" << "unknown scheme";
        QTest::newRow("websocket scheme") << "ws://broker" << "unknown scheme";
        QTest::newRow("no host") << "mqtt://" << "no host";
        QTest::newRow("port without host") << "mqtt://:1883" << "no host";
        QTest::newRow("port 0") << "mqtt://broker:0" << "not a port";
        QTest::newRow("port too big") << "mqtt://broker:65536" << "not a port";
        QTest::newRow("port not a number") << "mqtt://broker:abc" << "not a port";
        QTest::newRow("port empty") << "mqtt://broker:" << "not a port";
        QTest::newRow("port with sign") << "mqtt://broker:+80" << "not a port";
        QTest::newRow("path") << "mqtt://broker/halvik" << "no path";
        QTest::newRow("query") << "mqtt://broker?x=1" << "no path";
        QTest::newRow("space in host") << "mqtt://my broker" << "not a host name";
        QTest::newRow("empty user") << "mqtt://@broker" << "empty user";
        QTest::newRow("IPv6 without brackets") << "mqtt://::1" << "brackets";
        QTest::newRow("unclosed bracket") << "mqtt://[::1" << "unclosed";
        QTest::newRow("not IPv6 in brackets") << "mqtt://[broker]" << "not an IPv6";
        QTest::newRow("double dot") << "mqtt://a..b" << "not a host name";
        QTest::newRow("user name of 100,000 characters")
            << QStringLiteral("mqtt://%1@b").arg(QString(100000, u'u')) << "longer than 65535 bytes";
    }

    void badUrls()
    {
        QFETCH(QString, url);
        QFETCH(QString, reasonHolds);
        BrokerAddress address;
        address.host = QStringLiteral("untouched");
        const Outcome parsed = ParseBrokerUrl(url, address);
        QVERIFY(parsed.Failed());
        QVERIFY2(parsed.Reason().contains(reasonHolds), qPrintable(parsed.Reason()));
        QVERIFY(!parsed.Reason().contains(u'\n'));
        QCOMPARE(address.host, QStringLiteral("untouched"));
    }

    // A password in the URL would sit in the shell history and in every
    // process listing: it is refused, and the reason does not repeat it.
    void passwordInUrlIsRefusedUnrepeated_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("user and password") << "mqtt://geiger:S3cr3t-pw@broker";
        QTest::newRow("password only") << "mqtts://:S3cr3t-pw@broker:8883";
    }

    void passwordInUrlIsRefusedUnrepeated()
    {
        QFETCH(QString, url);
        BrokerAddress address;
        const Outcome parsed = ParseBrokerUrl(url, address);
        QVERIFY(parsed.Failed());
        QVERIFY2(parsed.Reason().contains(QStringLiteral("password")), qPrintable(parsed.Reason()));
        QVERIFY(!parsed.Reason().contains(QStringLiteral("S3cr3t")));
        QVERIFY(!parsed.Reason().contains(url));
    }

    // Whatever else is wrong with a URL that holds a password, its reason
    // repeats none of it.
    void noReasonRepeatsAPassword_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("reasonHolds");
        QTest::newRow("and a path") << "mqtt://geiger:S3cr3t-pw@broker/halvik" << "no path";
        QTest::newRow("and a query") << "mqtt://geiger:S3cr3t-pw@broker?x=1" << "no path";
        QTest::newRow("holding a slash") << "mqtt://geiger:S3c/r3t-pw@broker" << "no path";
        QTest::newRow("holding a hash") << "mqtts://geiger:S3c#r3t-pw@broker" << "no path";
        QTest::newRow("holding an at sign") << "mqtt://geiger:S3c@r3t-pw@broker" << "password";
        QTest::newRow("and a bad port") << "mqtt://geiger:S3cr3t-pw@broker:abc" << "password";
        QTest::newRow("and a bad host") << "mqtt://geiger:S3cr3t-pw@my broker" << "password";
        QTest::newRow("and an unclosed bracket") << "mqtt://geiger:S3cr3t-pw@[::1" << "password";
        QTest::newRow("and another scheme") << "http://geiger:S3cr3t-pw@broker" << "unknown scheme \"http\"";
        QTest::newRow("before the scheme") << "geiger:S3cr3t-pw@mqtt://broker" << "unknown scheme";
        QTest::newRow("and no scheme") << "geiger:S3cr3t-pw@broker" << "mqtt://";
    }

    void noReasonRepeatsAPassword()
    {
        QFETCH(QString, url);
        QFETCH(QString, reasonHolds);
        BrokerAddress address;
        const Outcome parsed = ParseBrokerUrl(url, address);
        QVERIFY(parsed.Failed());
        QVERIFY2(parsed.Reason().contains(reasonHolds), qPrintable(parsed.Reason()));
        QVERIFY2(!parsed.Reason().contains(QStringLiteral("S3c")), qPrintable(parsed.Reason()));
    }

    void topicPrefixes_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("good");
        QTest::newRow("two levels") << "halvik/pc" << true;
        QTest::newRow("one level") << "geiger" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("plus") << "halvik/+" << false;
        QTest::newRow("hash") << "halvik/#" << false;
        QTest::newRow("leading slash") << "/halvik" << false;
        QTest::newRow("trailing slash") << "halvik/" << false;
        QTest::newRow("empty level") << "halvik//pc" << false;
        QTest::newRow("broker's own") << "$SYS/x" << false;
        QTest::newRow("line feed") << "halvik/pc\nfake log line" << false;
        QTest::newRow("escape") << "halvik/\x1b[2Jpc" << false;
        QTest::newRow("delete") << "halvik/pc\x7f" << false;
        QTest::newRow("NUL") << QString(QStringLiteral("halvik/pc") + QChar(0)) << false;
        QTest::newRow("C1 control") << QString(QStringLiteral("halvik/") + QChar(0x85)) << false;
        QTest::newRow("letters beyond ASCII") << "halvik/Zähler-µ" << true;
    }

    void topicPrefixes()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, good);
        QCOMPARE(CheckTopicPrefix(prefix).Succeeded(), good);
    }

    void defaultTopicPrefixIsUsable()
    {
        const QString prefix = DefaultTopicPrefix();
        QVERIFY(prefix.startsWith(QStringLiteral("halvik/")));
        QVERIFY2(CheckTopicPrefix(prefix).Succeeded(), qPrintable(prefix));
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QByteArray>("passwordFileText"); // null: no password file
        QTest::addColumn<QByteArray>("variable");         // null: not set
        QTest::addColumn<QByteArray>("caText");           // null: no CA file
        QTest::addColumn<QByteArray>("credential");       // the service's mqtt-password; null: no credentials
        QTest::addColumn<QString>("password");            // expected
        QTest::addColumn<QString>("failure");             // part of the reason; empty: succeeds

        const QByteArray none;
        QTest::newRow("anonymous") << "mqtt://b" << "" << none << none << none << none << "" << "";
        QTest::newRow("first line of the file, CR LF dropped")
            << "mqtt://u@b" << "" << QByteArray("pass word\r\nsecond line\r\n") << QByteArray("from-env") << none << none
            << "pass word" << "";
        QTest::newRow("file without line end") << "mqtt://u@b" << "" << QByteArray("only") << none << none << none << "only" << "";
        QTest::newRow("variable when there is no file") << "mqtt://u@b" << "" << none << QByteArray("from-env") << none << none
                                                        << "from-env" << "";
        QTest::newRow("variable without a user stays unused")
            << "mqtt://b" << "" << none << QByteArray("from-env") << none << none << "" << "";
        QTest::newRow("file without a user") << "mqtt://b" << "" << QByteArray("Xy-secret-77\n") << none << none << none << ""
                                             << "no user name";
        QTest::newRow("empty first line") << "mqtt://u@b" << "" << QByteArray("\nsecond\n") << none << none << none << "" << "empty first line";
        QTest::newRow("CA with mqtts") << "mqtts://b" << "" << none << none << QByteArray(kCertificate) << none << "" << "";
        QTest::newRow("CA with plain mqtt") << "mqtt://b" << "" << none << none << QByteArray(kCertificate) << none << "" << "mqtts://";
        QTest::newRow("bad url") << "mqtt://b:0" << "" << none << none << none << none << "" << "not a port";
        QTest::newRow("CA file that is no certificate")
            << "mqtts://b" << "" << none << none << QByteArray("ssl_cert = /etc/ssl/broker.pem\n") << none << ""
            << "holds no PEM certificate";
        QTest::newRow("CA file with the armour around nothing")
            << "mqtts://b" << "" << none << none << QByteArray("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n")
            << none << "" << "holds no PEM certificate";
        QTest::newRow("CA bundle with text around the certificate")
            << "mqtts://b" << "" << none << none << QByteArray("# our CA\n") + kCertificate + "\n# end\n" << none << ""
            << "";
        QTest::newRow("credential when there is no file")
            << "mqtt://u@b" << "" << none << QByteArray("from-env") << none << QByteArray("from-systemd\n")
            << "from-systemd" << "";
        QTest::newRow("the file before the credential")
            << "mqtt://u@b" << "" << QByteArray("from-file\n") << none << none << QByteArray("from-systemd\n")
            << "from-file" << "";
        QTest::newRow("empty credential: the variable")
            << "mqtt://u@b" << "" << none << QByteArray("from-env") << none << QByteArray("") << "from-env" << "";
        QTest::newRow("the unit's default credential, a line feed: the variable")
            << "mqtt://u@b" << "" << none << QByteArray("from-env") << none << QByteArray("\n") << "from-env" << "";
        QTest::newRow("credential without a user stays unused")
            << "mqtt://b" << "" << none << none << none << QByteArray("from-systemd\n") << "" << "";
        QTest::newRow("bad topic") << "mqtt://b" << "a/#" << none << none << none << none << "" << "wildcard";
    }

    void resolve()
    {
        QFETCH(QString, url);
        QFETCH(QString, topic);
        QFETCH(QByteArray, passwordFileText);
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, caText);
        QFETCH(QByteArray, credential);
        QFETCH(QString, password);
        QFETCH(QString, failure);

        QTemporaryDir dir;
        PasswordVariable environment(variable);
        const QString credentials = dir.filePath(QStringLiteral("credentials"));
        QVERIFY(QDir().mkpath(credentials));
        if (!credential.isNull())
            Write(credentials + QStringLiteral("/mqtt-password"), credential);
        const CredentialsDirectory service(credential.isNull() ? QString() : credentials);
        PublishConfig config;
        config.url = url;
        config.topicPrefix = topic;
        if (!passwordFileText.isNull()) {
            config.passwordFile = dir.filePath(QStringLiteral("password"));
            Write(config.passwordFile, passwordFileText);
        }
        if (!caText.isNull()) {
            config.caFile = dir.filePath(QStringLiteral("ca.crt"));
            Write(config.caFile, caText);
        }

        PublisherOptions options;
        options.password = QStringLiteral("left from before");
        const Outcome resolved = ResolvePublishConfig(config, options);
        if (!failure.isEmpty()) {
            QVERIFY(resolved.Failed());
            QVERIFY2(resolved.Reason().contains(failure), qPrintable(resolved.Reason()));
            for (const QByteArray& secret : {passwordFileText.split('\n').value(0).trimmed(), variable, credential.trimmed()})
                if (!secret.isEmpty())
                    QVERIFY(!resolved.Reason().contains(QString::fromUtf8(secret)));
            QCOMPARE(options.password, QStringLiteral("left from before"));
            return;
        }
        QVERIFY2(resolved.Succeeded(), qPrintable(resolved.Reason()));
        QCOMPARE(options.password, password);
        QCOMPARE(options.topicPrefix, topic.isEmpty() ? DefaultTopicPrefix() : topic);
        QCOMPARE(options.caFile, config.caFile);
    }

    // A FIFO in place of a file would hold the start up until someone wrote
    // to it: it is refused at once.
    void aFifoIsRefusedUnread_data()
    {
        QTest::addColumn<bool>("asPasswordFile");
        QTest::newRow("password file") << true;
        QTest::newRow("CA file") << false;
    }
    void aFifoIsRefusedUnread()
    {
        QFETCH(bool, asPasswordFile);
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        PublishConfig config;
        config.url = QStringLiteral("mqtts://u@b");
        (asPasswordFile ? config.passwordFile : config.caFile) = fifo;
        PublisherOptions options;
        const Outcome resolved = ResolvePublishConfig(config, options);
        QVERIFY(resolved.Failed());
        QVERIFY2(resolved.Reason().contains(fifo) && resolved.Reason().contains(QStringLiteral("not a regular file")),
                 qPrintable(resolved.Reason()));
    }

    void aPasswordFileOthersCanReadIsNamed_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("warning"); // part of it; empty: none
        QTest::newRow("owner only") << 0600 << "";
        QTest::newRow("owner read-only") << 0400 << "";
        QTest::newRow("group") << 0640 << "its group";
        QTest::newRow("everyone") << 0644 << "every user";
    }
    void aPasswordFileOthersCanReadIsNamed()
    {
        QFETCH(int, mode);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("password"));
        Write(path, "Xy-secret-77\n");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        const QString said = PasswordFileWarning(path);
        QCOMPARE(said.isEmpty(), warning.isEmpty());
        QVERIFY2(said.contains(warning) && !said.contains(QStringLiteral("Xy-secret")), qPrintable(said));
    }

    // Two programs on one prefix, or one program on two, are two clients.
    void clientIdNamesProgramAndPrefix_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("starts");
        QTest::newRow("the window") << "halvik" << "halvik/pc" << "halvik-";
        QTest::newRow("the logger") << "halvik-logger" << "halvik/pc" << "halvik-logger-";
        QTest::newRow("a long name cut") << "halvik-logger-staging" << "halvik/pc" << "halvik-logger-";
        QTest::newRow("odd characters left out") << "hal vik/+" << "halvik/pc" << "halvik-";
        QTest::newRow("no name") << "" << "halvik/pc" << "halvik-";
    }
    void clientIdNamesProgramAndPrefix()
    {
        QFETCH(QString, program);
        QFETCH(QString, prefix);
        QFETCH(QString, starts);
        const QString id = ClientIdFor(program, prefix);
        QCOMPARE(id.size(), 23);
        QVERIFY2(id.startsWith(starts), qPrintable(id));
        QCOMPARE(ClientIdFor(program, prefix), id);
        QVERIFY(ClientIdFor(program, prefix + QStringLiteral("/ttyUSB1")) != id);
        QVERIFY(ClientIdFor(program + QStringLiteral("2"), prefix) != id || program.size() >= 13);
    }

    void missingFilesAreNamed()
    {
        QTemporaryDir dir;
        PublishConfig config;
        config.url = QStringLiteral("mqtts://u@b");
        config.passwordFile = dir.filePath(QStringLiteral("no-such-password"));
        PublisherOptions options;
        Outcome resolved = ResolvePublishConfig(config, options);
        QVERIFY(resolved.Failed());
        QVERIFY(resolved.Reason().contains(config.passwordFile));

        config.passwordFile.clear();
        config.caFile = dir.filePath(QStringLiteral("no-such-ca.crt"));
        resolved = ResolvePublishConfig(config, options);
        QVERIFY(resolved.Failed());
        QVERIFY(resolved.Reason().contains(config.caFile));
    }

    void confFileRoundTrip()
    {
        QTemporaryDir dir;
        // The directory is made when it is not there yet.
        const QString path = dir.filePath(QStringLiteral("halvik/publish.conf"));
        PublishConfig saved;
        saved.url = QStringLiteral("mqtts://geiger@broker.lan:8883");
        saved.topicPrefix = QStringLiteral("lab/counter, one");
        saved.caFile = QStringLiteral("/etc/ssl/lab ca.crt");
        saved.passwordFile = QStringLiteral("/home/u/.config/halvik/mqtt-password");
        QVERIFY(SavePublishConf(path, saved).Succeeded());

        PublishConfig loaded;
        const Outcome read = LoadPublishConf(path, loaded);
        QVERIFY2(read.Succeeded(), qPrintable(read.Reason()));
        QCOMPARE(loaded.url, saved.url);
        QCOMPARE(loaded.topicPrefix, saved.topicPrefix);
        QCOMPARE(loaded.caFile, saved.caFile);
        QCOMPARE(loaded.passwordFile, saved.passwordFile);
    }

    void confFileWrittenByHand()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("publish.conf"));
        // Only some keys, and a comma that the INI reader would split.
        Write(path, "url=mqtt://broker:1884\ntopic=site/a,b\n");
        PublishConfig config;
        config.caFile = QStringLiteral("kept");
        QVERIFY(LoadPublishConf(path, config).Succeeded());
        QCOMPARE(config.url, QStringLiteral("mqtt://broker:1884"));
        QCOMPARE(config.topicPrefix, QStringLiteral("site/a,b"));
        QCOMPARE(config.caFile, QStringLiteral("kept"));
        QCOMPARE(config.passwordFile, QString());
    }

    void missingConfFileChangesNothing()
    {
        QTemporaryDir dir;
        PublishConfig config;
        config.url = QStringLiteral("mqtt://from-the-command-line");
        QVERIFY(LoadPublishConf(dir.filePath(QStringLiteral("publish.conf")), config).Succeeded());
        QCOMPARE(config.url, QStringLiteral("mqtt://from-the-command-line"));
    }
};

QTEST_GUILESS_MAIN(tst_PublishConfig)
#include "tst_publishconfig.moc"
