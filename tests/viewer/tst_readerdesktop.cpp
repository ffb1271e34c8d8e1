// The viewer on the desktop: the figures under its chart, the chart's menu
// (copy, save and export), a window that grows and keeps its place, and the
// keyboard and screen readers.

#include "RecordingFiles.h"
#include "ViewerWindow.h"
#include "platform/fakes/FakePlatform.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "viewer/NavigationButton.h"
#include "viewer/Reader.h"
#include "viewer/ExportJob.h"
#include "viewer/LoadJob.h"
#include "widgets/ChartMenu.h"
#include "widgets/HoverButton.h"
#include "widgets/PlotFileDialog.h"
#include "widgets/WindowKit.h"

#include "support/FileBytes.h"
#include "support/KeyboardWalks.h"
#include "support/WindowPlaceRuns.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace halvik;
using namespace halvik::testing;

namespace {

struct Fixture {
    explicit Fixture(const QByteArray& working = RecordingText(1, Numbered(100)),
                     const QString& unitSystem = QStringLiteral("StandardUS"))
    {
        // Starting from the defaults means the unit system is the only setting a test changes.
        SettingsRecord settings = SettingsRecord::Defaults();
        settings.unitSystem = unitSystem;
        // qFatal ends the whole run, because no test can mean anything without its settings file
        // or its Temp.Rdx working file.
        if (WriteSettingsFile(SettingsFilePath(platform.ProgramDirectory()), settings).Failed())
            qFatal("cannot write the settings file");
        if (!WriteText(PathOf(QStringLiteral("Temp.Rdx")), working))
            qFatal("cannot write the working file");
    }
    // QPointer reads null once the window has destroyed itself, as in the export test that closes
    // it. Delete then does nothing, so the window is never freed twice.
    ~Fixture() { delete window.data(); }

    // Joins the name to the fake platform's program directory with '/', which is where the
    // settings file and Temp.Rdx were written.
    QString PathOf(const QString& name) const { return platform.ProgramDirectory() + QLatin1Char('/') + name; }
    // Opens the Temp.Rdx written by the constructor. The fixture's own platform, data and file
    // dialog go in together with the window pointer, so every test reads its answers and records
    // from the same fake.
    Reader& Open()
    {
        return OpenViewer(window, platform, data, fileDialog, PathOf(QStringLiteral("Temp.Rdx")));
    }
    // Dereferences the QPointer, so this is valid only after Open and while the window is alive.
    Reader& w() { return *window; }

    // The fake platform answers dialogs from lists the tests fill (openFileAnswers,
    // saveFileAnswers, printerAnswers). It also records what was asked (saveFileRequests,
    // messages) and holds the clipboard image.
    FakePlatform platform;
    ViewerData data;
    PlotFileDialog fileDialog;
    // Guarded so the destructor can tell whether the window still exists.
    QPointer<Reader> window;
};

// QVERIFY inside a helper returns only from the helper. A window that never becomes active is
// still recorded as a failure, but the calling test carries on.
void ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// An alias for the shared helper that returns a file's whole contents as bytes, as the line counts
// below use them.
constexpr auto& ReadAll = testing::FileBytes;

// The menu that popped up, if one is showing.
QMenu* ShownMenu(const ChartMenu& chartMenu)
{
    // Returns null while the menu is hidden, so QVERIFY(menu) fails when no popup appeared.
    return chartMenu.Menu()->isVisible() ? chartMenu.Menu() : nullptr;
}

// Separators are skipped and '&' mnemonic markers are removed, so a caption such as "&Copy
// picture" compares as "Copy picture".
QStringList Commands(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text().remove(QLatin1Char('&'));
    return texts;
}

// A recording long enough that its export goes out in several blocks.
QByteArray LongRecording()
{
    // The values repeat 0 to 39. At 1X each record is one row, so a complete export has 150000
    // data rows plus a header, 150001 newlines.
    return RecordingText(1, Values(150000, [](int i) { return double(i % 40); }));
}

} // namespace

class TestReaderDesktop : public QObject {
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at test-only folders for every test in this class.
    void initTestCase()
    {
        // Nothing here may reach the user's own configuration.
        QStandardPaths::setTestModeEnabled(true);
    }

    // ---------------------------------------------------------- figures

