#include "Reader.h"

#include "common/NumberText.h"
#include "platform/FileDialogFilter.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "viewer/CsvExport.h"
#include "viewer/NavigationButton.h"
#include "viewer/ExportJob.h"
#include "viewer/LoadJob.h"
#include "viewer/ViewerStatistics.h"
#include "widgets/Accessibility.h"
#include "widgets/BrushedMetal.h"
#include "widgets/ChartMenu.h"
#include "widgets/EventsWindow.h"
#include "widgets/HoverButton.h"
#include "widgets/NoticeStrip.h"
#include "widgets/PlotFileDialog.h"
#include "widgets/WindowKit.h"
#include "widgets/modGUIFix.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSlider>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace halvik {

namespace {

const QString kLoadNotice = QStringLiteral("load");
const QString kTimesNotice = QStringLiteral("times");

// The figures' boxes hold two lines; a line of times comes on top.
constexpr int kStatisticsLines = 2;
constexpr int kStatisticsBoxHeight = 38;

QLineEdit* MakeReadOnlyBox(QWidget* panel, const char* name, const QString& accessibleName, QRect geometry)
{
    auto* box = new QLineEdit(QStringLiteral("0"), panel);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    box->setGeometry(geometry);
    box->setAccessibleName(accessibleName);
    box->setToolTip(accessibleName);
    return box;
}

} // namespace

