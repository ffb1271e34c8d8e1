#pragma once

#include "platform/Platform.h"
#include "viewer/CsvExport.h"
#include "viewer/ViewerData.h"
#include "viewer/ViewerTimes.h"
#include "widgets/ProgressOverlay.h"
#include "widgets/WindowPlace.h"
#include "widgets/chart/Chart.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class QAction;
class QButtonGroup;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QSlider;
class QTimer;

namespace halvik {

class ChartMenu;
class EventsWindow;
class ExportJob;
class HoverButton;
class LoadJob;
class NavigationButton;
class NoticeStrip;
class PlotFileDialog;

// The viewer: shows a stored recording page by page at one of four
// compression scales. The window is made on each opening and destroyed when
// it closes; the data it shows lives in the ViewerData it is given.
class Reader : public QWidget {
    Q_OBJECT

public:
    // Made empty, at 1X: whoever opens it shows it, names the recording (the
    // working one, or a file opened from the desktop) as the data's DataFile
    // and asks for Load_Data. The data and the file dialog must outlive the
    // window; the window never touches the data while it is being destroyed.
    Reader(Platform& platform, ViewerData& data, PlotFileDialog& fileDialog, QWidget* parent = nullptr);
    ~Reader() override;

    // The smallest size: the window's old fixed size, taller by the strip of
    // figures under the chart. The chart takes whatever the window has
    // beyond it; the panels keep their size at their edges.
    static constexpr QSize kMinimumSize{780, 584};
    // Where the window's size and place are kept between runs (the program's
    // own settings unless told otherwise); restores them at once.
    void KeepPlaceIn(WindowPlace place);

    // Loads DataFile and opens it at 1X, 60X or 3600X by its length. The
    // file is read on a thread of its own while the windows go on, and
    // Loaded says when it is shown; a load that takes a while shows its
    // progress and a Cancel button over the chart. Called again while a load
    // runs (a drop, a file handed over), it ends that load and the newest
    // DataFile is read instead. Returns the load's generation, as Loaded
    // tells it.
    quint64 Load_Data();
    // A load was asked for and is not shown yet.
    [[nodiscard]] bool IsLoading() const;
    // The chart's colours from the settings file.
    void LoadSettings();
    // An export to CSV runs.
    [[nodiscard]] bool IsExporting() const;
    // A line over the chart on behalf of `source`, which replaces that
    // source's line before it; an empty `text` takes it away.
    void SetNotice(const QString& source, const QString& text);

    // The folder the save dialogs start in: the recording's, or the user's
    // documents folder for the working recording.
    [[nodiscard]] QString SaveFolder() const;
    // The unit system the dose rates are given in, read from the settings
    // file when the window opens.
    [[nodiscard]] const QString& UnitSystem() const { return m_unitSystem; }

