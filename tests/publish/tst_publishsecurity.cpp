/*
 * Exercises the publisher's security and connection-failure handling against real mosquitto
 * brokers: password login, TLS certificate checks, a broker that stops answering, two monitors
 * sharing one client id, a closed port and an unknown host. initTestCase skips the whole case
 * unless the broker and openssl tools are installed, then builds certificates once into m_dir;
 * every TLS test reads them through CertificatePath. Each test starts its own Broker in a fresh
 * temporary folder, wraps PublisherOptions in a Station, starts its publisher and watches its
 * signals with QSignalSpy. Where a LogCapture is alive, its warnings are counted so that each
 * failure is shown once and no password ever appears.
 */
#include "BrokerFixture.h"
#include "LogCapture.h"
#include "Station.h"

#include "publish/PublishConfig.h"
#include "publish/PublishTopics.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <tuple>

using namespace brokertest;
using namespace halvik;

namespace {

// The right and wrong passwords differ, so the log searches at the end of the password test can
// tell which one leaked, if either did.
constexpr char kUser[] = "geiger";
constexpr char kRightPassword[] = "Right-H0rse-Battery";
constexpr char kWrongPassword[] = "Wr0ng-Staple-Guess";

} // namespace

class tst_PublishSecurity : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // One missing tool skips every test, because all of them start a broker and the TLS rows
        // need certificates made by openssl.
        for (const char* tool : {"mosquitto", "mosquitto_sub", "mosquitto_pub", "mosquitto_passwd", "openssl"})
            if (FindTool(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(tool)));
        QVERIFY(m_dir.isValid());
        // Runs before any test so that all of them find the CA, server certificates and keys
        // already in m_dir.
        MakeCertificates();
    }

    // A wrong password is refused with the broker's reason, reported once
    // however often the publisher tries again, and never shown; the right
    // one gets in.
    void wrongPasswordIsRefusedOnceAndNeverShown()
    {
        QTemporaryDir dir;
        const QString passwords = QDir(dir.path()).filePath(QStringLiteral("passwd"));
        // The broker's password file: written in plain text and hashed in
        // place, so no password goes on a command line.
        QVERIFY(WriteFile(passwords, QByteArray(kUser) + ':' + kRightPassword + '\n'));
        bool hashed = false;
        // With -U, mosquitto_passwd rewrites the plain-text file in place with hashed entries;
        // `hashed` reports success, and its output explains a failure.
        const QByteArray output = Run(FindTool(QStringLiteral("mosquitto_passwd")), {QStringLiteral("-U"), passwords}, &hashed);
        QVERIFY2(hashed, output.constData());

        Broker broker(dir.path());
        // With anonymous access off, the password file is the only way in, so a wrong password
        // must be refused.
        broker.allowAnonymous = false;
        broker.extraConfiguration = "password_file " + passwords.toLocal8Bit() + "\n";
        QVERIFY(broker.Start());

        LogCapture log;
        const QString prefix = QStringLiteral("halvik/password-pc");
        PublisherOptions options = PlainOptions(broker.Port(), prefix);
        options.broker.user = QString::fromLatin1(kUser);
        options.password = QString::fromLatin1(kWrongPassword);
        {
            Station station(options);
            QSignalSpy failed(&station.publisher, &Publisher::ConnectFailed);
            QSignalSpy connected(&station.publisher, &Publisher::BrokerConnected);
            station.publisher.Start();
            QVERIFY(failed.wait(20000));
            // The first argument of ConnectFailed is the reason text; "authori" matches either
            // spelling of the broker's authorisation wording.
            const QString reason = failed.first().at(0).toString();
            QVERIFY2(reason.contains(QStringLiteral("refused")), qPrintable(reason));
            QVERIFY(reason.contains(QStringLiteral("authori")));
            // It tries again, with back-off, and says nothing new.
            QTRY_VERIFY_WITH_TIMEOUT(station.publisher.FailedAttempts() >= 3, 30000);
            QCOMPARE(failed.size(), 1);
            QCOMPARE(connected.size(), 0);
            // Counts only the warnings whose text holds the reason; a warning on every retry would
            // make this more than one.
            QCOMPARE(LogCapture::Warnings(reason).size(), 1);
            QVERIFY(!station.publisher.IsConnected());
        }
        // Searches everything captured so far, including output from the destroyed station, for
        // either password.
        QVERIFY(!LogCapture::AnyHolds(QString::fromLatin1(kWrongPassword)));
        QVERIFY(!LogCapture::AnyHolds(QString::fromLatin1(kRightPassword)));

        options.password = QString::fromLatin1(kRightPassword);
        // Same options except the password; it must connect, and the right password must still
        // stay out of the log.
        Station station(options);
        QSignalSpy connected(&station.publisher, &Publisher::BrokerConnected);
        station.publisher.Start();
        QVERIFY(connected.wait(20000));
        QVERIFY(!LogCapture::AnyHolds(QString::fromLatin1(kRightPassword)));
    }

    // mqtts: the broker's certificate must be signed by the CA given and name
    // the host connected to.
    void tls_data()
    {
        // Selects which of the three TLS listeners the publisher dials; "expired" uses the
        // certificate whose validity has already ended.
        QTest::addColumn<QString>("listener"); // "ours": a certificate for 127.0.0.1 and localhost; "elsewhere": for another name
        QTest::addColumn<QString>("host");
        // Base name of the CA file given to the publisher; ".crt" is added in tls().
        QTest::addColumn<QString>("ca");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QString>("why"); // the certificate check's own reason for a refusal

        QTest::newRow("our CA, by address") << "ours" << "127.0.0.1" << "ca" << true << "";
        QTest::newRow("our CA, by name") << "ours" << "localhost" << "ca" << true << "";
        // other-ca is self-signed just like ca, so the server chain cannot be traced back to it.
        QTest::newRow("another CA") << "ours" << "127.0.0.1" << "other-ca" << false
                                    << "not signed by a trusted CA";
        // The "elsewhere" certificate names only a DNS host, so connecting by address fails on the
        // IP check and connecting by name fails on the hostname check.
        QTest::newRow("certificate for another host") << "elsewhere" << "127.0.0.1" << "ca" << false
                                                      << "IP address mismatch";
        QTest::newRow("certificate for another host, by name") << "elsewhere" << "localhost" << "ca" << false
                                                               << "hostname mismatch";
        QTest::newRow("expired certificate") << "expired" << "127.0.0.1" << "ca" << false << "certificate has expired";
    }

    void tls()
    {
        QFETCH(QString, listener);
        QFETCH(QString, host);
        QFETCH(QString, ca);
        QFETCH(bool, connects);
        QFETCH(QString, why);

        QTemporaryDir dir;
        Broker broker(dir.path());
        // FreePort may return the same port twice, so the loops redraw until the three TLS
        // listeners are distinct.
        const std::uint16_t ours = FreePort();
        std::uint16_t elsewhere = FreePort();
        while (elsewhere == ours)
            elsewhere = FreePort();
        std::uint16_t expired = FreePort();
        while (expired == ours || expired == elsewhere)
            expired = FreePort();
        broker.extraConfiguration = TlsListener(ours, QStringLiteral("server"))
            + TlsListener(elsewhere, QStringLiteral("elsewhere")) + TlsListener(expired, QStringLiteral("expired"));
        QVERIFY(broker.Start());
        // The subscriber listens on the plain listener.
        const QString prefix = QStringLiteral("halvik/tls-pc");
        // The subscriber uses the plain port, so it receives messages even in rows where the
        // publisher's TLS handshake is expected to fail.
        Subscriber subscriber(broker.Port(), {ReadingTopic(prefix)});
        QVERIFY(subscriber.Start());

        // Through the configuration, as the program gets it.
        PublishConfig config;
        const std::uint16_t port = listener == QStringLiteral("ours") ? ours
                                   : listener == QStringLiteral("elsewhere") ? elsewhere
                                                                             : expired;
        config.url = QStringLiteral("mqtts://%1:%2").arg(host, QString::number(port));
        config.topicPrefix = prefix;
        config.caFile = CertificatePath(ca + QStringLiteral(".crt"));
        PublisherOptions options;
        const Outcome resolved = ResolvePublishConfig(config, options);
        // Resolution must succeed in every row; a refusal has to come from the certificate check
        // during the handshake, not from the configuration.
        QVERIFY2(resolved.Succeeded(), qPrintable(resolved.Reason()));

        Station station(options);
        QSignalSpy connected(&station.publisher, &Publisher::BrokerConnected);
        QSignalSpy failed(&station.publisher, &Publisher::ConnectFailed);
        station.publisher.Start();
        (void)station.publisher.Publish(NthReading(1));
        if (connects) {
            // If the connection never comes, the first ConnectFailed reason is printed as the
            // failure message.
            QVERIFY2(connected.wait(20000), failed.isEmpty() ? "" : qPrintable(failed.first().at(0).toString()));
            QTRY_COMPARE_WITH_TIMEOUT(subscriber.Messages().size(), qsizetype(1), 20000);
            QCOMPARE(SeqOf(subscriber.Messages().front().payload), qint64(1));
        } else {
            QVERIFY(failed.wait(20000));
            const QString reason = failed.first().at(0).toString();
            QVERIFY2(reason.startsWith(QStringLiteral("TLS: ")), qPrintable(reason));
            // `why` is the checker's own wording, e.g. "hostname mismatch", and must follow
            // "certificate verify failed: ".
            QVERIFY2(reason.contains(QStringLiteral("certificate verify failed: ") + why), qPrintable(reason));
            QCOMPARE(connected.size(), 0);
            QVERIFY(subscriber.Messages().isEmpty());
        }
    }

    // Why a connection ended, when the broker gave no reason of its own.
    void aSilentBrokerIsNamed()
    {
        QTemporaryDir dir;
        Broker broker(dir.path());
        QVERIFY(broker.Start());
        PublisherOptions options = PlainOptions(broker.Port(), QStringLiteral("halvik/silent"));
        // A keepalive of 5 s sets how long silence lasts before the loss is reported, and supplies
        // the "5 s" in the expected message.
        options.keepAliveSeconds = 5;
        Station station(options);
        QSignalSpy connected(&station.publisher, &Publisher::BrokerConnected);
        QSignalSpy lost(&station.publisher, &Publisher::BrokerLost);
        station.publisher.Start();
        QVERIFY(connected.wait(20000));
        // The broker keeps the connection open and answers nothing.
        const pid_t pid = pid_t(broker.ProcessId());
        // SIGSTOP freezes the broker process; its sockets stay open, so the publisher sees an open
        // link that never answers instead of a closed one.
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        // Sends SIGCONT when the test leaves, on success or failure, so the broker can be shut
        // down afterwards.
        const auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
        QVERIFY(lost.wait(60000));
        QCOMPARE(lost.first().at(0).toString(), QStringLiteral("no answer from the broker within 5 s"));
    }

    // Two monitors with one client id throw each other off the broker; the
    // log says so once instead of reconnecting in silence.
    void aClientIdInUseIsSaidOnce()
    {
        QTemporaryDir dir;
        Broker broker(dir.path());
        QVERIFY(broker.Start());
        LogCapture log;
        // Both stations share identical options, so they share a topic prefix and therefore the
        // client id that ClientIdFor derives from it.
        const PublisherOptions options = PlainOptions(broker.Port(), QStringLiteral("halvik/twin"));
        Station first(options);
        Station second(options);
        QSignalSpy firstLost(&first.publisher, &Publisher::BrokerLost);
        QSignalSpy secondLost(&second.publisher, &Publisher::BrokerLost);
        first.publisher.Start();
        second.publisher.Start();
        const QString clientId = ClientIdFor(options.topicPrefix);
        // Each monitor says it once.
        QTRY_COMPARE_WITH_TIMEOUT(LogCapture::Warnings(clientId).size(), qsizetype(2), 90000);
        QVERIFY2(LogCapture::Warnings(clientId).constFirst().text.contains(QStringLiteral("client id")),
                 qPrintable(LogCapture::Warnings(clientId).constFirst().text));
        // More of the same says nothing new.
        const qsizetype losses = firstLost.size() + secondLost.size();
        QTRY_VERIFY_WITH_TIMEOUT(firstLost.size() + secondLost.size() >= losses + 4, 90000);
        QCOMPARE(LogCapture::Warnings(clientId).size(), qsizetype(2));
    }

    // A port nobody listens on is refused at once, with or without TLS
    // (libmosquitto alone would wait out its keepalive under TLS and give no
    // reason).
    void aClosedPortIsRefusedAtOnce_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("mqtt") << false;
        QTest::newRow("mqtts") << true;
    }
    void aClosedPortIsRefusedAtOnce()
    {
        QFETCH(bool, tls);
        // FreePort supplies a port with no listener, so the connection attempt is refused by the
        // operating system.
        PublisherOptions options = PlainOptions(FreePort(), QStringLiteral("halvik/closed"));
        options.broker.tls = tls;
        // The CA is set in both rows; only the mqtts row turns TLS on.
        options.caFile = CertificatePath(QStringLiteral("ca.crt"));
        Station station(options);
        QSignalSpy failed(&station.publisher, &Publisher::ConnectFailed);
        station.publisher.Start();
        QVERIFY(failed.wait(10000));
        // The reason must be the plain "Connection refused" with or without TLS, and it must
        // arrive within 10 s.
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("Connection refused"));
    }

    void unknownHostIsReported()
    {
        LogCapture log;
        PublisherOptions options = PlainOptions(1883, QStringLiteral("halvik/nowhere"));
        // Names under the .invalid top-level domain are reserved and never resolve, so the lookup
        // fails on any network.
        options.broker.host = QStringLiteral("no-such-broker.invalid");
        Station station(options);
        QSignalSpy failed(&station.publisher, &Publisher::ConnectFailed);
        station.publisher.Start();
        QVERIFY(failed.wait(60000));
        QVERIFY2(failed.first().at(0).toString().contains(QStringLiteral("no-such-broker.invalid")),
                 qPrintable(failed.first().at(0).toString()));
        // One warning naming the host, however many lookups follow.
        QCOMPARE(LogCapture::Warnings(QStringLiteral("no-such-broker.invalid")).size(), 1);
        // A failed lookup does not stop the publisher; its reconnect timer is already armed for
        // the next attempt.
        QVERIFY(station.publisher.ReconnectTimer().isActive());
    }

