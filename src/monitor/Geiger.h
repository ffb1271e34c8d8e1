#pragma once

#include "acquisition/clsBufferManager.h"
#include "platform/Platform.h"
#include "widgets/WindowKit.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace halvik {

class Chart;
class HoverButton;

// The live monitor: reads the counter once a second, plots the last 60
// periods, shows the dose rate, raises the alarm and records every period to
// the working recording file.
class Geiger : public QWidget {
    Q_OBJECT

public:
    explicit Geiger(Platform& platform, QWidget* parent = nullptr);
    ~Geiger() override;

    // The working recording file and the plot file last saved to ("" until then).
    QString TempFileName;
    QString FileName;

    // Settings of the alarm and the units, filled from the settings file.
    QString UnitSystem;
    bool AlarmOn = false;
    QString AlarmUnit;
    double AlarmThreshold = 0;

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
    [[nodiscard]] std::int32_t PeriodLength() const { return m_periodLength; }
    [[nodiscard]] std::int32_t TickCount() const { return m_tickCount; }
    [[nodiscard]] std::int64_t PeriodTotal() const { return m_periodTotal; }
    [[nodiscard]] std::int16_t PointIndex() const { return m_pointIndex; }
    [[nodiscard]] std::int64_t Points(int slot) const { return m_points.at(std::size_t(slot)); }
    [[nodiscard]] std::int16_t DoseMultiplier() const { return m_doseMultiplier; }
    [[nodiscard]] const clsBufferManager* BufferManager() const { return m_bufferManager.get(); }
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
    void ApplyChartType(int type, int axisTitleSize);
    void ApplySelectedMode();
    void RestoreModeOption();
    void ShowDoseOfPoint(std::int64_t total);
    void UpdateDoseScale();
    void SetDoseScale(int decimals);
    void CpsAlarmCheck();
    void DoseAlarmCheck();
    void RaiseAlarm();
    void ShowLed(int image);
    void AppendRecord();
    void StartRecordingFile(std::int16_t modeNumber);
    [[nodiscard]] bool CopyRecordingTo(const QString& target, QString* reason) const;
    void SetNotice(const QString& source, const QString& text);
    void SetCaption();
    [[nodiscard]] std::int16_t SelectedModeNumber() const;
    [[nodiscard]] QString ProgramFile(const QString& name) const;

    Platform& m_platform;
    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<SoundPlayer> m_sound;
    std::unique_ptr<clsBufferManager> m_bufferManager;

    std::int32_t m_currentReading = 0;
    std::int64_t m_periodTotal = 0;
    std::int32_t m_tickCount = 0;
    std::int32_t m_periodLength = 1;
    std::int16_t m_pointIndex = 0;
    std::array<std::int64_t, 61> m_points{}; // slots 1..60
    std::int16_t m_doseMultiplier = 0;
    bool m_isRunning = false;
    bool m_isLoading = false;
    bool m_inModeChange = false;
    PlotFileDialog m_fileDialog;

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
