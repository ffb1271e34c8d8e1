#pragma once

#include "acquisition/Alarm.h"
#include "acquisition/ByteArrivals.h"
#include "acquisition/DoseRate.h"
#include "acquisition/Sampler.h"
#include "common/Outcome.h"
#include "common/TimeMode.h"
#include "platform/SessionPlatform.h"
#include "plotfile/Recording.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QWidget;

namespace halvik {

// The live monitor without a window: the counter's serial port and the
// pairing of its bytes into readings, the alarm
// sound, the period under way and the 60 points (Sampler), the recording, the
// settings in force, the dose on show, the alarm, and a counter that goes
// silent or away. A window shows what it says and hands it the user's actions;
// a program without a screen runs it as it is.
//
// Timer1 calls Tick() once a second while acquisition runs; tests call it
// directly instead of waiting.
class MonitorSession : public QObject {
    Q_OBJECT

public:
    // The counter sends every second: three seconds without a reading is a
    // counter that has stopped or gone.
    static constexpr int kSilentTicksShown = 3;
    // Copies of earlier runs' recordings kept in Recovered/ beside the working file.
    static constexpr int kKeptRecordings = 20;

    // What an operation changed on show, as the flags of Changed().
    enum Change : int {
        RunningChanged = 1, // started or stopped (the alarm may be out)
        ModeChanged = 2,    // the time mode, or a refused switch that keeps it
        Cleared = 4,        // points, counters and the dose on show are empty
        SettingsChanged = 8,
        FileNameChanged = 16,
        AlarmChanged = 32, // acknowledged
    };

    // What the status lamp and its caption say.
    enum class Status { Stopped, Receiving, NoData };

    // What one tick did.
    struct TickResult {
        bool reading = false;                        // a reading came (otherwise the tick was silent)
        std::int32_t countsPerSecond = 0;            // the reading on show
        std::int64_t periodTotal = 0;                // the period total on show
        std::int64_t ticksLeft = 0;                  // the countdown on show
        std::int64_t totalPoints = 0;                // points since the last clear
        std::optional<Sampler::CompletedPoint> point; // the period the tick completed
        double dose = 0;                             // the dose on show (of the point, when there is one)
        QString doseText;                            // as shown and as recorded
        // What a consumer of the tick needs to say what the numbers are, so
        // that it never asks the session back: the period of the time mode in
        // force, the caption of the dose ("mR/hr") and the unit of doseRate.
        std::int32_t periodSeconds = 1;
        QString doseUnit;
        QString doseRateUnit;
        // The same dose in micro-units per hour whatever the mode (FixedUnitDoseRate).
        double doseRate = 0;
        QDateTime periodEnd;                         // UTC, when a point completed
        // Of the point: its record (1-based) and when its period started, as
        // the recording's journal tells it (the same rule and the same clock).
        std::int64_t record = 0;
        QDateTime periodStart;
        bool alarm = false;                          // the alarm is lit after the tick
        bool alarmAcknowledged = false;              // ... and a person has acknowledged it
        int silentSeconds = 0;                       // ticks in a row without a reading
        bool silenceShown = false;                   // the counter is reported silent
        bool silenceEnded = false;                   // a reading came after a reported silence
        std::optional<QString> recordFailure;        // the point could not be recorded
    };

    // `recordingPath` is the working plot file.
    MonitorSession(SessionPlatform& platform, QString recordingPath, QObject* parent = nullptr);
    ~MonitorSession() override;

    // Start-up: the ports that exist are listed, the first one is opened, the
    // Second mode is taken and the recording starts with its header, once
    // what an earlier run left in it is kept in Recovered/ (the "recovered"
    // notice says so until Start).
    void Begin();
    // Start-up of a program that is told its port and mode and goes on with
    // its plot file (Recording::Continue: a file of another mode, or one that
    // is not a plot file, is refused and nothing is touched). A port that
    // will not open is only said in the "port" notice.
    [[nodiscard]] Outcome BeginAt(std::int16_t portNumber, const TimeMode& mode);

    // The window message boxes belong to (nullptr without a window).
    void SetDialogParent(QWidget* parent) { m_dialogParent = parent; }

