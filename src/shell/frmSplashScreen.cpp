#include "frmSplashScreen.h"

#include "shell/Artwork.h"
#include "shell/ShellText.h"
#include "widgets/Accessibility.h"
#include "widgets/BrushedMetal.h"
#include "widgets/modGUIFix.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QTimer>

#include <utility>

namespace halvik {

frmSplashScreen::frmSplashScreen(MainWindowFactory createMainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_createMainWindow(std::move(createMainWindow))
{
    InstallAccessibility();
    SetAccessibleRole(this, QAccessible::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    ConnectControls();
    Form_Load();
    Timer->start();
}

void frmSplashScreen::BuildControls()
{
    // Without a frame the caption is never seen, but it names the window for
    // the task list and accessibility tools.
    setWindowTitle(QStringLiteral("Geiger"));
    setFixedSize(480, 280);
    modGUIFix::SetBackgroundPicture(this, WindowBackground());

    Rectangle = new QFrame(this);
    Rectangle->setObjectName(QStringLiteral("Rectangle"));
    Rectangle->setFrameShape(QFrame::Box);
    Rectangle->setFrameShadow(QFrame::Plain);
    Rectangle->setLineWidth(1);
    QPalette edge = Rectangle->palette();
    edge.setColor(QPalette::WindowText, QColor(92, 104, 120));
    Rectangle->setPalette(edge);
    Rectangle->setGeometry(10, 10, 460, 260);
    Rectangle->setAttribute(Qt::WA_TransparentForMouseEvents);

    adv = new QLabel(this);
    adv->setObjectName(QStringLiteral("adv"));
    adv->setGeometry(28, 40, 128, 128);
    adv->setPixmap(Logo(128, devicePixelRatioF()));
    // The frame and the logo are decoration: the words are read.
    HideFromAccessibility(Rectangle);
    HideFromAccessibility(adv);

    lblDGC = MakeShellLabel(this, "lblDGC", ShellFont(30), {176, 38, 280, 52});
    lblDGC->setText(QStringLiteral("Halvik"));
    QPalette title = lblDGC->palette();
    title.setColor(QPalette::WindowText, QColor(26, 46, 78));
    lblDGC->setPalette(title);

    Line1 = MakeShellLine(this, "Line1", {180, 94, 270, 3});
    lblTitle = MakeShellLabel(this, "lblTitle", ShellFont(12), {176, 104, 284, 26});
    lblTitle->setText(QStringLiteral(" Geiger Counter Software"));
    Label1 = MakeShellLabel(this, "Label1", ShellFont(9.75), {176, 132, 284, 22});
    Label1->setText(QStringLiteral(" Version 1.2"));

    lblCopyRight = MakeShellLabel(this, "lblCopyRight", ShellFont(9, false), {28, 204, 424, 44},
                                  Qt::AlignLeft | Qt::AlignVCenter);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
}

void frmSplashScreen::ConnectControls()
{
    connect(Timer, &QTimer::timeout, this, &frmSplashScreen::Timer_Timer);
}

void frmSplashScreen::Form_Load()
{
    modGUIFix::ApplyBackgroundImages(this);
    lblCopyRight->setText(QStringLiteral("Copyright \u00a9 2026 the Halvik developers.") + QLatin1Char('\n') +
                          QStringLiteral("All rights reserved."));
    CentreOnScreen(this);
}

void frmSplashScreen::Timer_Timer()
{
    // Stopped first: a slow load of the main window must not see a second tick.
    Timer->stop();
    if (m_mainWindow || m_isLoadingMainWindow)
        return;
    m_isLoadingMainWindow = true;
    QWidget* created = m_createMainWindow ? m_createMainWindow() : nullptr;
    m_isLoadingMainWindow = false;
    m_mainWindow = created;
    if (m_mainWindow) {
        m_mainWindow->show();
        // The keyboard goes to the main window, not to wherever the closing
        // splash screen leaves it.
        m_mainWindow->activateWindow();
    }
    close();
    if (m_mainWindow)
        emit MainWindowShown(m_mainWindow);
}

void frmSplashScreen::closeEvent(QCloseEvent* event)
{
    // Closed while the main window loads, the splash screen would be deleted
    // under its own timer handler, and the application would end with it as
    // its last window.
    if (m_isLoadingMainWindow) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace halvik