Reader::Reader(Platform& platform, ViewerData& data, PlotFileDialog& fileDialog, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_platform(platform)
    , m_data(data)
    , m_fileDialog(fileDialog)
{
    setObjectName(QStringLiteral("Reader"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Halvik"));
    setAcceptDrops(true);
    m_loads = new LoadJob(this);
    m_loads->setObjectName(QStringLiteral("loadJob"));
    m_exports = new ExportJob(this);
    m_exports->setObjectName(QStringLiteral("exportJob"));
    BuildControls();
    BuildLoadControls();
    ConnectControls();
    (void)m_place.Restore(this);
    Form_Load();
}

void Reader::KeepPlaceIn(WindowPlace place)
{
    m_place = std::move(place);
    (void)m_place.Restore(this);
}

Reader::~Reader() = default;

// ------------------------------------------------------------------ layout

void Reader::BuildControls()
{
    InstallAccessibility();
    // The geometries below are those of the smallest window; PlaceControls
    // moves them as the window grows.
    setMinimumSize(kMinimumSize);
    resize(kMinimumSize);
    const ButtonColors colors = ViewerButtonColors();

    Chart = new halvik::Chart(this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setGeometry(6, 6, 768, 340);
    SetAccessibleRole(Chart, QAccessible::Chart);
    Chart->setAccessibleName(QStringLiteral("Chart of the recording"));

    BuildStatisticsControls();

    // Navigation, left to right: span, four buttons, slider, total.
    pctControls = MakePanel(this, "pctControls", {6, 450, 530, 52});
    pctControls->setAccessibleName(QStringLiteral("Navigation"));
    txtCurrentPosition = MakeReadOnlyBox(pctControls, "txtCurrentPosition", QStringLiteral("Position"), {8, 13, 92, 26});
    const auto navigationButton = [&](const char* name, NavigationButton::Glyph glyph, const QString& accessible, int x) {
        auto* button = new NavigationButton(glyph, accessible, pctControls);
        button->setObjectName(QLatin1String(name));
        button->SetFaceColors(colors.face, colors.hover);
        button->setGeometry(x, 11, 36, 30);
        return button;
    };
    cmdFirst = navigationButton("cmdFirst", NavigationButton::Glyph::SkipToStart, QStringLiteral("First"), 106);
    cmdPrevious = navigationButton("cmdPrevious", NavigationButton::Glyph::Rewind, QStringLiteral("Previous"), 146);
    cmdNext = navigationButton("cmdNext", NavigationButton::Glyph::FastForward, QStringLiteral("Next"), 186);
    cmdLast = navigationButton("cmdLast", NavigationButton::Glyph::SkipToEnd, QStringLiteral("Last"), 226);
    Slider = new QSlider(Qt::Horizontal, pctControls);
    Slider->setObjectName(QStringLiteral("Slider"));
    Slider->setGeometry(270, 15, 172, 22);
    Slider->setMinimum(0);
    Slider->setMaximum(0);
    Slider->setSingleStep(1);
    Slider->setPageStep(5);
    Slider->setAccessibleName(QStringLiteral("Page"));
    txtTotalPoints = MakeReadOnlyBox(pctControls, "txtTotalPoints", QStringLiteral("Total"), {448, 13, 74, 26});

    pctGraph = MakePanel(this, "pctGraph", {542, 450, 232, 52});
    pctGraph->setAccessibleName(QStringLiteral("File"));
    cmdLoad = MakeButton(pctGraph, "cmdLoad", QStringLiteral("Load"), {8, 11, 68, 30}, colors);
    cmdPrintChart = MakeButton(pctGraph, "cmdPrintChart", QStringLiteral("Print"), {82, 11, 68, 30}, colors);
    cmdExit = MakeButton(pctGraph, "cmdExit", QStringLiteral("Exit"), {156, 11, 68, 30}, colors);

    // Each option carries its caption on a label beside it; a click on the
    // label selects the option, and the label is the option's name.
    pctScale = MakePanel(this, "pctScale", {6, 508, 380, 70});
    lblSC = MakeHeading(pctScale, "lblSC", QStringLiteral("Scale - Compression"), 4);
    auto* scaleGroup = new QButtonGroup(pctScale);
    m_scaleOptions = scaleGroup;
    const auto option = [&](const char* name, const char* labelName, const ViewerData::ScaleRow& scale, int x,
                            QLabel*& label) {
        auto* button = new QRadioButton(pctScale);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(x, 34, 20, 22);
        scaleGroup->addButton(button, int(scale.scale));
        label = new QLabel(QLatin1String(scale.caption), pctScale);
        label->setObjectName(QLatin1String(labelName));
        label->setGeometry(x + 22, 34, 64, 22);
        NameByLabel(label, button);
        SelectOnClick(label, button);
        return button;
    };
    const auto scales = ViewerData::Scales();
    optHalfX = option("optHalfX", "lblHalfX", scales[0], 16, lblHalfX);
    opt1X = option("opt1X", "lbl1X", scales[1], 106, lbl1X);
    opt60X = option("opt60X", "lbl60X", scales[2], 196, lbl60X);
    opt3600X = option("opt3600X", "lbl3600X", scales[3], 286, lbl3600X);

    pctGraphType = MakePanel(this, "pctGraphType", {392, 508, 382, 70});
    Label4 = MakeHeading(pctGraphType, "Label4", QStringLiteral("Graph Type"), 4);
    cmdLineChart = MakeButton(pctGraphType, "cmdLineChart", QStringLiteral("Line Chart"), {8, 30, 86, 30}, colors);
    cmd3DLineChart = MakeButton(pctGraphType, "cmd3DLineChart", QStringLiteral("3D Line Chart"), {100, 30, 86, 30}, colors);
    cmdBarChart = MakeButton(pctGraphType, "cmdBarChart", QStringLiteral("Bar Chart"), {192, 30, 86, 30}, colors);
    cmd3DBarChart = MakeButton(pctGraphType, "cmd3DBarChart", QStringLiteral("3D Bar Chart"), {284, 30, 90, 30}, colors);

    // Over the chart while an export runs long enough to be watched.
    pctExport = new ProgressOverlay(Chart, {"pctExport", QStringLiteral("Exporting"), "lblExport", "prgExport",
                                            QStringLiteral("Exported"), "cmdCancelExport"},
                                    colors);
    lblExport = pctExport->Label();
    prgExport = pctExport->Bar();
    cmdCancelExport = pctExport->CancelButton();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    Timer1->setSingleShot(true);

    modGUIFix::SetBackgroundPicture(this, WindowBackground());
    for (QFrame* panel : {pctStatistics, pctControls, pctGraph, pctScale, pctGraphType})
        modGUIFix::SetBackgroundPicture(panel, PanelBackground());

    // Home, End, Page Up and Page Down page the chart wherever the focus is.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // The keyboard goes as the eye does: the chart (when its points have
    // times to tell), the figures under it, then each row of panels from
    // left to right. The slider has it first.
    Chart->setFocusPolicy(Qt::NoFocus);
    SetTabOrder({Chart, txtPageStatistics, txtRecordingStatistics, txtCurrentPosition, cmdFirst, cmdPrevious, cmdNext,
                 cmdLast, Slider, txtTotalPoints, cmdLoad, cmdPrintChart, cmdExit, optHalfX, opt1X, opt60X, opt3600X,
                 cmdLineChart, cmd3DLineChart, cmdBarChart, cmd3DBarChart, cmdCancelExport});
    Slider->setFocus();
    // Alt and a letter of the caption press a button; the captions show no
    // mark. The chart types have the main window's letters.
    for (const auto& [button, letter] :
         {std::pair{cmdLoad, u'O'}, std::pair{cmdPrintChart, u'P'}, std::pair{cmdExit, u'X'},
          std::pair{cmdLineChart, u'L'}, std::pair{cmd3DLineChart, u'3'}, std::pair{cmdBarChart, u'B'},
          std::pair{cmd3DBarChart, u'D'}})
        button->SetShortcutLetter(QChar(letter));

    // Copy and save the chart's picture, and export the series.
    mnuChart = InstallChartMenu(m_platform, *Chart, this);
    mnuExportCsv = mnuChart->AddCommand(QStringLiteral("&Export as CSV…"));
    mnuExportCsv->setObjectName(QStringLiteral("mnuExportCsv"));
    // Offered, and Ctrl+G answered, while the recording's times are known.
    mnuGoToTime = new QAction(QStringLiteral("&Go to time…"), this);
    mnuGoToTime->setObjectName(QStringLiteral("mnuGoToTime"));
    mnuGoToTime->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    mnuGoToTime->setShortcutContext(Qt::WindowShortcut);
    mnuGoToTime->setEnabled(false);
    addAction(mnuGoToTime);
    // Offered, and Alt+N answered, for a recording with a journal.
    mnuEvents = new QAction(QStringLiteral("E&vents…"), this);
    mnuEvents->setObjectName(QStringLiteral("mnuEvents"));
    mnuEvents->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    mnuEvents->setShortcutContext(Qt::WindowShortcut);
    mnuEvents->setEnabled(false);
    addAction(mnuEvents);
    mnuChart->SetSaveFolder([this] { return SaveFolder(); });
}

void Reader::BuildStatisticsControls()
{
    // Plain words under the chart, the page's and the whole recording's,
    // each in a read-only box of two lines: a narrow window wraps the words
    // rather than shrinking them. The boxes take the focus, so the figures
    // can be read by a screen reader, walked through and copied.
    pctStatistics = MakePanel(this, "pctStatistics", {6, 352, 768, 92});
    pctStatistics->setAccessibleName(QStringLiteral("Statistics"));
    const auto lines = [&](const char* labelName, const QString& caption, const char* boxName, const QString& name,
                           int y, QLabel*& label) {
        label = new QLabel(caption, pctStatistics);
        label->setObjectName(QLatin1String(labelName));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setGeometry(8, y, 76, 20);
        auto* box = new QPlainTextEdit(pctStatistics);
        box->setObjectName(QLatin1String(boxName));
        box->setReadOnly(true);
        box->setTabChangesFocus(true);
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->document()->setDocumentMargin(2);
        box->setGeometry(86, y, pctStatistics->width() - 94, 38);
        box->setAccessibleName(name);
        label->setBuddy(box);
        // The box's name carries the caption's words.
        HideFromAccessibility(label);
        return box;
    };
    txtPageStatistics = lines("lblPageStatistics", QStringLiteral("Page"), "txtPageStatistics",
                              QStringLiteral("Page statistics"), 6, lblPageStatistics);
    txtRecordingStatistics = lines("lblRecordingStatistics", QStringLiteral("Recording"), "txtRecordingStatistics",
                                   QStringLiteral("Recording statistics"), 48, lblRecordingStatistics);
    ShowStatistics(txtPageStatistics, StatisticsText(std::nullopt, {}, {}));
    ShowStatistics(txtRecordingStatistics, StatisticsText(std::nullopt, {}, {}));
}

// The panels keep their size. The chart takes what the window has beyond its
// smallest size; the strip of figures under it spans the same width and
// follows the bottom edge with the two rows of panels under it, whose left
// panels keep to the left edge and right ones to the right.
void Reader::PlaceControls()
{
    if (!Chart || !pctStatistics)
        return;
    constexpr int kGap = 6;
    const QSize room = size().expandedTo(kMinimumSize);
    const int bottomRow = room.height() - kGap - pctScale->height();
    const int middleRow = bottomRow - kGap - pctControls->height();
    const int strip = middleRow - kGap - pctStatistics->height();
    const int width = room.width() - 2 * kGap;
    Chart->setGeometry(kGap, kGap, width, strip - kGap - kGap);
    pctStatistics->setGeometry(kGap, strip, width, pctStatistics->height());
    for (QPlainTextEdit* box : {txtPageStatistics, txtRecordingStatistics})
        box->resize(pctStatistics->width() - box->x() - 8, box->height());
    // The paging row takes the width the File panel leaves: the slider
    // grows, the total keeps to the right end.
    const int controlsWidth = room.width() - 3 * kGap - pctGraph->width();
    pctControls->setGeometry(kGap, middleRow, controlsWidth, pctControls->height());
    const int totalX = controlsWidth - 8 - txtTotalPoints->width();
    txtTotalPoints->move(totalX, txtTotalPoints->y());
    Slider->resize(totalX - 6 - Slider->x(), Slider->height());
    pctGraph->move(room.width() - kGap - pctGraph->width(), middleRow);
    pctScale->move(kGap, bottomRow);
    pctGraphType->move(room.width() - kGap - pctGraphType->width(), bottomRow);
}

void Reader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceControls();
}

void Reader::ConnectControls()
{
    // The page lives in the data; a slider the user moves moves it there.
    connect(Slider, &QSlider::valueChanged, this, [this](int position) {
        m_data.SetPosition(position);
        DrawPage();
    });
    connect(cmdFirst, &HoverButton::Pressed, this, &Reader::cmdFirst_Click);
    connect(cmdPrevious, &HoverButton::Pressed, this, &Reader::cmdPrevious_Click);
    connect(cmdNext, &HoverButton::Pressed, this, &Reader::cmdNext_Click);
    connect(cmdLast, &HoverButton::Pressed, this, &Reader::cmdLast_Click);
    connect(cmdLoad, &HoverButton::Pressed, this, &Reader::cmdLoad_Click);
    connect(pctLoad, &ProgressOverlay::CancelPressed, this, &Reader::cmdCancelLoad_Click);
    connect(cmdPrintChart, &HoverButton::Pressed, this, &Reader::cmdPrintChart_Click);
    connect(cmdExit, &HoverButton::Pressed, this, &Reader::cmdExit_Click);
    connect(cmdLineChart, &HoverButton::Pressed, this, &Reader::cmdLineChart_Click);
    connect(cmd3DLineChart, &HoverButton::Pressed, this, &Reader::cmd3DLineChart_Click);
    connect(cmdBarChart, &HoverButton::Pressed, this, &Reader::cmdBarChart_Click);
    connect(cmd3DBarChart, &HoverButton::Pressed, this, &Reader::cmd3DBarChart_Click);
    // A set-up runs when its option becomes selected, by a click, a label or
    // code alike; choosing the scale already shown changes nothing. An option
    // selected to follow the data's scale finds that scale set up already.
    connect(m_scaleOptions, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Tab stops at the selected option; the arrow keys go to the others.
        for (QAbstractButton* option : m_scaleOptions->buttons())
            option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus
                                                       : Qt::FocusPolicy(Qt::StrongFocus & ~Qt::TabFocus));
        if (checked && id != int(m_data.ScaleMode()))
            SetUpScale(ViewerData::Scale(id));
    });
    connect(Timer1, &QTimer::timeout, this, &Reader::Timer1_Timer);
    connect(mnuExportCsv, &QAction::triggered, this, &Reader::mnuExportCsv_Click);
    connect(pctExport, &ProgressOverlay::CancelPressed, this, &Reader::cmdCancelExport_Click);
    // Nothing to export while a recording is being read, or being written.
    connect(mnuChart, &ChartMenu::AboutToShow, this, [this] {
        const bool idle = !IsLoading() && !IsExporting();
        mnuExportCsv->setEnabled(idle);
        mnuGoToTime->setEnabled(idle && m_data.Times().Known());
        mnuEvents->setEnabled(idle && !m_data.Times().Lines().empty());
    });
    connect(mnuGoToTime, &QAction::triggered, this, &Reader::mnuGoToTime_Click);
    connect(mnuEvents, &QAction::triggered, this, &Reader::mnuEvents_Click);
    connect(cmdGoTo, &HoverButton::Pressed, this, &Reader::cmdGoTo_Click);
    connect(cmdCancelGoTo, &HoverButton::Pressed, this, &Reader::cmdCancelGoTo_Click);
    connect(Chart, &halvik::Chart::DataChanged, this, &Reader::FollowCountAxis);
    // The long work: a load's progress is worth showing once it has run a
    // while (while an export runs its own shows instead); an export's, from
    // its first part.
    connect(m_loads, &LoadJob::Progress, this, [this](qint64 read, qint64 total) {
        if (!IsExporting())
            pctLoad->Report(read, total);
    });
    connect(m_loads, &LoadJob::Finished, this, &Reader::ShowLoad);
    connect(m_exports, &ExportJob::Progress, this, &Reader::ShowExportProgress);
    connect(m_exports, &ExportJob::Finished, this, &Reader::EndExport);
}

// --------------------------------------------------------- start-up, load

void Reader::Form_Load()
{
    modGUIFix::ApplyBackgroundImages(this);
    Chart->SetAxisTitle(halvik::Chart::Axis::Primary, QStringLiteral("Counts per Second"), true);
    Chart->SetAxisTitleFont(halvik::Chart::Axis::Primary, QStringLiteral("Arial"), 12);
    Chart->SetValueScale(halvik::Chart::Axis::Primary, true, 0, 1, 10);
    // The right-hand axis repeats the count title: the viewer shows no dose.
    Chart->SetAxisTitle(halvik::Chart::Axis::Secondary, QStringLiteral("Counts Per Second"), true);
    Chart->SetAxisTitleFont(halvik::Chart::Axis::Secondary, QStringLiteral("Arial"), 12);
    Chart->SetValueScale(halvik::Chart::Axis::Secondary, true, 0, 1, 10);
    m_data.SetScaleMode(ViewerData::Scale::X1);
    // The dose rates of the figures and of an export in the settings' units,
    // as the main window reads them; like the colours, kept while the
    // window is open.
    m_unitSystem = SettingsStore(SettingsFilePath(m_platform.ProgramDirectory())).Read(SettingsRead::Window).settings.unitSystem;
    LoadSettings();
}

void Reader::LoadSettings()
{
    // Only the three colours. Those read before the file ended take effect; a
    // colour that is not a number, or was not reached, leaves the chart's.
    const SettingsLoad load =
        SettingsStore(SettingsFilePath(m_platform.ProgramDirectory())).Read(SettingsRead::ColoursOnly);
    Chart->SetColor(halvik::Chart::ColorPart::Backdrop, load.settings.chartColor);
    Chart->SetColor(halvik::Chart::ColorPart::Series, load.settings.plotColor);
    SetGridColor(*Chart, load.settings.gridColor);
    if (!load.Complete())
        m_platform.ShowMessage(this, QStringLiteral("Error opening configuration file"), QStringLiteral("Error"),
                               MessageButtons::Ok, MessageIcon::Critical);
}

quint64 Reader::Load_Data()
{
    // A load running is superseded: told to stop, and dropped when it ends.
    pctLoad->hide();
    pctLoad->Begin(QStringLiteral("Loading ") + QFileInfo(m_data.DataFile()).fileName());
    setCursor(Qt::BusyCursor);
    return m_loads->Start(m_data.DataFile(), m_data.Hooks());
}

bool Reader::IsLoading() const
{
    return m_loads->IsRunning() || m_loadAfterExport;
}

void Reader::ShowLoad(const std::shared_ptr<ViewerData::PreparedLoad>& prepared, quint64 generation)
{
    pctLoad->hide();
    // The export reads the data: it holds still until the export has ended.
    if (IsExporting()) {
        m_loadAfterExport = prepared;
        m_loadAfterExportGeneration = generation;
        return;
    }
    unsetCursor();
    const ViewerData::LoadOutcome outcome = m_data.Take(std::move(*prepared));

    if (outcome.read)
        setWindowTitle(QStringLiteral("Halvik Reader (") + QDir::toNativeSeparators(m_data.DataFile())
                       + QLatin1Char(')'));
    if (outcome.valueAxisTitle)
        SetValueAxisTitles(*outcome.valueAxisTitle);
    if (outcome.failure != ViewerData::LoadFailure::Cancelled)
        lblNotice->SetNotice(kLoadNotice, outcome.note);
    ShowTimesOfRecording();
    // Whatever the load came to, the recording now held is shown from its
    // first page: 1X set up afresh even when it is selected already, then
    // the longer scales by the length.
    // The whole recording's figures once, for the scale it ends at: the
    // scales a load only passes through (1X on the way to 3600X) would cost
    // a count of every record each.
    m_settingUpAfterLoad = true;
    for (const ViewerData::Scale scale : m_data.ScalesAfterLoad())
        SetUpScale(scale);
    m_settingUpAfterLoad = false;
    ShowRecordingStatistics();
    // Once more after the window has appeared, whatever was drawn while it
    // was being made.
    Timer1->start();
    emit Loaded(generation);
}

void Reader::cmdCancelLoad_Click()
{
    m_loads->Cancel();
}

void Reader::closeEvent(QCloseEvent* event)
{
    // The work in hand ends with the window. A load is told to stop and
    // never shown; an export, which reads the data the window leaves
    // behind, has stopped before the window goes, leaving no file.
    m_loads->Abandon();
    m_loadAfterExport.reset();
    unsetCursor();
    if (IsExporting()) {
        m_exports->Abandon();
        m_exports->WaitForIdle();
        EndExport({Outcome::Done(), true});
    }
    m_place.Save(this);
    // Its events go with it, keeping their place.
    if (m_events)
        m_events->close();
    QWidget::closeEvent(event);
}

void Reader::BuildLoadControls()
{
    pctLoad = new ProgressOverlay(Chart, {"pctLoad", QStringLiteral("Loading"), "lblLoad", "prgLoad",
                                          QStringLiteral("Loaded"), "cmdCancelLoad"},
                                  ViewerButtonColors());
    lblLoad = pctLoad->Label();
    prgLoad = pctLoad->Bar();
    cmdCancelLoad = pctLoad->CancelButton();
    cmdCancelLoad->installEventFilter(this);

    lblNotice = new NoticeStrip(this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    BuildGoToControls();
    // The chart's moves and resizes carry both along.
    Chart->installEventFilter(this);
    PlaceLoadControls();
}

void Reader::PlaceLoadControls()
{
    const QRect chart = Chart->geometry();
    lblNotice->setGeometry(chart.x() + 13, chart.y() + 2, chart.width() - 27, 36);
    pctGoTo->move(chart.center() - QPoint(pctGoTo->width() / 2, pctGoTo->height() / 2));
}

void Reader::SetNotice(const QString& source, const QString& text)
{
    lblNotice->SetNotice(source, text);
}

void Reader::Timer1_Timer()
{
    DrawPage();
    Timer1->stop();
}

void Reader::cmdLoad_Click()
{
    const std::optional<QString> chosen = m_fileDialog.Open(m_platform, this);
    if (!chosen)
        return;
    m_data.SetDataFile(*chosen);
    Load_Data();
}

void Reader::FollowCountAxis()
{
    // The right-hand axis repeats the count axis: it stays automatic, but it
    // has no series of its own to scale to, and left alone it would read 0 to
    // 1 beside counts in the tens. It takes the range the left one chose.
    Chart->SetValueScale(halvik::Chart::Axis::Secondary, true, Chart->ValueMinimum(halvik::Chart::Axis::Primary),
                         Chart->ValueMaximum(halvik::Chart::Axis::Primary), 10);
}

void Reader::SetValueAxisTitles(const QString& title)
{
    for (const auto axis : {halvik::Chart::Axis::Primary, halvik::Chart::Axis::Secondary})
        Chart->SetAxisTitle(axis, title, Chart->AxisTitleVisible(axis));
}

// ------------------------------------------------------------------ scales

void Reader::SetUpScale(ViewerData::Scale scale)
{
    const ViewerData::ScaleSetup setup = m_data.SetUpScale(scale);
    // The option follows the data's scale; its toggle finds the scale set up.
    if (QAbstractButton* option = m_scaleOptions->button(int(scale)))
        option->setChecked(true);
    Chart->SetRowCount(setup.pageSize);
    Chart->SetAxisTitle(halvik::Chart::Axis::Category, setup.categoryTitle,
                        Chart->AxisTitleVisible(halvik::Chart::Axis::Category));
    Slider->setMaximum(setup.sliderMaximum);
    txtTotalPoints->setText(IntegerText(setup.total));
    // The whole series' figures once per scale set up (a load shows them
    // once it has set up its last scale); paging only counts the page again.
    if (!m_settingUpAfterLoad)
        ShowRecordingStatistics();
    // Moving the slider draws only when the position changes, so the first
    // page is drawn here as well: once or twice, never not at all.
    FollowPosition();
    DrawPage();
}

void Reader::optHalfX_Click()
{
    SetUpScale(ViewerData::Scale::HalfX);
}

void Reader::opt1X_Click()
{
    SetUpScale(ViewerData::Scale::X1);
}

void Reader::opt60X_Click()
{
    SetUpScale(ViewerData::Scale::X60);
}

void Reader::opt3600X_Click()
{
    SetUpScale(ViewerData::Scale::X3600);
}

// -------------------------------------------------------------- navigation

void Reader::DrawPage()
{
    const PageTimes times = PageTimesOf(m_data, m_clock);
    ShowPageStatistics(times.text);
    Chart->SetGapMarks(QVector<int>(times.gapAfterRows.begin(), times.gapAfterRows.end()));
    QVector<ChartData::RowSpan> alarms;
    for (const RowRun& run : times.alarmRows)
        alarms.append({run.first, run.last});
    Chart->SetShadedSpans(std::move(alarms));
    Chart->SetPointDescriptions(QStringList(times.pointTexts.begin(), times.pointTexts.end()));
    const std::optional<ViewerData::Page> page = m_data.PageAt(m_data.Position());
    if (!page)
        return;
    txtCurrentPosition->setText(page->span);
    const int rows = Chart->RowCount();
    for (int row = 1; row <= rows; ++row) {
        Chart->SetRow(row);
        Chart->SetData(QString());
    }
    for (int row = 1; row <= rows && row <= int(page->rows.size()); ++row) {
        Chart->SetRow(row);
        Chart->SetData(page->rows[std::size_t(row - 1)]);
    }
}

void Reader::FollowPosition()
{
    // The slider reports a change, and so draws, only when the page moved.
    Slider->setValue(m_data.Position());
}

void Reader::cmdFirst_Click()
{
    if (m_data.MoveFirst())
        FollowPosition();
}

void Reader::cmdPrevious_Click()
{
    if (m_data.MovePrevious())
        FollowPosition();
}

void Reader::cmdNext_Click()
{
    if (m_data.MoveNext())
        FollowPosition();
}

void Reader::cmdLast_Click()
{
    if (m_data.MoveLast())
        FollowPosition();
}

bool Reader::NavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Home:
        cmdFirst_Click();
        return true;
    case Qt::Key_End:
        cmdLast_Click();
        return true;
    case Qt::Key_PageUp:
        cmdPrevious_Click();
        return true;
    case Qt::Key_PageDown:
        cmdNext_Click();
        return true;
    default:
        return false;
    }
}