    // The clock the journal's times come from: UTC milliseconds since 1970.
    using Clock = std::function<std::int64_t()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // What BeginAt found in the recording it goes on with.
    struct Continued {
        std::int64_t records = 0;
        // The end of the last record whose time is known (or a later stop or
        // silence); nullopt when the file was new or its times are unknown.
        std::optional<std::int64_t> lastKnownMs;
    };
    [[nodiscard]] const Continued& ContinuedFrom() const { return m_continued; }

    // ---- ports
    // COM1..COM7 that could be opened at start-up.
    [[nodiscard]] const QList<std::int16_t>& AvailablePorts() const { return m_availablePorts; }
    [[nodiscard]] QString DeviceName(std::int16_t portNumber) const;
    [[nodiscard]] std::int16_t PortNumber() const;
    [[nodiscard]] bool PortOpen() const { return m_port->PortOpen(); }
    // Closes the port in use and opens COM n. A port that will not open
    // (another program took it) stays closed, and the "port" notice says so.
    bool PickPort(std::int16_t portNumber);

    // ---- acquisition
    void Start();
    void Stop();
    // The program ends: the timer stops and the port is released.
    void Shutdown();
    [[nodiscard]] bool IsRunning() const { return m_running; }
    TickResult Tick();
    [[nodiscard]] QTimer& Timer1() { return m_timer; }

    // ---- the user's commands
    // Asks first when data would be lost; false when the user says No.
    bool ChangeMode(const TimeMode& mode);
    // Asks first when points would be lost; false when the user says No.
    bool Clear();
    // Copies the recording to the plot file chosen last ("" until then).
    [[nodiscard]] Outcome Save();
    [[nodiscard]] Outcome SaveAs(const QString& path);
    [[nodiscard]] const QString& FileName() const { return m_fileName; }
    [[nodiscard]] const QString& RecordingPath() const { return m_recording.Path(); }

    // Puts every setting into effect at once: units (the dose on show and its
    // caption follow), alarm (turning it off puts a lit alarm out; a sound
    // already playing plays on), and keeps title and colours for the window.
    void ApplySettings(const Settings& settings);
    [[nodiscard]] const Settings& AppliedSettings() const { return m_settings; }
    // Settings have been put into effect (the ones before are placeholders).
    [[nodiscard]] bool SettingsApplied() const { return m_settingsApplied; }

    // ---- what is on show
    [[nodiscard]] const TimeMode& Mode() const { return m_sampler.Mode(); }
    [[nodiscard]] const Sampler& Sampling() const { return m_sampler; }
    [[nodiscard]] double ShownDose() const { return m_shownDose; }
    [[nodiscard]] const QString& ShownDoseText() const { return m_shownDoseText; }
    [[nodiscard]] QString DoseCaption() const;
    [[nodiscard]] bool AlarmLit() const { return m_alarmLit; }

    // ---- the latched alarm
    // With the latch, a lit alarm stays lit after the value falls until a
    // person acknowledges it; without it (the default) the panel is what the
    // checks say, tick by tick.
    void SetAlarmLatch(bool latch);
    [[nodiscard]] bool AlarmLatch() const { return m_alarmLatch; }
    // With the latch: silences the sound at once; the alarm goes when the
    // value is below the threshold. A new crossing after that raises it again.
    void AcknowledgeAlarm();
    [[nodiscard]] bool AlarmAcknowledged() const { return m_alarmAcknowledged; }
    // Of the alarm lit now (or last): when it was raised (UTC ms), its peak
    // in the alarm's unit, and its kind ("CPS" or "dose").
    [[nodiscard]] std::int64_t AlarmRaisedMs() const { return m_alarmRaisedMs; }
    [[nodiscard]] double AlarmPeak() const { return m_alarmPeak; }
    [[nodiscard]] QString AlarmKindName() const;

    // A line in the journal about what happened now (the broker lost, ...),
    // for those who publish the session.
    void Note(const char* event, const QJsonObject& extra = {});
    [[nodiscard]] Status CurrentStatus() const;
    [[nodiscard]] QString Notice(const QString& source) const;

