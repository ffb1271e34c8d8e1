#include "Geiger.h"

#include "common/ColorValue.h"
#include "common/NumberText.h"
#include "common/TimeMode.h"
#include "widgets/Accessibility.h"
#include "widgets/BrushedMetal.h"
#include "widgets/ChartMenu.h"
#include "widgets/EventsWindow.h"
#include "widgets/HoverButton.h"
#include "widgets/LedPixmap.h"
#include "widgets/PlotFileDialog.h"
#include "widgets/WindowKit.h"
#include "widgets/modGUIFix.h"
#include "settings/SettingsFile.h"
#include "settings/UserSettings.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <utility>

namespace halvik {

namespace {

enum LedImage { LedOff, LedBlue, LedGreen };

} // namespace

Geiger::Geiger(MonitorSession& session, Platform& platform, PlotFileDialog& fileDialog, QWidget* parent)
    : QWidget(parent)
    , m_platform(platform)
    , m_session(session)
    , m_settings(SettingsFilePath(platform.ProgramDirectory()))
    , m_fileDialog(fileDialog)
{
    InstallAccessibility();
    SetAccessibleRole(this, QAccessible::Window);
    setObjectName(QStringLiteral("Geiger"));
    m_session.SetDialogParent(this);
    BuildControls();
    ConnectControls();
    Form_Load();
    (void)m_place.Restore(this);
}

QString Geiger::WorkingRecordingIn(const QString& programDirectory)
{
    return QDir(programDirectory).filePath(QStringLiteral("Temp.Rdx"));
}

void Geiger::KeepPlaceIn(WindowPlace place)
{
    m_place = std::move(place);
    (void)m_place.Restore(this);
}

Geiger::~Geiger()
{
    Form_Unload();
    // The session outlives this window: no later box of its may name it.
    m_session.SetDialogParent(nullptr);
}

// ---------------------------------------------------------------- layout

void Geiger::BuildControls()
{
    setWindowTitle(QStringLiteral("Halvik"));
    // The geometries below are those of the smallest window; PlaceControls
    // moves them as the window grows.
    setMinimumSize(kMinimumSize);
    resize(kMinimumSize);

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
        option->setGeometry(18, 30 + int(i) * 26, 20, 22);
        m_modeOptions->addButton(option, mode.number);
        auto* label = new QLabel(QLatin1String(mode.name), pctTO);
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(mode.name));
        label->setGeometry(40, 30 + int(i) * 26, 75, 22);
        NameByLabel(label, option);
        // A click on a mode's name selects its option, as a click on the option would.
        SelectOnClick(label, option);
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
    SetAccessibleRole(MSChart, QAccessible::Chart);
    MSChart->setAccessibleName(QStringLiteral("Chart of the last 60 periods"));

    pctAlarm = new QFrame(this);
    pctAlarm->setObjectName(QStringLiteral("pctAlarm"));
    // One alert for the lamp and its words.
    SetAccessibleRole(pctAlarm, QAccessible::AlertMessage);
    pctAlarm->setFrameShape(QFrame::Box);
    pctAlarm->setAutoFillBackground(true);
    QPalette alarmPalette = pctAlarm->palette();
    alarmPalette.setColor(QPalette::Window, QColor(255, 236, 236));
    alarmPalette.setColor(QPalette::WindowText, QColor(170, 0, 0));
    pctAlarm->setPalette(alarmPalette);
    // Its place over the chart follows the chart's plot (PlaceAlarm).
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
    HideFromAccessibility(pctAlarmLED);
    HideFromAccessibility(lblAlarm);
    // Only a latched alarm waits for a person; Alt+K from anywhere.
    cmdAcknowledge = MakeButton(pctAlarm, "cmdAcknowledge", QStringLiteral("Acknowledge"), {0, 4, 92, 26});
    cmdAcknowledge->SetShortcutLetter(u'K');
    cmdAcknowledge->hide();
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
    pctmRh->setAccessibleName(QStringLiteral("Dose rate"));
    txtmRh = new ValueBox(QStringLiteral("0.0"), pctmRh);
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
    // Read as it reads: the unit (UpdateDoseScale keeps the name its text).
    lblmRh->setAccessibleName(lblmRh->text());
    lblmRh->setAccessibleDescription(QStringLiteral("Dose rate unit"));
    lblmRh->setBuddy(txtmRh);

