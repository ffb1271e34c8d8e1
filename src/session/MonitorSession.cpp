#include "MonitorSession.h"

#include "common/NumberText.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace halvik {

MonitorSession::MonitorSession(SessionPlatform& platform, QString recordingPath, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_port(platform.CreateSerialPort())
    , m_sound(platform.CreateSoundPlayer())
    , m_recording(std::move(recordingPath))
{
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(1000);
    // A coarse timer may drift against the counter's one-second rhythm and
    // meet two readings (the decoder keeps the first) or none.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { (void)Tick(); });
}

MonitorSession::~MonitorSession()
{
    if (m_port && m_port->PortOpen())
        (void)m_port->SetPortOpen(false);
}

void MonitorSession::Begin()
{
    // Every step stands alone: one that fails is skipped.
    m_availablePorts.clear();
    for (std::int16_t n = 1; n <= 7; ++n) {
        if (COMAvailable(n))
            m_availablePorts.append(n);
    }
    if (!m_availablePorts.isEmpty())
        PickPort(m_availablePorts.constFirst());
    // What an earlier run left in the working file is kept before the file
    // starts afresh.
    m_previousUnkept = true;
    ApplyMode(kTimeModes[0]);
    m_running = false;
    emit Changed(ModeChanged | FileNameChanged | RunningChanged);
}

Outcome MonitorSession::BeginAt(std::int16_t portNumber, const TimeMode& mode)
{
    std::int64_t records = 0;
    if (Outcome continued = m_recording.Continue(mode.number, &records); continued.Failed())
        return continued;
    m_sampler.SetMode(mode);
    JournalWriter::Found found;
    if (const Outcome journal = m_recording.Journal().Continue(mode, records, found); journal.Failed()) {
        // The records matter more than their times: the recording goes on.
        m_journalOff = true;
        SetNotice(QStringLiteral("journal"), QStringLiteral("Times are not being recorded: ") + journal.Reason());
    }
    m_nextRecord = records + 1;
    m_anchor.reset();
    m_journalReady = true;
    m_continued = {records, found.lastKnownMs};
    m_startEvent = records > 0 ? JournalEvent::kContinue : JournalEvent::kStart;
    m_startExtra = {};
    if (records > 0 && !found.kept)
        m_startExtra.insert(QStringLiteral("note"), QStringLiteral("the times of earlier records are unknown"));
    m_availablePorts = {portNumber};
    PickPort(portNumber);
    m_running = false;
    emit Changed(ModeChanged | FileNameChanged | RunningChanged);
    return Outcome::Done();
}

// ------------------------------------------------------------------ ports

bool MonitorSession::COMAvailable(std::int16_t portNumber)
{
    if (m_port->PortOpen() && !m_port->SetPortOpen(false))
        return false;
    return m_port->SetCommPort(portNumber) && m_port->SetPortOpen(true) && m_port->SetPortOpen(false);
}

QString MonitorSession::DeviceName(std::int16_t portNumber) const
{
    return m_port->DeviceName(portNumber);
}

std::int16_t MonitorSession::PortNumber() const
{
    return m_port->CommPort();
}

bool MonitorSession::PickPort(std::int16_t portNumber)
{
    if (m_port->PortOpen())
        (void)m_port->SetPortOpen(false);
    // A port that will not open leaves the choice open: the port stays
    // closed, the notice says so, and the user can pick this or another again.
    if (!m_port->SetCommPort(portNumber) || !m_port->SetPortOpen(true)) {
        SetNotice(QStringLiteral("port"), QStringLiteral("COM%1 (%2) could not be opened. Choose a port again.")
                                              .arg(QString::number(portNumber), m_port->DeviceName(portNumber)));
        return false;
    }
    SetNotice(QStringLiteral("port"), {});
    return true;
}

// ------------------------------------------------------------ acquisition

void MonitorSession::Start()
{
    if (m_running)
        return;
    if (m_reopenAtStart && !m_port->PortOpen())
        (void)m_port->SetPortOpen(true);
    m_reopenAtStart = false;
    // Readings that piled up while stopped are old: the first tick after
    // Start must show what the counter says now.
    (void)m_port->Input();
    m_pairing.Clear();
    m_sampler.NewDecoder();
    m_connection = m_port->Connection();
    m_silenceShown = false;
    SetNotice(QStringLiteral("recovered"), {});
    m_timer.start();
    m_running = true;
    StartJournal();
    emit Changed(RunningChanged);
}

void MonitorSession::Stop()
{
    if (!m_running)
        return;
    m_timer.stop();
    PutAlarmOut();
    ClearAlarm(m_clock());
    Journal(JournalEvent::kStop, m_clock());
    // Stop ends the port's attempts to find a device that went away.
    if (m_port->Lost()) {
        (void)m_port->SetPortOpen(false);
        m_reopenAtStart = true;
    }
    m_silenceShown = false;
    SetNotice(QStringLiteral("silence"), {});
    m_running = false;
    emit Changed(RunningChanged);
}

void MonitorSession::Shutdown()
{
    if (m_running && !m_stopJournaled)
        Journal(JournalEvent::kStop, m_clock());
    m_timer.stop();
    if (m_port->PortOpen())
        (void)m_port->SetPortOpen(false);
}

MonitorSession::Status MonitorSession::CurrentStatus() const
{
    if (!m_running)
        return Status::Stopped;
    return m_silenceShown ? Status::NoData : Status::Receiving;
}

MonitorSession::TickResult MonitorSession::Tick()
{
    TickResult result;
    if (const bool lost = m_port->Lost(); lost != m_counterLost) {
        m_counterLost = lost;
        Journal(lost ? JournalEvent::kCounterLost : JournalEvent::kCounterBack, m_clock());
    }
    // A port that found its device again (or another port) brings a new
    // stream of bytes: nothing held from the old one pairs with it.
    if (m_port->Connection() != m_connection) {
        m_connection = m_port->Connection();
        m_pairing.Clear();
        m_sampler.NewDecoder();
    }

    // The bytes are paired into readings by the time each came, so fewer
    // than two paired bytes (or a port that cannot be read) is a tick
    // without a reading; a silence that lasts is reported as one.
    if (const std::optional<SerialInput> input = m_port->Input()) {
        for (const SerialArrival& arrival : *input)
            m_pairing.Arrive(arrival.bytes, arrival.atMs);
    }
    if (m_pairing.Count() < 2) {
        result.silentSeconds = m_sampler.TickWithoutData();
        if (result.silentSeconds >= kSilentTicksShown) {
            // Stale numbers must not look live: the notice counts the seconds
            // since the last reading.
            if (!m_silenceShown)
                Journal(JournalEvent::kSilence, m_clock() - std::int64_t(result.silentSeconds) * 1000);
            m_silenceShown = true;
            const std::int16_t port = m_port->CommPort();
            SetNotice(QStringLiteral("silence"), QStringLiteral("No readings from COM%1 (%2) for %3 s")
                                                     .arg(QString::number(port), m_port->DeviceName(port),
                                                          QString::number(result.silentSeconds)));
        }
        result.silenceShown = m_silenceShown;
        return Finish(result);
    }
    if (m_silenceShown) {
        m_silenceShown = false;
        result.silenceEnded = true;
        SetNotice(QStringLiteral("silence"), {});
    }

    result.reading = true;
    result.point = m_sampler.Tick(m_pairing.Take(m_pairing.Count()));
    const std::int64_t nowMs = m_clock();
    if (result.silenceEnded)
        Journal(JournalEvent::kResume, PeriodStartMs(nowMs, result.point.has_value()));
    CheckCpsAlarm();
    if (result.point) {
        result.periodEnd = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC);
        ShowDoseOfPoint(result.point->total);
        CheckDoseAlarm();
        m_completing = true;
        const Outcome recorded = RecordPoint(result.point->total, nowMs, result);
        m_completing = false;
        if (recorded.Failed() != m_recordFailing) {
            // Once per run of failures, and once when records are written again.
            m_recordFailing = recorded.Failed();
            Journal(m_recordFailing ? JournalEvent::kRecordFailed : JournalEvent::kRecordOk, nowMs,
                    m_recordFailing ? QJsonObject{{QStringLiteral("reason"), recorded.Reason()}} : QJsonObject{});
        }
        if (recorded.Failed()) {
            // The tick must go on without a modal box, but a lost record must
            // not pass unnoticed: the notice stays until a record is written.
            result.recordFailure = recorded.Reason();
            SetNotice(QStringLiteral("record"),
                      QStringLiteral("Recording failed, records are being lost: ") + recorded.Reason());
        } else {
            SetNotice(QStringLiteral("record"), {});
        }
    }
    return Finish(result);
}

