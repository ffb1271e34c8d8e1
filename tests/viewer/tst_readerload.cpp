// The viewer's load on its own thread: files that are no recordings fail at
// once, a long load shows its progress and can be cancelled while the
// windows go on, a load refused for want of memory says so, closing the
// window during a load stops it and shows nothing, and loading again during
// a load reads the newest file.

#include "RecordingFiles.h"
#include "ViewerWindow.h"
#include "platform/fakes/FakePlatform.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "viewer/NavigationButton.h"
#include "viewer/Reader.h"
#include "widgets/HoverButton.h"
#include "widgets/NoticeStrip.h"
#include "widgets/PlotFileDialog.h"
#include "widgets/WindowKit.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace halvik;
using namespace halvik::testing;
using namespace std::chrono_literals;

namespace {

// Frees a test from a load that never comes back: after a while `rescue`
// runs on a thread of its own (it lets the load go on or stops it); if the
// test still has not gone on after as long again, the run ends with a
// message instead of hanging.
class Watchdog {
public:
    explicit Watchdog(std::function<void()> rescue, std::chrono::seconds after = 20s)
        : m_thread([this, rescue = std::move(rescue), after] {
            std::unique_lock lock(m_mutex);
            if (m_done.wait_for(lock, after, [this] { return m_finished; }))
                return;
            m_fired = true;
            rescue();
            if (!m_done.wait_for(lock, after, [this] { return m_finished; }))
                qFatal("a viewer load hangs");
        })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    [[nodiscard]] bool Fired() const { return m_fired; }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

// A viewer on a working recording of 100 Minute records, 1 to 100.
struct LoadFixture {
    LoadFixture()
    {
        if (WriteSettingsFile(SettingsFilePath(platform.ProgramDirectory()), SettingsRecord::Defaults()).Failed())
            qFatal("cannot write the settings file");
        working = WriteFile(QStringLiteral("Temp.Rdx"), RecordingText(2, Numbered(100)));
        OpenViewer(window, platform, data, fileDialog, working);
        caption = window->windowTitle();
    }
    ~LoadFixture() { delete window.data(); }

    QString PathOf(const QString& name) const { return platform.ProgramDirectory() + QLatin1Char('/') + name; }
    QString WriteFile(const QString& name, const QByteArray& text) const
    {
        const QString path = PathOf(name);
        if (!WriteText(path, text))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Records enough for many blocks of the reader: about `megabytes` MB.
    QString WriteLarge(const QString& name, int megabytes) const
    {
        return WriteFile(name, LargeRecordingText(megabytes));
    }

    // Load, choosing `path`; Load waits for it to be shown.
    void AskToLoad(const QString& path)
    {
        platform.openFileAnswers = {path};
        Click(*window, u"cmdLoad");
    }
    void Load(const QString& path)
    {
        AskToLoad(path);
        if (!WaitForLoad(*window))
            qFatal("the load of %s did not end", qPrintable(path));
    }

    QStringList Rows()
    {
        QStringList texts;
        for (int row = 1; row <= Control<Chart>(*window, u"Chart")->RowCount(); ++row) {
            Control<Chart>(*window, u"Chart")->SetRow(row);
            texts << Control<Chart>(*window, u"Chart")->Data();
        }
        return texts;
    }

    // The working recording is still the one shown, from its first page.
    void VerifyWorkingRecordingShown()
    {
        QCOMPARE(data.NumPoints(), 100);
        QCOMPARE(data.FileTimeMode(), 2);
        QCOMPARE(window->windowTitle(), caption);
        QVERIFY(Control<QRadioButton>(*window, u"opt1X")->isChecked());
        QCOMPARE(Control<QLineEdit>(*window, u"txtTotalPoints")->text(), QStringLiteral("100"));
        QCOMPARE(Control<QLineEdit>(*window, u"txtCurrentPosition")->text(), QStringLiteral("0-60"));
        QCOMPARE(Rows().first(), QStringLiteral("1"));
        QCOMPARE(Rows().last(), QStringLiteral("60"));
        QVERIFY(!window->IsLoading());
        QVERIFY(Control<ProgressOverlay>(*window, u"pctLoad")->isHidden());
    }

    FakePlatform platform;
    ViewerData data;
    PlotFileDialog fileDialog;
    QPointer<Reader> window;
    QString working;
    QString caption;
};

// The next loads stop after their first block until `during` has run, once
// the progress shows; then the loads go on.
struct HeldLoad {
    explicit HeldLoad(LoadFixture& fixture)
        : f(fixture)
    {
        f.data.SetLoadHooks({{}, [this] {
                                 while (hold)
                                     std::this_thread::sleep_for(1ms);
                             }});
    }
    ~HeldLoad() { f.data.SetLoadHooks({}); }