bool Reader::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape stops the work on show: an export, during which a load
        // asked for waits unseen, or a load.
        if (IsExporting() && key->key() == Qt::Key_Escape) {
            cmdCancelExport_Click();
            return true;
        }
        if (IsLoading() && key->key() == Qt::Key_Escape) {
            cmdCancelLoad_Click();
            return true;
        }
        // The field over the chart keeps its keys: Home and End move in the
        // date there, Enter goes and Escape cancels.
        if (watched == dtGoTo || watched == cmdGoTo || watched == cmdCancelGoTo) {
            if (key->key() == Qt::Key_Escape) {
                cmdCancelGoTo_Click();
                return true;
            }
            if (watched == dtGoTo && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                cmdGoTo_Click();
                return true;
            }
            return QWidget::eventFilter(watched, event);
        }
        if (key->modifiers() == Qt::NoModifier && NavigationKey(key->key()))
            return true;
    }
    if (watched == Chart && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        PlaceLoadControls();
    return QWidget::eventFilter(watched, event);
}

void Reader::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier && NavigationKey(event->key()))
        return;
    QWidget::keyPressEvent(event);
}

// ----------------------------------------------------------- chart commands

void Reader::cmdLineChart_Click()
{
    ApplyChartType(*Chart, halvik::Chart::Type::Line2D);
}