    pctSP = MakePanel(this, "pctSP", {524, 328, 110, 59});
    MakeHeading(pctSP, "lblSP", QStringLiteral("Serial Port"), 2);
    cboComPorts = new QComboBox(pctSP);
    cboComPorts->setObjectName(QStringLiteral("cboComPorts"));
    cboComPorts->setGeometry(10, 24, 90, 26);
    // Its value says the device as well as the COM number (FillPortList).
    NameListBox(cboComPorts, QStringLiteral("Serial Port"));
    cboComPorts->setAccessibleDescription(QStringLiteral("Serial port of the counter"));

    pctStore = MakePanel(this, "pctStore", {640, 328, 120, 59});
    pctStore->setAccessibleName(QStringLiteral("Status"));
    pctLED = new QLabel(pctStore);
    pctLED->setObjectName(QStringLiteral("pctLED"));
    pctLED->setGeometry(10, 14, 30, 30);
    pctLED->setAccessibleName(QStringLiteral("Status lamp"));
    lblStatus = new QLabel(QStringLiteral("Stopped"), pctStore);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(46, 14, 70, 30);
    // Shown only when readings are published.
    pctLink = new QLabel(pctStore);
    pctLink->setObjectName(QStringLiteral("pctLink"));
    pctLink->setGeometry(104, 3, 12, 12);
    pctLink->setAccessibleName(QStringLiteral("MQTT"));
    pctLink->hide();
    lblLink = new QLabel(QStringLiteral("MQTT"), pctStore);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    QFont linkFont = lblLink->font();
    linkFont.setPointSizeF(linkFont.pointSizeF() * 0.75);
    lblLink->setFont(linkFont);
    lblLink->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblLink->setGeometry(62, 1, 40, 14);
    // The lamp says it, by its name.
    HideFromAccessibility(lblLink);
    lblLink->hide();
    QFont statusFont = lblStatus->font();
    statusFont.setBold(true);
    lblStatus->setFont(statusFont);
    ShowLed(LedOff);

    Timer1 = &m_session.Timer1();
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);

    // Brushed metal behind the window and every panel.
    modGUIFix::SetBackgroundPicture(this, WindowBackground());
    for (QFrame* panel : {pctTO, pctGraphType, pctCPS, pctOthers, pctPlot, pctGraph, pctmRh, pctSP, pctStore})
        modGUIFix::SetBackgroundPicture(panel, PanelBackground());

    // Keyboard order: from Start, which has the focus first, along the
    // bottom row; then the left column, top to bottom; then the right one.
    SetTabOrder({cmdStart, cmdClear, cmdSave, cmdSaveAs, cmdViewer, txtmRh, cboComPorts, optSecond, optMinute, optHour,
                 optDay, cmdLineChart, cmd3DLineChart, cmdBarChart, cmd3DBarChart, txtCPS, txtAcumCount,
                 txtTimeUpdate, txtTotalPoints, cmdPrintChart, cmdSettings, cmdAbout, cmdEnd});
    cmdStart->setFocus();

    // Alt and a letter of the caption press a button; the captions show no
    // mark. Start and Stop share their T.
    for (const auto& [button, letter] : {std::pair{cmdStart, u'T'}, std::pair{cmdClear, u'C'},
                                         std::pair{cmdSave, u'S'}, std::pair{cmdSaveAs, u'A'},
                                         std::pair{cmdViewer, u'V'}, std::pair{cmdLineChart, u'L'},
                                         std::pair{cmd3DLineChart, u'3'}, std::pair{cmdBarChart, u'B'},
                                         std::pair{cmd3DBarChart, u'D'}, std::pair{cmdPrintChart, u'P'},
                                         std::pair{cmdSettings, u'E'}, std::pair{cmdAbout, u'U'},
                                         std::pair{cmdEnd, u'X'}})
        button->SetShortcutLetter(QChar(letter));
}