MonitorSession::TickResult MonitorSession::Finish(TickResult& result)
{
    SettleAlarm();
    result.countsPerSecond = m_sampler.CurrentReading();
    result.periodTotal = m_sampler.ShownTotal();
    result.ticksLeft = m_sampler.ShownTicksLeft();
    result.totalPoints = m_sampler.TotalPoints();
    result.dose = m_shownDose;
    result.doseRate = m_doseRate;
    result.doseText = m_shownDoseText;
    result.periodSeconds = m_sampler.PeriodLength();
    result.doseUnit = DoseCaption();
    result.doseRateUnit = FixedDoseRateUnit(m_settings.unitSystem);
    result.alarm = m_alarmLit;
    result.alarmAcknowledged = m_alarmAcknowledged;
    emit Ticked(result);
    return result;
}

// ------------------------------------------------------- the user's commands

MessageAnswer MonitorSession::Ask(const QString& text)
{
    return m_platform.ShowMessage(m_dialogParent, text, QStringLiteral("Warning"), MessageButtons::YesNo,
                                  MessageIcon::None);
}

bool MonitorSession::ChangeMode(const TimeMode& mode)
{
    // A question already open (a restore of the options while it is being
    // answered) decides nothing.
    if (m_inModeChange)
        return false;
    if (mode.number == Mode().number)
        return true;
    const bool hasData = m_sampler.TotalPoints() > 0 || m_sampler.ShownTotal() > 0 || m_running;
    if (hasData) {
        m_inModeChange = true;
        const MessageAnswer answer = Ask(QStringLiteral("Switching modes will clear all the data.  Are you sure to proceed?"));
        if (answer != MessageAnswer::Yes) {
            m_inModeChange = false;
            emit Changed(ModeChanged);
            return false;
        }
        // Clear asks again when there are points; a No there keeps the
        // points but the mode still changes.
        if (!m_running) {
            Clear();
        } else {
            Stop();
            Clear();
            Start();
        }
        m_inModeChange = false;
    }
    ApplyMode(mode);
    emit Changed(ModeChanged | FileNameChanged);
    return true;
}

