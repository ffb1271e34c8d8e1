// The windows together: the main window asks, the application opens. Each
// of the viewer, the settings dialog and the About box opens once and is
// brought back, all three close with the main window, a saved setting
// reaches the main window at once, a recording named on the command line is
// loaded once, and both windows share one plot-file dialog.

#include "../viewer/RecordingFiles.h"
#include "../viewer/ViewerWindow.h"
#include "BrokerFixture.h"
#include "application/DesktopApp.h"
#include "monitor/Geiger.h"
#include "platform/fakes/FakePlatform.h"
#include "settings/frmSettings.h"
#include "shell/frmAbout.h"
#include "shell/frmSplashScreen.h"
#include "viewer/Reader.h"
#include "widgets/HoverButton.h"
#include "widgets/chart/Chart.h"

#include "support/Controls.h"
#include "support/FileBytes.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace halvik;
using namespace halvik::testing;

namespace {

constexpr auto& ReadBytes = testing::FileBytes;

// Runs the deferred deletions queued so far, so a QPointer to a window closed with deleteLater
// reads null afterwards.
void ProcessDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The open top-level windows of one kind.
template <typename Window>
QList<Window*> Open()
{
    // Hidden windows are left out, so a window that was closed but is not yet deleted is not
    // counted.
    QList<Window*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // qobject_cast yields null for top-level widgets of other kinds, which skips them.
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            found << window;
    }
    return found;
}

// Every title a viewer window takes, in order: a load that reads a file
// names it in the title.
class ViewerTitles : public QObject {
public:
    // The filter sits on the whole application, so it also sees viewers made after this object
    // exists. Only titles set after construction are recorded.
    ViewerTitles() { qApp->installEventFilter(this); }
    ~ViewerTitles() override { qApp->removeEventFilter(this); }
    QStringList titles;

protected:
    // Only watches: it falls through to the base filter, so no event is swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange) {
            // Title changes of other windows, such as the main window, are not recorded.
            if (auto* viewer = qobject_cast<Reader*>(watched))
                titles << viewer->windowTitle();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Halvik on a pretend machine with a counter on COM1, its main window made
// as the splash screen would make it.
struct AppFixture {
    // COM1 is made available before CreateMainWindow, so the new main window finds a port.
    // Messages from start-up are cleared, so a test counts only its own.
    AppFixture()
    {
        platform.SetPortAvailable(1);
        main = app.CreateMainWindow();
        main->show();
        platform.messages.clear();
    }
    // The body runs before the members are destroyed, so windows queued for deletion go while app
    // and platform still exist.
    ~AppFixture() { ProcessDeletes(); }

    // The working recording beside the program; the Viewer command opens this file.
    QString Working() const { return platform.ProgramDirectory() + QStringLiteral("/Temp.Rdx"); }
    // Fails with qFatal rather than QVERIFY, because QVERIFY can only return from a function
    // returning void.
    QString Recording(const QString& name, int records) const
    {
        const QString path = platform.ProgramDirectory() + QLatin1Char('/') + name;
        if (!WriteText(path, RecordingText(1, Numbered(records))))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    void Press(const char* button) { Click(*main, QString::fromLatin1(button)); }
    // Clicks only when the session is stopped, so a running session is left as it is.
    void Start()
    {
        if (!main->Session().IsRunning())
            Click(*main, u"cmdStart");
    }
    // A tick on which `count` arrived, a second after the one before.
    void Tick(int count)
    {
        // Moves the fake clock on before the bytes arrive, so the tick sees the time pass.
        platform.serial->Advance(1000);
        // The count goes low byte first: 300 is sent as 0x2C then 0x01. Counts above 65535 lose
        // their high bits.
        const char bytes[2] = {char(count & 0xFF), char((count >> 8) & 0xFF)};
        platform.Feed(main->Session().PortNumber(), QByteArray(bytes, 2));
        (void)main->Session().Tick();
    }

    // Members are built in declaration order, so platform exists before app is built from it and
    // is destroyed after it.
    FakePlatform platform;
    DesktopApp app{platform};
    Geiger* main = nullptr;
};

} // namespace

class tst_DesktopApp : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function, so windows left queued for deletion do not reach the next
    // test.
    void cleanup() { ProcessDeletes(); }

