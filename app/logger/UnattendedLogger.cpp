/*
 * Runs a MonitorSession without a window and reports it in the log. Begin opens the recording and
 * the port, logs whether the recording is new or continued, replays readings the broker had not
 * acknowledged, and then starts the session and publishing. ServeWeb must come before Begin,
 * because Begin loads the web history only when m_web exists. RunOnAlarm hangs the alarm command
 * on the session's Noted signal. Finish stops the session, and Finished is emitted either after
 * publishing stops and the acknowledged position is saved, or queued when there is no broker.
 */
#include "UnattendedLogger.h"
#include "common/LogCategories.h"

#include "LoggerWeb.h"
#include "plotfile/PlotNumberText.h"
#include "publish/ReadingReplay.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>

namespace halvik {

// Digits are grouped in threes from the right. 1234567 gives "1,234,567", and -1234 gives "-1,234"
// because the loop stops before the sign, which also leaves "-123" untouched.
QString GroupedText(std::int64_t value)
{
    QString digits = QString::number(value);
    for (qsizetype at = digits.size() - 3; at > (value < 0 ? 1 : 0); at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

// Negative spans count as 0, and milliseconds are truncated to seconds. Only the top two units are
// shown, for example 3725000 ms gives "1 h 02 min" and 90061000 ms gives "1 d 1 h".
QString DowntimeText(std::int64_t ms)
{
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    const auto two = [](std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(QString::number(seconds / 60), two(seconds % 60));
    if (seconds < 86400)
        return QStringLiteral("%1 h %2 min").arg(QString::number(seconds / 3600), two(seconds % 3600 / 60));
    return QStringLiteral("%1 d %2 h").arg(QString::number(seconds / 86400), QString::number(seconds % 86400 / 3600));
}

UnattendedLogger::UnattendedLogger(SessionPlatform& platform, QString output, std::int16_t portNumber,
                                   QString portText, const TimeMode& mode, const Settings& settings,
                                   std::optional<PublisherOptions> publishing, bool verbose)
    : m_session(platform, std::move(output))
    , m_portNumber(portNumber)
    , m_portText(std::move(portText))
    , m_mode(mode)
    , m_verbose(verbose)
{
    // The settings are applied before the publishing and the signals are connected to the session.
    m_session.ApplySettings(settings);
    if (publishing) {
        m_publishing = std::make_unique<SessionPublishing>(m_session, std::move(*publishing));
        connect(m_publishing.get(), &SessionPublishing::Stopped, this, [this] {
            // What the broker acknowledged last, kept for the next start.
            SaveDelivered();
            emit Finished();
        });
        // At most one small write a second, and only when something new was
        // acknowledged.
        m_deliveryTimer.setInterval(1000);
        connect(&m_deliveryTimer, &QTimer::timeout, this, &UnattendedLogger::SaveDelivered);
    }
    connect(&m_session, &MonitorSession::Ticked, this, &UnattendedLogger::Session_Ticked);
    connect(&m_session, &MonitorSession::NoticeChanged, this, &UnattendedLogger::Session_NoticeChanged);
    // A port that would not open at start-up (the adapter not plugged in yet)
    // is tried again, as a port that loses its device tries by itself.
    m_portRetry.setInterval(SerialPort::RetryIntervalMs);
    connect(&m_portRetry, &QTimer::timeout, this, &UnattendedLogger::RetryPort);
}

UnattendedLogger::~UnattendedLogger() = default;

Outcome UnattendedLogger::Begin()
{
    // A failure to begin returns before anything is logged, started or replayed.
    if (Outcome begun = m_session.BeginAt(m_portNumber, m_mode); begun.Failed())
        return begun;
    // The history is read after BeginAt, when the recording path is known, and before Start, so no
    // tick can arrive ahead of it.
    if (m_web)
        m_web->LoadHistory();
    const MonitorSession::Continued& continued = m_session.ContinuedFrom();
    if (continued.records == 0) {
        qCInfo(lcLogger).noquote() << QStringLiteral("recording to %2 (started, %1 mode)")
                                 .arg(QLatin1String(m_mode.name), QDir::toNativeSeparators(m_session.RecordingPath()));
    } else {
        // How long the counter went unrecorded is the first thing to know of
        // a restart after a power cut.
        const QString since = continued.lastKnownMs
            ? QStringLiteral("not recorded for ")
                + DowntimeText(QDateTime::currentMSecsSinceEpoch() - *continued.lastKnownMs)
            : QStringLiteral("the times of earlier records are unknown");
        // For example: "continuing C:\data\x.Rdx: 12,345 records; not recorded for 4 min 07 s
        // (second mode)".
        qCInfo(lcLogger).noquote() << QStringLiteral("continuing %1: %2 records; %3 (%4 mode)")
                                 .arg(QDir::toNativeSeparators(m_session.RecordingPath()),
                                      GroupedText(continued.records), since, QLatin1String(m_mode.name));
    }
    // The replay is queued while neither the session nor the publishing is running yet.
    if (m_publishing)
        ReplayUndelivered(continued.records);
    if (m_session.PortOpen()) {
        qCInfo(lcLogger).noquote() << QStringLiteral("port opened: %1 (%2)").arg(m_portText, m_session.DeviceName(m_portNumber));
    } else {
        qCWarning(lcLogger).noquote() << QStringLiteral("cannot open %1 (%2): trying again every %3 s")
                                    .arg(m_portText, m_session.DeviceName(m_portNumber),
                                         QString::number(SerialPort::RetryIntervalMs / 1000));
        m_portRetry.start();
    }
    // The session starts even when the port is closed. RetryPort opens the port later.
    m_session.Start();
    if (m_publishing)
        m_publishing->Start();
    return Outcome::Done();
}

// On failure m_web is dropped, so Begin skips LoadHistory and no page is served.
Outcome UnattendedLogger::ServeWeb(WebServerOptions options)
{
    m_web = std::make_unique<LoggerWeb>(m_session, m_publishing.get(), std::move(options));
    if (Outcome listening = m_web->Listen(); listening.Failed()) {
        m_web.reset();
        return listening;
    }
    return Outcome::Done();
}

void UnattendedLogger::RunOnAlarm(const QStringList& command)
{
    // A second call replaces the first command. The connection's context is the command object, so
    // the lambda goes away with it, and the threshold is read at each alarm, so the current
    // setting always applies.
    m_onAlarm = std::make_unique<AlarmCommand>(command, m_portText);
    connect(&m_session, &MonitorSession::Noted, m_onAlarm.get(), [this](const JournalLine& line) {
        m_onAlarm->Handle(line, m_session.AppliedSettings().alarmThreshold);
    });
}

// records is the number of records already in the file. With 90 delivered and 100 recorded, the
// readings from record 91 on are replayed, and ReplayedReadings is given the outbox capacity as a
// bound.
void UnattendedLogger::ReplayUndelivered(std::int64_t records)
{
    Publisher& publisher = m_publishing->Publishing();
    const QString path = m_session.RecordingPath();
    const std::optional<std::int64_t> delivered = ReadDeliveredThrough(path);
    // Without a state (a file from before, or a first start) nothing is sent
    // again: the broker is not flooded with a history it may well have.
    publisher.SetDeliveredThrough(records);
    if (delivered && *delivered < records) {
        const Settings& settings = m_session.AppliedSettings();
        const std::optional<std::vector<PublishedReading>> readings = ReplayedReadings(
            path, m_mode, *delivered + 1, records, settings.unitSystem,
            {settings.alarmOn, settings.alarmUnit, settings.alarmThreshold},
            std::int64_t(publisher.Options().outboxCapacity));
        if (!readings) {
            qCWarning(lcLogger).noquote() << QStringLiteral("MQTT: cannot read %1 to send again what the broker did not "
                                                   "acknowledge")
                                        .arg(QDir::toNativeSeparators(path));
        } else if (!readings->empty()) {
            qCInfo(lcLogger).noquote() << QStringLiteral("MQTT: sending again %1 readings the broker did not acknowledge "
                                                "(records %2 to %3)")
                                     .arg(GroupedText(std::int64_t(readings->size())),
                                          GroupedText(readings->front().record), GroupedText(records));
            // The delivered point moves back to just before the first replayed reading. If the
            // replay starts at 96 instead of 91, the delivered point becomes 95 and records 91 to
            // 95 count as delivered.
            publisher.SetDeliveredThrough(readings->front().record - 1);
            for (const PublishedReading& reading : *readings)
                (void)publisher.Publish(reading);
        }
    }
    // The position is saved once now and then at each tick of the one-second timer.
    SaveDelivered();
    m_deliveryTimer.start();
}

// Writes only when the broker's acknowledged position has moved. A failed write is warned about
// once until a write succeeds again, and m_savedDelivered stays old, so the next second retries
// it.
void UnattendedLogger::SaveDelivered()
{
    if (!m_publishing)
        return;
    const std::int64_t delivered = m_publishing->Publishing().DeliveredThrough();
    if (delivered == m_savedDelivered)
        return;
    if (const Outcome saved = WriteDeliveredThrough(m_session.RecordingPath(), delivered); saved.Failed()) {
        if (!m_deliveryFailed)
            qCWarning(lcLogger).noquote() << QStringLiteral("MQTT: cannot keep what the broker acknowledged: %1").arg(saved.Reason());
        m_deliveryFailed = true;
        return;
    }
    m_deliveryFailed = false;
    m_savedDelivered = delivered;
}

void UnattendedLogger::RetryPort()
{
    // A port opened now starts a new stream; the running session's next tick
    // sees the new connection and pairs afresh.
    if (m_session.PickPort(m_portNumber)) {
        m_portRetry.stop();
        qCInfo(lcLogger).noquote() << QStringLiteral("port opened: %1 (%2)").arg(m_portText, m_session.DeviceName(m_portNumber));
    }
}

void UnattendedLogger::Session_NoticeChanged(const QString& source, const QString& text)
{
    // Notices from silence and port return here. For other sources, a non-empty text is a warning,
    // and an empty one from record or journal means the problem has cleared. An empty notice from
    // any other source logs nothing.
    if (source == QLatin1String("silence")) {
        // The notice counts the seconds; the log says it once each way.
        return;
    }
    // The port's state is logged by Begin and RetryPort in the logger's words.
    if (source == QLatin1String("port"))
        return;
    if (!text.isEmpty())
        qCWarning(lcLogger).noquote() << text;
    else if (source == QLatin1String("record"))
        qCInfo(lcLogger).noquote() << QStringLiteral("records are written again");
    else if (source == QLatin1String("journal"))
        qCInfo(lcLogger).noquote() << QStringLiteral("times are written again");
}

void UnattendedLogger::Session_Ticked(const MonitorSession::TickResult& result)
{
    // The comparison is equality, so the warning is logged once per silence, when the count
    // reaches kSilentTicksShown.
    if (result.silentSeconds == MonitorSession::kSilentTicksShown)
        qCWarning(lcLogger).noquote() << QStringLiteral("counter silent: no readings from %1 for %2 s")
                                    .arg(m_portText, QString::number(result.silentSeconds));
    if (result.silenceEnded)
        qCInfo(lcLogger).noquote() << QStringLiteral("counter back on %1").arg(m_portText);
    if (!result.point)
        return;
    // Only a tick that produced a point is logged, and only with --verbose.
    if (m_verbose)
        qCInfo(lcLogger).noquote() << QStringLiteral("reading: %1 counts, %2 %3%4")
                                 .arg(QString::fromStdString(PlotNumberText(double(result.point->total))),
                                      QString::fromStdString(PlotNumberText(result.dose)),
                                      result.doseUnit, result.alarm ? QStringLiteral(", alarm") : QString());
}

void UnattendedLogger::Finish()
{
    // Repeated calls do nothing, so Finished is emitted at most once by this path.
    if (m_finishing)
        return;
    m_finishing = true;
    // The retry timer stops first so the port is not reopened. The session then stops and shuts
    // down before publishing gets two seconds to drain.
    m_portRetry.stop();
    m_session.Stop();
    m_session.Shutdown();
    qCInfo(lcLogger).noquote() << QStringLiteral("stopping");
    if (m_publishing)
        m_publishing->Stop(std::chrono::seconds(2));
    else
        QMetaObject::invokeMethod(this, &UnattendedLogger::Finished, Qt::QueuedConnection);
}

} // namespace halvik