    // Runs `load` (which asks for a load), `during` once its progress shows,
    // and waits until the loads asked for are shown. False when the progress
    // never showed.
    bool Run(const std::function<void()>& load, const std::function<void()>& during)
    {
        const Watchdog watchdog([this] { hold = false; });
        load();
        const bool shown = QTest::qWaitFor([this] { return f.window && Control<ProgressOverlay>(*f.window, u"pctLoad")->isVisible(); }, 15000);
        if (shown)
            during();
        hold = false;
        if (f.window && !WaitForLoad(*f.window))
            return false;
        return shown && !watchdog.Fired();
    }

    LoadFixture& f;
    std::atomic<bool> hold{true};
};

// Drags `path` over the window and drops it there.
void Drop(Reader& window, const QString& path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
}

// Closed windows are deleted later; this is later.
void ProcessDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestReaderLoad : public QObject {
    Q_OBJECT

private slots:
    // Chosen under "All Files" or dropped, a FIFO, a device or a folder
    // fails at once as a file that cannot be opened does: the recording
    // shown stays, only DataFile takes the name. Nothing waits for a writer
    // or reads an endless device.
    void notARecordingFailsAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("a FIFO") << QStringLiteral("fifo") << false;
        QTest::newRow("a FIFO dropped") << QStringLiteral("fifo") << true;
        QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero") << false;
        QTest::newRow("/dev/zero dropped") << QStringLiteral("/dev/zero") << true;
        QTest::newRow("a folder") << QStringLiteral("folder") << false;
    }

    void notARecordingFailsAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(bool, dropped);
        LoadFixture f;
        Reader& w = *f.window;
        QString path = kind;
        if (kind == u"fifo") {
#ifdef Q_OS_UNIX
            path = f.PathOf(QStringLiteral("pipe.Rdx"));
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
#else
            QSKIP("no FIFOs here");
#endif
        } else if (kind == u"folder") {
            path = f.platform.ProgramDirectory();
        }
        if (!QFileInfo::exists(path))
            QSKIP("no such device here");

        const Watchdog watchdog([&] {
#ifdef Q_OS_UNIX
            // A reader waiting to open the FIFO goes on once a writer comes and goes.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
#endif
            QMetaObject::invokeMethod(&w, [&w] { Click(w, u"cmdCancelLoad"); }, Qt::QueuedConnection);
        }, 10s);
        if (dropped) {
            Drop(w, path);
            QVERIFY(WaitForLoad(w));
        } else {
            f.Load(path);
        }
        QVERIFY(!watchdog.Fired());
        QCOMPARE(f.data.DataFile(), path);
        f.VerifyWorkingRecordingShown();
        QVERIFY(Control<NoticeStrip>(w, u"lblNotice")->isHidden());
    }