void Reader::cmd3DLineChart_Click()
{
    ApplyChartType(*Chart, halvik::Chart::Type::Line3D);
}

void Reader::cmdBarChart_Click()
{
    ApplyChartType(*Chart, halvik::Chart::Type::Bar2D);
}

void Reader::cmd3DBarChart_Click()
{
    ApplyChartType(*Chart, halvik::Chart::Type::Bar3D);
}

void Reader::cmdPrintChart_Click()
{
    PrintChart(m_platform, *Chart, this, QStringLiteral("There was an error printing the chart."));
}

void Reader::cmdExit_Click()
{
    close();
}

// ------------------------------------------------------------- statistics

void Reader::ShowStatistics(QPlainTextEdit* box, const QString& text)
{
    if (box->toPlainText() != text)
        box->setPlainText(text);
}

void Reader::ShowPageStatistics(const QString& times)
{
    const ViewerDose dose = ViewerDose::Of(m_data, m_unitSystem);
    const QString figures = StatisticsText(PageStatistics(m_data, dose), dose, PeriodName(m_data));
    ShowStatistics(txtPageStatistics, times.isEmpty() ? figures : times + QLatin1Char('\n') + figures);
}

void Reader::ShowRecordingStatistics()
{
    const ViewerDose dose = ViewerDose::Of(m_data, m_unitSystem);
    const QString figures = StatisticsText(RecordingStatistics(m_data, dose), dose, PeriodName(m_data));
    const QString times = RecordingTimesText(m_data, m_clock);
    ShowStatistics(txtRecordingStatistics, times.isEmpty() ? figures : times + QLatin1Char('\n') + figures);
}