// The panels keep their size. The chart takes what the window has beyond its
// smallest size; the left column stays at the left and top, the right column
// at the right and top; the bottom row follows the bottom edge, the panels
// under the chart's left end staying there and those under its right end
// moving with it.
void Geiger::PlaceControls()
{
    if (!MSChart)
        return;
    constexpr int kGap = 6;
    const QSize room = size().expandedTo(kMinimumSize);
    const int chartLeft = pctTO->x() + pctTO->width() + kGap;
    const int rightColumn = room.width() - kGap - pctCPS->width();
    const int bottomRow = room.height() - kGap - pctPlot->height();
    // A notice takes its own room above the chart, which gives it up as it
    // would to a smaller window: the strip never covers the chart's title or
    // its top labels.
    const int chartWidth = rightColumn - kGap - chartLeft;
    const int noticeHeight =
        lblNotice->isVisibleTo(this) ? std::max(lblNotice->heightForWidth(chartWidth), lblNotice->sizeHint().height()) : 0;
    const int chartTop = noticeHeight > 0 ? kGap + noticeHeight + 2 : kGap;
    MSChart->setGeometry(chartLeft, chartTop, chartWidth, bottomRow - kGap - chartTop);
    const int chartRight = MSChart->x() + MSChart->width();

    pctCPS->move(rightColumn, pctCPS->y());
    pctOthers->move(rightColumn, pctOthers->y());
    pctPlot->move(pctPlot->x(), bottomRow);
    pctGraph->move(chartLeft, bottomRow);
    pctSP->move(chartRight - pctSP->width(), bottomRow);
    pctmRh->move(pctSP->x() - kGap - pctmRh->width(), bottomRow);
    pctStore->move(rightColumn, bottomRow);

    if (noticeHeight > 0)
        lblNotice->setGeometry(chartLeft, kGap, chartWidth, noticeHeight);
    else
        lblNotice->setGeometry(MSChart->x() + 13, MSChart->y() + 2, MSChart->width() - 27, lblNotice->height());
    PlaceAlarm();
}

// Inside the plot at its lower left, above the time axis: the axis and its
// numbers stay readable. The plot moves with the window's size, the chart
// type and the width of the value labels, so this runs again on each.
void Geiger::PlaceAlarm()
{
    if (pctAlarm->isHidden())
        return;
    constexpr int kInset = 4;
    // A point's marker reaches this far around the point.
    constexpr int kMarker = 6;
    const QRect plot = MSChart->PlotArea().translated(MSChart->pos());
    const QSize panel = pctAlarm->size();
    // The points on show: every row once the window has filled.
    const int filled = int(std::min<std::int64_t>(m_session.Sampling().TotalPoints(), Sampler::kSlots));
    QList<QPoint> points;
    for (int row = 1; row <= filled; ++row)
        points << MSChart->PointPosition(row) + MSChart->pos();
    // The panel must hide no point: at the plot's lower left as long as
    // nothing is under it, otherwise just above the highest point under it,
    // trying places further right; where it fits nowhere in the plot, in the
    // chart's margin above it.
    // Lowest first: a point above the panel is left alone, one under it
    // lifts the panel over it.
    std::sort(points.begin(), points.end(), [](QPoint a, QPoint b) { return a.y() > b.y(); });
    const auto topOver = [&](int left) -> std::optional<int> {
        int top = plot.bottom() + 1 - kInset - panel.height();
        for (const QPoint& p : points) {
            const bool under = p.x() + kMarker >= left && p.x() - kMarker <= left + panel.width()
                && p.y() + kMarker >= top && p.y() - kMarker <= top + panel.height();
            if (under)
                top = p.y() - kMarker - 1 - panel.height();
        }
        if (top < plot.top() + kInset)
            return std::nullopt;
        return top;
    };
    const int rightmost = std::max(plot.left() + kInset, plot.right() - kInset - panel.width());
    for (int left = plot.left() + kInset; left <= rightmost; left += 16) {
        if (const std::optional<int> top = topOver(left)) {
            pctAlarm->move(left, *top);
            return;
        }
    }
    pctAlarm->move(plot.left() + kInset, std::max(MSChart->y(), plot.top() - panel.height() - 1));
}

