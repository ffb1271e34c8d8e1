// Draws the README's pictures: the main window on a made-up run of readings
// (with and without the alarm, and maximised), the viewer on a made-up
// recording at 1X and 60X, with its figures at .5X and maximised, the
// viewer on a recording with a journal (its times, and a gap marked), the
// settings dialog, the About box and the splash screen, and the viewer on
// a recording with alarms, shaded, beside its events window. Everything runs on
// the fake platform, in Central European time, so a picture is the same on
// every run.
//
//   halvik-screenshots OUTPUT_DIRECTORY

#include "acquisition/DoseRate.h"
#include "application/DesktopApp.h"
#include "monitor/Geiger.h"
#include "platform/fakes/FakePlatform.h"
#include "plotfile/Journal.h"
#include "plotfile/PlotFile.h"
#include "settings/SettingsFile.h"
#include "settings/frmSettings.h"
#include "shell/frmAbout.h"
#include "shell/frmSplashScreen.h"
#include "viewer/Reader.h"
#include "widgets/EventsWindow.h"

#include "Palette.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QTreeView>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <type_traits>

namespace {

using halvik::FakePlatform;
using halvik::Geiger;

// Poisson counts from a generator whose sequence the standard fixes, so the
// pictures do not change with the library's distributions.
class Counter {
public:
    explicit Counter(std::uint32_t seed) : m_engine(seed) {}

    int Next(double mean)
    {
        const double limit = std::exp(-mean);
        double product = 1;
        int count = -1;
        do {
            ++count;
            product *= (double(m_engine()) + 0.5) / 4294967296.0;
        } while (product > limit);
        return count;
    }

private:
    std::mt19937 m_engine;
};

// The rate of the live run: a background of 20 per second and a source
// held near the counter for a while.
double LiveRate(int second)
{
    return second >= 40 && second < 52 ? 75.0 : 20.0;
}

// The rate of the stored recording: the background drifts a little over
// the hour and a half, with a quarter of an hour at three times the rate.
double RecordedRate(int second)
{
    const double background = 20.0 + 2.0 * std::sin(second / 900.0);
    return second >= 1500 && second < 2400 ? 3 * background : background;
}

class Shots {
public:
    explicit Shots(QString directory) : m_directory(std::move(directory)) {}

    bool Save(QWidget* window, const QString& name)
    {
        window->ensurePolished();
        QApplication::processEvents();
        QPixmap picture = window->grab();
        picture.setDevicePixelRatio(1);
        const QString path = QDir(m_directory).filePath(name + QStringLiteral(".png"));
        if (!halvik::ToPalette(picture.toImage()).save(path, "PNG", 0)) {
            std::fprintf(stderr, "halvik-screenshots: could not write %s\n", qPrintable(path));
            m_failed = true;
            return false;
        }
        std::printf("%s %dx%d\n", qPrintable(path), picture.width(), picture.height());
        return true;
    }
    // Two windows side by side on the window background's grey, as they
    // stand on a desktop.
    bool SaveBeside(QWidget* left, QWidget* right, const QString& name)
    {
        for (QWidget* window : {left, right})
            window->ensurePolished();
        QApplication::processEvents();
        const QImage a = left->grab().toImage();
        const QImage b = right->grab().toImage();
        constexpr int kGap = 12;
        QImage both(a.width() + kGap + b.width(), std::max(a.height(), b.height()), QImage::Format_RGB32);
        both.fill(QColor(96, 96, 96));
        {
            QPainter painter(&both);
            painter.drawImage(0, 0, a);
            painter.drawImage(a.width() + kGap, 0, b);
        }
        const QString path = QDir(m_directory).filePath(name + QStringLiteral(".png"));
        if (!halvik::ToPalette(both).save(path, "PNG", 0)) {
            std::fprintf(stderr, "halvik-screenshots: could not write %s\n", qPrintable(path));
            m_failed = true;
            return false;
        }
        std::printf("%s %dx%d\n", qPrintable(path), both.width(), both.height());
        return true;
    }
    // A window that should have opened did not.
    void Missing(const char* window)
    {
        std::fprintf(stderr, "halvik-screenshots: %s did not open\n", window);
        m_failed = true;
    }
    [[nodiscard]] bool Failed() const { return m_failed; }

private:
    QString m_directory;
    bool m_failed = false;
};

// A window the application opened over the main window, as its child.
template <typename T>
T* Find(QWidget* owner, Shots& shots)
{
    T* window = owner->findChild<T*>();
    if (!window)
        shots.Missing(T::staticMetaObject.className());
    return window;
}

// The viewer the application opened on a recording, once its load is shown.
halvik::Reader* LoadedViewer(QWidget* owner, Shots& shots)
{
    auto* viewer = Find<halvik::Reader>(owner, shots);
    if (!viewer || !viewer->IsLoading())
        return viewer;
    QEventLoop waiting;
    QObject::connect(viewer, &halvik::Reader::Loaded, &waiting, &QEventLoop::quit);
    QTimer::singleShot(60000, &waiting, &QEventLoop::quit);
    waiting.exec();
    if (viewer->IsLoading()) {
        shots.Missing("the viewer's recording");
        return nullptr;
    }
    return viewer;
}

// The session's clock: a second a tick, from 08:40:00 on the pictures' day
// (UTC; the pictures show it in the zone TZ sets), so the times in the
// journal and the events are those of the readings shown.
std::int64_t g_clockMs = 1797151200000;

// The object of `window` named `name` (a button, a timer, a command), or
// null after saying it is missing.
template <typename T>
T* Named(QWidget& window, const char* name, Shots& shots)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if constexpr (std::is_same_v<T, QAction>) {
        for (QAction* action : window.actions()) {
            if (found == nullptr && action->objectName() == QLatin1String(name))
                found = action;
        }
    }
    if (found == nullptr)
        shots.Missing(name);
    return found;
}