// ------------------------------------------------------------------ times

void Reader::ShowTimesOfRecording()
{
    lblNotice->SetNotice(kTimesNotice, TimesNotice(m_data));
    const bool known = m_data.Times().Known();
    // Without times the chart's points have nothing to tell: the chart
    // keeps out of the keyboard's way, as it always has.
    if (!known && Chart->hasFocus())
        Slider->setFocus();
    Chart->setFocusPolicy(known ? Qt::StrongFocus : Qt::NoFocus);
    mnuChart->ShowCommand(mnuGoToTime, known);
    mnuGoToTime->setEnabled(known);
    SetStatisticsLines(known ? kStatisticsLines + 1 : kStatisticsLines);
    CloseGoTo();
    const bool journal = !m_data.Times().Lines().empty();
    mnuChart->ShowCommand(mnuEvents, journal);
    mnuEvents->setEnabled(journal);
    FillEvents();
}

EventsWindow* Reader::mnuEvents_Click()
{
    if (IsLoading() || IsExporting())
        return m_events;
    const bool made = !m_events || !m_events->isVisible();
    EventsWindow* events = ShowOrRaise(m_events, [this] {
        auto* window = new EventsWindow(this);
        window->KeepPlaceIn(WindowPlace::OfApplication(QStringLiteral("ViewerEvents")));
        window->SetClock(m_clock);
        window->SetRecordOf([this](const JournalLine& line) { return EventRecord(m_data.Times(), line); });
        connect(window, &EventsWindow::Activated, this, &Reader::ShowEvent);
        return window;
    });
    if (made)
        FillEvents();
    return events;
}

