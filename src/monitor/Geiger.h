#pragma once

#include "acquisition/DoseRate.h"
#include "platform/Platform.h"
#include "session/MonitorSession.h"
#include "settings/SettingsStore.h"
#include "widgets/NoticeStrip.h"
#include "widgets/WindowPlace.h"
#include "widgets/chart/Chart.h"

#include <QSize>
#include <QString>
#include <QPointer>
#include <QWidget>


class QAction;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace halvik {

class HoverButton;
class EventsWindow;
class PlotFileDialog;

// The live monitor's window: plots the last 60 periods, shows the counters,
// the dose rate, the alarm and the state of the counter as the session says,
// and hands the session the user's commands. It opens no other window: its
// Viewer, Settings and About commands ask for theirs, and whoever opens them
// closes them when this window closes.
class Geiger : public QWidget {
    Q_OBJECT

public:
    // `session` is the live monitor this window shows and drives; whoever
    // made it (the application) keeps it, and it must outlive the window.
    // Save As goes through `fileDialog`, which the viewer shares and which
    // must outlive the window too.
    Geiger(MonitorSession& session, Platform& platform, PlotFileDialog& fileDialog, QWidget* parent = nullptr);
    ~Geiger() override;

    // The working recording of the desktop's session, in the program's
    // directory.
    [[nodiscard]] static QString WorkingRecordingIn(const QString& programDirectory);

    // The live monitor this window shows and drives.
    [[nodiscard]] MonitorSession& Session() { return m_session; }
    // The working recording file.
    [[nodiscard]] QString TempFileName() const { return m_session.RecordingPath(); }

    // Reads Halvik.INI and puts what it holds into effect, up to the first
    // value it cannot read; then says so.
    void LoadSettings();

    // The smallest size, the one the controls are drawn for; what the window
    // grows by goes to the chart.
    static constexpr QSize kMinimumSize{766, 393};

    // Where the window's size and place are kept between runs: by default the
    // program's own settings in the user's configuration (nothing for a
    // program that gave itself no organisation name). The window is put where
    // `place` last saved it, and saves there when it closes.
    void KeepPlaceIn(WindowPlace place);

    // Stops acquisition if it runs, as Stop would: the viewer opens only on
    // a recording that stands still.
    void StopAcquisition();

    // The link to an MQTT broker, when readings are published: a small lamp
    // beside the status lamp with `description` as its tooltip, and the
    // notice strip while the broker is lost and acquisition runs.
    enum class Link { None, Connecting, Connected, Lost };
    void ShowLink(Link link, const QString& description);

signals:
    // Viewer, once acquisition has stopped: the viewer on the working
    // recording, or the open one brought to the front.
    void ViewerRequested();
    void SettingsRequested();
    void AboutRequested();
    // The window is closing; the windows opened for it go with it.
    void Closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Timer2_Timer();
    void cmdStart_Click();
    void cboComPorts_Click();
    void cmdClear_Click();
    void cmdSave_Click();
    void cmdSaveAs_Click();
    void cmdPrintChart_Click();
    void cmdViewer_Click();
    void cmdSettings_Click();
    void cmdAbout_Click();
    void cmdAcknowledge_Click();
    // The Events window (Alt+N, or the chart menu): shown, or raised when open.
    EventsWindow* mnuEvents_Click();
    void cmdEnd_Click();
    // After the chart's data changed or it painted: the dose axis follows
    // the count axis.
    void RescaleDoseAxis();

    void BuildControls();
    void PlaceControls();
    void PlaceAlarm();
    void ConnectControls();
    void Form_Load();
    void Form_Unload();
    void FillPortList();
    void SetUpChart();
    void optMode_Click(int modeNumber);
    // What the session says, on show.
    void ShowTick(const MonitorSession::TickResult& result);
    void ShowChanges(int changes);
    void ShowStatus();
    void ShowAlarm();
    void ShowCounters();
    // The chart rows a completed point changed.
    void ShowPoints(const Sampler::CompletedPoint& point);
    // A text box's text, set only when it differs.
    static void ShowText(QLineEdit* box, const QString& text);
    void ShowModeOption();
    void ShowSettings();
    void UpdateDoseScale();
    void SetDoseScale(DoseScaleEvent event);
    void ShowLed(int image);
    int m_shownLed = -1; // the status lamp's image on show
    void SetCaption();

    Platform& m_platform;
    MonitorSession& m_session;
    // Halvik.INI: what the session is given to put into effect.
    SettingsStore m_settings;
    PlotFileDialog& m_fileDialog;
    WindowPlace m_place = WindowPlace::OfApplication(QStringLiteral("MainWindow"));
    QButtonGroup* m_modeOptions = nullptr; // ids are the mode numbers
    // What the publisher last said of its broker (it is not the session's).
    Link m_link = Link::None;
    QString m_linkDescription;
    void ShowLinkNotice();

    // Controls, named as the window names them.
    QFrame* pctTO = nullptr;
    QRadioButton* optSecond = nullptr;
    QRadioButton* optMinute = nullptr;
    QRadioButton* optHour = nullptr;
    QRadioButton* optDay = nullptr;
    QLabel* lblSecond = nullptr;
    QLabel* lblMinute = nullptr;
    QLabel* lblHour = nullptr;
    QLabel* lblDay = nullptr;
    QFrame* pctGraphType = nullptr;
    HoverButton* cmdLineChart = nullptr;
    HoverButton* cmd3DLineChart = nullptr;
    HoverButton* cmdBarChart = nullptr;
    HoverButton* cmd3DBarChart = nullptr;
    Chart* MSChart = nullptr;
    QFrame* pctAlarm = nullptr;
    QLabel* pctAlarmLED = nullptr;
    QLabel* lblAlarm = nullptr;
    HoverButton* cmdAcknowledge = nullptr;
    QLabel* lblLink = nullptr;
    QAction* mnuEvents = nullptr;
    QPointer<EventsWindow> m_events;
    NoticeStrip* lblNotice = nullptr;
    QFrame* pctCPS = nullptr;
    QLineEdit* txtCPS = nullptr;
    QLineEdit* txtAcumCount = nullptr;
    QLineEdit* txtTimeUpdate = nullptr;
    QLineEdit* txtTotalPoints = nullptr;
    QFrame* pctOthers = nullptr;
    HoverButton* cmdPrintChart = nullptr;
    HoverButton* cmdSettings = nullptr;
    HoverButton* cmdAbout = nullptr;
    HoverButton* cmdEnd = nullptr;
    QFrame* pctPlot = nullptr;
    HoverButton* cmdStart = nullptr;
    QFrame* pctGraph = nullptr;
    HoverButton* cmdClear = nullptr;
    HoverButton* cmdSave = nullptr;
    HoverButton* cmdSaveAs = nullptr;
    HoverButton* cmdViewer = nullptr;
    QFrame* pctmRh = nullptr;
    QLineEdit* txtmRh = nullptr;
    QLabel* lblmRh = nullptr;
    QFrame* pctSP = nullptr;
    QComboBox* cboComPorts = nullptr;
    QFrame* pctStore = nullptr;
    QLabel* pctLED = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* pctLink = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
};

} // namespace halvik
