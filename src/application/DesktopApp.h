#pragma once

#include "viewer/ViewerData.h"
#include "widgets/PlotFileDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace halvik {

class Geiger;
class MonitorSession;
class Platform;
class Reader;
class SessionPublishing;
class frmAbout;
class frmSettings;
class frmSplashScreen;

// Halvik on the desktop: the main window and the windows it asks for (the
// viewer, the settings dialog, the About box), which know nothing of each
// other; this wires them. It keeps what they share: the viewer's data, which
// outlives the viewer's window, and the plot-file dialog, which remembers the
// last file chosen in either window.
//
// The other windows are the main window's children (they stay over it and go
// with it) and are made again on each opening; each is open at most once.
class DesktopApp : public QObject {
    Q_OBJECT

public:
    // `publishConf`: the publish.conf that says whether and where readings
    // are published; empty: they are not.
    explicit DesktopApp(Platform& platform, QString publishConf = {}, QObject* parent = nullptr);
    ~DesktopApp() override;

    // Shows the splash screen, which makes the main window a second later;
    // a plot file named here then opens in the viewer. The splash screen
    // deletes itself when it closes.
    frmSplashScreen* Start(const QString& plotFile = QString());

    // Makes and loads the main window, once; the splash screen calls this.
    Geiger* CreateMainWindow();

    // The main window's Viewer command: the open viewer brought to the
    // front as it is (still loading, maybe), or a new one shown and loading
    // the working recording.
    Reader* OpenViewer();
    // A recording opened from the desktop or named on the command line: the
    // viewer opens on it, loading it once, while acquisition goes on (only
    // the Viewer command stops it); an open viewer loads it as its Load
    // command would, in place of a load it is still running. A file that
    // cannot be read changes nothing but the viewer's notice, once its load
    // has ended.
    Reader* OpenPlotFile(const QString& path);
    // A second Halvik started in the same program directory handed over a
    // recording (or nothing): the viewer opens on it and comes to the front,
    // or the main window does. Before the main window is shown, the request
    // waits for it.
    void OpenFromAnotherInstance(const QString& path);
    void BringToFront();

    frmSettings* OpenSettings();
    frmAbout* OpenAbout();

    [[nodiscard]] Geiger* MainWindow() const { return m_main.get(); }
    // The open windows; null when closed.
    [[nodiscard]] Reader* Viewer() const;
    [[nodiscard]] frmSettings* SettingsWindow() const;
    [[nodiscard]] frmAbout* AboutBox() const;
    [[nodiscard]] const PlotFileDialog& FileDialog() const { return m_fileDialog; }
    // The viewer's data, which outlives its window.
    [[nodiscard]] ViewerData& SharedViewerData() { return m_viewerData; }

    // The live monitor the main window shows; made with the main window.
    [[nodiscard]] MonitorSession* Session() const { return m_session.get(); }

    // Null unless publish.conf names a broker.
    [[nodiscard]] SessionPublishing* Publishing() const { return m_publishing.get(); }

private:
    void CloseOtherWindows();
    void StartPublishing();
    [[nodiscard]] Reader* MakeViewer();

    Platform& m_platform;
    // Declared before the main window: the windows, its children, go first.
    PlotFileDialog m_fileDialog;
    ViewerData m_viewerData;
    // Before the main window, which shows it, and publishing, which reads
    // its ticks: it goes last.
    std::unique_ptr<MonitorSession> m_session;
    std::unique_ptr<Geiger> m_main;
    QPointer<Reader> m_viewer;
    QPointer<frmSettings> m_settings;
    QPointer<frmAbout> m_about;
    QString m_publishConf;
    bool m_mainShown = false;
    QStringList m_waitingFiles; // handed over before the main window was shown
    std::unique_ptr<SessionPublishing> m_publishing;
};

} // namespace halvik