void Reader::FillEvents()
{
    if (!m_events)
        return;
    m_events->SetRecordingName(QFileInfo(m_data.DataFile()).fileName());
    m_events->SetLines(m_data.Times().Lines());
}

void Reader::ShowEvent(const JournalLine& line)
{
    if (IsLoading() || IsExporting() || m_data.Total() <= 0)
        return;
    const std::int32_t perEntry = RecordsPerEntry(ViewerData::RowOf(m_data.ScaleMode()).series);
    // The records after the last whole minute or hour are in no entry: the
    // last entry is the nearest.
    const auto entry = std::int32_t(std::clamp<std::int64_t>(EventRecord(m_data.Times(), line) / perEntry, 0, m_data.Total() - 1));
    if (m_data.ShowEntry(entry))
        FollowPosition();
    // The event's point is in hand for when the chart takes the focus.
    if (Chart->focusPolicy() != Qt::NoFocus)
        Chart->SetFocusedPoint(entry - m_data.Position() + 1);
}

QString Reader::SaveFolder() const
{
    const QString file = m_data.DataFile();
    const QString working = QDir(m_platform.ProgramDirectory()).filePath(QStringLiteral("Temp.Rdx"));
    if (file.isEmpty() || QFileInfo(file).absoluteFilePath() == QFileInfo(working).absoluteFilePath())
        return DocumentsFolder();
    return QFileInfo(file).absolutePath();
}