    // A load that takes a while shows a progress bar with Cancel over the
    // chart; the window answers meanwhile, and Cancel (or Escape) keeps the
    // recording shown as a failed load does.
    void cancelledLoadKeepsTheRecording_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelledLoadKeepsTheRecording()
    {
        QFETCH(bool, escape);
        LoadFixture f;
        Reader& w = *f.window;
        const QString large = f.WriteLarge(QStringLiteral("large.Rdx"), 4);
        const QRect loadButton = Control<HoverButton>(w, u"cmdLoad")->geometry();
        const QRect chart = Control<Chart>(w, u"Chart")->geometry();
        HeldLoad held(f);
        QString label;
        QString pageWhileLoading;
        bool progressInRange = false;
        const bool ran = held.Run([&] { f.AskToLoad(large); }, [&] {
            QVERIFY(w.IsLoading());
            QVERIFY(chart.contains(Control<ProgressOverlay>(w, u"pctLoad")->geometry()));
            QVERIFY(Control<QProgressBar>(w, u"prgLoad")->isVisible());
            QVERIFY(Control<HoverButton>(w, u"cmdCancelLoad")->isVisible());
            progressInRange = Control<QProgressBar>(w, u"prgLoad")->value() >= Control<QProgressBar>(w, u"prgLoad")->minimum() && Control<QProgressBar>(w, u"prgLoad")->value() < Control<QProgressBar>(w, u"prgLoad")->maximum();
            label = Control<QLabel>(w, u"lblLoad")->text();
            // The window answers: the recording shown pages on.
            QTest::mouseClick(Control<NavigationButton>(w, u"cmdNext"), Qt::LeftButton);
            pageWhileLoading = Control<QLineEdit>(w, u"txtCurrentPosition")->text();
            if (escape)
                QTest::keyClick(Control<QSlider>(w, u"Slider"), Qt::Key_Escape);
            else
                QTest::mouseClick(Control<HoverButton>(w, u"cmdCancelLoad"), Qt::LeftButton);
        });
        QVERIFY(ran);
        QVERIFY(progressInRange);
        QCOMPARE(label, QStringLiteral("Loading large.Rdx"));
        QCOMPARE(pageWhileLoading, QStringLiteral("10-70"));
        QCOMPARE(f.data.DataFile(), large);
        f.VerifyWorkingRecordingShown();
        QCOMPARE(Control<HoverButton>(w, u"cmdLoad")->geometry(), loadButton);
        QCOMPARE(Control<Chart>(w, u"Chart")->geometry(), chart);

        // Loaded again to its end, it is shown.
        f.Load(large);
        QCOMPARE(f.data.NumPoints(), ((4 << 20) - 3 + 7) / 8);
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvik Reader (") + large + QLatin1Char(')'));
    }

    // The window's thread is free while a large file is read: a timer on it
    // keeps firing and the chart is painted, and the load still ends with
    // the recording.
    void timersFireDuringALoad()
    {
        LoadFixture f;
        Reader& w = *f.window;
        const QString large = f.WriteLarge(QStringLiteral("large.Rdx"), 24);
        // A pause after each block makes the load last whatever the machine.
        std::atomic<bool> pause{true};
        f.data.SetLoadHooks({{}, [&pause] {
                                 if (pause)
                                     std::this_thread::sleep_for(1ms);
                             }});
        int ticks = 0;
        QTimer ticking;
        ticking.setTimerType(Qt::PreciseTimer);
        ticking.setInterval(5);
        QObject::connect(&ticking, &QTimer::timeout, [&] {
            ++ticks;
            Control<Chart>(w, u"Chart")->update();
        });
        int paints = 0;
        struct PaintCounter : QObject {
            int* count = nullptr;
            bool eventFilter(QObject*, QEvent* event) override
            {
                *count += event->type() == QEvent::Paint;
                return false;
            }
        } counter;
        counter.count = &paints;
        Control<Chart>(w, u"Chart")->installEventFilter(&counter);
        ticking.start();
        const Watchdog watchdog([&pause] { pause = false; });
        f.Load(large);
        const int ticksDuringLoad = ticks;
        const int paintsDuringLoad = paints;
        ticking.stop();
        QVERIFY2(ticksDuringLoad >= 10, qPrintable(QString::number(ticksDuringLoad)));
        QVERIFY(paintsDuringLoad >= 2);
        QCOMPARE(f.data.NumPoints(), ((24 << 20) - 3 + 7) / 8);
        QVERIFY(Control<ProgressOverlay>(w, u"pctLoad")->isHidden());
        QVERIFY(!w.IsLoading());
    }

    // Closing the window during a load closes it at once and stops the
    // load, which shows nothing afterwards: the data keeps the recording
    // shown before.
    void closeDuringALoadStopsIt()
    {
        LoadFixture f;
        Reader& w = *f.window;
        const QString large = f.WriteLarge(QStringLiteral("large.Rdx"), 4);
        QSignalSpy loaded(&w, &Reader::Loaded);
        HeldLoad held(f);
        bool closedAtOnce = false;
        QVERIFY(held.Run([&] { f.AskToLoad(large); }, [&] {
            QTest::mouseClick(Control<HoverButton>(w, u"cmdExit"), Qt::LeftButton);
            closedAtOnce = !w.isVisible() && !w.IsLoading();
        }));
        QVERIFY(closedAtOnce);
        QVERIFY(f.window);
        // Deleted, it has waited for the load to notice.
        ProcessDeletes();
        QVERIFY(!f.window);
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(f.data.NumPoints(), 100);
        QCOMPARE(f.data.FileTimeMode(), 2);
    }

    // A file dropped during a load ends it; the dropped one is read instead.
    void dropDuringALoadReadsTheDroppedFile()
    {
        LoadFixture f;
        Reader& w = *f.window;
        const QString large = f.WriteLarge(QStringLiteral("large.Rdx"), 4);
        const QString dropped = f.WriteFile(QStringLiteral("dropped.Rdx"), RecordingText(1, Numbered(45)));
        HeldLoad held(f);
        QSignalSpy loaded(&w, &Reader::Loaded);
        QVERIFY(held.Run([&] { f.AskToLoad(large); }, [&] { Drop(w, dropped); }));
        // Only the dropped file's load is shown.
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(f.data.DataFile(), dropped);
        QCOMPARE(f.data.NumPoints(), 45);
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvik Reader (") + dropped + QLatin1Char(')'));
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), QStringLiteral("0-45"));
        QVERIFY(!w.IsLoading());
    }