void MonitorSession::ApplyMode(const TimeMode& mode)
{
    m_sampler.SetMode(mode);
    m_fileName.clear();
    RestartRecording();
}

bool MonitorSession::Clear()
{
    if (m_sampler.TotalPoints() > 0) {
        if (Ask(QStringLiteral("This will delete all the values. Are you sure to proceed?")) != MessageAnswer::Yes)
            return false;
    }
    m_sampler.Clear();
    m_shownDose = 0;
    m_doseRate = 0;
    m_doseUnrounded = 0;
    m_shownDoseText = QStringLiteral("0");
    m_fileName.clear();
    RestartRecording();
    emit Changed(Cleared | FileNameChanged);
    return true;
}

Outcome MonitorSession::RecordPoint(std::int64_t total, std::int64_t nowMs, TickResult& result)
{
    // A header that could not be written (a full disk at a mode change) is
    // written first: a record must never land in the file of another mode.
    if (m_headerPending) {
        if (Outcome restarted = StartRecordingAfresh(); restarted.Failed())
            return restarted;
        m_headerPending = false;
    }
    // Periods are counted in ticks that brought a reading, the journal's
    // times in the clock's: when the two part by more than half a period (a
    // missed tick, a clock set or slewed), the journal anchors again.
    const std::int64_t periodMs = std::int64_t(m_sampler.PeriodLength()) * 1000;
    const std::int64_t startMs = nowMs - periodMs;
    if (!m_anchor || std::abs(startMs - ExpectedStartMs(m_nextRecord)) > periodMs / 2)
        Journal(JournalEvent::kAnchor, startMs);
    result.record = m_nextRecord;
    result.periodStart = QDateTime::fromMSecsSinceEpoch(ExpectedStartMs(m_nextRecord), Qt::UTC);
    Outcome appended = m_recording.Append(double(total), m_shownDose);
    if (appended.Succeeded())
        ++m_nextRecord;
    return appended;
}