void Reader::SetStatisticsLines(int lines)
{
    const int height = kStatisticsBoxHeight + (lines - kStatisticsLines) * txtPageStatistics->fontMetrics().lineSpacing();
    if (txtPageStatistics->height() == height)
        return;
    const int gap = lblRecordingStatistics->y() - txtPageStatistics->y() - txtPageStatistics->height();
    txtPageStatistics->resize(txtPageStatistics->width(), height);
    txtRecordingStatistics->setGeometry(txtRecordingStatistics->x(), txtPageStatistics->y() + height + gap,
                                        txtRecordingStatistics->width(), height);
    lblRecordingStatistics->move(lblRecordingStatistics->x(), txtRecordingStatistics->y());
    pctStatistics->resize(pctStatistics->width(), txtRecordingStatistics->y() + height + txtPageStatistics->y());
    PlaceControls();
}

void Reader::BuildGoToControls()
{
    const ButtonColors colors = ViewerButtonColors();
    pctGoTo = MakePanel(this, "pctGoTo", {0, 0, 360, 74});
    lblGoTo = MakeHeading(pctGoTo, "lblGoTo", QStringLiteral("Go to time"), 6);
    dtGoTo = new QDateTimeEdit(pctGoTo);
    dtGoTo->setObjectName(QStringLiteral("dtGoTo"));
    // Month names in English, as every time the viewer shows.
    dtGoTo->setLocale(QLocale::c());
    dtGoTo->setDisplayFormat(QStringLiteral("d MMM yyyy HH:mm:ss"));
    dtGoTo->setTimeSpec(Qt::LocalTime);
    dtGoTo->setGeometry(10, 32, 200, 30);
    dtGoTo->setAccessibleName(QStringLiteral("Local time"));
    cmdGoTo = MakeButton(pctGoTo, "cmdGoTo", QStringLiteral("Go"), {216, 32, 62, 30}, colors);
    cmdCancelGoTo = MakeButton(pctGoTo, "cmdCancelGoTo", QStringLiteral("Cancel"), {284, 32, 66, 30}, colors);
    for (QWidget* control : {static_cast<QWidget*>(dtGoTo), static_cast<QWidget*>(cmdGoTo),
                             static_cast<QWidget*>(cmdCancelGoTo)})
        control->installEventFilter(this);
    QWidget::setTabOrder(cmdCancelExport, dtGoTo);
    QWidget::setTabOrder(dtGoTo, cmdGoTo);
    QWidget::setTabOrder(cmdGoTo, cmdCancelGoTo);
    pctGoTo->hide();
}