// Presses the button of `window` named `name`, as a click does.
void Press(QWidget& window, const char* name, Shots& shots)
{
    if (auto* button = Named<QAbstractButton>(window, name, shots))
        button->click();
}

// Checks the option of `window` named `name`.
void Check(QWidget& window, const char* name, Shots& shots)
{
    if (auto* option = Named<QAbstractButton>(window, name, shots))
        option->setChecked(true);
}

// Moves the slider of `window` named `name` to `value`.
void Slide(QWidget& window, const char* name, int value, Shots& shots)
{
    if (auto* slider = Named<QSlider>(window, name, shots))
        slider->setValue(value);
}

// Stops the timer of `window` named `name`.
void StopTimer(QWidget& window, const char* name, Shots& shots)
{
    if (auto* timer = Named<QTimer>(window, name, shots))
        timer->stop();
}

// One reading arriving a second after the last, then the tick that takes it.
void Tick(FakePlatform& platform, Geiger& window, int count)
{
    platform.serial->Advance(1000);
    g_clockMs += 1000;
    const char bytes[2] = {char(count & 0xFF), char((count >> 8) & 0xFF)};
    platform.Feed(window.Session().PortNumber(), QByteArray(bytes, 2));
    (void)window.Session().Tick();
}

bool WriteRecording(const QString& path, int seconds, Counter& counter)
{
    if (const halvik::Outcome written = halvik::WritePlotHeader(path, 1); written.Failed()) {
        std::fprintf(stderr, "halvik-screenshots: %s\n", qPrintable(written.Reason()));
        return false;
    }
    for (int second = 0; second < seconds; ++second) {
        const int count = counter.Next(RecordedRate(second));
        const double dose = halvik::DoseOfPoint(count, 1, QStringLiteral("StandardUS")).value_or(0);
        if (const halvik::Outcome written = halvik::AppendPlotRecord(path, count, std::round(dose * 1000) / 1000);
            written.Failed()) {
            std::fprintf(stderr, "halvik-screenshots: %s\n", qPrintable(written.Reason()));
            return false;
        }
    }
    return true;
}