void MonitorSession::Journal(const char* event, std::int64_t timeMs, QJsonObject extra)
{
    if (FixesTime(QString::fromLatin1(event)))
        m_anchor = std::make_pair(m_nextRecord, timeMs);
    if (QLatin1String(event) == QLatin1String(JournalEvent::kStop))
        m_stopJournaled = true;
    // Before Begin the journal beside the file is an earlier run's, not yet kept.
    if (!m_journalReady)
        return;
    const JournalLine line{QString::fromLatin1(event), m_nextRecord, timeMs, extra};
    emit Noted(line);
    if (m_journalOff)
        return;
    JournalWriter& journal = m_recording.Journal();
    // A journal that went away starts again with its header, so that what
    // follows is still read as a journal.
    if (!QFileInfo::exists(journal.Path()))
        m_journalHeaderPending = true;
    Outcome written = Outcome::Done();
    if (m_journalHeaderPending) {
        written = journal.Restart(m_sampler.Mode());
        m_journalHeaderPending = written.Failed();
    }
    if (written.Succeeded())
        written = journal.Add(line);
    // The records go on without their times; the user is told until a line
    // is written again.
    SetNotice(QStringLiteral("journal"),
              written.Failed() ? QStringLiteral("Times are not being recorded: ") + written.Reason() : QString());
}

void MonitorSession::StartJournal()
{
    m_stopJournaled = false;
    const std::int64_t startMs = PeriodStartMs(m_clock(), m_completing);
    if (m_anchor) {
        Journal(JournalEvent::kResume, startMs);
        return;
    }
    Journal(m_startEvent, startMs, std::exchange(m_startExtra, {}));
}

void MonitorSession::Note(const char* event, const QJsonObject& extra)
{
    Journal(event, m_clock(), extra);
}

std::int64_t MonitorSession::PeriodStartMs(std::int64_t nowMs, bool completed) const
{
    const std::int64_t ticks = completed ? m_sampler.PeriodLength() : m_sampler.TickCount();
    return nowMs - ticks * 1000;
}

std::int64_t MonitorSession::ExpectedStartMs(std::int64_t record) const
{
    if (!m_anchor)
        return 0;
    return m_anchor->second + (record - m_anchor->first) * std::int64_t(m_sampler.PeriodLength()) * 1000;
}

Outcome MonitorSession::StartRecordingAfresh()
{
    if (m_previousUnkept) {
        const QString folder = QFileInfo(m_recording.Path()).dir().filePath(QStringLiteral("Recovered"));
        Recording::Kept kept;
        if (const Outcome copied = m_recording.KeepCopy(folder, QDateTime::currentDateTime(), kKeptRecordings, kept);
            copied.Failed()) {
            // Nothing is written over records that are not safe elsewhere.
            return Outcome::Failure(QStringLiteral("the previous recording could not be kept (%1), so it is left as "
                                                   "it was")
                                        .arg(copied.Reason()));
        }
        m_previousUnkept = false;
        if (kept.records > 0)
            SetNotice(QStringLiteral("recovered"),
                      QStringLiteral("The previous recording (%1 records) was kept as Recovered/%2")
                          .arg(QString::number(kept.records), QFileInfo(kept.path).fileName()));
    }
    if (Outcome restarted = m_recording.Restart(m_sampler.Mode().number); restarted.Failed())
        return restarted;
    // A fresh recording, a fresh journal.
    m_nextRecord = 1;
    m_anchor.reset();
    m_startEvent = JournalEvent::kStart;
    m_startExtra = {};
    m_journalOff = false;
    m_journalReady = true;
    const Outcome journal = m_recording.Journal().Restart(m_sampler.Mode());
    m_journalHeaderPending = journal.Failed();
    SetNotice(QStringLiteral("journal"),
              journal.Failed() ? QStringLiteral("Times are not being recorded: ") + journal.Reason() : QString());
    if (m_running)
        StartJournal();
    return Outcome::Done();
}

void MonitorSession::RestartRecording()
{
    // The working file now holds the header alone. A file that cannot be
    // written is not trapped, but the user sees that nothing will be recorded.
    const Outcome restarted = StartRecordingAfresh();
    m_headerPending = restarted.Failed();
    if (restarted.Failed())
        SetNotice(QStringLiteral("record"), QStringLiteral("Recording is not possible: ") + restarted.Reason());
    else
        SetNotice(QStringLiteral("record"), {});
}

