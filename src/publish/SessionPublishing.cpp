/*
 * Connects a MonitorSession to a Publisher that runs over an owned MosquittoClient. Ticks set the
 * counter status and queue reading messages, journal lines become events, and settings or mode
 * changes refresh the discovery configs. The publisher's signals fold into a three-state link
 * state, which journals when the broker goes and when it comes back. Once Stop is called, readings
 * are no longer queued and only the journal's stop line still goes out as an event.
 */
#include "SessionPublishing.h"

#include "acquisition/DoseRate.h"
#include "publish/PublishTopics.h"

namespace halvik {

// m_client is declared before m_publisher, so it is built first and destroyed last, keeping the
// client alive for the publisher's reference.
SessionPublishing::SessionPublishing(MonitorSession& session, PublisherOptions options, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_client(std::make_unique<MosquittoClient>())
    , m_publisher(std::make_unique<Publisher>(*m_client, std::move(options)))
{
    connect(&m_session, &MonitorSession::Ticked, this, &SessionPublishing::Session_Ticked);
    connect(&m_session, &MonitorSession::Changed, this, [this](int changes) {
        if (changes & (MonitorSession::SettingsChanged | MonitorSession::ModeChanged))
            UpdateDiscovery();
        // Stopped, nothing is received: what was received last must not look current.
        if ((changes & MonitorSession::RunningChanged) && !m_session.IsRunning())
            m_publisher->SetCounterReceiving(false);
    });
    // Announces at once in case the settings were already applied before construction.
    UpdateDiscovery();
    // Every line of the journal goes out as an event, in the order written.
    connect(&m_session, &MonitorSession::Noted, this, [this](const JournalLine& line) {
        // After Stop, only the stop line is queued, so the event stream ends with it.
        if (!m_stopping || line.event == QLatin1String(JournalEvent::kStop))
            (void)m_publisher->PublishEvent(line);
    });
    connect(m_publisher.get(), &Publisher::BrokerConnected, this, [this] { SetState(LinkState::Connected); });
    connect(m_publisher.get(), &Publisher::BrokerLost, this,
            [this](const QString& reason) { SetState(LinkState::Lost, reason); });
    connect(m_publisher.get(), &Publisher::ConnectFailed, this,
            [this](const QString& reason) { SetState(LinkState::Lost, reason); });
    // The state is unchanged; re-emitting it lets a display refresh the waiting count shown in
    // Description.
    connect(m_publisher.get(), &Publisher::MessagesWaiting, this, [this] { emit StateChanged(m_state); });
    connect(m_publisher.get(), &Publisher::Stopped, this, &SessionPublishing::Stopped);
}

SessionPublishing::~SessionPublishing() = default;

void SessionPublishing::Start()
{
    m_publisher->Start();
}

void SessionPublishing::Stop(std::chrono::milliseconds grace)
{
    m_stopping = true;
    m_publisher->Stop(grace);
}

void SessionPublishing::UpdateDiscovery()
{
    // Before the settings are read the session holds placeholders: nothing
    // is announced from them.
    if (!m_session.SettingsApplied())
        return;
    m_publisher->SetDiscovery({m_publisher->Options().topicPrefix, IsStandardUS(m_session.AppliedSettings().unitSystem),
                               m_session.Mode().periodLength});
}

void SessionPublishing::Session_Ticked(const MonitorSession::TickResult& result)
{
    // A tick with a reading means receiving, one with silence shown means silent, and any other
    // tick leaves the counter status as it was.
    if (result.reading)
        m_publisher->SetCounterReceiving(true);
    else if (result.silenceShown)
        m_publisher->SetCounterReceiving(false);
    // Ticks that complete no point only update the counter status.
    if (!result.point || m_stopping)
        return;
    (void)m_publisher->Publish(ReadingOfTick(result));
}

PublishedReading ReadingOfTick(const MonitorSession::TickResult& result)
{
    // The very values the record line was written from.
    PublishedReading reading;
    reading.periodStart = result.periodStart;
    reading.periodSeconds = result.periodSeconds;
    reading.counts = result.point ? double(result.point->total) : 0;
    reading.dose = result.dose;
    reading.doseUnit = result.doseUnit;
    reading.alarm = result.alarm;
    reading.record = result.record;
    reading.doseRate = result.doseRate;
    reading.doseRateUnit = result.doseRateUnit;
    return reading;
}

void SessionPublishing::SetState(LinkState state, const QString& reason)
{
    m_reason = reason;
    // A repeated Lost is let through so that its new reason is stored and signalled; a repeated
    // Connected or Connecting only resets the reason.
    if (m_state == state && state != LinkState::Lost)
        return;
    // The journal keeps when the broker went and came back; the first
    // connection is neither.
    if (state == LinkState::Lost && m_state == LinkState::Connected)
        m_session.Note(JournalEvent::kBrokerLost, {{QStringLiteral("reason"), reason}});
    else if (state == LinkState::Connected && m_wasLost)
        m_session.Note(JournalEvent::kBrokerBack);
    if (state == LinkState::Lost && m_state == LinkState::Connected)
        m_wasLost = true;
    else if (state == LinkState::Connected)
        m_wasLost = false;
    m_state = state;
    emit StateChanged(state);
}

QString SessionPublishing::Description() const
{
    const QString broker = m_publisher->Options().broker.Url();
    const qint64 waiting = qint64(m_publisher->Waiting());
    switch (m_state) {
    case LinkState::Connected:
        return QStringLiteral("MQTT: publishing to %1 at %2").arg(m_publisher->Options().topicPrefix, broker);
    case LinkState::Connecting:
        return QStringLiteral("MQTT: connecting to %1 (%2 readings waiting)").arg(broker, QString::number(waiting));
    case LinkState::Lost:
        break;
    }
    // Lost falls through the switch to this text, which gives the stored reason and the count of
    // readings still waiting.
    return QStringLiteral("MQTT: %1 unreachable: %2 (%3 readings waiting)").arg(broker, m_reason, QString::number(waiting));
}

} // namespace halvik