void Reader::mnuGoToTime_Click()
{
    if (IsLoading() || IsExporting() || !m_data.Times().Known())
        return;
    // The field opens on the point in hand, or on the page's first known time.
    std::optional<std::int64_t> shown;
    if (Chart->FocusedPoint() > 0)
        shown = EntryStartMs(m_data, std::int64_t(m_data.Position()) + Chart->FocusedPoint() - 1);
    for (std::int64_t entry = m_data.Position(); !shown && entry < m_data.Total(); ++entry)
        shown = EntryStartMs(m_data, entry);
    if (shown)
        dtGoTo->setDateTime(m_clock.At(*shown));
    if (pctGoTo->isHidden())
        m_focusBeforeGoTo = focusWidget();
    PlaceLoadControls();
    pctGoTo->show();
    pctGoTo->raise();
    dtGoTo->setFocus(Qt::ShortcutFocusReason);
    dtGoTo->setCurrentSection(QDateTimeEdit::DaySection);
}

void Reader::cmdGoTo_Click()
{
    if (pctGoTo->isHidden())
        return;
    // What is typed counts, even before the field has taken it in.
    dtGoTo->interpretText();
    const std::int64_t utcMs = dtGoTo->dateTime().toMSecsSinceEpoch();
    pctGoTo->hide();
    m_focusBeforeGoTo.clear();
    const std::optional<std::int32_t> entry = EntryAtTime(m_data, utcMs);
    if (!entry)
        return;
    if (m_data.ShowEntry(*entry))
        FollowPosition();
    // The point is in hand before the chart takes the focus, which would
    // otherwise start at the page's first point.
    Chart->SetFocusedPoint(*entry - m_data.Position() + 1);
    Chart->setFocus(Qt::OtherFocusReason);
}

void Reader::cmdCancelGoTo_Click()
{
    const bool had = pctGoTo->hasFocus() || pctGoTo->isAncestorOf(focusWidget());
    CloseGoTo();
    if (had)
        (m_focusBeforeGoTo ? m_focusBeforeGoTo.data() : static_cast<QWidget*>(Slider))->setFocus();
    m_focusBeforeGoTo.clear();
}

void Reader::CloseGoTo()
{
    pctGoTo->hide();
}

// ------------------------------------------------------------------ export

void Reader::mnuExportCsv_Click()
{
    if (IsLoading() || IsExporting())
        return;
    SaveFileRequest request;
    request.title = QStringLiteral("Export as CSV");
    request.filter = FileDialogFilter(QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*"));
    // Beside the recording (the working one's in the documents folder),
    // under its name, the first time.
    const QFileInfo recording(m_data.DataFile());
    request.initialFileName = !m_lastCsv.isEmpty() ? m_lastCsv
                                                   : QDir(SaveFolder()).filePath(recording.completeBaseName() + ".csv");
    request.confirmOverwrite = true;
    request.defaultSuffix = QStringLiteral("csv");
    std::optional<QString> chosen = m_platform.GetSaveFileName(this, request);
    if (!chosen)
        return;
    if (QFileInfo(*chosen).suffix().isEmpty())
        *chosen += QStringLiteral(".csv");
    m_lastCsv = *chosen;

    // The data must hold still while it is written: the window takes no
    // commands meanwhile (Cancel and Escape aside), drops are refused, and a
    // load asked for meanwhile (a recording handed over by another instance)
    // is shown once the export has ended.
    m_focusBeforeExport = focusWidget();
    setAcceptDrops(false);
    for (QWidget* widget : StilledByExport())
        widget->setEnabled(false);
    pctExport->Begin(QStringLiteral("Exporting ") + QFileInfo(*chosen).fileName());
    m_exports->Start(m_data, ViewerDose::Of(m_data, m_unitSystem), *chosen);
}

QList<QWidget*> Reader::StilledByExport() const
{
    return {Chart, pctStatistics, pctControls, pctGraph, pctScale, pctGraphType};
}

bool Reader::IsExporting() const
{
    return m_exports->IsRunning();
}

void Reader::ShowExportProgress(std::int64_t rows, std::int64_t rowsInAll)
{
    // An export done in one block is over before it could be watched.
    if (rowsInAll <= 0 || rows >= rowsInAll)
        return;
    if (pctExport->isHidden()) {
        pctExport->Open();
        cmdCancelExport->setFocus();
    }
    pctExport->Report(rows, rowsInAll);
}

void Reader::EndExport(const CsvExportResult& result)
{
    pctExport->hide();
    for (QWidget* widget : StilledByExport())
        widget->setEnabled(true);
    if (m_focusBeforeExport)
        m_focusBeforeExport->setFocus();
    m_focusBeforeExport.clear();
    setAcceptDrops(true);
    if (result.outcome.Failed() && !result.cancelled)
        m_platform.ShowMessage(this, QStringLiteral("The CSV file could not be written: ") + result.outcome.Reason(),
                               QStringLiteral("Error"), MessageButtons::Ok, MessageIcon::Critical);
    if (const std::shared_ptr<ViewerData::PreparedLoad> waiting = std::exchange(m_loadAfterExport, nullptr))
        ShowLoad(waiting, m_loadAfterExportGeneration);
}

void Reader::cmdCancelExport_Click()
{
    m_exports->Cancel();
}

// ---------------------------------------------------------- drag and drop

void Reader::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile())
        event->acceptProposedAction();
}

void Reader::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (!mime->hasUrls() || mime->urls().isEmpty() || !mime->urls().first().isLocalFile())
        return;
    event->acceptProposedAction();
    // A dropped recording loads as one chosen with Load.
    m_data.SetDataFile(mime->urls().first().toLocalFile());
    Load_Data();
}

} // namespace halvik