    [[nodiscard]] const ViewerData& Data() const { return m_data; }

signals:
    // The load of `generation` is shown, whatever it came to: a recording
    // read, or the one held before from its first page. A load superseded by
    // a newer one, or still running when the window closed, is never shown.
    void Loaded(quint64 generation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void cmdLoad_Click();
    void cmdCancelLoad_Click();
    void cmdPrintChart_Click();
    void cmdExit_Click();
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void cmdLineChart_Click();
    void cmd3DLineChart_Click();
    void cmdBarChart_Click();
    void cmd3DBarChart_Click();
    void optHalfX_Click();
    void opt1X_Click();
    void opt60X_Click();
    void opt3600X_Click();
    void DrawPage();
    void Timer1_Timer();
    // The chart menu's Export as CSV: asks where, then writes the series at
    // the scale in force, showing its progress when it takes more than a
    // block; Cancel (or Escape) stops it and leaves no file.
    void mnuExportCsv_Click();
    void cmdCancelExport_Click();
    // Go to time (Ctrl+G, or the chart's menu), for a recording whose times
    // are known: a field over the chart takes a local date and time; Go (or
    // Enter) pages to the entry that holds it, or the nearest one, and puts
    // the chart's focus on it; Cancel (or Escape) leaves all as it was.
    void mnuGoToTime_Click();
    void cmdGoTo_Click();
    void cmdCancelGoTo_Click();
    // Events (Alt+N, or the chart's menu): the loaded recording's events in
    // a window of their own, one for the viewer, which follows each load;
    // Enter or a double click on one pages the chart to the entry that holds
    // its record, at the scale in force.
    EventsWindow* mnuEvents_Click();
    void ShowEvent(const JournalLine& line);

    void BuildControls();
    void BuildStatisticsControls();
    void PlaceControls();
    void ShowPageStatistics(const QString& times);
    void ShowRecordingStatistics();
    // What a load's times change: the notice, whether the chart takes the
    // focus, Go to time, and the room for a line of times in the figures.
    void ShowTimesOfRecording();
    void SetStatisticsLines(int lines);
    void BuildGoToControls();
    void CloseGoTo();
    // A load is setting up the scales it passes through.
    bool m_settingUpAfterLoad = false;
    void ShowStatistics(QPlainTextEdit* box, const QString& text);
    void ShowExportProgress(std::int64_t rows, std::int64_t rowsInAll);
    void EndExport(const CsvExportResult& result);
    // What the window takes no commands from while an export runs.
    [[nodiscard]] QList<QWidget*> StilledByExport() const;
    void ConnectControls();
    void Form_Load();
    void BuildLoadControls();
    void ShowLoad(const std::shared_ptr<ViewerData::PreparedLoad>& prepared, quint64 generation);
    void PlaceLoadControls();
    void SetUpScale(ViewerData::Scale scale);
    void FollowPosition();
    void SetValueAxisTitles(const QString& title);
    void FollowCountAxis();
    [[nodiscard]] bool NavigationKey(int key);

    Platform& m_platform;
    ViewerData& m_data;
    PlotFileDialog& m_fileDialog;
    QButtonGroup* m_scaleOptions = nullptr; // the four scale options, each by its Scale number
    LoadJob* m_loads = nullptr;
    ExportJob* m_exports = nullptr;
    // A load that ended while an export was reading the data, shown after it.
    std::shared_ptr<ViewerData::PreparedLoad> m_loadAfterExport;
    quint64 m_loadAfterExportGeneration = 0;
    QPointer<QWidget> m_focusBeforeExport;
    QString m_unitSystem;
    WindowPlace m_place = WindowPlace::OfApplication(QStringLiteral("Viewer"));
    QString m_lastCsv; // the CSV file chosen last, offered again
    ClockZone m_clock;               // the machine's local time
    QPointer<QWidget> m_focusBeforeGoTo;
    QPointer<EventsWindow> m_events;
    void FillEvents();

    // Controls, named as the window names them.
    halvik::Chart* Chart = nullptr;
    QFrame* pctControls = nullptr;
    QLineEdit* txtCurrentPosition = nullptr;
    NavigationButton* cmdFirst = nullptr;
    NavigationButton* cmdPrevious = nullptr;
    NavigationButton* cmdNext = nullptr;
    NavigationButton* cmdLast = nullptr;
    QSlider* Slider = nullptr;
    QLineEdit* txtTotalPoints = nullptr;
    QFrame* pctGraph = nullptr;
    HoverButton* cmdLoad = nullptr;
    HoverButton* cmdPrintChart = nullptr;
    HoverButton* cmdExit = nullptr;
    QFrame* pctScale = nullptr;
    QLabel* lblSC = nullptr;
    QRadioButton* optHalfX = nullptr;
    QRadioButton* opt1X = nullptr;
    QRadioButton* opt60X = nullptr;
    QRadioButton* opt3600X = nullptr;
    QLabel* lblHalfX = nullptr;
    QLabel* lbl1X = nullptr;
    QLabel* lbl60X = nullptr;
    QLabel* lbl3600X = nullptr;
    QFrame* pctGraphType = nullptr;
    QLabel* Label4 = nullptr;
    HoverButton* cmdLineChart = nullptr;
    HoverButton* cmd3DLineChart = nullptr;
    HoverButton* cmdBarChart = nullptr;
    HoverButton* cmd3DBarChart = nullptr;
    QTimer* Timer1 = nullptr;
    // Over the chart while a load takes a while.
    ProgressOverlay* pctLoad = nullptr;
    QLabel* lblLoad = nullptr;
    QProgressBar* prgLoad = nullptr;
    HoverButton* cmdCancelLoad = nullptr;
    // Along the top of the chart: why a load failed, when it was for want of memory.
    NoticeStrip* lblNotice = nullptr;
    // Under the chart: the figures of the page on show and of the whole
    // recording at the scale in force.
    QFrame* pctStatistics = nullptr;
    QLabel* lblPageStatistics = nullptr;
    QPlainTextEdit* txtPageStatistics = nullptr;
    QLabel* lblRecordingStatistics = nullptr;
    QPlainTextEdit* txtRecordingStatistics = nullptr;
    // The chart's menu (right click, or the Menu key): copy, save, export.
    ChartMenu* mnuChart = nullptr;
    QAction* mnuExportCsv = nullptr;
    // Over the chart while an export takes a while.
    ProgressOverlay* pctExport = nullptr;
    QLabel* lblExport = nullptr;
    QProgressBar* prgExport = nullptr;
    HoverButton* cmdCancelExport = nullptr;
    // Over the chart while a time to go to is asked for.
    QAction* mnuGoToTime = nullptr;
    QAction* mnuEvents = nullptr;
    QFrame* pctGoTo = nullptr;
    QLabel* lblGoTo = nullptr;
    QDateTimeEdit* dtGoTo = nullptr;
    HoverButton* cmdGoTo = nullptr;
    HoverButton* cmdCancelGoTo = nullptr;
};

} // namespace halvik