void Geiger::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceControls();
}

void Geiger::ConnectControls()
{
    connect(&m_session, &MonitorSession::Ticked, this, &Geiger::ShowTick);
    connect(&m_session, &MonitorSession::Changed, this, &Geiger::ShowChanges);
    connect(&m_session, &MonitorSession::NoticeChanged, lblNotice, &NoticeStrip::SetNotice);
    connect(lblNotice, &NoticeStrip::NoticesChanged, this, &Geiger::PlaceControls);
    connect(Timer2, &QTimer::timeout, this, &Geiger::Timer2_Timer);
    connect(cmdStart, &HoverButton::Pressed, this, &Geiger::cmdStart_Click);
    connect(cboComPorts, &QComboBox::activated, this, &Geiger::cboComPorts_Click);
    // A click (or the arrow keys) on an option asks the session for its
    // mode; the options then show the mode in force.
    connect(m_modeOptions, &QButtonGroup::idClicked, this, &Geiger::optMode_Click);
    for (const auto& [button, type] : {std::pair{cmdLineChart, Chart::Type::Line2D},
                                       std::pair{cmd3DLineChart, Chart::Type::Line3D},
                                       std::pair{cmdBarChart, Chart::Type::Bar2D},
                                       std::pair{cmd3DBarChart, Chart::Type::Bar3D}})
        connect(button, &HoverButton::Pressed, this, [this, type] { ApplyChartType(*MSChart, type); });
    connect(MSChart, &Chart::DataChanged, this, &Geiger::RescaleDoseAxis);
    connect(MSChart, &Chart::PaintFinished, this, &Geiger::RescaleDoseAxis);
    connect(MSChart, &Chart::DataChanged, this, &Geiger::PlaceAlarm);
    connect(MSChart, &Chart::PaintFinished, this, &Geiger::PlaceAlarm);
    connect(cmdClear, &HoverButton::Pressed, this, &Geiger::cmdClear_Click);
    connect(cmdSave, &HoverButton::Pressed, this, &Geiger::cmdSave_Click);
    connect(cmdSaveAs, &HoverButton::Pressed, this, &Geiger::cmdSaveAs_Click);
    connect(cmdViewer, &HoverButton::Pressed, this, &Geiger::cmdViewer_Click);
    connect(cmdPrintChart, &HoverButton::Pressed, this, &Geiger::cmdPrintChart_Click);
    connect(cmdSettings, &HoverButton::Pressed, this, &Geiger::cmdSettings_Click);
    connect(cmdAbout, &HoverButton::Pressed, this, &Geiger::cmdAbout_Click);
    connect(cmdAcknowledge, &HoverButton::Pressed, this, &Geiger::cmdAcknowledge_Click);
    connect(cmdEnd, &HoverButton::Pressed, this, &Geiger::cmdEnd_Click);
    ChartMenu* menu = InstallChartMenu(m_platform, *MSChart, this);
    // The working recording's events, followed as they are written.
    mnuEvents = menu->AddCommand(QStringLiteral("E&vents…"));
    mnuEvents->setObjectName(QStringLiteral("mnuEvents"));
    mnuEvents->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    mnuEvents->setShortcutContext(Qt::WindowShortcut);
    addAction(mnuEvents);
    connect(mnuEvents, &QAction::triggered, this, &Geiger::mnuEvents_Click);
    // A fresh recording (Clear, a mode change) has a fresh journal.
    connect(&m_session, &MonitorSession::Changed, this, [this](int changes) {
        if (m_events && (changes & (MonitorSession::Cleared | MonitorSession::ModeChanged)))
            m_events->ShowJournal(m_session.RecordingPath());
    });
}