    void figuresOfPageAndRecording_data()
    {
        // Each row gives the recording bytes, the unit system in the settings file, and the exact
        // text expected in the page and recording figure boxes.
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("whole");
        // The expected uncertainties agree with the square root of the counts divided by the
        // points. For the page, sqrt(1200)/60 ≈ 0.58 is shown as 0.6 and 1/sqrt(1200) ≈ 2.9 %. For
        // the whole recording, sqrt(2000)/100 ≈ 0.45 is shown as 0.4 and 1/sqrt(2000) ≈ 2.2 %.
        QTest::newRow("steady 20 a second") << RecordingText(1, Values(100, [](int) { return 20.0; })) << "StandardUS"
                                            << "60 points, mean 20 ± 0.6 counts per second (±2.9 %), standard "
                                               "deviation 0, minimum 20, maximum 20, 1200 counts, mean dose rate "
                                               "1.04 mR/hr"
                                            << "100 points, mean 20 ± 0.4 counts per second (±2.2 %), standard "
                                               "deviation 0, minimum 20, maximum 20, 2000 counts, mean dose rate "
                                               "1.04 mR/hr";
        // Opened at 60X: a minute a point, the figures of the minute series.
        QTest::newRow("an hour and a bit, SI") << RecordingText(1, Values(3660, [](int) { return 5.0; })) << "SI"
                                               << "60 points, mean 5 ± 0.04 counts per second (±0.75 %), standard "
                                                  "deviation 0, minimum 5, maximum 5, 18000 counts, mean dose rate "
                                                  "0.003 mSv/hr"
                                               << "61 points, mean 5 ± 0.04 counts per second (±0.74 %), standard "
                                                  "deviation 0, minimum 5, maximum 5, 18300 counts, mean dose rate "
                                                  "0.003 mSv/hr";
        // A working file holding only its first line has no records. Both boxes then read "no
        // records", unlike the "no points" of a scale with nothing to show.
        QTest::newRow("fresh working file") << QByteArray("1\r\n") << "StandardUS" << "no records" << "no records";
    }
    // Checks that the figures follow the chosen unit system and that both boxes show the expected
    // text.
    void figuresOfPageAndRecording()
    {
        QFETCH(QByteArray, recording);
        QFETCH(QString, units);
        QFETCH(QString, page);
        QFETCH(QString, whole);
        Fixture f(recording, units);
        Reader& w = f.Open();
        QCOMPARE(w.UnitSystem(), units);
        QCOMPARE(Control<QPlainTextEdit>(w, u"txtPageStatistics")->toPlainText(), page);
        QCOMPARE(Control<QPlainTextEdit>(w, u"txtRecordingStatistics")->toPlainText(), whole);
        // Read by a screen reader under their own names, the figures as the value.
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(Control<QPlainTextEdit>(w, u"txtPageStatistics"));
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Page statistics"));
        QCOMPARE(node->text(QAccessible::Value), page);
        node = QAccessible::queryAccessibleInterface(Control<QPlainTextEdit>(w, u"txtRecordingStatistics"));
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Recording statistics"));
        QCOMPARE(node->text(QAccessible::Value), whole);
        // Only the page box is checked for being read-only here.
        QVERIFY(Control<QPlainTextEdit>(w, u"txtPageStatistics")->isReadOnly());
    }