// The journal of a recording of `seconds` records started at 08:40:02 on
// 13 December 2026, local time: stopped at record 900 and resumed 1:05:10
// later, stopped again at record 1500 for two minutes.
bool WriteJournal(const QString& recordingPath)
{
    const std::int64_t start = QDateTime(QDate(2026, 12, 13), QTime(8, 40, 2), Qt::LocalTime).toMSecsSinceEpoch();
    const auto line = [](const char* event, std::int64_t record, std::int64_t timeMs) {
        halvik::JournalLine journalLine;
        journalLine.event = QString::fromLatin1(event);
        journalLine.record = record;
        journalLine.timeMs = timeMs;
        return halvik::JournalLineText(journalLine);
    };
    const std::int64_t firstStop = start + 900 * 1000;
    const std::int64_t resumed = firstStop + (65 * 60 + 10) * 1000;
    const std::int64_t secondStop = resumed + 600 * 1000;
    QByteArray text = halvik::JournalHeaderText(*halvik::TimeModeByNumber(1));
    text += line(halvik::JournalEvent::kStart, 1, start);
    text += line(halvik::JournalEvent::kStop, 901, firstStop);
    text += line(halvik::JournalEvent::kResume, 901, resumed);
    text += line(halvik::JournalEvent::kStop, 1501, secondStop);
    text += line(halvik::JournalEvent::kResume, 1501, secondStop + 120 * 1000);
    QFile journal(halvik::JournalPath(recordingPath));
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Truncate) || journal.write(text) != text.size()) {
        std::fprintf(stderr, "halvik-screenshots: cannot write %s\n", qPrintable(journal.fileName()));
        return false;
    }
    return true;
}

// A quarter of an hour at the bench: a background of 20 per second and a
// source at about 85 for a minute and a half from 08:50.
double BenchRate(int second)
{
    return second >= 600 && second < 690 ? 85.0 : 20.0;
}

// The recording and its journal as a session with a counts alarm at 60
// writes them: each alarm raised and cleared by the reading after which it
// is journaled, the alarm acknowledged and its sound silenced, the counter
// lost for a while and the broker once.
bool WriteBench(const QString& path, Counter& counter)
{
    constexpr int kSeconds = 900;
    constexpr int kThreshold = 60;
    if (const halvik::Outcome written = halvik::WritePlotHeader(path, 1); written.Failed())
        return false;
    const std::int64_t start = QDateTime(QDate(2026, 12, 13), QTime(8, 40, 2), Qt::LocalTime).toMSecsSinceEpoch();
    QByteArray text = halvik::JournalHeaderText(*halvik::TimeModeByNumber(1));
    const auto add = [&text](const char* event, std::int64_t record, std::int64_t timeMs, QJsonObject extra = {}) {
        text += halvik::JournalLineText({QString::fromLatin1(event), record, timeMs, std::move(extra)});
    };
    namespace E = halvik::JournalEvent;
    add(E::kStart, 1, start);
    add(E::kSettings, 1, start + 300, {{"alarm", true}, {"kind", "CPS"}, {"threshold", kThreshold}});
    bool lit = false;
    int peak = 0;
    for (int second = 0; second < kSeconds; ++second) {
        const int count = counter.Next(BenchRate(second));
        const double dose = halvik::DoseOfPoint(count, 1, QStringLiteral("StandardUS")).value_or(0);
        if (halvik::AppendPlotRecord(path, count, std::round(dose * 1000) / 1000).Failed())
            return false;
        const std::int64_t next = second + 2;
        const std::int64_t at = start + (second + 1) * 1000 + 3;
        if (!lit && count > kThreshold) {
            lit = true;
            peak = count;
            add(E::kAlarm, next, at, {{"kind", "CPS"}, {"value", count}, {"threshold", kThreshold}});
        } else if (lit && count > kThreshold) {
            peak = std::max(peak, count);
        } else if (lit) {
            lit = false;
            add(E::kAlarmCleared, next, at, {{"kind", "CPS"}, {"peak", peak}});
        }
        if (second == 604)
            add(E::kSoundSilenced, next, at + 400);
        if (second == 611)
            add(E::kAlarmAcknowledged, next, at + 250);
        if (second == 312)
            add(E::kBrokerLost, next, at + 120, {{"reason", "the connection was refused"}});
        if (second == 347)
            add(E::kBrokerBack, next, at + 80);
        if (second == 780)
            add(E::kCounterLost, next, at + 10);
        if (second == 786)
            add(E::kCounterBack, next, at + 10);
    }
    add(E::kStop, kSeconds + 1, start + kSeconds * 1000 + 20);
    QFile journal(halvik::JournalPath(path));
    return journal.open(QIODevice::WriteOnly | QIODevice::Truncate) && journal.write(text) == text.size();
}

} // namespace