EventsWindow* Geiger::mnuEvents_Click()
{
    return ShowOrRaise(m_events, [this] {
        auto* window = new EventsWindow(this);
        window->KeepPlaceIn(WindowPlace::OfApplication(QStringLiteral("Events")));
        window->ShowJournal(m_session.RecordingPath());
        connect(&m_session, &MonitorSession::Noted, window, &EventsWindow::Append);
        return window;
    });
}

// ------------------------------------------------------ start-up, shutdown

void Geiger::Form_Load()
{
    modGUIFix::ApplyBackgroundImages(this);
    // From here on every step stands alone: one that fails is skipped.
    m_session.Begin();
    FillPortList();
    SetUpChart();
    LoadSettings();
    ShowChanges(MonitorSession::RunningChanged | MonitorSession::ModeChanged | MonitorSession::Cleared
                | MonitorSession::FileNameChanged);
}

void Geiger::Form_Unload()
{
    m_session.Shutdown();
}

void Geiger::closeEvent(QCloseEvent* event)
{
    m_place.Save(this);
    Timer2->stop();
    Form_Unload();
    // The other windows go with the main one.
    emit Closing();
    event->accept();
}

void Geiger::cmdEnd_Click()
{
    close();
}

// ------------------------------------------------------------------ ports

void Geiger::FillPortList()
{
    cboComPorts->clear();
    for (std::int16_t n : m_session.AvailablePorts()) {
        const QString name = QStringLiteral("COM%1").arg(n);
        const QString device = m_session.DeviceName(n);
        cboComPorts->addItem(name, int(n));
        const int item = cboComPorts->count() - 1;
        cboComPorts->setItemData(item, device, Qt::ToolTipRole);
        // A listener hears which device the COM number is, as the tooltip shows.
        const QString spoken = device.isEmpty() || device == name ? name : name + QStringLiteral(" (") + device + u')';
        cboComPorts->setItemData(item, spoken, Qt::AccessibleTextRole);
    }
    if (cboComPorts->count() > 0) {
        cboComPorts->setCurrentIndex(0);
        cboComPorts->setToolTip(m_session.DeviceName(m_session.AvailablePorts().constFirst()));
    }
}

void Geiger::cboComPorts_Click()
{
    const int index = cboComPorts->currentIndex();
    if (index < 0)
        return;
    const auto number = std::int16_t(cboComPorts->itemData(index).toInt());
    cboComPorts->setToolTip(m_session.DeviceName(number));
    m_session.PickPort(number);
}

// ------------------------------------------------------------ acquisition

void Geiger::cmdStart_Click()
{
    if (m_session.IsRunning())
        m_session.Stop();
    else
        m_session.Start();
}

void Geiger::Timer2_Timer()
{
    Timer2->stop();
    ShowStatus();
}

void Geiger::ShowLed(int image)
{
    if (image == m_shownLed)
        return;
    m_shownLed = image;
    const LedColor color = image == LedGreen ? LedColor::Green : image == LedBlue ? LedColor::Blue : LedColor::Off;
    pctLED->setPixmap(LedPixmap(color, 28));
    pctLED->setAccessibleDescription(image == LedGreen  ? QStringLiteral("green: a point was written")
                                     : image == LedBlue ? QStringLiteral("blue: receiving")
                                                        : QStringLiteral("off: stopped or no data"));
}

void Geiger::ShowStatus()
{
    switch (m_session.CurrentStatus()) {
    case MonitorSession::Status::Stopped:
        ShowLed(LedOff);
        lblStatus->setText(QStringLiteral("Stopped"));
        break;
    case MonitorSession::Status::Receiving:
        ShowLed(LedBlue);
        lblStatus->setText(QStringLiteral("Receive"));
        break;
    case MonitorSession::Status::NoData:
        // Stale numbers must not look live: the lamp goes out.
        ShowLed(LedOff);
        lblStatus->setText(QStringLiteral("No data"));
        break;
    }
}

