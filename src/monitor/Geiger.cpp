#include "Geiger.h"

#include "common/ColorValue.h"
#include "common/NumberText.h"
#include "common/TimeMode.h"
#include "widgets/BrushedMetal.h"
#include "widgets/HoverButton.h"
#include "widgets/LedPixmap.h"
#include "widgets/WindowKit.h"
#include "widgets/modGUIFix.h"
#include "viewer/Reader.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLoad.h"
#include "settings/frmSettings.h"
#include "shell/frmAbout.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

namespace halvik {

namespace {

enum LedImage { LedOff, LedBlue, LedGreen };

// The counter sends every second: three seconds without a reading is a
// counter that has stopped or gone.
constexpr int kSilentTicksShown = 3;

} // namespace

Geiger::Geiger(Platform& platform, QWidget* parent)
    : QWidget(parent)
    , m_platform(platform)
    , m_port(platform.CreateSerialPort())
    , m_sound(platform.CreateSoundPlayer())
    , m_recording(QDir(platform.ProgramDirectory()).filePath(QStringLiteral("Temp.Rdx")))
{
    setObjectName(QStringLiteral("Geiger"));
    BuildControls();
    ConnectControls();
    Form_Load();
}

Geiger::~Geiger()
{
    Form_Unload();
}

// ---------------------------------------------------------------- layout

void Geiger::BuildControls()
{
    setWindowTitle(QStringLiteral("Halvik"));
    setFixedSize(766, 393);

    // Left column: time options over the chart types.
    pctTO = MakePanel(this, "pctTO", {6, 6, 125, 140});
    MakeHeading(pctTO, "lblTO", QStringLiteral("Time Options"), 6);
    m_modeOptions = new QButtonGroup(this);
    const std::array<std::pair<QRadioButton**, QLabel**>, 4> modeControls{{
        {&optSecond, &lblSecond}, {&optMinute, &lblMinute}, {&optHour, &lblHour}, {&optDay, &lblDay}}};
    for (std::size_t i = 0; i < modeControls.size(); ++i) {
        const TimeMode& mode = kTimeModes[i];
        auto* option = new QRadioButton(pctTO);
        option->setObjectName(QStringLiteral("opt") + QLatin1String(mode.name));
        option->setAccessibleName(QLatin1String(mode.name));
        option->setGeometry(18, 30 + int(i) * 26, 20, 22);
        m_modeOptions->addButton(option, mode.number);
        auto* label = new QLabel(QLatin1String(mode.name), pctTO);
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(mode.name));
        label->setGeometry(40, 30 + int(i) * 26, 75, 22);
        label->setBuddy(option);
        label->installEventFilter(this);
        *modeControls[i].first = option;
        *modeControls[i].second = label;
    }

    pctGraphType = MakePanel(this, "pctGraphType", {6, 152, 125, 170});
    MakeHeading(pctGraphType, "Label4", QStringLiteral("Graph Type"), 6);
    cmdLineChart = MakeButton(pctGraphType, "cmdLineChart", QStringLiteral("Line Chart"), {10, 30, 105, 28});
    cmd3DLineChart = MakeButton(pctGraphType, "cmd3DLineChart", QStringLiteral("3D Line Chart"), {10, 64, 105, 28});
    cmdBarChart = MakeButton(pctGraphType, "cmdBarChart", QStringLiteral("Bar Chart"), {10, 98, 105, 28});
    cmd3DBarChart = MakeButton(pctGraphType, "cmd3DBarChart", QStringLiteral("3D Bar Chart"), {10, 132, 105, 28});

    // Centre: the chart, with the alarm panel over its lower left and the
    // notice strip along its top.
    MSChart = new Chart(this);
    MSChart->setObjectName(QStringLiteral("MSChart"));
    MSChart->setGeometry(137, 6, 497, 316);
    MSChart->setAccessibleName(QStringLiteral("Chart of the last 60 periods"));

