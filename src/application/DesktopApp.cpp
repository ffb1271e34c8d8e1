#include "DesktopApp.h"

#include "monitor/Geiger.h"
#include "publish/PublishConfig.h"
#include "publish/SessionPublishing.h"
#include "session/MonitorSession.h"
#include "settings/frmSettings.h"
#include "shell/frmAbout.h"
#include "shell/frmSplashScreen.h"
#include "viewer/Reader.h"
#include "widgets/NoticeStrip.h"
#include "widgets/WindowKit.h"

#include <QDir>

#include <utility>

namespace halvik {

DesktopApp::DesktopApp(Platform& platform, QString publishConf, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_publishConf(std::move(publishConf))
{
}

DesktopApp::~DesktopApp() = default;

frmSplashScreen* DesktopApp::Start(const QString& plotFile)
{
    auto* splash = new frmSplashScreen([this]() -> QWidget* { return CreateMainWindow(); });
    if (!plotFile.isEmpty())
        m_waitingFiles.prepend(plotFile);
    connect(splash, &frmSplashScreen::MainWindowShown, this, [this] {
        m_mainShown = true;
        const QStringList waiting = std::exchange(m_waitingFiles, {});
        for (const QString& file : waiting)
            OpenPlotFile(file);
    });
    splash->show();
    return splash;
}

Geiger* DesktopApp::CreateMainWindow()
{
    if (m_main)
        return m_main.get();
    m_session = std::make_unique<MonitorSession>(m_platform, Geiger::WorkingRecordingIn(m_platform.ProgramDirectory()));
    m_main = std::make_unique<Geiger>(*m_session, m_platform, m_fileDialog);
    Geiger* main = m_main.get();
    connect(main, &Geiger::ViewerRequested, this, &DesktopApp::OpenViewer);
    connect(main, &Geiger::SettingsRequested, this, &DesktopApp::OpenSettings);
    connect(main, &Geiger::AboutRequested, this, &DesktopApp::OpenAbout);
    connect(main, &Geiger::Closing, this, &DesktopApp::CloseOtherWindows);
    StartPublishing();
    return main;
}

void DesktopApp::StartPublishing()
{
    if (m_publishConf.isEmpty())
        return;
    PublishConfig config;
    PublisherOptions options;
    if (const Outcome loaded = LoadPublishConf(m_publishConf, config); loaded.Failed()) {
        m_main->ShowLink(Geiger::Link::Lost, QStringLiteral("MQTT: ") + loaded.Reason());
        return;
    }
    if (config.url.trimmed().isEmpty())
        return;
    if (const Outcome resolved = ResolvePublishConfig(config, options); resolved.Failed()) {
        m_main->ShowLink(Geiger::Link::Lost, QStringLiteral("MQTT: ") + resolved.Reason());
        return;
    }
    m_publishing = std::make_unique<SessionPublishing>(*m_session, std::move(options));
    const auto show = [this](SessionPublishing::LinkState state) {
        const Geiger::Link link = state == SessionPublishing::LinkState::Connected ? Geiger::Link::Connected
                                  : state == SessionPublishing::LinkState::Lost    ? Geiger::Link::Lost
                                                                                   : Geiger::Link::Connecting;
        m_main->ShowLink(link, m_publishing->Description());
    };
    connect(m_publishing.get(), &SessionPublishing::StateChanged, this, show);
    show(m_publishing->State());
    m_publishing->Start();
}

Reader* DesktopApp::MakeViewer()
{
    return new Reader(m_platform, m_viewerData, m_fileDialog, m_main.get());
}

Reader* DesktopApp::OpenViewer()
{
    if (!m_main)
        return nullptr;
    bool made = false;
    Reader* viewer = ShowOrRaise(m_viewer, [&] {
        made = true;
        return MakeViewer();
    });
    // Shown before it loads: a long load shows its progress in it.
    if (made) {
        m_viewerData.SetDataFile(m_main->TempFileName());
        viewer->Load_Data();
    }
    return viewer;
}

Reader* DesktopApp::OpenPlotFile(const QString& path)
{
    if (!m_main)
        return nullptr;
    // A new viewer loads only this file: the working recording is never read
    // on the way. A load still running in the viewer gives way to it.
    const QString previous = m_viewerData.DataFile();
    Reader* viewer = ShowOrRaise(m_viewer, [this] { return MakeViewer(); });
    m_viewerData.SetDataFile(path);
    const quint64 load = viewer->Load_Data();
    // A file that could not be read leaves the viewer on what it held, and
    // its notice says so. The viewer tells a read file only by naming it in
    // its title, and has no words of its own for a file it cannot read; the
    // line goes under its load's source, so its next load clears it.
    connect(
        viewer, &Reader::Loaded, this,
        [this, viewer, load, path, previous](quint64 shownLoad) {
            const QString shown = QDir::toNativeSeparators(path);
            if (shownLoad != load || viewer->windowTitle().endsWith(QStringLiteral("(") + shown + QLatin1Char(')')))
                return;
            m_viewerData.SetDataFile(previous);
            viewer->SetNotice(QStringLiteral("load"), QStringLiteral("Cannot read %1 as a recording").arg(shown));
        },
        Qt::SingleShotConnection);
    return viewer;
}

void DesktopApp::OpenFromAnotherInstance(const QString& path)
{
    if (!m_mainShown || !m_main) {
        if (!path.isEmpty())
            m_waitingFiles.append(path);
        return;
    }
    if (path.isEmpty()) {
        BringToFront();
        return;
    }
    if (Reader* viewer = OpenPlotFile(path)) {
        viewer->showNormal();
        viewer->raise();
        viewer->activateWindow();
    }
}

void DesktopApp::BringToFront()
{
    if (!m_main)
        return;
    // Back from the task bar as it was left there, maximised or not.
    halvik::BringToFront(m_main.get());
}

frmSettings* DesktopApp::OpenSettings()
{
    if (!m_main)
        return nullptr;
    return ShowOrRaise(m_settings, [this] {
        auto* dialog = new frmSettings(m_platform, m_main.get());
        // A saved change takes effect in the main window at once, also while
        // acquisition runs.
        connect(dialog, &frmSettings::Saved, m_main.get(), &Geiger::LoadSettings);
        return dialog;
    });
}

frmAbout* DesktopApp::OpenAbout()
{
    return ShowOrRaise(m_about, [this] { return new frmAbout(m_main.get()); });
}

Reader* DesktopApp::Viewer() const
{
    return m_viewer;
}

frmSettings* DesktopApp::SettingsWindow() const
{
    return m_settings;
}

frmAbout* DesktopApp::AboutBox() const
{
    return m_about;
}

void DesktopApp::CloseOtherWindows()
{
    if (m_viewer)
        m_viewer->close();
    if (m_settings)
        m_settings->close();
    if (m_about)
        m_about->close();
}

} // namespace halvik
