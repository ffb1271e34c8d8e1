#pragma once

#include "acquisition/DoseRate.h"
#include "platform/Platform.h"
#include "session/MonitorSession.h"
#include "viewer/ViewerData.h"
#include "widgets/NoticeStrip.h"
#include "widgets/PlotFileDialog.h"
#include "widgets/chart/Chart.h"

#include <QPointer>
#include <QString>
#include <QWidget>


class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace halvik {

class HoverButton;
class Reader;
class frmSettings;

// The live monitor's window: plots the last 60 periods, shows the counters,
// the dose rate, the alarm and the state of the counter as the session says,
// and hands the session the user's commands.
class Geiger : public QWidget {
    Q_OBJECT

public:
    explicit Geiger(Platform& platform, QWidget* parent = nullptr);
    ~Geiger() override;

    // The live monitor this window shows and drives.
    [[nodiscard]] MonitorSession& Session() { return m_session; }
    // The working recording file.
    [[nodiscard]] QString TempFileName() const { return m_session.RecordingPath(); }

    // Reads Halvik.INI and puts what it holds into effect, up to the first
    // value it cannot read; then says so.
    void LoadSettings();

    // Opens the viewer on a plot file, as its Load command would (a recording
    // opened from the desktop).
    void OpenPlotFile(const QString& path);

    // Handlers, public so tests can drive them as the timers and buttons do.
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
    void cmdEnd_Click();
    void RescaleDoseAxis();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ConnectControls();
    void Form_Load();
    void Form_Unload();
    void FillPortList();
    void SetUpChart();
    void ApplyChartType(Chart::Type type, int axisTitleSize);
    void optMode_Click(int modeNumber);
    // What the session says, on show.
    void ShowTick(const MonitorSession::TickResult& result);
    void ShowChanges(int changes);
    void ShowStatus();
    void ShowAlarm();
    void ShowCounters();
    void ShowPoint(int row);
    void ShowModeOption();
    void ShowSettings();
    void UpdateDoseScale();
    void SetDoseScale(DoseScaleEvent event);
    void ShowLed(int image);
    void SetCaption();

    Platform& m_platform;
    MonitorSession m_session;
    PlotFileDialog m_fileDialog;
    // The viewer's data outlives its window, which is made on each opening.
    ViewerData m_viewerData;
    QPointer<Reader> m_viewer;
    QPointer<frmSettings> m_settingsWindow;
    QButtonGroup* m_modeOptions = nullptr; // ids are the mode numbers

public:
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
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
};

} // namespace halvik