    // A file that might not fit in the memory free is refused before it is
    // read, with a note over the chart; the recording shown stays. The next
    // load that fits takes the note away.
    void notEnoughMemoryIsSaid()
    {
        LoadFixture f;
        Reader& w = *f.window;
        const QString next = f.WriteFile(QStringLiteral("next.Rdx"), RecordingText(1, Numbered(45)));
        f.data.SetLoadHooks({[] { return std::int64_t(3) << 20; }, {}});
        const QString large = f.WriteLarge(QStringLiteral("large.Rdx"), 1);
        f.Load(large);
        QCOMPARE(f.data.DataFile(), large);
        f.VerifyWorkingRecordingShown();
        QVERIFY(Control<NoticeStrip>(w, u"lblNotice")->isVisible());
        QVERIFY(Control<Chart>(w, u"Chart")->geometry().contains(Control<NoticeStrip>(w, u"lblNotice")->geometry()));
        const QString note = Control<NoticeStrip>(w, u"lblNotice")->Notice();
        QVERIFY2(note.startsWith(QStringLiteral("Not enough memory to load this recording (needs about ")), qPrintable(note));
        QVERIFY2(note.endsWith(QStringLiteral(" MB, 3 MB free)")), qPrintable(note));

        f.Load(next);
        QCOMPARE(f.data.NumPoints(), 45);
        QVERIFY(Control<NoticeStrip>(w, u"lblNotice")->isHidden());
    }
};

QTEST_MAIN(TestReaderLoad)
#include "tst_readerload.moc"
