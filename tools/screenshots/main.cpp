// Draws the README's pictures: the main window on a made-up run of readings
// (with and without the alarm, and maximised), the viewer on a made-up
// recording at 1X and 60X, with its figures at .5X and maximised, the
// viewer on a recording with a journal (its times, and a gap marked), the
// settings dialog, the About box and the splash screen. Everything runs on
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

#include "Palette.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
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

// One reading arriving a second after the last, then the tick that takes it.
void Tick(FakePlatform& platform, Geiger& window, int count)
{
    platform.serial->Advance(1000);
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
        splash.Timer->stop();
        splash.show();
        shots.Save(&splash, QStringLiteral("splash"));
        splash.hide();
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
    window.show();
    window.cmdStart_Click();
    // The pictures are taken between ticks driven from here; the real timer
    // must not find the line silent in between.
    window.Timer1->stop();
    int second = 0;
    for (; second < 75; ++second)
        Tick(platform, window, counter.Next(LiveRate(second)));
    // Left running, the lamp would turn from green (written) to blue.
    window.Timer2->stop();
    shots.Save(&window, QStringLiteral("main"));

    // The source comes back: the alarm lights.
    for (int i = 0; i < 6; ++i, ++second)
        Tick(platform, window, counter.Next(80));
    window.Timer2->stop();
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

    window.cmdSettings_Click();
    if (auto* dialog = Find<halvik::frmSettings>(&window, shots)) {
        // The title box's blinking caret would make the picture differ from
        // run to run. It takes the focus once the window is active.
        QApplication::processEvents();
        if (QWidget* focused = dialog->focusWidget())
            focused->clearFocus();
        shots.Save(dialog, QStringLiteral("settings"));
        dialog->close();
    }

    window.cmdAbout_Click();
    if (auto* about = Find<halvik::frmAbout>(&window, shots)) {
        shots.Save(about, QStringLiteral("about"));
        about->close();
    }

    QTemporaryDir recordings;
    const QString recording = QDir(recordings.path()).filePath(QStringLiteral("Morning.Rdx"));
    if (!recordings.isValid() || !WriteRecording(recording, 5400, counter))
        return 1;
    desktop.OpenPlotFile(recording);
    if (auto* viewer = Find<halvik::Reader>(&window, shots)) {
        // An hour and a half opens at 60X: one page is the first hour.
        viewer->Timer1->stop();
        shots.Save(viewer, QStringLiteral("viewer-60x"));
        viewer->opt1X->setChecked(true);
        // The minute the source arrived, second by second.
        viewer->Slider->setValue(1480);
        shots.Save(viewer, QStringLiteral("viewer-1x"));
        // Half a minute with the source near, its figures under the chart
        // beside the whole recording's.
        viewer->optHalfX->setChecked(true);
        viewer->Slider->setValue(1500);
        shots.Save(viewer, QStringLiteral("viewer-statistics"));
        // Maximised on the full-HD screen, as the main window above.
        viewer->opt1X->setChecked(true);
        viewer->Slider->setValue(1480);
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
    if (auto* viewer = Find<halvik::Reader>(&window, shots)) {
        viewer->Timer1->stop();
        viewer->resize(halvik::Reader::kMinimumSize);
        viewer->Slider->setValue(870);
        shots.Save(viewer, QStringLiteral("viewer-times"));
        viewer->close();
    }

    window.close();
    return shots.Failed() ? 1 : 0;
}