    // The dose axis ends at the dose that matches the count axis's maximum.
    [[nodiscard]] double DoseAxisMaximum(double countAxisMaximum, DoseScaleEvent event) const;
    // The chart's notifications rescale the dose axis only from the tick that
    // completes a period until the next tick (always, in the Second mode),
    // and only while acquisition runs.
    [[nodiscard]] bool DoseAxisFollowsChart() const { return m_running && m_sampler.ShownTicksLeft() <= 0; }

signals:
    // Something on show changed outside a tick (Change flags).
    void Changed(int changes);
    // A source's line of the notice strip; an empty text clears it.
    void NoticeChanged(const QString& source, const QString& text);
    void Ticked(const halvik::MonitorSession::TickResult& result);
    // Every line the journal is given, as it is written (also when the
    // journal cannot be written).
    void Noted(const halvik::JournalLine& line);

private:
    [[nodiscard]] bool COMAvailable(std::int16_t portNumber);
    void ApplyMode(const TimeMode& mode);
    // The tick's result completed with what is on show now, and announced.
    TickResult Finish(TickResult& result);
    void RestartRecording();
    [[nodiscard]] Outcome RecordPoint(std::int64_t total, std::int64_t nowMs, TickResult& result);
    [[nodiscard]] Outcome StartRecordingAfresh();
    void ShowDoseOfPoint(std::int64_t total);
    void CheckCpsAlarm();
    void CheckDoseAlarm();
    void RaiseAlarm();
    void PutAlarmOut();
    // The panel from what the checks found this tick (and the latch).
    void SettleAlarm();
    void ClearAlarm(std::int64_t nowMs);
    [[nodiscard]] double AlarmValue() const;
    void SetNotice(const QString& source, const QString& text);
    // The journal: a line about the next record, written before that record.
    void Journal(const char* event, std::int64_t timeMs, QJsonObject extra = {});
    void StartJournal();
    // When the period under way began: now less the ticks it has counted (a
    // whole period for the point this tick completes).
    [[nodiscard]] std::int64_t PeriodStartMs(std::int64_t nowMs, bool completed) const;
    [[nodiscard]] std::int64_t ExpectedStartMs(std::int64_t record) const;
    [[nodiscard]] AlarmSettings Alarm() const;
    MessageAnswer Ask(const QString& text);

    SessionPlatform& m_platform;
    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<SoundPlayer> m_sound;
    // The counter's bytes paired into readings by the time each came.
    ByteArrivals m_pairing;
    Sampler m_sampler;
    Recording m_recording;
    QTimer m_timer;
    QWidget* m_dialogParent = nullptr;
    QList<std::int16_t> m_availablePorts;
    Settings m_settings = kSettingsBeforeRead;
    // The dose of the latest point as shown (rounded to 3 decimals); what the
    // alarm compares and the recording keeps.
    double m_shownDose = 0;
    QString m_shownDoseText = QStringLiteral("0.0");
    double m_doseRate = 0;
    double m_doseUnrounded = 0;
    bool m_settingsApplied = false;
    QString m_fileName;
    std::map<QString, QString> m_notices;
    bool m_running = false;
    // The working file still lacks the header of the mode in force.
    bool m_headerPending = false;
    // The working file may still hold an earlier run's records, not yet
    // copied to Recovered/.
    bool m_previousUnkept = false;
    bool m_alarmLit = false;
    // What the checks say now, before the latch.
    bool m_alarmReached = false;
    bool m_alarmLatch = false;
    bool m_alarmAcknowledged = false;
    std::int64_t m_alarmRaisedMs = 0;
    double m_alarmPeak = 0;
    bool m_counterLost = false;
    bool m_recordFailing = false;
    // The journal beside the file is this run's (Begin or BeginAt has been).
    bool m_journalReady = false;
    bool m_silenceShown = false;
    bool m_inModeChange = false;
    // The port's connection the decoder belongs to; a reopened port starts a new stream.
    int m_connection = 0;
    // Stop released a port whose device had gone; Start opens it again.
    bool m_reopenAtStart = false;

    Clock m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // The record the next completed period becomes (1-based).
    std::int64_t m_nextRecord = 1;
    // The journal's latest line that fixes the time: record and its start.
    std::optional<std::pair<std::int64_t, std::int64_t>> m_anchor;
    // What the next Start writes when the journal has no time yet.
    const char* m_startEvent = JournalEvent::kStart;
    QJsonObject m_startExtra;
    // The journal lacks its header (a write failed): written before its next line.
    bool m_journalHeaderPending = false;
    bool m_stopJournaled = false;
    // The journal could not be gone on with: this run writes none.
    bool m_journalOff = false;
    // Inside the tick that completes a period.
    bool m_completing = false;
    Continued m_continued;
};

} // namespace halvik