void Geiger::ShowLink(Link link, const QString& description)
{
    m_link = link;
    m_linkDescription = description;
    pctLink->setVisible(link != Link::None);
    lblLink->setVisible(link != Link::None);
    const LedColor color = link == Link::Connected ? LedColor::Green : link == Link::Connecting ? LedColor::Blue
                                                                                                 : LedColor::Off;
    pctLink->setPixmap(LedPixmap(color, 12));
    pctLink->setToolTip(description);
    pctLink->setAccessibleName(QStringLiteral("MQTT"));
    pctLink->setAccessibleDescription(description);
    ShowLinkNotice();
}

void Geiger::ShowLinkNotice()
{
    // Readings wait for the broker while it is away; the user should know,
    // but only while there are readings to wait.
    const bool shown = m_link == Link::Lost && m_session.IsRunning();
    lblNotice->SetNotice(QStringLiteral("broker"), shown ? m_linkDescription : QString());
}

void Geiger::ShowTick(const MonitorSession::TickResult& result)
{
    if (!result.reading) {
        if (result.silenceShown) {
            Timer2->stop();
            ShowStatus();
        }
        return;
    }
    if (result.silenceEnded)
        ShowStatus();
    ShowCounters();
    ShowAlarm();
    if (!result.point)
        return;

    ShowText(txtmRh, result.doseText);
    ShowPoints(*result.point);
    ShowText(txtTotalPoints, IntegerText(result.totalPoints));
    // The new point may have come under the lit alarm.
    PlaceAlarm();
    // Green for a second: a point was written.
    ShowLed(LedGreen);
    lblStatus->setText(QStringLiteral("Write"));
    Timer2->start();
}

void Geiger::ShowChanges(int changes)
{
    if (changes & MonitorSession::RunningChanged) {
        cmdStart->SetCaption(m_session.IsRunning() ? QStringLiteral("Stop") : QStringLiteral("Start"));
        if (m_session.IsRunning())
            lblNotice->SetNotice(QStringLiteral("viewer"), {});
        Timer2->stop();
        ShowStatus();
        ShowAlarm();
        ShowLinkNotice();
    }
    if (changes & MonitorSession::Cleared) {
        std::array<double, Sampler::kSlots> empty;
        empty.fill(std::numeric_limits<double>::quiet_NaN());
        MSChart->SetSeries(empty);
        ShowText(txtTotalPoints, IntegerText(m_session.Sampling().TotalPoints()));
        ShowCounters();
        ShowText(txtmRh, m_session.ShownDoseText());
        MSChart->SetValueScale(Chart::Axis::Primary, true, 0, 1, 10);
    }
    if (changes & MonitorSession::ModeChanged) {
        ShowModeOption();
        MSChart->SetAxisTitle(Chart::Axis::Primary, QLatin1String(m_session.Mode().countAxisTitle), true);
    }
    if (changes & MonitorSession::SettingsChanged)
        ShowSettings();
    if (changes & (MonitorSession::ModeChanged | MonitorSession::Cleared | MonitorSession::SettingsChanged))
        UpdateDoseScale();
    if (changes & MonitorSession::FileNameChanged)
        SetCaption();
    if (changes & (MonitorSession::AlarmChanged | MonitorSession::SettingsChanged))
        ShowAlarm();
}

void Geiger::ShowCounters()
{
    const Sampler& sampling = m_session.Sampling();
    ShowText(txtCPS, IntegerText(sampling.CurrentReading()));
    ShowText(txtAcumCount, IntegerText(sampling.ShownTotal()));
    ShowText(txtTimeUpdate, IntegerText(sampling.ShownTicksLeft()));
}