    // Paging counts the page again; a scale counts both again.
    void figuresFollowThePageAndTheScale()
    {
        // With the default 100 numbered records the first page reads minimum 1, maximum 60, so the
        // page is 60 points long.
        Fixture f;
        Reader& w = f.Open();
        QVERIFY(Control<QPlainTextEdit>(w, u"txtPageStatistics")->toPlainText().contains(QStringLiteral("minimum 1, maximum 60")));
        QVERIFY(Control<QPlainTextEdit>(w, u"txtRecordingStatistics")->toPlainText().startsWith(QStringLiteral("100 points")));
        // Next moves the page by 10 records, from 1–60 to 11–70.
        Click(w, u"cmdNext");
        QVERIFY(Control<QPlainTextEdit>(w, u"txtPageStatistics")->toPlainText().contains(QStringLiteral("minimum 11, maximum 70")));
        // A slider value of 40 starts the page at the 41st record, which reaches the last record
        // (41–100). The recording figures stay the same.
        Control<QSlider>(w, u"Slider")->setValue(40);
        QVERIFY(Control<QPlainTextEdit>(w, u"txtPageStatistics")->toPlainText().contains(QStringLiteral("minimum 41, maximum 100")));
        QVERIFY(Control<QPlainTextEdit>(w, u"txtRecordingStatistics")->toPlainText().startsWith(QStringLiteral("100 points")));
        // Half scale halves the page to 30 points and shows it from the first record again, 1–30.
        Click(w, u"optHalfX");
        QVERIFY(Control<QPlainTextEdit>(w, u"txtPageStatistics")->toPlainText().startsWith(QStringLiteral("30 points")));
        QVERIFY(Control<QPlainTextEdit>(w, u"txtPageStatistics")->toPlainText().contains(QStringLiteral("minimum 1, maximum 30")));
        Click(w, u"opt60X");
        // 100 records make one minute entry, of the first 60.
        QVERIFY(Control<QPlainTextEdit>(w, u"txtPageStatistics")->toPlainText().startsWith(QStringLiteral("1 point, mean 30.5 ± 0.7")));
        QVERIFY(Control<QPlainTextEdit>(w, u"txtRecordingStatistics")->toPlainText().startsWith(QStringLiteral("1 point, mean 30.5 ± 0.7")));
        // 100 records do not reach an hour, so the hourly scale has nothing to show in either box.
        Click(w, u"opt3600X");
        QCOMPARE(Control<QPlainTextEdit>(w, u"txtPageStatistics")->toPlainText(), QStringLiteral("no points"));
        QCOMPARE(Control<QPlainTextEdit>(w, u"txtRecordingStatistics")->toPlainText(), QStringLiteral("no points"));
        // A load of another recording counts it.
        const QString other = f.PathOf(QStringLiteral("other.Rdx"));
        QVERIFY(WriteText(other, RecordingText(1, {3, 4})));
        // The fake answers the next open dialog with this path, so Load reads the two-record file.
        f.platform.openFileAnswers = {other};
        Click(w, u"cmdLoad");
        // The load finishes asynchronously, so the figures are read only once it is done.
        QVERIFY(WaitForLoad(w));
        // The mean to the uncertainty's digit: 3.5 ± 1.3 reads 4 ± 1.
        QVERIFY(Control<QPlainTextEdit>(w, u"txtRecordingStatistics")->toPlainText().startsWith(QStringLiteral("2 points, mean 4 ± 1 counts per second")));
    }

    // ------------------------------------------------------------ menu