private:
    [[nodiscard]] QString CertificatePath(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    QByteArray TlsListener(std::uint16_t port, const QString& certificate) const
    {
        return "listener " + QByteArray::number(port) + " 127.0.0.1\n"
            + "cafile " + CertificatePath(QStringLiteral("ca.crt")).toLocal8Bit() + "\n"
            + "certfile " + CertificatePath(certificate + QStringLiteral(".crt")).toLocal8Bit() + "\n"
            + "keyfile " + CertificatePath(certificate + QStringLiteral(".key")).toLocal8Bit() + "\n";
    }

    // Runs openssl inside m_dir, so the relative file names in the arguments are read and written
    // there; on failure the whole command line and its output are reported.
    void OpenSsl(const QStringList& arguments)
    {
        bool ok = false;
        const QByteArray output = Run(FindTool(QStringLiteral("openssl")), arguments, &ok, m_dir.path());
        QVERIFY2(ok, qPrintable(arguments.join(u' ') + u'\n' + QString::fromUtf8(output)));
    }

    // Two CAs, and three server certificates signed by the first: one for
    // 127.0.0.1 and localhost, one for another host, one expired.
    void MakeCertificates()
    {
        // P-256 keys written without a passphrase (-nodes), so the broker can load them without
        // asking.
        const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        // Both CAs are self-signed, valid for two days, and marked critical CA:TRUE with
        // certificate-signing usage; only "ca" signs the server certificates.
        for (const QString& ca : {QStringLiteral("ca"), QStringLiteral("other-ca")}) {
            OpenSsl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                    + QStringList{QStringLiteral("-keyout"), ca + QStringLiteral(".key"), QStringLiteral("-out"),
                                  ca + QStringLiteral(".crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                  QStringLiteral("-subj"), QStringLiteral("/CN=Halvik test %1").arg(ca),
                                  QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                  QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
        }
        // The expired one ended a day before it began.
        const QList<std::tuple<QString, QString, QString>> servers{
            {QStringLiteral("server"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("2")},
            {QStringLiteral("elsewhere"), QStringLiteral("subjectAltName=DNS:broker.elsewhere.example"), QStringLiteral("2")},
            {QStringLiteral("expired"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-1")},
        };
        // For each server an extension file holds its subjectAltName plus CA:FALSE and serverAuth;
        // a CSR is then made and signed by "ca" for the given number of days.
        for (const auto& [name, names, days] : servers) {
            QVERIFY(WriteFile(CertificatePath(name + QStringLiteral(".ext")),
                              names.toLatin1() + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"));
            OpenSsl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + ecKey
                    + QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                                  name + QStringLiteral(".csr"), QStringLiteral("-subj"),
                                  QStringLiteral("/CN=%1").arg(name)});
            OpenSsl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
                     QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                     QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), days,
                     QStringLiteral("-extfile"), name + QStringLiteral(".ext"), QStringLiteral("-out"),
                     name + QStringLiteral(".crt")});
        }
    }

    // Holds the certificates for the whole run; it is removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Runs without a GUI application; the core event loop is enough for the signal waits and QTRY
// timeouts.
QTEST_GUILESS_MAIN(tst_PublishSecurity)
#include "tst_publishsecurity.moc"
