#pragma once

#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QTimer;

namespace halvik {

// The start-up window: the only window while Halvik starts. One second after
// it opens its timer creates the main window (whose load runs to its end while
// the splash screen is still up, so any message the load shows appears over
// it), shows it, and closes the splash screen, which then deletes itself.
class frmSplashScreen : public QWidget {
    Q_OBJECT

public:
    // Creates and loads the main window; the caller keeps ownership of it.
    using MainWindowFactory = std::function<QWidget*()>;

    explicit frmSplashScreen(MainWindowFactory createMainWindow, QWidget* parent = nullptr);

    // The main window once the timer has created it.
    [[nodiscard]] QWidget* MainWindow() const { return m_mainWindow; }

signals:
    // After the main window is shown and the splash screen has closed; a
    // document named on the command line is opened from here.
    void MainWindowShown(QWidget* mainWindow);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void ConnectControls();
    void Form_Load();
    void Timer_Timer();

    MainWindowFactory m_createMainWindow;
    QWidget* m_mainWindow = nullptr;
    bool m_isLoadingMainWindow = false;

    // Controls, named as the window names them.
    QFrame* Rectangle = nullptr;
    QLabel* adv = nullptr;
    QLabel* lblDGC = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* lblCopyRight = nullptr;
    QTimer* Timer = nullptr;
};

} // namespace halvik
