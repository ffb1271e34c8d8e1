/*
 * Serves the recording's state over the web for the logger. Each session tick updates the latest
 * values and the history (WebHistory), and the server calls Live() for every request to build a
 * LiveState snapshot from those fields, the session and the broker link. LoadHistory needs the
 * session's recording path, so it belongs after the session has begun and before its first tick.
 */
#include "LoggerWeb.h"
#include "common/LogCategories.h"

#include "acquisition/DoseRate.h"

#include <QCoreApplication>
#include <QDateTime>

namespace halvik {

LoggerWeb::LoggerWeb(MonitorSession& session, SessionPublishing* publishing, WebServerOptions options, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_publishing(publishing)
    , m_server(m_history, [this] { return Live(); }, std::move(options), this)
{
    connect(&m_session, &MonitorSession::Ticked, this, &LoggerWeb::Session_Ticked);
}

Outcome LoggerWeb::Listen()
{
    // A failure to listen is returned unchanged and is not logged here.
    if (const Outcome listening = m_server.Listen(); listening.Failed())
        return listening;
    qCInfo(lcWeb).noquote() << QStringLiteral("web page and metrics at http://%1/").arg(m_server.Options().listen.Text());
    return Outcome::Done();
}

void LoggerWeb::LoadHistory()
{
    if (!m_history.Load(m_session.RecordingPath())) {
        // The page's history then starts with this run; the live values and
        // /metrics are not touched.
        qCWarning(lcWeb).noquote() << QStringLiteral("web: cannot read %1 for the page's history").arg(m_session.RecordingPath());
        // Resetting with the mode's period length leaves an empty history that the ticks then
        // fill.
        m_history.Reset(m_session.Mode().periodLength);
    }
}

void LoggerWeb::Session_Ticked(const MonitorSession::TickResult& result)
{
    // These live values change on every tick, including ticks that produce no point.
    m_countsPerSecond = result.countsPerSecond;
    m_periodTotal = result.periodTotal;
    m_silentSeconds = result.silentSeconds;
    if (!result.point)
        return;
    if (result.recordFailure) {
        // A record that could not be written stays out of the history and seq and is only counted.
        ++m_recordFailures;
        return;
    }
    m_reading = ReadingOfTick(result);
    // seq rises by one for each recorded reading, so an unchanged seq means an unchanged reading.
    ++m_seq;
    // The tick's record number less one is passed, so record 1 is appended at 0.
    m_history.Append(result.record - 1, result.periodStart.toMSecsSinceEpoch(), m_reading->counts);
}

LiveState LoggerWeb::Live() const
{
    LiveState state;
    state.reading = m_reading;
    state.seq = m_seq;
    state.countsPerSecond = m_countsPerSecond;
    state.periodTotal = m_periodTotal;
    state.dose = m_session.ShownDose();
    state.doseUnit = m_session.DoseCaption();
    state.doseRateUnit = FixedDoseRateUnit(m_session.AppliedSettings().unitSystem);
    state.periodSeconds = m_session.Mode().periodLength;
    state.modeName = QString::fromLatin1(m_session.Mode().name).toLower();
    state.alarm = m_session.AlarmLit();
    // The switch has no default, so a status not listed keeps LiveState's default counter state.
    switch (m_session.CurrentStatus()) {
    case MonitorSession::Status::Receiving:
        state.counter = LiveState::Counter::Receiving;
        break;
    case MonitorSession::Status::NoData:
        state.counter = LiveState::Counter::Silent;
        break;
    case MonitorSession::Status::Stopped:
        state.counter = LiveState::Counter::Stopped;
        break;
    }
    state.silentSeconds = m_silentSeconds;
    // Without publishing, state.broker keeps its default.
    if (m_publishing) {
        const BrokerAddress& broker = m_publishing->Publishing().Options().broker;
        LiveState::BrokerState shown;
        shown.where = BrokerWhere(broker.tls, broker.host, broker.port);
        switch (m_publishing->State()) {
        case SessionPublishing::LinkState::Connected:
            shown.state = LiveState::Broker::Connected;
            break;
        case SessionPublishing::LinkState::Connecting:
            shown.state = LiveState::Broker::Connecting;
            break;
        case SessionPublishing::LinkState::Lost:
            shown.state = LiveState::Broker::Lost;
            break;
        }
        shown.waiting = std::int64_t(m_publishing->Publishing().Waiting());
        state.broker = shown;
    }
    state.records = m_history.Records();
    state.countsTotal = m_history.CountsTotal();
    state.recordFailures = m_recordFailures;
    state.version = QCoreApplication::applicationVersion();
    // The time is taken when the snapshot is built, that is, once per request.
    state.nowMs = QDateTime::currentMSecsSinceEpoch();
    return state;
}

} // namespace halvik