void Geiger::ShowText(QLineEdit* box, const QString& text)
{
    // The same text again would still put the cursor back and drop what the
    // user selected in the box.
    if (box->text() != text)
        box->setText(text);
}

void Geiger::ShowPoints(const Sampler::CompletedPoint& point)
{
    // The rows the point changed, in one write: its slot, and once the
    // window is full every row before it, which scrolled.
    const Sampler& sampling = m_session.Sampling();
    const int first = point.scrolledRows > 0 ? 1 : point.slot;
    const int last = std::max(point.slot, point.scrolledRows);
    std::array<double, Sampler::kSlots> values{};
    for (int row = first; row <= last; ++row)
        values[std::size_t(row - first)] = double(sampling.Point(row));
    MSChart->SetSeries(std::span<const double>(values.data(), std::size_t(last - first + 1)), first);
}

void Geiger::ShowAlarm()
{
    // A latched alarm says when it was raised and its peak, and waits for
    // the acknowledgement; otherwise the panel is as it always was.
    const bool latched = m_session.AlarmLatch() && m_session.AlarmLit();
    QString text = QStringLiteral("Peak Value Reached");
    if (latched) {
        const double peak = m_session.AlarmPeak();
        const QString unit = m_session.AlarmKindName() == u"CPS" ? QStringLiteral("CPS") : m_session.DoseCaption();
        text += QStringLiteral(" \u2014 %1, peak %2 %3")
                    .arg(QDateTime::fromMSecsSinceEpoch(m_session.AlarmRaisedMs()).toString(QStringLiteral("HH:mm:ss")),
                         NumberText(peak, 3), unit);
    }
    const bool waiting = latched && !m_session.AlarmAcknowledged();
    if (lblAlarm->text() != text || cmdAcknowledge->isVisible() != waiting) {
        lblAlarm->setText(text);
        // Latched, the words take two lines (they break after the dash), so
        // that the panel with its button still fits the smallest chart.
        lblAlarm->setWordWrap(latched);
        const int lines = latched ? 2 : 1;
        const int labelWidth = latched ? 176 : 152;
        const int labelHeight = lines * lblAlarm->fontMetrics().lineSpacing() + 6;
        lblAlarm->setGeometry(34, 5, labelWidth, std::max(24, labelHeight));
        const int height = lblAlarm->geometry().bottom() + 6;
        pctAlarmLED->move(5, (height - pctAlarmLED->height()) / 2);
        cmdAcknowledge->setVisible(waiting);
        cmdAcknowledge->move(lblAlarm->geometry().right() + 6, (height - cmdAcknowledge->height()) / 2);
        const int width = waiting ? cmdAcknowledge->geometry().right() + 6 : lblAlarm->geometry().right() + 4;
        pctAlarm->resize(std::max(190, width), latched ? height : 34);
        pctAlarm->setAccessibleName(QStringLiteral("Alarm: ") + text
                                    + (latched && !waiting ? QStringLiteral(", acknowledged") : QString()));
        PlaceAlarm();
    }
    if (m_session.AlarmLit() == !pctAlarm->isHidden())
        return;
    pctAlarm->setVisible(m_session.AlarmLit());
    if (m_session.AlarmLit()) {
        PlaceAlarm();
        pctAlarm->raise();
        QAccessibleEvent lit(pctAlarm, QAccessible::Alert);
        QAccessible::updateAccessibility(&lit);
    }
}

// ------------------------------------------------------------- dose rate

void Geiger::UpdateDoseScale()
{
    const QString caption = m_session.DoseCaption();
    lblmRh->setText(caption);
    lblmRh->setAccessibleName(caption);
    MSChart->SetAxisTitle(Chart::Axis::Secondary, caption, true);
    SetDoseScale(DoseScaleEvent::SettingsOrMode);
}

void Geiger::RescaleDoseAxis()
{
    if (!m_session.DoseAxisFollowsChart())
        return;
    SetDoseScale(DoseScaleEvent::ChartNotification);
}