Outcome MonitorSession::Save()
{
    return m_recording.CopyTo(m_fileName);
}

Outcome MonitorSession::SaveAs(const QString& path)
{
    // The name is taken even when the copy fails (Save tries it again), but
    // the window goes on naming the file it last saved.
    m_fileName = path;
    Outcome saved = m_recording.CopyTo(path);
    if (saved.Succeeded())
        emit Changed(FileNameChanged);
    return saved;
}

// ------------------------------------------------------------------ dose

void MonitorSession::ShowDoseOfPoint(std::int64_t total)
{
    // A total beyond even the 64-bit formula keeps the previous dose.
    if (auto dose = DoseOfPoint(total, m_sampler.PeriodLength(), m_settings.unitSystem)) {
        m_shownDoseText = DoseText(*dose);
        m_shownDose = RoundHalfEven(*dose, 3);
        m_doseRate = FixedUnitDoseRate(*dose, m_sampler.PeriodLength());
        m_doseUnrounded = *dose;
    }
}

QString MonitorSession::DoseCaption() const
{
    return DoseUnitCaption(Mode().number == kTimeModes[0].number, m_settings.unitSystem);
}

double MonitorSession::DoseAxisMaximum(double countAxisMaximum, DoseScaleEvent event) const
{
    // Scaled by the shown dose over the counts it came from.
    const std::int32_t periodLength = m_sampler.PeriodLength();
    DoseScaleInput in;
    in.periodLength = periodLength;
    in.standardUS = IsStandardUS(m_settings.unitSystem);
    in.decimals = DoseScaleDecimals(periodLength, event);
    in.doseMultiplier = DoseMultiplierFor(periodLength);
    in.base = double(periodLength > 2 ? m_sampler.ShownTotal() : m_sampler.CurrentReading());
    in.countAxisMaximum = countAxisMaximum;
    in.dose = m_shownDose;
    in.unroundedDose = m_doseUnrounded;
    return halvik::DoseAxisMaximum(in);
}

// ----------------------------------------------------------------- alarm

AlarmSettings MonitorSession::Alarm() const
{
    return {m_settings.alarmOn, m_settings.alarmUnit, m_settings.alarmThreshold};
}

void MonitorSession::CheckCpsAlarm()
{
    if (!m_settings.alarmOn)
        return;
    if (CpsAlarmReached(Alarm(), m_sampler.CurrentReading()))
        RaiseAlarm();
    else
        PutAlarmOut();
}

void MonitorSession::CheckDoseAlarm()
{
    if (!m_settings.alarmOn)
        return;
    if (DoseAlarmReached(Alarm(), m_shownDose))
        RaiseAlarm();
    else if (!CpsAlarmReached(Alarm(), m_sampler.CurrentReading()))
        PutAlarmOut();
}

void MonitorSession::RaiseAlarm()
{
    m_alarmReached = true;
    // An alarm a person has acknowledged stays silent while it lasts.
    if (m_alarmLatch && m_alarmLit && m_alarmAcknowledged)
        return;
    // Restart the sound from its beginning, but never cut it off while it plays.
    if (!m_sound->IsPlaying()) {
        m_sound->Close();
        m_sound->Open(QDir(m_platform.ProgramDirectory()).filePath(QStringLiteral("Alarm.Wav")));
        m_sound->Play();
    }
}

void MonitorSession::PutAlarmOut()
{
    m_alarmReached = false;
}

double MonitorSession::AlarmValue() const
{
    return m_settings.alarmUnit == QLatin1String("CPS") ? double(m_sampler.CurrentReading()) : m_shownDose;
}