    pctAlarm = new QFrame(this);
    pctAlarm->setObjectName(QStringLiteral("pctAlarm"));
    pctAlarm->setFrameShape(QFrame::Box);
    pctAlarm->setAutoFillBackground(true);
    QPalette alarmPalette = pctAlarm->palette();
    alarmPalette.setColor(QPalette::Window, QColor(255, 236, 236));
    alarmPalette.setColor(QPalette::WindowText, QColor(170, 0, 0));
    pctAlarm->setPalette(alarmPalette);
    pctAlarm->setGeometry(150, 280, 190, 34);
    pctAlarmLED = new QLabel(pctAlarm);
    pctAlarmLED->setObjectName(QStringLiteral("pctAlarmLED"));
    pctAlarmLED->setPixmap(LedPixmap(LedColor::Red, 24));
    pctAlarmLED->setGeometry(5, 5, 24, 24);
    lblAlarm = new QLabel(QStringLiteral("Peak Value Reached"), pctAlarm);
    lblAlarm->setObjectName(QStringLiteral("lblAlarm"));
    QFont alarmFont = lblAlarm->font();
    alarmFont.setBold(true);
    lblAlarm->setFont(alarmFont);
    lblAlarm->setGeometry(34, 5, 152, 24);
    pctAlarm->setAccessibleName(QStringLiteral("Alarm: Peak Value Reached"));
    pctAlarm->hide();

