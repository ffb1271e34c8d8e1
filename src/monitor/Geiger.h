#pragma once

#include "acquisition/Alarm.h"
#include "acquisition/DoseRate.h"
#include "acquisition/Sampler.h"
#include "platform/Platform.h"
#include "plotfile/Recording.h"
#include "settings/Settings.h"
#include "viewer/ViewerData.h"
#include "widgets/NoticeStrip.h"
#include "widgets/PlotFileDialog.h"
#include "widgets/chart/Chart.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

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

// The live monitor: reads the counter once a second, plots the last 60
// periods, shows the dose rate, raises the alarm and records every period to
// the working recording file.
class Geiger : public QWidget {
    Q_OBJECT

public:
    explicit Geiger(Platform& platform, QWidget* parent = nullptr);
    ~Geiger() override;

    // The working recording file, and the plot file last saved to ("" until then).
    [[nodiscard]] QString TempFileName() const { return m_recording.Path(); }
    QString FileName;

    // Puts every setting into effect at once: chart title, units (the dose
    // caption and axis follow), alarm (turning it off hides a lit alarm
    // panel; a sound already playing plays on), colours.
    void ApplySettings(const Settings& settings);
    [[nodiscard]] const Settings& AppliedSettings() const { return m_settings; }
    // Reads Halvik.INI and applies what it holds, up to the first value it
    // cannot read; then says so.
    void LoadSettings();

    // Opens the viewer on a plot file, as its Load command would (a recording
    // opened from the desktop).
    void OpenPlotFile(const QString& path);

    // Applies the time mode whose option is selected; asks first when data
    // would be lost.
    void UpdateTime();
    // Probes COM n: closes the port if open, selects n, opens and closes it.
    [[nodiscard]] bool COMAvailable(std::int16_t COMNum);

    // Handlers, public so tests can drive them as the timers and buttons do.
    void Timer1_Timer();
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

    // State read by tests.
    [[nodiscard]] bool IsRunning() const { return m_isRunning; }
    [[nodiscard]] const Sampler& Sampling() const { return m_sampler; }
    [[nodiscard]] std::int32_t PeriodLength() const { return m_sampler.PeriodLength(); }
    [[nodiscard]] std::int32_t TickCount() const { return m_sampler.TickCount(); }
    [[nodiscard]] std::int64_t PeriodTotal() const { return m_sampler.PeriodTotal(); }
    [[nodiscard]] std::int16_t PointIndex() const { return m_sampler.PointIndex(); }
    [[nodiscard]] std::int64_t Points(int slot) const { return m_sampler.Point(slot); }
    [[nodiscard]] std::int16_t DoseMultiplier() const { return DoseMultiplierFor(m_sampler.PeriodLength()); }
    [[nodiscard]] const clsBufferManager* BufferManager() const { return m_sampler.Decoder(); }
    [[nodiscard]] SerialPort& Port() { return *m_port; }
    // The non-blocking notice over the chart (a port that would not open, a
    // record that could not be written); empty when all is well.
    [[nodiscard]] QString Notice() const;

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
    void ApplySelectedMode();
    void ShowModeOption();
    void ShowCounters();
    void ShowDose(const QString& text, double value);
    void ShowDoseOfPoint(std::int64_t total);
    void ShowPoint(int row);
    void UpdateDoseScale();
    void SetDoseScale(DoseScaleEvent event);
    void CpsAlarmCheck();
    void DoseAlarmCheck();
    void RaiseAlarm();
    void ShowLed(int image);
    void ShowSilence();
    void EndSilence();
    void AppendRecord(std::int64_t total);
    void RestartRecording();
    void SetNotice(const QString& source, const QString& text);
    void SetCaption();
    [[nodiscard]] AlarmSettings Alarm() const;
    [[nodiscard]] QString ProgramFile(const QString& name) const;

    Platform& m_platform;
    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<SoundPlayer> m_sound;
    Sampler m_sampler;
    Recording m_recording;
    // Before any settings are read: no units (so sievert), the alarm off.
    Settings m_settings{.unitSystem = {}, .alarmOn = false, .alarmUnit = {}, .alarmThreshold = 0};
    // The dose of the latest point as shown (rounded to 3 decimals); what the
    // alarm compares and the recording keeps.
    double m_shownDose = 0;
    bool m_isRunning = false;
    bool m_isLoading = false;
    bool m_inModeChange = false;
    // The port's connection the decoder belongs to; a reopened port starts a new stream.
    int m_connection = 0;
    // Stop released a port whose device had gone; Start opens it again.
    bool m_reopenAtStart = false;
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