    // Each row names a command button; the same checks run for all three windows.
    void commandOpensItsWindowOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Viewer") << "cmdViewer";
        QTest::newRow("Settings") << "cmdSettings";
        QTest::newRow("About") << "cmdAbout";
    }
    void commandOpensItsWindowOnce()
    {
        QFETCH(QString, button);
        AppFixture f;
        f.Press(qPrintable(button));
        const auto opened = [&]() -> QWidget* {
            if (button == QLatin1String("cmdViewer"))
                return f.app.Viewer();
            if (button == QLatin1String("cmdSettings"))
                return f.app.SettingsWindow();
            return f.app.AboutBox();
        };
        // Held in a QPointer, so the test can see when the window is deleted.
        QPointer<QWidget> first = opened();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QVERIFY(first->isWindow());
        // A modal window would block the main window while it is open.
        QVERIFY(!first->isModal());
        // Parented to the main window, so it closes with it.
        QCOMPARE(first->parentWidget(), f.main);

        first->showMinimized();
        f.Press(qPrintable(button));
        QCOMPARE(opened(), first.data());
        QVERIFY(!first->isMinimized());
        // Across all three kinds only one window is open, so a second press opens nothing new.
        QCOMPARE(Open<Reader>().size() + Open<frmSettings>().size() + Open<frmAbout>().size(), 1);

        // Closed, it opens afresh, even before the closed one is deleted.
        first->close();
        // The closed window is still alive here, and the app must not hand it back.
        f.Press(qPrintable(button));
        QVERIFY(opened() != first.data());
        QVERIFY(opened()->isVisible());
        // Once deletions run, the closed window is gone and nothing refers to it.
        ProcessDeletes();
        QVERIFY(first.isNull());
    }

    void otherWindowsCloseWithTheMainWindow()
    {
        AppFixture f;
        QPointer<Reader> viewer = f.app.OpenViewer();
        QPointer<frmSettings> settings = f.app.OpenSettings();
        QPointer<frmAbout> about = f.app.OpenAbout();
        QVERIFY(viewer && settings && about);
        // Closing the main window is accepted; the other windows then go with it.
        QVERIFY(f.main->close());
        // Deletion may be deferred, so it is run before the pointers are checked.
        ProcessDeletes();
        QVERIFY(viewer.isNull());
        QVERIFY(settings.isNull());
        QVERIFY(about.isNull());
    }

    void viewerCommand()
    {
        AppFixture f;
        Click(*f.main, u"cmdStart");
        QVERIFY(f.main->Session().IsRunning());

        Click(*f.main, u"cmdViewer");
        // The Viewer command stops acquisition before the viewer opens.
        QVERIFY(!f.main->Session().IsRunning());
        QCOMPARE(Open<Reader>().size(), 1);
        Reader* viewer = Open<Reader>().front();
        QCOMPARE(viewer, f.app.Viewer());
        // Loading runs in the background, so the data is checked only after it ends.
        QVERIFY(WaitForLoad(*viewer));
        QCOMPARE(viewer->Data().DataFile(), f.Working());
        // No tick has run, so the working file holds no records.
        QCOMPARE(viewer->Data().NumPoints(), 0);

        // Open already: brought to the front, not loaded again.
        QVERIFY(WriteText(f.Working(), RecordingText(1, Numbered(100))));
        Click(*f.main, u"cmdViewer");
        QCOMPARE(Open<Reader>(), QList<Reader*>{viewer});
        QCOMPARE(viewer->Data().NumPoints(), 0);

        // Closed: the next Viewer makes a new window on the file as it is now.
        Click(*viewer, u"cmdExit");
        // The exit button closes the viewer; once deletions run, none is open.
        ProcessDeletes();
        QVERIFY(Open<Reader>().isEmpty());
        Click(*f.main, u"cmdViewer");
        QCOMPARE(Open<Reader>().size(), 1);
        QVERIFY(WaitForLoad(*Open<Reader>().front()));
        QCOMPARE(Open<Reader>().front()->Data().NumPoints(), 100);
        // The total shown in the window agrees with the loaded data.
        QCOMPARE(Control<QLineEdit>(*Open<Reader>().front(), u"txtTotalPoints")->text(), QStringLiteral("100"));
    }

    void settingsSavedInTheDialogTakeEffectAtOnce()
    {
        AppFixture f;
        Click(*f.main, u"cmdViewer");
        Reader* viewer = f.app.Viewer();
        QVERIFY(viewer);
        // Taken before the save, so the open viewer can be checked unchanged afterwards.
        const QColor viewerBackdrop = Control<Chart>(*viewer, u"Chart")->Color(Chart::ColorPart::Backdrop);
        Click(*f.main, u"cmdSettings");
        frmSettings* dialog = f.app.SettingsWindow();
        QVERIFY(dialog);
        // Defaults come first, so settings saved by earlier tests do not matter.
        Click(*dialog, u"cmdDefaults");
        Click(*dialog, u"cmdAlarmOnOff");
        Click(*dialog, u"optCPS");
        Control<QLineEdit>(*dialog, u"txtAlarm")->setText(QStringLiteral("50"));
        Control<QLineEdit>(*dialog, u"txtChartTitle")->setText(QStringLiteral("Bench 4"));
        // The colour dialog answers 255 once; the check below shows it becomes pure red on the
        // main chart.
        f.platform.colorAnswers = {std::int32_t(255)};
        Click(*dialog, u"cmdChartColor");
        // Cleared after the colour dialog, so the only message counted is the one from Save.
        f.platform.messages.clear();
        Click(*dialog, u"cmdSave");
        QCOMPARE(f.platform.messages.size(), std::size_t(1));
        QCOMPARE(f.platform.messages[0].text, QStringLiteral("Settings saved."));
        // The main window follows at once; the open viewer keeps its colours.
        QCOMPARE(Control<Chart>(*f.main, u"MSChart")->TitleText(), QStringLiteral("Bench 4"));
        QCOMPARE(Control<Chart>(*f.main, u"MSChart")->Color(Chart::ColorPart::Backdrop), QColor(255, 0, 0));
        QCOMPARE(Control<Chart>(*viewer, u"Chart")->Color(Chart::ColorPart::Backdrop), viewerBackdrop);

        f.Start();
        // 50 counts with the alarm set to 50 in counts per second: reaching the threshold is
        // enough to raise it.
        f.Tick(50);
        QVERIFY(Control<QFrame>(*f.main, u"pctAlarm")->isVisibleTo(f.main));
        QCOMPARE(Control<QLabel>(*f.main, u"lblAlarm")->text(), QStringLiteral("Peak Value Reached"));
        QVERIFY(f.platform.sound->commands.contains(QStringLiteral("Play")));
        // One count below the threshold clears the alarm again.
        f.Tick(49);
        QVERIFY(!Control<QFrame>(*f.main, u"pctAlarm")->isVisibleTo(f.main));

        // Opened again after its Save: a new dialog, and a second Save
        // still reaches the main window, once.
        ProcessDeletes();
        Click(*f.main, u"cmdSettings");
        dialog = f.app.SettingsWindow();
        QVERIFY(dialog);
        Control<QLineEdit>(*dialog, u"txtChartTitle")->setText(QStringLiteral("Bench 5"));
        f.platform.messages.clear();
        Click(*dialog, u"cmdSave");
        // A single message shows this Save was handled once, not once per dialog ever opened.
        QCOMPARE(f.platform.messages.size(), std::size_t(1));
        QCOMPARE(Control<Chart>(*f.main, u"MSChart")->TitleText(), QStringLiteral("Bench 5"));
    }

    void plotFileLoadsOnce_data()
    {
        QTest::addColumn<QString>("when");
        // In the start-up and running rows the viewer is new, so it first takes the plain title,
        // then the one naming the file.
        QTest::addColumn<QStringList>("titles"); // the viewer's, from the request on; %1 is the file

        QTest::newRow("named at start-up") << "start-up" << QStringList{"Halvik", "Halvik Reader (%1)"};
        QTest::newRow("while acquisition runs") << "running" << QStringList{"Halvik", "Halvik Reader (%1)"};
        QTest::newRow("viewer open on the working file") << "viewer open" << QStringList{"Halvik Reader (%1)"};
    }
    // Builds its own app rather than an AppFixture, because the start-up row must go through Start
    // and the splash screen before any main window exists.
    void plotFileLoadsOnce()
    {
        QFETCH(QString, when);
        QFETCH(QStringList, titles);

        FakePlatform platform;
        platform.SetPortAvailable(1);
        DesktopApp app(platform);
        const QString file = platform.ProgramDirectory() + QStringLiteral("/Morning.Rdx");
        QVERIFY(WriteText(file, RecordingText(1, Numbered(90))));
        // In the other rows the list is cleared just before the request, so titles from opening on
        // the working file are not counted.
        ViewerTitles seen;

        if (when == QLatin1String("start-up")) {
            QPointer<frmSplashScreen> splash = app.Start(file);
            QVERIFY(splash);
            QVERIFY(!app.MainWindow());
            // The splash timer's tick makes the main window, which opens the file named at start.
            testing::Tick(*splash, u"Timer");
            QVERIFY(app.MainWindow() && app.MainWindow()->isVisible());
        } else {
            app.CreateMainWindow()->show();
            if (when == QLatin1String("running"))
                Click(*app.MainWindow(), u"cmdStart");
            if (when == QLatin1String("viewer open"))
                QVERIFY(WaitForLoad(*app.OpenViewer()));
            seen.titles.clear();
            app.OpenPlotFile(file);
        }

        QCOMPARE(Open<Reader>().size(), 1);
        Reader* viewer = app.Viewer();
        QVERIFY(viewer && viewer->isVisible());
        QVERIFY(WaitForLoad(*viewer));
        // Acquisition goes on: only the Viewer command stops it.
        QCOMPARE(app.MainWindow()->Session().IsRunning(), when == QLatin1String("running"));
        QCOMPARE(viewer->Data().DataFile(), file);
        QCOMPARE(viewer->Data().NumPoints(), 90);
        QCOMPARE(Control<QLineEdit>(*viewer, u"txtTotalPoints")->text(), QStringLiteral("90"));
        QStringList expected;
        // The file is written into each title in native separator form.
        for (const QString& title : titles)
            expected << title.arg(QDir::toNativeSeparators(file));
        QCOMPARE(seen.titles, expected);
    }

    // A file handed over by a second start opens in the viewer while the
    // recording goes on; one that cannot be read changes nothing but the
    // viewer's notice.
    void aHandedOverFileLeavesTheRecordingRunning_data()
    {
        // "device" and "missing" are paths that cannot be read as a recording; "folder" is the
        // program directory itself.
        QTest::addColumn<QString>("handed");  // "recording", "device", "missing", "folder"
        QTest::addColumn<bool>("viewerOpen"); // on another recording before
        QTest::newRow("a recording") << "recording" << false;
        QTest::newRow("a recording, the viewer open") << "recording" << true;
        QTest::newRow("a device") << "device" << false;
        QTest::newRow("a device, the viewer open") << "device" << true;
        QTest::newRow("a missing file, the viewer open") << "missing" << true;
        QTest::newRow("a folder, the viewer open") << "folder" << true;
    }
    void aHandedOverFileLeavesTheRecordingRunning()
    {
        QFETCH(QString, handed);
        QFETCH(bool, viewerOpen);
        AppFixture f;
        const QString before = f.Recording(QStringLiteral("Before.Rdx"), 30);
        QString file = f.Recording(QStringLiteral("Handed.Rdx"), 45);
        if (handed == QLatin1String("device"))
            file = QStringLiteral("/dev/zero");
        else if (handed == QLatin1String("missing"))
            file = f.platform.ProgramDirectory() + QStringLiteral("/Gone.Rdx");
        else if (handed == QLatin1String("folder"))
            file = f.platform.ProgramDirectory();
        // Only a real recording is expected to load; every other case must leave the viewer as it
        // was.
        const bool readable = handed == QLatin1String("recording");
        // Shown as the splash screen shows it: hand-overs wait for that.
        QPointer<frmSplashScreen> splash = f.app.Start();
        QVERIFY(splash);
        testing::Tick(*splash, u"Timer");
        // In these rows a viewer is first loaded with a 30-record recording, which an unreadable
        // hand-over must not replace.
        if (viewerOpen) {
            Reader* viewer = f.app.OpenPlotFile(before);
            QVERIFY(viewer && WaitForLoad(*viewer));
        }
        f.Start();
        f.Tick(7);
        // The working file's size before the hand-over, to show that recording goes on after it.
        const QByteArray recorded = ReadBytes(f.Working());

        f.app.OpenFromAnotherInstance(file);
        // The hand-over does not stop acquisition, unlike the Viewer command.
        QVERIFY(f.main->Session().IsRunning());
        f.Tick(9);
        QVERIFY2(ReadBytes(f.Working()).size() > recorded.size(), "the next record is written");
        Reader* viewer = f.app.Viewer();
        QVERIFY(viewer && viewer->isVisible());
        QVERIFY(WaitForLoad(*viewer));
        // A good recording loads, with no notice under the "load" key.
        if (readable) {
            QCOMPARE(viewer->Data().DataFile(), file);
            QCOMPARE(viewer->Data().NumPoints(), 45);
            QCOMPARE(Control<NoticeStrip>(*viewer, u"lblNotice")->Notice(QStringLiteral("load")), QString());
            return;
        }
        // The notice names the file in native form; on failure the message shows the whole notice.
        QVERIFY2(Control<NoticeStrip>(*viewer, u"lblNotice")->Notice(QStringLiteral("load")).contains(QDir::toNativeSeparators(file)),
                 qPrintable(Control<NoticeStrip>(*viewer, u"lblNotice")->Notice()));
        // The earlier recording, its 30 points and its title all stay.
        if (viewerOpen) {
            QCOMPARE(viewer->Data().DataFile(), before);
            QCOMPARE(viewer->Data().NumPoints(), 30);
            QCOMPARE(viewer->windowTitle(), QStringLiteral("Halvik Reader (%1)").arg(QDir::toNativeSeparators(before)));
        }
    }

    // A viewer opening on a long working recording shows itself with the
    // progress of its first load. Meanwhile the Viewer command makes no
    // second viewer, and a recording handed over is read in place of that
    // load, which is never shown.
    void viewerStillLoadingAsItOpensIsTheViewer()
    {
        AppFixture f;
        // One header line and 8-byte records until the data reaches 2 << 20 = 2097152 bytes:
        // 262144 records, 2097155 bytes in all.
        QByteArray large = "1\r\n";
        while (large.size() < (2 << 20))
            large += "7,.052\r\n";
        QVERIFY(WriteText(f.Working(), large));
        const QString handed = f.Recording(QStringLiteral("Handed.Rdx"), 45);
        std::atomic<bool> hold{true};
        // The second hook spins until hold is cleared, keeping the first load unfinished while the
        // test acts. hold is atomic because the test thread clears it while the hook spins.
        f.app.SharedViewerData().SetLoadHooks({{}, [&hold] {
                                                   while (hold)
                                                       QThread::msleep(1);
                                               }});
        // On any early return from a failed check, the load is released and the hooks removed, so
        // later loads of the shared data do not stop.
        const auto release = qScopeGuard([&] {
            hold = false;
            f.app.SharedViewerData().SetLoadHooks({});
        });
        // Fires only while an event loop runs, such as inside qWaitFor.
        QTimer::singleShot(20000, [&] { hold = false; }); // never left waiting

        f.Press("cmdViewer");
        // Made after the press, so only titles set from here on are recorded.
        ViewerTitles seen;
        QCOMPARE(Open<Reader>().size(), 1);
        Reader* viewer = f.app.Viewer();
        QVERIFY(viewer && viewer->isVisible());
        // The progress overlay proves the viewer is shown while its first load is still held.
        QVERIFY(QTest::qWaitFor([&] { return Control<ProgressOverlay>(*viewer, u"pctLoad")->isVisible(); }, 15000));
        QVERIFY(viewer->IsLoading());
        f.Press("cmdViewer");
        QCOMPARE(f.app.Viewer(), viewer);
        // A plot file handed over during the load goes to the same viewer.
        QCOMPARE(f.app.OpenPlotFile(handed), viewer);
        QCOMPARE(Open<Reader>().size(), 1);
        // Releases the held load.
        hold = false;
        QVERIFY(WaitForLoad(*viewer));

        QCOMPARE(Open<Reader>(), QList<Reader*>{viewer});
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->Data().DataFile(), handed);
        QCOMPARE(viewer->Data().NumPoints(), 45);
        const QString title = QStringLiteral("Halvik Reader (%1)").arg(QDir::toNativeSeparators(handed));
        QCOMPARE(viewer->windowTitle(), title);
        // Only the handed file's title ever appears; the working file's load never named the
        // window.
        QCOMPARE(seen.titles, QStringList{title});
        QCOMPARE(Control<NoticeStrip>(*viewer, u"lblNotice")->Notice(QStringLiteral("load")), QString());
    }

    void startWithoutAFileOpensNoViewer()
    {
        FakePlatform platform;
        platform.SetPortAvailable(1);
        DesktopApp app(platform);
        QPointer<frmSplashScreen> splash = app.Start();
        testing::Tick(*splash, u"Timer");
        ProcessDeletes();
        // The splash screen is deleted once it has made the main window.
        QVERIFY(splash.isNull());
        QVERIFY(app.MainWindow()->isVisible());
        // Without a file named at start, no viewer is made.
        QVERIFY(!app.Viewer());
        QVERIFY(Open<Reader>().isEmpty());
    }

    void bothWindowsShareThePlotFileDialog()
    {
        AppFixture f;
        const QString saved = f.platform.ProgramDirectory() + QStringLiteral("/Noon.Rdx");
        // The next save dialog answers with this path.
        f.platform.saveFileAnswers = {saved};
        Click(*f.main, u"cmdSaveAs");
        // The shared dialog remembers the name chosen from the main window.
        QCOMPARE(f.app.FileDialog().LastFileName(), saved);

        Reader* viewer = f.app.OpenViewer();
        // The open dialog is cancelled, so only its starting name matters here.
        f.platform.openFileAnswers = {std::nullopt};
        Click(*viewer, u"cmdLoad");
        QCOMPARE(f.platform.openFileRequests.size(), std::size_t(1));
        // The viewer's open dialog starts at the name saved from the main window.
        QCOMPARE(f.platform.openFileRequests[0].initialFileName, saved);

        // And back: a file loaded in the viewer is where Save As starts.
        const QString loaded = f.Recording(QStringLiteral("Evening.Rdx"), 5);
        f.platform.openFileAnswers = {loaded};
        Click(*viewer, u"cmdLoad");
        // Cancelled: only the request's starting name is checked.
        f.platform.saveFileAnswers = {std::nullopt};
        Click(*f.main, u"cmdSaveAs");
        // The last save request starts at the file the viewer loaded.
        QCOMPARE(f.platform.saveFileRequests.back().initialFileName, loaded);
    }

    void theWindowPublishesWhatItRecords()
    {
        using namespace brokertest;
        // Needs the broker program; without it the test is skipped, not failed.
        if (FindTool(QStringLiteral("mosquitto")).isEmpty())
            QSKIP("mosquitto is not installed (scripts/setup installs it)");
        QTemporaryDir dir;
        Broker broker(dir.path());
        QVERIFY(broker.Start());
        // Listens on the configured topic with "/reading" added, where readings are expected.
        Subscriber subscriber(broker.Port(), {QStringLiteral("halvik/desk/reading")});
        QVERIFY(subscriber.Start());
        const QString conf = dir.filePath(QStringLiteral("publish.conf"));
        // A publishing configuration pointing at the local broker on its port.
        QVERIFY(WriteFile(conf, QStringLiteral("[General]\nurl=mqtt://127.0.0.1:%1\ntopic=halvik/desk\n")
                                    .arg(broker.Port())
                                    .toUtf8()));

        FakePlatform platform;
        platform.SetPortAvailable(1);
        DesktopApp app(platform, conf);
        Geiger* main = app.CreateMainWindow();
        QVERIFY(app.Publishing());
        // Waits for the link indicator to report publishing before recording starts.
        QTRY_VERIFY_WITH_TIMEOUT(Control<QLabel>(*main, u"pctLink")->toolTip().contains(QStringLiteral("publishing")), 10000);
        Click(*main, u"cmdStart");
        // 300 needs the high byte, so both bytes of the encoding are exercised.
        for (int count : {5, 300, 7}) {
            platform.serial->Advance(1000);
            const char bytes[2] = {char(count & 0xFF), char((count >> 8) & 0xFF)};
            platform.Feed(1, QByteArray(bytes, 2));
            (void)main->Session().Tick();
        }
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.Messages().size(), 3, 10000);
        // The first line is the header, so reading i is on line i + 1; trimmed drops the carriage
        // return before splitting.
        const QList<QByteArray> lines = ReadBytes(main->TempFileName()).split('\n');
        for (int i = 0; i < 3; ++i) {
            const QJsonObject reading = QJsonDocument::fromJson(subscriber.Messages()[i].payload).object();
            const QList<QByteArray> fields = lines[i + 1].trimmed().split(',');
            // Readings are numbered from 1 in the order they were recorded.
            QCOMPARE(reading.value(QStringLiteral("seq")).toInteger(), i + 1);
            QCOMPARE(reading.value(QStringLiteral("counts")).toDouble(), fields[0].toDouble());
            QCOMPARE(reading.value(QStringLiteral("dose")).toDouble(), fields[1].toDouble());
        }
        // Closed and deleted while app and platform still exist, before the locals go in reverse
        // order.
        main->close();
        ProcessDeletes();
    }
};

QTEST_MAIN(tst_DesktopApp)
#include "tst_desktopapp.moc"