    lblNotice = new NoticeStrip(this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setGeometry(150, 8, 470, 36);

    // Right column: the live values over the other commands.
    pctCPS = MakePanel(this, "pctCPS", {640, 6, 120, 196});
    MakeHeading(pctCPS, "lblRealTime", QStringLiteral("Real Time"), 4);
    MakeHeading(pctCPS, "lblData", QStringLiteral("Data"), 20);
    txtCPS = MakeValueBox(pctCPS, "txtCPS", "lblCPS", QStringLiteral("CPS"), 40);
    txtAcumCount = MakeValueBox(pctCPS, "txtAcumCount", "lblAcumCount", QStringLiteral("Acum_Count"), 78);
    txtTimeUpdate = MakeValueBox(pctCPS, "txtTimeUpdate", "lblTimeUpdate", QStringLiteral("Time/Update"), 116);
    txtTotalPoints = MakeValueBox(pctCPS, "txtTotalPoints", "lblTotalPoints", QStringLiteral("Total Points"), 154);

    pctOthers = MakePanel(this, "pctOthers", {640, 208, 120, 114});
    MakeHeading(pctOthers, "Label1", QStringLiteral("Others"), 2);
    cmdPrintChart = MakeButton(pctOthers, "cmdPrintChart", QStringLiteral("Print Chart"), {10, 21, 100, 21});
    cmdSettings = MakeButton(pctOthers, "cmdSettings", QStringLiteral("Settings"), {10, 44, 100, 21});
    cmdAbout = MakeButton(pctOthers, "cmdAbout", QStringLiteral("About"), {10, 67, 100, 21});
    cmdEnd = MakeButton(pctOthers, "cmdEnd", QStringLiteral("Exit"), {10, 90, 100, 21});

    // Bottom row, left to right.
    pctPlot = MakePanel(this, "pctPlot", {6, 328, 125, 59});
    MakeHeading(pctPlot, "lblPlot", QStringLiteral("Plot"), 2);
    cmdStart = MakeButton(pctPlot, "cmdStart", QStringLiteral("Start"), {12, 22, 101, 28});

    pctGraph = MakePanel(this, "pctGraph", {137, 328, 250, 59});
    MakeHeading(pctGraph, "lblSA", QStringLiteral("Graph"), 2);
    cmdClear = MakeButton(pctGraph, "cmdClear", QStringLiteral("Clear"), {8, 22, 55, 28});
    cmdSave = MakeButton(pctGraph, "cmdSave", QStringLiteral("Save"), {67, 22, 55, 28});
    cmdSaveAs = MakeButton(pctGraph, "cmdSaveAs", QStringLiteral("Save As"), {126, 22, 55, 28});
    cmdViewer = MakeButton(pctGraph, "cmdViewer", QStringLiteral("Viewer"), {185, 22, 57, 28});

    pctmRh = MakePanel(this, "pctmRh", {393, 328, 125, 59});
    txtmRh = new QLineEdit(QStringLiteral("0.0"), pctmRh);
    txtmRh->setObjectName(QStringLiteral("txtmRh"));
    txtmRh->setReadOnly(true);
    txtmRh->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont doseFont = txtmRh->font();
    doseFont.setPointSize(doseFont.pointSize() + 4);
    doseFont.setBold(true);
    txtmRh->setFont(doseFont);
    // The unit takes the room its widest caption needs; the dose takes the rest.
    int unitWidth = 0;
    for (const char* unit : {"mR/hr", "uR/hr", "mSv/hr", "uSv/hr"})
        unitWidth = std::max(unitWidth, pctmRh->fontMetrics().horizontalAdvance(QLatin1String(unit)) + 2);
    const int unitLeft = pctmRh->width() - 3 - unitWidth;
    txtmRh->setGeometry(4, 14, unitLeft - 6, 32);
    FitFontToText(txtmRh);
    txtmRh->setAccessibleName(QStringLiteral("Dose rate of the last period"));
    lblmRh = new QLabel(QStringLiteral("mR/hr"), pctmRh);
    lblmRh->setObjectName(QStringLiteral("lblmRh"));
    lblmRh->setGeometry(unitLeft, 14, unitWidth, 32);
    lblmRh->setAccessibleName(QStringLiteral("Dose rate unit"));
    lblmRh->setBuddy(txtmRh);

    pctSP = MakePanel(this, "pctSP", {524, 328, 110, 59});
    MakeHeading(pctSP, "lblSP", QStringLiteral("Serial Port"), 2);
    cboComPorts = new QComboBox(pctSP);
    cboComPorts->setObjectName(QStringLiteral("cboComPorts"));
    cboComPorts->setGeometry(10, 24, 90, 26);
    cboComPorts->setAccessibleName(QStringLiteral("Serial port of the counter"));

    pctStore = MakePanel(this, "pctStore", {640, 328, 120, 59});
    pctLED = new QLabel(pctStore);
    pctLED->setObjectName(QStringLiteral("pctLED"));
    pctLED->setGeometry(10, 14, 30, 30);
    pctLED->setAccessibleName(QStringLiteral("Status lamp"));
    lblStatus = new QLabel(QStringLiteral("Stopped"), pctStore);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(46, 14, 70, 30);
    QFont statusFont = lblStatus->font();
    statusFont.setBold(true);
    lblStatus->setFont(statusFont);
    ShowLed(LedOff);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // A coarse timer may drift against the counter's one-second rhythm and
    // meet two readings (the decoder keeps the first) or none.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);

    // Brushed metal behind the window and every panel.
    modGUIFix::SetBackgroundPicture(this, WindowBackground());
    for (QFrame* panel : {pctTO, pctGraphType, pctCPS, pctOthers, pctPlot, pctGraph, pctmRh, pctSP, pctStore})
        modGUIFix::SetBackgroundPicture(panel, PanelBackground());

    // Keyboard order: modes, chart types, acquisition, recording, port, others.
    const QList<QWidget*> order{optSecond, optMinute, optHour, optDay, cmdLineChart, cmd3DLineChart,
                                cmdBarChart, cmd3DBarChart, cmdStart, cmdClear, cmdSave, cmdSaveAs,
                                cmdViewer, cboComPorts, cmdPrintChart, cmdSettings, cmdAbout, cmdEnd,
                                txtCPS, txtAcumCount, txtTimeUpdate, txtTotalPoints, txtmRh};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Geiger::ConnectControls()
{
    connect(Timer1, &QTimer::timeout, this, &Geiger::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &Geiger::Timer2_Timer);
    connect(cmdStart, &HoverButton::Pressed, this, &Geiger::cmdStart_Click);
    connect(cboComPorts, &QComboBox::activated, this, &Geiger::cboComPorts_Click);
    for (QRadioButton* option : {optSecond, optMinute, optHour, optDay}) {
        // Only a newly selected option applies its mode; clicking the mode in
        // force again changes nothing.
        connect(option, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                UpdateTime();
        });
    }
    connect(cmdLineChart, &HoverButton::Pressed, this, [this] { ApplyChartType(Chart::Type::Line2D, 12); });
    connect(cmd3DLineChart, &HoverButton::Pressed, this, [this] { ApplyChartType(Chart::Type::Line3D, 16); });
    connect(cmdBarChart, &HoverButton::Pressed, this, [this] { ApplyChartType(Chart::Type::Bar2D, 12); });
    connect(cmd3DBarChart, &HoverButton::Pressed, this, [this] { ApplyChartType(Chart::Type::Bar3D, 16); });
    connect(MSChart, &Chart::DataChanged, this, &Geiger::RescaleDoseAxis);
    connect(MSChart, &Chart::PaintFinished, this, &Geiger::RescaleDoseAxis);
    connect(cmdClear, &HoverButton::Pressed, this, &Geiger::cmdClear_Click);
    connect(cmdSave, &HoverButton::Pressed, this, &Geiger::cmdSave_Click);
    connect(cmdSaveAs, &HoverButton::Pressed, this, &Geiger::cmdSaveAs_Click);
    connect(cmdViewer, &HoverButton::Pressed, this, &Geiger::cmdViewer_Click);
    connect(cmdPrintChart, &HoverButton::Pressed, this, &Geiger::cmdPrintChart_Click);
    connect(cmdSettings, &HoverButton::Pressed, this, &Geiger::cmdSettings_Click);
    connect(cmdAbout, &HoverButton::Pressed, this, &Geiger::cmdAbout_Click);
    connect(cmdEnd, &HoverButton::Pressed, this, &Geiger::cmdEnd_Click);
}

bool Geiger::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a mode's name selects its option, as a click on the option would.
    if (event->type() == QEvent::MouseButtonRelease) {
        for (auto [label, option] : {std::pair{lblSecond, optSecond}, std::pair{lblMinute, optMinute},
                                     std::pair{lblHour, optHour}, std::pair{lblDay, optDay}}) {
            if (watched == label) {
                option->click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------ start-up, shutdown

QString Geiger::ProgramFile(const QString& name) const
{
    return QDir(m_platform.ProgramDirectory()).filePath(name);
}

void Geiger::Form_Load()
{
    modGUIFix::ApplyBackgroundImages(this);
    m_isLoading = true;
    // From here on every step stands alone: one that fails is skipped.
    FillPortList();
    if (cboComPorts->count() > 0) {
        bool ok = true;
        if (m_port->PortOpen())
            ok = m_port->SetPortOpen(false);
        if (ok)
            ok = m_port->SetCommPort(std::int16_t(cboComPorts->itemData(0).toInt()));
        if (ok)
            (void)m_port->SetPortOpen(true);
    }
    SetUpChart();
    LoadSettings();
    m_modeOptions->button(kTimeModes[0].number)->setChecked(true);
    m_isRunning = false;
    FileName.clear();
    RestartRecording();
    m_isLoading = false;
}

void Geiger::Form_Unload()
{
    if (m_port && m_port->PortOpen())
        (void)m_port->SetPortOpen(false);
}

void Geiger::closeEvent(QCloseEvent* event)
{
    Timer1->stop();
    Timer2->stop();
    Form_Unload();
    // The other windows go with the main one.
    if (m_viewer)
        m_viewer->close();
    if (m_settingsWindow)
        m_settingsWindow->close();
    event->accept();
}

void Geiger::cmdEnd_Click()
{
    close();
}

// ------------------------------------------------------------------ ports

bool Geiger::COMAvailable(std::int16_t COMNum)
{
    if (m_port->PortOpen() && !m_port->SetPortOpen(false))
        return false;
    return m_port->SetCommPort(COMNum) && m_port->SetPortOpen(true) && m_port->SetPortOpen(false);
}

void Geiger::FillPortList()
{
    cboComPorts->clear();
    for (std::int16_t n = 1; n <= 7; ++n) {
        if (COMAvailable(n)) {
            cboComPorts->addItem(QStringLiteral("COM%1").arg(n), int(n));
            cboComPorts->setItemData(cboComPorts->count() - 1, m_port->DeviceName(n), Qt::ToolTipRole);
        }
    }
    if (cboComPorts->count() > 0) {
        cboComPorts->setCurrentIndex(0);
        cboComPorts_Click();
    }
}

void Geiger::cboComPorts_Click()
{
    const int index = cboComPorts->currentIndex();
    if (index < 0)
        return;
    const auto number = std::int16_t(cboComPorts->itemData(index).toInt());
    const QString device = m_port->DeviceName(number);
    cboComPorts->setToolTip(device);
    if (m_port->PortOpen())
        (void)m_port->SetPortOpen(false);
    // A port that will not open (another program took it) leaves the list
    // usable: the port stays closed, the notice says so, and the user can
    // pick this or another port again.
    if (!m_port->SetCommPort(number) || !m_port->SetPortOpen(true)) {
        SetNotice(QStringLiteral("port"), QStringLiteral("COM%1 (%2) could not be opened. Choose a port again.")
                                              .arg(number)
                                              .arg(device));
        return;
    }
    SetNotice(QStringLiteral("port"), {});
}

void Geiger::cmdStart_Click()
{
    if (!m_isRunning) {
        if (m_reopenAtStart && !m_port->PortOpen())
            (void)m_port->SetPortOpen(true);
        m_reopenAtStart = false;
        // Readings that piled up while stopped are old: the first tick after
        // Start must show what the counter says now.
        (void)m_port->Input();
        m_sampler.NewDecoder();
        m_connection = m_port->Connection();
        Timer1->start();
        cmdStart->SetCaption(QStringLiteral("Stop"));
        m_isRunning = true;
        ShowLed(LedBlue);
        lblStatus->setText(QStringLiteral("Receive"));
    } else {
        Timer1->stop();
        Timer2->stop();
        if (!pctAlarm->isHidden())
            pctAlarm->hide();
        // Stop ends the port's attempts to find a device that went away.
        if (m_port->Lost()) {
            (void)m_port->SetPortOpen(false);
            m_reopenAtStart = true;
        }
        SetNotice(QStringLiteral("silence"), {});
        cmdStart->SetCaption(QStringLiteral("Start"));
        m_isRunning = false;
        ShowLed(LedOff);
        lblStatus->setText(QStringLiteral("Stopped"));
    }
}

void Geiger::Timer2_Timer()
{
    ShowLed(LedBlue);
    lblStatus->setText(QStringLiteral("Receive"));
    Timer2->stop();
}

void Geiger::ShowLed(int image)
{
    const LedColor color = image == LedGreen ? LedColor::Green : image == LedBlue ? LedColor::Blue : LedColor::Off;
    pctLED->setPixmap(LedPixmap(color, 28));
    pctLED->setAccessibleDescription(image == LedGreen  ? QStringLiteral("green: a point was written")
                                     : image == LedBlue ? QStringLiteral("blue: receiving")
                                                        : QStringLiteral("off: stopped or no data"));
}

// -------------------------------------------------------- the sampling tick

void Geiger::Timer1_Timer()
{
    // A port that found its device again brings a new stream of bytes.
    if (m_port->Connection() != m_connection) {
        m_connection = m_port->Connection();
        m_sampler.NewDecoder();
    }

    // Fewer than two waiting bytes (or a port that cannot say): nothing is
    // counted, but a silence that lasts is shown as one.
    const std::optional<int> waiting = m_port->InBufferCount();
    if (!waiting || *waiting < 2) {
        if (m_sampler.TickWithoutData() >= kSilentTicksShown)
            ShowSilence();
        return;
    }
    EndSilence();

    // A failed read hands the decoder nothing, so it repeats the last reading.
    const std::optional<Sampler::CompletedPoint> point = m_sampler.Tick(m_port->Input().value_or(QByteArray()));
    ShowCounters();
    CpsAlarmCheck();
    if (!point)
        return;

    ShowDoseOfPoint(point->total);
    ShowPoint(point->slot);
    DoseAlarmCheck();
    txtTotalPoints->setText(IntegerText(m_sampler.TotalPoints()));
    for (int row = 1; row <= point->scrolledRows; ++row)
        ShowPoint(row);
    AppendRecord(point->total);

    ShowLed(LedGreen);
    lblStatus->setText(QStringLiteral("Write"));
    Timer2->start();
}

void Geiger::ShowSilence()
{
    // Stale numbers must not look live: the lamp goes out and the notice
    // counts the seconds since the last reading.
    const std::int16_t port = m_port->CommPort();
    SetNotice(QStringLiteral("silence"), QStringLiteral("No readings from COM%1 (%2) for %3 s")
                                             .arg(port)
                                             .arg(m_port->DeviceName(port))
                                             .arg(m_sampler.SilentTicks()));
    Timer2->stop();
    ShowLed(LedOff);
    lblStatus->setText(QStringLiteral("No data"));
}

void Geiger::EndSilence()
{
    if (lblNotice->Notice(QStringLiteral("silence")).isEmpty())
        return;
    SetNotice(QStringLiteral("silence"), {});
    ShowLed(LedBlue);
    lblStatus->setText(QStringLiteral("Receive"));
}

void Geiger::ShowCounters()
{
    txtCPS->setText(IntegerText(m_sampler.CurrentReading()));
    txtAcumCount->setText(IntegerText(m_sampler.ShownTotal()));
    txtTimeUpdate->setText(IntegerText(m_sampler.ShownTicksLeft()));
}

void Geiger::ShowPoint(int row)
{
    MSChart->SetRow(row);
    MSChart->SetData(IntegerText(m_sampler.Point(row)));
}

void Geiger::AppendRecord(std::int64_t total)
{
    if (auto failure = m_recording.Append(double(total), m_shownDose)) {
        // The tick must go on without a modal box, but a lost record must not
        // pass unnoticed: the notice stays until a record is written again.
        SetNotice(QStringLiteral("record"), QStringLiteral("Recording failed, records are being lost: ") + *failure);
        return;
    }
    SetNotice(QStringLiteral("record"), {});
}

void Geiger::RestartRecording()
{
    // The working file now holds the header alone. A file that cannot be
    // written is not trapped, but the user sees that nothing will be recorded.
    if (auto failure = m_recording.Restart(m_sampler.Mode().number))
        SetNotice(QStringLiteral("record"), QStringLiteral("Recording is not possible: ") + *failure);
    else
        SetNotice(QStringLiteral("record"), {});
}

void Geiger::SetNotice(const QString& source, const QString& text)
{
    lblNotice->SetNotice(source, text);
}

QString Geiger::Notice() const
{
    return lblNotice->Notice();
}

// ------------------------------------------------------------- dose rate

void Geiger::ShowDose(const QString& text, double value)
{
    txtmRh->setText(text);
    m_shownDose = value;
}

void Geiger::ShowDoseOfPoint(std::int64_t total)
{
    // A total beyond even the 64-bit formula keeps the previous dose.
    if (auto dose = DoseOfPoint(total, m_sampler.PeriodLength(), m_settings.unitSystem))
        ShowDose(DoseText(*dose), RoundHalfEven(*dose, 3));
}

void Geiger::UpdateDoseScale()
{
    const QString caption = DoseUnitCaption(m_sampler.Mode().number == kTimeModes[0].number, m_settings.unitSystem);
    lblmRh->setText(caption);
    MSChart->SetAxisTitle(Chart::Axis::Secondary, caption, true);
    SetDoseScale(DoseScaleEvent::SettingsOrMode);
}

void Geiger::RescaleDoseAxis()
{
    // Only from the tick that completes a period until the next tick (always,
    // in the Second mode), and only while acquisition runs.
    if (!m_isRunning || m_sampler.ShownTicksLeft() > 0)
        return;
    SetDoseScale(DoseScaleEvent::ChartNotification);
}

void Geiger::SetDoseScale(DoseScaleEvent event)
{
    // The dose axis ends at the dose that matches the count axis's maximum,
    // scaled by the shown dose over the counts it came from.
    const std::int32_t periodLength = m_sampler.PeriodLength();
    DoseScaleInput in;
    in.periodLength = periodLength;
    in.standardUS = IsStandardUS(m_settings.unitSystem);
    in.decimals = DoseScaleDecimals(periodLength, event);
    in.doseMultiplier = DoseMultiplierFor(periodLength);
    in.base = double(periodLength > 2 ? m_sampler.ShownTotal() : m_sampler.CurrentReading());
    in.countAxisMaximum = MSChart->ValueMaximum(Chart::Axis::Primary);
    in.dose = m_shownDose;
    MSChart->SetValueScale(Chart::Axis::Secondary, false, 0, DoseAxisMaximum(in), 10);
}

// ----------------------------------------------------------------- alarm

AlarmSettings Geiger::Alarm() const
{
    return {m_settings.alarmOn, m_settings.alarmUnit, m_settings.alarmThreshold};
}

void Geiger::CpsAlarmCheck()
{
    if (!m_settings.alarmOn)
        return;
    if (CpsAlarmReached(Alarm(), m_sampler.CurrentReading()))
        RaiseAlarm();
    else if (!pctAlarm->isHidden())
        pctAlarm->hide();
}

void Geiger::DoseAlarmCheck()
{
    if (!m_settings.alarmOn)
        return;
    if (DoseAlarmReached(Alarm(), m_shownDose))
        RaiseAlarm();
    else if (!pctAlarm->isHidden() && !CpsAlarmReached(Alarm(), m_sampler.CurrentReading()))
        pctAlarm->hide();
}

void Geiger::RaiseAlarm()
{
    if (pctAlarm->isHidden()) {
        pctAlarm->show();
        pctAlarm->raise();
    }
    // Restart the sound from its beginning, but never cut it off while it plays.
    if (!m_sound->IsPlaying()) {
        m_sound->Close();
        m_sound->Open(ProgramFile(QStringLiteral("Alarm.Wav")));
        m_sound->Play();
    }
}

// -------------------------------------------------------------- settings

void Geiger::LoadSettings()
{
    const SettingsLoad load = SettingsLoad::Read(SettingsFilePath(m_platform.ProgramDirectory()), m_settings);
    ApplySettings(load.settings);
    if (!load.Complete())
        m_platform.ShowMessage(this, QStringLiteral("Error opening configuration file"), QStringLiteral("Error"),
                               MessageButtons::Ok, MessageIcon::Critical);
}

void Geiger::ApplySettings(const Settings& settings)
{
    MSChart->SetTitleText(settings.chartTitle);
    m_settings.chartTitle = settings.chartTitle;

    const QString units = settings.unitSystem.trimmed();
    const bool unitsChanged = units != m_settings.unitSystem;
    m_settings.unitSystem = units;
    // The shown dose follows the units at once: the old number under the new
    // unit would be off a hundredfold.
    if (unitsChanged && m_sampler.LastPoint())
        ShowDoseOfPoint(*m_sampler.LastPoint());
    UpdateDoseScale();

    m_settings.alarmOn = settings.alarmOn;
    if (!m_settings.alarmOn && !pctAlarm->isHidden())
        pctAlarm->hide();
    m_settings.alarmUnit = settings.alarmUnit.trimmed();
    m_settings.alarmThreshold = settings.alarmThreshold;

    const Rgb chart = SplitColor(settings.chartColor);
    MSChart->SetColor(Chart::ColorPart::Backdrop, chart.red, chart.green, chart.blue);
    m_settings.chartColor = settings.chartColor;
    const Rgb plot = SplitColor(settings.plotColor);
    MSChart->SetColor(Chart::ColorPart::Series, plot.red, plot.green, plot.blue);
    m_settings.plotColor = settings.plotColor;
    const Rgb grid = SplitColor(settings.gridColor);
    SetGridColor(*MSChart, grid.red, grid.green, grid.blue);
    m_settings.gridColor = settings.gridColor;
}

// ------------------------------------------------------------- time modes

void Geiger::UpdateTime()
{
    if (!m_isLoading) {
        // Raised by the restore below: the outer call is still deciding.
        if (m_inModeChange)
            return;
        const bool hasData = m_sampler.TotalPoints() > 0 || m_sampler.ShownTotal() > 0 || m_isRunning;
        if (hasData) {
            m_inModeChange = true;
            const MessageAnswer answer = m_platform.ShowMessage(
                this, QStringLiteral("Switching modes will clear all the data.  Are you sure to proceed?"),
                QStringLiteral("Warning"), MessageButtons::YesNo, MessageIcon::None);
            if (answer != MessageAnswer::Yes) {
                ShowModeOption();
                m_inModeChange = false;
                return;
            }
            if (!m_isRunning) {
                cmdClear_Click();
            } else {
                cmdStart_Click();
                cmdClear_Click();
                cmdStart_Click();
            }
            m_inModeChange = false;
        }
    }
    ApplySelectedMode();
}

void Geiger::ShowModeOption()
{
    // The options follow the mode in force; a refused switch puts the old one back.
    if (QAbstractButton* option = m_modeOptions->button(m_sampler.Mode().number))
        option->setChecked(true);
}

void Geiger::ApplySelectedMode()
{
    const std::optional<TimeMode> mode = TimeModeByNumber(m_modeOptions->checkedId());
    if (!mode)
        return;
    m_sampler.SetMode(*mode);
    FileName.clear();
    SetCaption();
    RestartRecording();
    MSChart->SetAxisTitle(Chart::Axis::Primary, QLatin1String(mode->countAxisTitle), true);
    UpdateDoseScale();
}

void Geiger::SetCaption()
{
    setWindowTitle(FileName.isEmpty() ? QStringLiteral("Halvik") : QStringLiteral("Halvik (") + FileName + QLatin1Char(')'));
}

// ------------------------------------------------------------------ chart

void Geiger::SetUpChart()
{
    MSChart->SetRowCount(Sampler::kSlots);
    MSChart->SetAxisTitle(Chart::Axis::Primary, QStringLiteral("Counts Per Second"), true);
    MSChart->SetValueScale(Chart::Axis::Primary, true, 0, 1, 10);
    MSChart->SetAxisTitle(Chart::Axis::Secondary, QStringLiteral("mR/hr"), true);
    MSChart->SetAxisTitle(Chart::Axis::Category, QStringLiteral("TIME"), true);
    MSChart->SetTitleText(QStringLiteral("Halvik - Radiation Monitor"));
    MSChart->SetTitleFont(QStringLiteral("Arial Black"), 16);
    MSChart->SetValueScale(Chart::Axis::Secondary, false, 0, MSChart->ValueMaximum(Chart::Axis::Secondary), 10);
}

void Geiger::ApplyChartType(Chart::Type type, int axisTitleSize)
{
    MSChart->SetChartType(type);
    for (Chart::Axis axis : {Chart::Axis::Category, Chart::Axis::Primary, Chart::Axis::Secondary})
        MSChart->SetAxisTitleFont(axis, QStringLiteral("Arial"), axisTitleSize);
}

// ------------------------------------------------------ recording commands

void Geiger::cmdClear_Click()
{
    if (m_sampler.TotalPoints() > 0) {
        const MessageAnswer answer = m_platform.ShowMessage(
            this, QStringLiteral("This will delete all the values. Are you sure to proceed?"), QStringLiteral("Warning"),
            MessageButtons::YesNo, MessageIcon::None);
        if (answer != MessageAnswer::Yes)
            return;
    }
    m_sampler.Clear();
    for (int row = 1; row <= Sampler::kSlots; ++row) {
        MSChart->SetRow(row);
        MSChart->SetData(QString());
    }
    txtTotalPoints->setText(IntegerText(m_sampler.TotalPoints()));
    ShowCounters();
    ShowDose(QStringLiteral("0"), 0);
    FileName.clear();
    SetCaption();
    RestartRecording();
    MSChart->SetValueScale(Chart::Axis::Primary, true, 0, 1, 10);
    UpdateDoseScale();
}

void Geiger::cmdSave_Click()
{
    if (FileName.trimmed().isEmpty()) {
        cmdSaveAs_Click();
        return;
    }
    if (m_recording.CopyTo(FileName))
        m_platform.ShowMessage(this, QStringLiteral("An error occured while saving the file."), QStringLiteral("Error"),
                               MessageButtons::Ok, MessageIcon::Critical);
}

void Geiger::cmdSaveAs_Click()
{
    const std::optional<QString> chosen = m_fileDialog.SaveAs(m_platform, this);
    if (!chosen)
        return;
    FileName = *chosen;
    if (m_recording.CopyTo(FileName)) {
        m_platform.ShowMessage(this, QStringLiteral("An error occured while saving the file."), QStringLiteral("Error"),
                               MessageButtons::Ok, MessageIcon::Critical);
        return;
    }
    SetCaption();
}

void Geiger::cmdPrintChart_Click()
{
    PrintChart(m_platform, *MSChart, this, QStringLiteral("An error occured while printing the chart."));
}

void Geiger::cmdViewer_Click()
{
    if (m_isRunning)
        cmdStart_Click();
    Reader::Open(m_platform, m_viewerData, m_fileDialog, TempFileName(), m_viewer, this);
}

void Geiger::OpenPlotFile(const QString& path)
{
    cmdViewer_Click();
    if (!m_viewer)
        return;
    m_viewerData.SetDataFile(path);
    m_viewer->Load_Data();
}

void Geiger::cmdSettings_Click()
{
    frmSettings* dialog = frmSettings::ShowOne(m_settingsWindow, m_platform, this);
    // A saved change takes effect here at once, also while acquisition runs.
    connect(dialog, &frmSettings::Saved, this, &Geiger::LoadSettings, Qt::UniqueConnection);
}

void Geiger::cmdAbout_Click()
{
    frmAbout::ShowOrRaise(this);
}

} // namespace halvik