int main(int argc, char* argv[])
{
    // The viewer shows times in the machine's zone: the pictures' is fixed.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halvik"));
    QApplication::setApplicationVersion(QStringLiteral("1.2"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: halvik-screenshots OUTPUT_DIRECTORY\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(output)) {
        std::fprintf(stderr, "halvik-screenshots: cannot make %s\n", argv[1]);
        return 1;
    }
    Shots shots(output);
    Counter counter(20261213);

    {
        // A factory that makes nothing: the splash screen is only looked at.
        halvik::frmSplashScreen splash([]() -> QWidget* { return nullptr; });
        if (auto* timer = splash.findChild<QTimer*>(QStringLiteral("Timer"))) {
            timer->stop();
            splash.show();
            shots.Save(&splash, QStringLiteral("splash"));
            splash.hide();
        } else {
            shots.Missing("frmSplashScreen");
        }
    }

    FakePlatform platform;
    platform.SetPortAvailable(1);
    // Settings as the dialog's Defaults would save them, with a counts alarm
    // at 60 per second so the burst trips it.
    halvik::SettingsRecord settings = halvik::SettingsRecord::Defaults();
    settings.alarmState = QStringLiteral("On");
    settings.alarmUnit = QStringLiteral("CPS");
    settings.alarmThreshold = QStringLiteral("60");
    if (const halvik::Outcome written =
            halvik::WriteSettingsFile(halvik::SettingsFilePath(platform.ProgramDirectory()), settings);
        written.Failed()) {
        std::fprintf(stderr, "halvik-screenshots: %s\n", qPrintable(written.Reason()));
        return 1;
    }

    // The windows as Halvik wires them: the main window asks, the application
    // opens the others over it.
    halvik::DesktopApp desktop(platform);
    Geiger& window = *desktop.CreateMainWindow();
    window.Session().SetClock([] { return g_clockMs; });
    // What the start-up wrote went by the real clock: a fresh recording.
    (void)window.Session().Clear();
    window.show();
    Press(window, "cmdStart", shots);
    // The pictures are taken between ticks driven from here; the real timer
    // must not find the line silent in between.
    window.Session().Timer1().stop();
    int second = 0;
    for (; second < 75; ++second)
        Tick(platform, window, counter.Next(LiveRate(second)));
    // Left running, the lamp would turn from green (written) to blue.
    StopTimer(window, "Timer2", shots);
    shots.Save(&window, QStringLiteral("main"));

    // The source comes back: the alarm lights.
    for (int i = 0; i < 6; ++i, ++second)
        Tick(platform, window, counter.Next(80));
    StopTimer(window, "Timer2", shots);
    shots.Save(&window, QStringLiteral("main-alarm"));

    // Maximised on a full-HD screen: the chart takes the room, the panels
    // keep to their edges and the alarm to the plot. With no window manager
    // to maximise it, the window is given the screen.
    window.showMaximized();
    QApplication::processEvents();
    if (const QScreen* screen = window.screen(); screen && window.geometry() != screen->availableGeometry())
        window.setGeometry(screen->availableGeometry());
    shots.Save(&window, QStringLiteral("main-maximised"));
    window.showNormal();
    window.resize(Geiger::kMinimumSize);

    // Kept until acknowledged: the burst is over and the counts are back at
    // background, but the panel stays, with when it was raised and its peak,
    // beside the events so far.
    window.Session().SetAlarmLatch(true);
    for (int i = 0; i < 5; ++i, ++second)
        Tick(platform, window, counter.Next(85));
    for (int i = 0; i < 8; ++i, ++second)
        Tick(platform, window, counter.Next(20));
    StopTimer(window, "Timer2", shots);
    if (auto* showEvents = Named<QAction>(window, "mnuEvents", shots))
        showEvents->trigger();
    if (auto* events = window.findChild<halvik::EventsWindow*>()) {
        events->resize(560, window.height());
        shots.SaveBeside(&window, events, QStringLiteral("main-events"));
        events->close();
    } else {
        shots.Missing("EventsWindow");
    }
    window.Session().AcknowledgeAlarm();
    window.Session().SetAlarmLatch(false);

    // Publishing, with the broker lamp and its caption; the viewer opened
    // stopped acquisition, and the notice over the chart says so in a room
    // of its own.
    window.ShowLink(Geiger::Link::Connected, QStringLiteral("MQTT: publishing to halvik/lab at mqtt://broker.local"));
    Press(window, "cmdViewer", shots);
    if (auto* opened = Find<halvik::Reader>(&window, shots))
        opened->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.activateWindow();
    shots.Save(&window, QStringLiteral("main-notice"));
    window.ShowLink(Geiger::Link::None, QString());

    Press(window, "cmdSettings", shots);
    if (auto* dialog = Find<halvik::frmSettings>(&window, shots)) {
        // The title box's blinking caret would make the picture differ from
        // run to run. It takes the focus once the window is active.
        QApplication::processEvents();
        if (QWidget* focused = dialog->focusWidget())
            focused->clearFocus();
        shots.Save(dialog, QStringLiteral("settings"));
        dialog->close();
    }

    Press(window, "cmdAbout", shots);
    if (auto* about = Find<halvik::frmAbout>(&window, shots)) {
        // Shown active, its OK button with the focus, as a user meets it.
        QApplication::processEvents();
        shots.Save(about, QStringLiteral("about"));
        about->close();
    }

    QTemporaryDir recordings;
    const QString recording = QDir(recordings.path()).filePath(QStringLiteral("Morning.Rdx"));
    if (!recordings.isValid() || !WriteRecording(recording, 5400, counter))
        return 1;
    desktop.OpenPlotFile(recording);
    if (auto* viewer = LoadedViewer(&window, shots)) {
        // An hour and a half opens at 60X: one page is the first hour.
        StopTimer(*viewer, "Timer1", shots);
        shots.Save(viewer, QStringLiteral("viewer-60x"));
        Check(*viewer, "opt1X", shots);
        // The minute the source arrived, second by second.
        Slide(*viewer, "Slider", 1480, shots);
        shots.Save(viewer, QStringLiteral("viewer-1x"));
        // Half a minute with the source near, its figures under the chart
        // beside the whole recording's.
        Check(*viewer, "optHalfX", shots);
        Slide(*viewer, "Slider", 1500, shots);
        shots.Save(viewer, QStringLiteral("viewer-statistics"));
        // Maximised on the full-HD screen, as the main window above.
        Check(*viewer, "opt1X", shots);
        Slide(*viewer, "Slider", 1480, shots);
        viewer->showMaximized();
        QApplication::processEvents();
        if (const QScreen* screen = viewer->screen(); screen && viewer->geometry() != screen->availableGeometry())
            viewer->setGeometry(screen->availableGeometry());
        shots.Save(viewer, QStringLiteral("viewer-maximised"));
        viewer->close();
    }

    // Half an hour with its journal: the page across the long gap, its mark
    // on the chart and the spans and gaps over the figures.
    const QString surveyed = QDir(recordings.path()).filePath(QStringLiteral("Survey.Rdx"));
    if (!WriteRecording(surveyed, 1800, counter) || !WriteJournal(surveyed))
        return 1;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    desktop.OpenPlotFile(surveyed);
    if (auto* viewer = LoadedViewer(&window, shots)) {
        StopTimer(*viewer, "Timer1", shots);
        viewer->resize(halvik::Reader::kMinimumSize);
        Slide(*viewer, "Slider", 870, shots);
        shots.Save(viewer, QStringLiteral("viewer-times"));
        viewer->close();
    }

    // A quarter of an hour at the bench: the minute the source came, the
    // alarm's records shaded, beside the events with the alarm in hand.
    const QString bench = QDir(recordings.path()).filePath(QStringLiteral("Bench.Rdx"));
    if (!WriteBench(bench, counter)) {
        std::fprintf(stderr, "halvik-screenshots: cannot write %s\n", qPrintable(bench));
        return 1;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    desktop.OpenPlotFile(bench);
    if (auto* viewer = LoadedViewer(&window, shots)) {
        StopTimer(*viewer, "Timer1", shots);
        viewer->resize(halvik::Reader::kMinimumSize);
        Check(*viewer, "opt1X", shots);
        Slide(*viewer, "Slider", 570, shots);
        if (auto* showEvents = Named<QAction>(*viewer, "mnuEvents", shots))
            showEvents->trigger();
        auto* events = viewer->findChild<halvik::EventsWindow*>();
        if (!events) {
            shots.Missing("EventsWindow");
        } else {
            events->resize(600, viewer->height());
            auto* list = events->findChild<QTreeView*>(QStringLiteral("lstEvents"));
            // The first alarm in hand, as a user looking at it would have it.
            for (int row = 0; list && row < list->model()->rowCount(); ++row) {
                if (list->model()->index(row, 1).data().toString().startsWith(QStringLiteral("Alarm raised")))
                    list->setCurrentIndex(list->model()->index(row, 0));
            }
            shots.SaveBeside(viewer, events, QStringLiteral("events"));
            events->close();
        }
        viewer->close();
    }

    window.close();
    return shots.Failed() ? 1 : 0;
}