void MonitorSession::SettleAlarm()
{
    // Without the latch the panel is what the checks say; with it, a lit
    // alarm stays until a person has acknowledged it and the value is below
    // the threshold. A dose keeps its value for the whole period, so a
    // latched dose alarm looks at the dose on show, not at the check that
    // only runs when a period completes.
    bool reached = m_alarmReached;
    if (m_alarmLatch && m_settings.alarmOn && DoseAlarmReached(Alarm(), m_shownDose))
        reached = true;
    const std::int64_t nowMs = m_clock();
    if (reached) {
        if (!m_alarmLit) {
            m_alarmLit = true;
            m_alarmAcknowledged = false;
            m_alarmRaisedMs = nowMs;
            m_alarmPeak = AlarmValue();
            QJsonObject extra{{QStringLiteral("kind"), AlarmKindName()},
                              {QStringLiteral("value"), AlarmValue()},
                              {QStringLiteral("threshold"), m_settings.alarmThreshold}};
            Journal(JournalEvent::kAlarm, nowMs, extra);
        } else {
            m_alarmPeak = std::max(m_alarmPeak, AlarmValue());
        }
        return;
    }
    if (m_alarmLit && (!m_alarmLatch || m_alarmAcknowledged))
        ClearAlarm(nowMs);
}

void MonitorSession::ClearAlarm(std::int64_t nowMs)
{
    if (!m_alarmLit)
        return;
    m_alarmLit = false;
    m_alarmReached = false;
    Journal(JournalEvent::kAlarmCleared, nowMs,
            {{QStringLiteral("kind"), AlarmKindName()}, {QStringLiteral("peak"), m_alarmPeak}});
}

QString MonitorSession::AlarmKindName() const
{
    return m_settings.alarmUnit == QLatin1String("CPS") ? QStringLiteral("CPS") : QStringLiteral("dose");
}

void MonitorSession::SetAlarmLatch(bool latch)
{
    if (latch == m_alarmLatch)
        return;
    m_alarmLatch = latch;
    // Turning the latch off leaves the panel to the checks again.
    if (!latch)
        SettleAlarm();
    emit Changed(SettingsChanged);
}

void MonitorSession::AcknowledgeAlarm()
{
    // Without the latch the panel follows the value and there is nothing to acknowledge.
    if (!m_alarmLatch || !m_alarmLit || m_alarmAcknowledged)
        return;
    m_alarmAcknowledged = true;
    const std::int64_t nowMs = m_clock();
    Journal(JournalEvent::kAlarmAcknowledged, nowMs, {{QStringLiteral("kind"), AlarmKindName()}});
    if (m_sound->IsPlaying()) {
        m_sound->Close();
        Journal(JournalEvent::kSoundSilenced, nowMs);
    }
    SettleAlarm();
    emit Changed(AlarmChanged);
}

// -------------------------------------------------------------- settings

void MonitorSession::ApplySettings(const Settings& settings)
{
    const QString units = settings.unitSystem.trimmed();
    const bool unitsChanged = units != m_settings.unitSystem;
    const Settings before = m_settings;
    m_settingsApplied = true;
    m_settings = settings;
    m_settings.unitSystem = units;
    m_settings.alarmUnit = settings.alarmUnit.trimmed();
    // What bears on the recording and its alarm is in the journal; title and
    // colours are not.
    QJsonObject changed;
    if (unitsChanged)
        changed.insert(QStringLiteral("units"), m_settings.unitSystem);
    if (m_settings.alarmOn != before.alarmOn)
        changed.insert(QStringLiteral("alarm"), m_settings.alarmOn);
    if (m_settings.alarmUnit != before.alarmUnit)
        changed.insert(QStringLiteral("kind"), AlarmKindName());
    if (m_settings.alarmThreshold != before.alarmThreshold)
        changed.insert(QStringLiteral("threshold"), m_settings.alarmThreshold);
    if (!changed.isEmpty())
        Journal(JournalEvent::kSettings, m_clock(), changed);
    // The shown dose follows the units at once: the old number under the new
    // unit would be off a hundredfold.
    if (unitsChanged && m_sampler.LastPoint())
        ShowDoseOfPoint(*m_sampler.LastPoint());
    if (!m_settings.alarmOn) {
        PutAlarmOut();
        ClearAlarm(m_clock());
    }
    emit Changed(SettingsChanged);
}

// --------------------------------------------------------------- notices

void MonitorSession::SetNotice(const QString& source, const QString& text)
{
    auto found = m_notices.find(source);
    const QString previous = found == m_notices.end() ? QString() : found->second;
    if (previous == text)
        return;
    if (text.isEmpty())
        m_notices.erase(source);
    else
        m_notices[source] = text;
    emit NoticeChanged(source, text);
}

QString MonitorSession::Notice(const QString& source) const
{
    auto found = m_notices.find(source);
    return found == m_notices.end() ? QString() : found->second;
}

} // namespace halvik