void Geiger::SetDoseScale(DoseScaleEvent event)
{
    MSChart->SetValueScale(Chart::Axis::Secondary, false, 0,
                           m_session.DoseAxisMaximum(MSChart->ValueMaximum(Chart::Axis::Primary), event), 10);
}

// -------------------------------------------------------------- settings

void Geiger::cmdAcknowledge_Click()
{
    m_session.AcknowledgeAlarm();
}

void Geiger::LoadSettings()
{
    m_session.SetAlarmLatch(UserSettings().AlarmLatch());
    const SettingsLoad load = m_settings.Load();
    m_session.ApplySettings(load.settings);
    if (!load.Complete())
        m_platform.ShowMessage(this, QStringLiteral("Error opening configuration file"), QStringLiteral("Error"),
                               MessageButtons::Ok, MessageIcon::Critical);
}

void Geiger::ShowSettings()
{
    // Title, units (through the dose on show and its scale), alarm and colours
    // take effect at once; a sound already playing plays on.
    const Settings& settings = m_session.AppliedSettings();
    MSChart->SetTitleText(settings.chartTitle);
    txtmRh->setText(m_session.ShownDoseText());
    ShowAlarm();
    MSChart->SetColor(Chart::ColorPart::Backdrop, settings.chartColor);
    MSChart->SetColor(Chart::ColorPart::Series, settings.plotColor);
    SetGridColor(*MSChart, settings.gridColor);
}

// ------------------------------------------------------------- time modes

void Geiger::optMode_Click(int modeNumber)
{
    // A refused switch puts the option of the mode in force back.
    if (const std::optional<TimeMode> mode = TimeModeByNumber(modeNumber))
        m_session.ChangeMode(*mode);
    ShowModeOption();
}

void Geiger::ShowModeOption()
{
    if (QAbstractButton* option = m_modeOptions->button(m_session.Mode().number))
        option->setChecked(true);
}

void Geiger::SetCaption()
{
    const QString& fileName = m_session.FileName();
    setWindowTitle(fileName.isEmpty() ? QStringLiteral("Halvik") : QStringLiteral("Halvik (") + fileName + QLatin1Char(')'));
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

// ------------------------------------------------------ recording commands

void Geiger::cmdClear_Click()
{
    (void)m_session.Clear();
}

void Geiger::cmdSave_Click()
{
    if (m_session.FileName().trimmed().isEmpty()) {
        cmdSaveAs_Click();
        return;
    }
    if (m_session.Save().Failed())
        m_platform.ShowMessage(this, QStringLiteral("An error occured while saving the file."), QStringLiteral("Error"),
                               MessageButtons::Ok, MessageIcon::Critical);
}

void Geiger::cmdSaveAs_Click()
{
    const std::optional<QString> chosen = m_fileDialog.SaveAs(m_platform, this);
    if (!chosen)
        return;
    if (m_session.SaveAs(*chosen).Failed())
        m_platform.ShowMessage(this, QStringLiteral("An error occured while saving the file."), QStringLiteral("Error"),
                               MessageButtons::Ok, MessageIcon::Critical);
}

void Geiger::cmdPrintChart_Click()
{
    PrintChart(m_platform, *MSChart, this, QStringLiteral("An error occured while printing the chart."));
}

void Geiger::StopAcquisition()
{
    if (m_session.IsRunning())
        m_session.Stop();
}

void Geiger::cmdViewer_Click()
{
    // The viewer stops acquisition; a user who looks back at this window
    // must not take the still numbers for live ones.
    if (m_session.IsRunning()) {
        StopAcquisition();
        lblNotice->SetNotice(QStringLiteral("viewer"),
                             QStringLiteral("Acquisition stopped while the viewer opened; press Start to go on"));
    }
    emit ViewerRequested();
}

void Geiger::cmdSettings_Click()
{
    emit SettingsRequested();
}

void Geiger::cmdAbout_Click()
{
    emit AboutRequested();
}

} // namespace halvik