    void chartMenuOpensByMouseAndKeyboard()
    {
        Fixture f;
        Reader& w = f.Open();
        ShowActive(w);
        // A right click on the chart.
        emit Control<Chart>(w, u"Chart")->customContextMenuRequested(Control<Chart>(w, u"Chart")->rect().center());
        QMenu* menu = ShownMenu(ChartMenuOf(w));
        QVERIFY(menu);
        // The three commands must appear in this order, and Export must be enabled on an open
        // recording.
        QCOMPARE(Commands(*menu), (QStringList{"Copy picture", "Save picture as…", "Export as CSV…"}));
        QVERIFY(menu->actions().last()->isEnabled());
        menu->hide();
        // The Menu key, and Shift+F10, from a button that has the focus.
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
            Control<NavigationButton>(w, u"cmdFirst")->setFocus();
            QTest::keySequence(&w, keys);
            menu = ShownMenu(ChartMenuOf(w));
            QVERIFY2(menu, qPrintable(keys.toString()));
            // The popup is accepted if it covers the chart's centre or has its top-left corner
            // exactly there.
            QVERIFY(menu->geometry().contains(Control<Chart>(w, u"Chart")->mapToGlobal(Control<Chart>(w, u"Chart")->rect().center()))
                    || menu->geometry().topLeft() == Control<Chart>(w, u"Chart")->mapToGlobal(Control<Chart>(w, u"Chart")->rect().center()));
            // Copy picture comes up highlighted, so Enter alone copies.
            QCOMPARE(menu->activeAction(), ChartMenuOf(w).CopyPictureAction());
            menu->hide();
        }
    }

    // Copy picture leaves what Print leaves on the clipboard.
    void copyPictureIsWhatPrintCopies()
    {
        Fixture f;
        Reader& w = f.Open();
        ShowActive(w);
        // A single empty printer answer. Whatever Print then leaves on the fake clipboard is the
        // reference image.
        f.platform.printerAnswers = {std::nullopt};
        Click(w, u"cmdPrintChart");
        const QImage printed = f.platform.ClipboardImage();
        // Clearing the clipboard first makes the comparison show that Copy wrote the image itself.
        f.platform.SetClipboardImage(QImage());
        ChartMenuOf(w).CopyPictureAction()->trigger();
        QCOMPARE(f.platform.ClipboardImage(), printed);
        // The chart's backdrop fill must be on after the copy.
        QVERIFY(Control<Chart>(w, u"Chart")->BackdropFill());
    }

    void exportWritesTheSeriesInForce()
    {
        // 7200 records in SI, with 3 up to index 3600 and 4 after it. The viewer opens at 60X, as
        // the next check requires, so the export holds 120 minute rows.
        Fixture f(RecordingText(1, Values(7200, [](int i) { return i <= 3600 ? 3.0 : 4.0; })), QStringLiteral("SI"));
        Reader& w = f.Open();
        QVERIFY(Control<QRadioButton>(w, u"opt60X")->isChecked());
        // The name is given without an extension to check that ".csv" is added.
        const QString csv = f.PathOf(QStringLiteral("minutes"));
        f.platform.saveFileAnswers = {csv};
        Control<QAction>(*ChartMenuOf(w).Menu(), u"mnuExportCsv")->trigger();
        QVERIFY(WaitForExport(w));
        // Exactly one save dialog was asked for, with the title, filter and suffix below.
        QCOMPARE(f.platform.saveFileRequests.size(), std::size_t(1));
        const SaveFileRequest& asked = f.platform.saveFileRequests.front();
        QCOMPARE(asked.title, QStringLiteral("Export as CSV"));
        QCOMPARE(asked.filter, QStringLiteral("CSV Files (*.csv);;All Files (*.*)"));
        QCOMPARE(asked.defaultSuffix, QStringLiteral("csv"));
        // The working recording lives in the program directory: the export
        // starts in the documents folder.
        QCOMPARE(asked.initialFileName, QDir(DocumentsFolder()).filePath(QStringLiteral("Temp.csv")));
        QVERIFY(f.platform.messages.empty());
        // Typed without an extension, written with one.
        const QList<QByteArray> lines = ReadAll(csv + QStringLiteral(".csv")).split('\n');
        // 122 pieces: the header, 120 rows, and the empty piece after the last newline. Each piece
        // keeps its '\r' because the file ends lines with CRLF and the split is on '\n' only.
        QCOMPARE(lines.size(), 122);
        QCOMPARE(lines[0], QByteArray("index,start_s,counts,dose_mSv_per_hr\r"));
        QCOMPARE(lines[1], QByteArray("0,0,3,0.002\r"));
        // Minute 60 covers records 3600–3659. Only record 3600 is 3 and the other 59 are 4, so the
        // mean (3 + 59×4)/60 ≈ 3.98 is written as 4.
        QCOMPARE(lines[61], QByteArray("60,3600,4,0.002\r"));
        QCOMPARE(lines[120], QByteArray("119,7140,4,0.002\r"));
        // The next export offers the file chosen last.
        Control<QAction>(*ChartMenuOf(w).Menu(), u"mnuExportCsv")->trigger();
        QCOMPARE(f.platform.saveFileRequests.back().initialFileName, csv + QStringLiteral(".csv"));
        QVERIFY(WaitForExport(w));
    }

    // Long exports show their progress over the chart and take no command
    // but Cancel meanwhile; Cancel, Escape or closing the window stop them,
    // leaving no file.
    void longExportShowsProgressAndStops_data()
    {
        // An empty value lets the export run to the end. Each other value names how it is stopped
        // at its first progress update.
        QTest::addColumn<QString>("how");
        QTest::newRow("runs to its end") << "";
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("closing the window") << "close";
    }
    void longExportShowsProgressAndStops()
    {
        QFETCH(QString, how);
        Fixture f(LongRecording());
        Reader& w = f.Open();
        ShowActive(w);
        // At 1X every one of the 150000 records is a row, which makes the export long enough to
        // report progress.
        Click(w, u"opt1X");
        const QString csv = f.PathOf(QStringLiteral("long.csv"));
        f.platform.saveFileAnswers = {csv};
        // The export waits after each part until its first progress has been
        // seen to, or it is told to stop.
        auto* job = Control<ExportJob>(w, u"exportJob");
        QVERIFY(job);
        // Atomic because the pause reads it while the progress slot sets it.
        std::atomic<bool> seen{false};
        job->SetPause([&seen](const std::atomic<bool>& cancelled) {
            while (!seen && !cancelled)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        // shown counts progress updates. stilled stays true only if every update found the overlay
        // visible, Load, the scale and drops refused, and Cancel enabled. closedAtOnce notes
        // whether close() had already stopped the export by the time it returned.
        int shown = 0;
        bool stilled = true;
        bool closedAtOnce = false;
        // The window is the context object, so the connection ends when the window is destroyed.
        connect(Control<QProgressBar>(w, u"prgExport"), &QProgressBar::valueChanged, &w, [&] {
            ++shown;
            // A failing QVERIFY here returns only from the lambda. It is still recorded against
            // the test.
            QVERIFY(w.IsExporting());
            stilled = stilled && Control<ProgressOverlay>(w, u"pctExport")->isVisible() && !Control<HoverButton>(w, u"cmdLoad")->isEnabled() && !Control<QRadioButton>(w, u"opt1X")->isEnabled()
                      && !w.acceptDrops() && Control<HoverButton>(w, u"cmdCancelExport")->isEnabled();
            // Each way of stopping acts at the first update, before seen is set. A stopped export
            // therefore never gets past its first part.
            if (how == u"cancel")
                QTest::mouseClick(Control<HoverButton>(w, u"cmdCancelExport"), Qt::LeftButton);
            else if (how == u"escape")
                QTest::keyClick(Control<HoverButton>(w, u"cmdCancelExport"), Qt::Key_Escape);
            else if (how == u"close")
                closedAtOnce = w.close() && !w.isVisible() && !w.IsExporting() && !QFile::exists(csv);
            seen = true;
        });
        // When the window is closed it is destroyed, and this spy is how that case knows it has
        // ended.
        QSignalSpy destroyed(&w, &QObject::destroyed);
        Control<QAction>(*ChartMenuOf(w).Menu(), u"mnuExportCsv")->trigger();
        if (how == u"close")
            QVERIFY(QTest::qWaitFor([&] { return destroyed.count() == 1; }, kLoadTimeoutMs));
        else
            QVERIFY(WaitForExport(w));
        QVERIFY(shown >= 1);
        QVERIFY(stilled);
        QVERIFY(f.platform.messages.empty());
        if (how.isEmpty()) {
            // 150001 newlines: the header and one row for each of the 150000 records.
            QCOMPARE(ReadAll(csv).count('\n'), 150001);
            QVERIFY(w.isVisible());
        } else {
            // A stopped export reported exactly one update, the one that stopped it, and left no
            // file.
            QCOMPARE(shown, 1);
            QVERIFY(!QFile::exists(csv));
        }
        if (how == u"close") {
            // The export had stopped, leaving no file, before the window went.
            QVERIFY(closedAtOnce);
            return;
        }
        // Everything takes commands again.
        QVERIFY(Control<ProgressOverlay>(w, u"pctExport")->isHidden());
        QVERIFY(Control<HoverButton>(w, u"cmdLoad")->isEnabled() && Control<QRadioButton>(w, u"opt1X")->isEnabled() && Control<Chart>(w, u"Chart")->isEnabled() && w.acceptDrops());
        QVERIFY(!w.IsExporting());
    }

    // The data holds still while an export reads it: a load asked for
    // meanwhile (a recording handed over) is read, but shown only once the
    // export has ended, which writes the recording it started on.
    void loadDuringAnExportIsShownAfterIt()
    {
        Fixture f(LongRecording());
        Reader& w = f.Open();
        Click(w, u"opt1X");
        const QString csv = f.PathOf(QStringLiteral("long.csv"));
        const QString handed = f.PathOf(QStringLiteral("handed.Rdx"));
        QVERIFY(WriteText(handed, RecordingText(1, Numbered(45))));
        f.platform.saveFileAnswers = {csv};
        auto* exports = Control<ExportJob>(w, u"exportJob");
        auto* loads = Control<LoadJob>(w, u"loadJob");
        QVERIFY(exports && loads);
        std::atomic<bool> go{false};
        // The export holds after each part until go is set, which keeps it running while the load
        // is asked for.
        exports->SetPause([&go](const std::atomic<bool>& cancelled) {
            while (!go && !cancelled)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        QSignalSpy loaded(&w, &Reader::Loaded);
        Control<QAction>(*ChartMenuOf(w).Menu(), u"mnuExportCsv")->trigger();
        QVERIFY(w.IsExporting());
        // The handed recording is set on the shared data before asking for a load. Load_Data
        // returns the generation number that Loaded later carries.
        f.data.SetDataFile(handed);
        const quint64 generation = w.Load_Data();
        // The load job finishes reading while the export is held. The window still counts as
        // loading, has not emitted Loaded, shows no load progress, and keeps the 150000 points.
        QVERIFY(QTest::qWaitFor([&] { return !loads->IsRunning(); }, kLoadTimeoutMs));
        QVERIFY(w.IsLoading());
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(f.data.NumPoints(), 150000);
        QVERIFY(Control<ProgressOverlay>(w, u"pctLoad")->isHidden());

        // Releasing the export lets it write all 150000 rows of the recording it started on before
        // the waiting load is shown.
        go = true;
        QVERIFY(WaitForExport(w));
        QCOMPARE(ReadAll(csv).count('\n'), 150001);
        QVERIFY(WaitForLoad(w));
        QCOMPARE(loaded.count(), 1);
        // The single Loaded signal carries the generation returned when the load was asked for.
        QCOMPARE(loaded.at(0).at(0).value<quint64>(), generation);
        QCOMPARE(f.data.NumPoints(), 45);
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvik Reader (") + handed + QLatin1Char(')'));
        QCOMPARE(Control<QLineEdit>(w, u"txtTotalPoints")->text(), QStringLiteral("45"));
    }

    void failedWritesSayWhy_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        // %1 is filled in with the target path, so the message names the file that could not be
        // opened.
        QTest::newRow("CSV") << "csv" << "The CSV file could not be written: cannot open %1: No such file or directory";
        QTest::newRow("picture") << "picture"
                                 << "The picture could not be saved: cannot open %1: No such file or directory";
    }
    void failedWritesSayWhy()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        Fixture f;
        Reader& w = f.Open();
        // The folder "no such folder" is never created, so opening the target must fail. The
        // extension follows the command.
        const QString target = f.PathOf(QStringLiteral("no such folder/out.") + (command == u"csv" ? "csv" : "png"));
        f.platform.saveFileAnswers = {target};
        if (command == u"csv") {
            Control<QAction>(*ChartMenuOf(w).Menu(), u"mnuExportCsv")->trigger();
            QVERIFY(WaitForExport(w));
        } else
            ChartMenuOf(w).SavePictureAction()->trigger();
        // Exactly one critical message titled "Error", and no file left behind.
        QCOMPARE(f.platform.messages.size(), std::size_t(1));
        QCOMPARE(f.platform.messages[0].text, message.arg(target));
        QCOMPARE(f.platform.messages[0].title, QStringLiteral("Error"));
        QCOMPARE(f.platform.messages[0].icon, MessageIcon::Critical);
        QVERIFY(!QFile::exists(target));
    }

    // -------------------------------------------------------------- size

    // Today's geometries at the smallest size; at a larger one the chart
    // takes the room, the figures span its width, the paging row the width
    // the File panel leaves (its slider grows, the total keeps to its right
    // end) and the other panels keep to their edges.
    void panelsKeepToTheirEdges_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("smallest"); // at 780 x 584
        QTest::addColumn<QRect>("larger");   // at 1200 x 800
        // From 780×584 to 1200×800 the window grows by 420 wide and 216 tall. The chart takes
        // both, 768→1188 and 340→556. The panels below move down 216, the slider widens 172→592,
        // the total moves 448→868, and the right-hand panels move 420 keeping their width.
        QTest::newRow("chart") << "Chart" << QRect(6, 6, 768, 340) << QRect(6, 6, 1188, 556);
        QTest::newRow("figures") << "pctStatistics" << QRect(6, 352, 768, 92) << QRect(6, 568, 1188, 92);
        QTest::newRow("page figures") << "txtPageStatistics" << QRect(86, 6, 674, 38) << QRect(86, 6, 1094, 38);
        QTest::newRow("recording figures") << "txtRecordingStatistics" << QRect(86, 48, 674, 38)
                                           << QRect(86, 48, 1094, 38);
        QTest::newRow("navigation") << "pctControls" << QRect(6, 450, 530, 52) << QRect(6, 666, 950, 52);
        QTest::newRow("slider") << "Slider" << QRect(270, 15, 172, 22) << QRect(270, 15, 592, 22);
        QTest::newRow("total") << "txtTotalPoints" << QRect(448, 13, 74, 26) << QRect(868, 13, 74, 26);
        QTest::newRow("file") << "pctGraph" << QRect(542, 450, 232, 52) << QRect(962, 666, 232, 52);
        QTest::newRow("scale") << "pctScale" << QRect(6, 508, 380, 70) << QRect(6, 724, 380, 70);
        QTest::newRow("graph type") << "pctGraphType" << QRect(392, 508, 382, 70) << QRect(812, 724, 382, 70);
    }
    void panelsKeepToTheirEdges()
    {
        QFETCH(QString, control);
        QFETCH(QRect, smallest);
        QFETCH(QRect, larger);
        Fixture f;
        Reader& w = f.Open();
        // The window opens at its minimum size, and its maximum is in effect unlimited.
        QCOMPARE(w.minimumSize(), Reader::kMinimumSize);
        QCOMPARE(w.size(), Reader::kMinimumSize);
        QVERIFY(w.maximumSize().width() > 3000 && w.maximumSize().height() > 3000);
        auto* widget = Control<QWidget>(w, control);
        QCOMPARE(widget->geometry(), smallest);
        w.resize(1200, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(widget->geometry(), larger);
        // The progress of an export and of a load stay over the chart's middle.
        QVERIFY((Control<ProgressOverlay>(w, u"pctExport")->geometry().center() - Control<Chart>(w, u"Chart")->geometry().center()).manhattanLength() <= 2);
        QVERIFY((Control<ProgressOverlay>(w, u"pctLoad")->geometry().center() - Control<Chart>(w, u"Chart")->geometry().center()).manhattanLength() <= 2);
        w.resize(Reader::kMinimumSize);
        QCOMPARE(widget->geometry(), smallest);
        // A request below the minimum is held at the minimum size, with the same layout.
        w.resize(500, 300);
        QCOMPARE(w.size(), Reader::kMinimumSize);
        QCOMPARE(widget->geometry(), smallest);
    }

    // Nothing crowds anything else, at the smallest size and a larger one.
    void panelsDoNotOverlap()
    {
        Fixture f;
        Reader& w = f.Open();
        // At each size every panel lies inside the window and no two panels intersect. A failure
        // names the pair.
        for (const QSize size : {Reader::kMinimumSize, QSize(1500, 1000)}) {
            w.resize(size);
            const QList<QWidget*> parts{Control<Chart>(w, u"Chart"), Control<QFrame>(w, u"pctStatistics"), Control<QFrame>(w, u"pctControls"), Control<QFrame>(w, u"pctGraph"), Control<QFrame>(w, u"pctScale"),
                                        Control<QFrame>(w, u"pctGraphType")};
            for (qsizetype i = 0; i < parts.size(); ++i) {
                QVERIFY(w.rect().contains(parts[i]->geometry()));
                for (qsizetype j = i + 1; j < parts.size(); ++j)
                    QVERIFY2(!parts[i]->geometry().intersects(parts[j]->geometry()),
                             qPrintable(parts[i]->objectName() + QLatin1Char(' ') + parts[j]->objectName()));
            }
        }
    }

    void maximisedWindowIsFilled()
    {
        Fixture f;
        Reader& w = f.Open();
        w.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.isMaximized());
        // Maximised, the frame fills the screen's available area. The right and bottom edges keep
        // a 6-pixel margin, as does the gap between the chart and the figures.
        QTRY_COMPARE(w.frameGeometry(), w.screen()->availableGeometry());
        QCOMPARE(Control<QFrame>(w, u"pctGraphType")->geometry().right() + 1, w.width() - 6);
        QCOMPARE(Control<QFrame>(w, u"pctGraphType")->geometry().bottom() + 1, w.height() - 6);
        QCOMPARE(Control<Chart>(w, u"Chart")->geometry().right() + 1, w.width() - 6);
        QCOMPARE(Control<Chart>(w, u"Chart")->geometry().bottom() + 1 + 6, Control<QFrame>(w, u"pctStatistics")->y());
        // The background pictures fill the window and the figures' strip again.
        const auto* window = w.findChild<QLabel*>(QStringLiteral("imgBackgroundImage0"));
        QVERIFY(window && window->parentWidget() == &w);
        QCOMPARE(window->size(), w.frameGeometry().size());
        // Only labels named imgBackgroundImage… inside the figures strip must match its size.
        for (const QLabel* picture : Control<QFrame>(w, u"pctStatistics")->findChildren<QLabel*>()) {
            if (picture->objectName().startsWith(u"imgBackgroundImage"))
                QCOMPARE(picture->size(), Control<QFrame>(w, u"pctStatistics")->size());
        }
    }

    void placeIsKeptBetweenRuns_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void placeIsKeptBetweenRuns()
    {
        QFETCH(bool, maximised);
        // The fixture is opened with the "Viewer" key, placed at 40,30 900×640 (maximised or not),
        // and checked in a later run. The chart then grows by the window's extra height: 640 − 584
        // + 340 = 396.
        CheckPlaceKeptBetweenRuns<Fixture>([](Fixture& f) -> Reader& { return f.Open(); }, QStringLiteral("Viewer"),
                                           QRect(40, 30, 900, 640), maximised, [](Reader& w) {
                                               // The chart takes what the window grew by.
                                               QCOMPARE(Control<Chart>(w, u"Chart")->height(),
                                                        640 - Reader::kMinimumSize.height() + 340);
                                           });
    }

    // A test names no organisation: the program's own settings keep nothing.
    void placeIsTheProgramsOwn()
    {
        // With no organisation name set, the place stored under "Viewer" keeps nothing.
        QVERIFY(QCoreApplication::organizationName().isEmpty());
        QVERIFY(!WindowPlace::OfApplication(QStringLiteral("Viewer")).Keeps());
    }

    // ---------------------------------------------------------- keyboard

    void keyboardFollowsTheLayout()
    {
        Fixture f;
        Reader& w = f.Open();
        ShowActive(w);
        // The slider has the focus when the window opens. The walk then starts from the page
        // figures.
        QCOMPARE(QApplication::focusWidget(), Control<QSlider>(w, u"Slider"));
        Control<QPlainTextEdit>(w, u"txtPageStatistics")->setFocus();
        // The scale options are one stop: the one selected.
        const QList<QWidget*> order{Control<QPlainTextEdit>(w, u"txtPageStatistics"), Control<QPlainTextEdit>(w, u"txtRecordingStatistics"), Control<QLineEdit>(w, u"txtCurrentPosition"), Control<NavigationButton>(w, u"cmdFirst"),
                                    Control<NavigationButton>(w, u"cmdPrevious"),       Control<NavigationButton>(w, u"cmdNext"),                Control<NavigationButton>(w, u"cmdLast"),            Control<QSlider>(w, u"Slider"),
                                    Control<QLineEdit>(w, u"txtTotalPoints"),    Control<HoverButton>(w, u"cmdLoad"),                Control<HoverButton>(w, u"cmdPrintChart"),      Control<HoverButton>(w, u"cmdExit"),
                                    Control<QRadioButton>(w, u"opt1X"),             Control<HoverButton>(w, u"cmdLineChart"),           Control<HoverButton>(w, u"cmd3DLineChart"),     Control<HoverButton>(w, u"cmdBarChart"),
                                    Control<HoverButton>(w, u"cmd3DBarChart"),     Control<QPlainTextEdit>(w, u"txtPageStatistics")};
        // The order wraps from the last 3D bar button back to the page figures. Of the scale
        // options only opt1X is a stop.
        WalkTabOrder(order);
    }

    void altLetterPressesEachButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("key");
        QTest::newRow("Load") << "cmdLoad" << "Load" << int(Qt::Key_O);
        QTest::newRow("Print") << "cmdPrintChart" << "Print" << int(Qt::Key_P);
        QTest::newRow("Exit") << "cmdExit" << "Exit" << int(Qt::Key_X);
        QTest::newRow("Line Chart") << "cmdLineChart" << "Line Chart" << int(Qt::Key_L);
        QTest::newRow("3D Line Chart") << "cmd3DLineChart" << "3D Line Chart" << int(Qt::Key_3);
        QTest::newRow("Bar Chart") << "cmdBarChart" << "Bar Chart" << int(Qt::Key_B);
        QTest::newRow("3D Bar Chart") << "cmd3DBarChart" << "3D Bar Chart" << int(Qt::Key_D);
    }
    void altLetterPressesEachButton()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(int, key);
        Fixture f;
        Reader& w = f.Open();
        ShowActive(w);
        // The caption must match before the Alt+letter is tried.
        auto* pressed = Control<HoverButton>(w, button);
        QCOMPARE(pressed->text(), caption);
        // The button's work is not wanted here, only that the key reaches it.
        pressed->disconnect(SIGNAL(Pressed()));
        // The key is sent with the recording figures focused, so reaching the button needs the
        // Alt+letter and not the focus.
        PressWithAltLetter(w, Control<QPlainTextEdit>(w, u"txtRecordingStatistics"), pressed, key);
    }

    // Each scale option is named by its label, which is read once.
    void optionsAreNamedByTheirLabels()
    {
        Fixture f;
        Reader& w = f.Open();
        const std::pair<QRadioButton*, QLabel*> options[] = {
            {Control<QRadioButton>(w, u"optHalfX"), Control<QLabel>(w, u"lblHalfX")}, {Control<QRadioButton>(w, u"opt1X"), Control<QLabel>(w, u"lbl1X")}, {Control<QRadioButton>(w, u"opt60X"), Control<QLabel>(w, u"lbl60X")}, {Control<QRadioButton>(w, u"opt3600X"), Control<QLabel>(w, u"lbl3600X")}};
        for (const auto& [option, label] : options) {
            // Each option's accessible name is its label's text, and the label's buddy points back
            // to the option.
            QCOMPARE(QAccessible::queryAccessibleInterface(option)->text(QAccessible::Name), label->text());
            QCOMPARE(label->buddy(), option);
        }
        // Screen readers are given the chart's role as a chart.
        QCOMPARE(QAccessible::queryAccessibleInterface(Control<Chart>(w, u"Chart"))->role(), QAccessible::Chart);
    }
};

QTEST_MAIN(TestReaderDesktop)
#include "tst_readerdesktop.moc"
