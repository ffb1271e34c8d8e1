/*
 * Shows a non-modal About window that deletes itself when it closes. The constructor builds the
 * logo, the text labels, two separator lines and the OK button, connects OK to close, and then
 * runs Form_Load. Form_Load writes the texts into the labels built before it and then centres the
 * window. Centring relies on the fixed size set during the build, so Form_Load has to run after
 * BuildControls.
 */
#include "frmAbout.h"

#include "shell/Artwork.h"
#include "shell/ShellText.h"
#include "widgets/Accessibility.h"
#include "widgets/BrushedMetal.h"
#include "widgets/HoverButton.h"
#include "widgets/WindowKit.h"
#include "widgets/modGUIFix.h"

#include <QFrame>
#include <QLabel>

#include <array>

namespace halvik {

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    InstallAccessibility();
    SetAccessibleRole(this, QAccessible::Dialog);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    BuildControls();
    ConnectControls();
    Form_Load();
}

void frmAbout::BuildControls()
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Halvik"));
    setFixedSize(460, 312);
    modGUIFix::SetBackgroundPicture(this, WindowBackground());

    adv = new QLabel(this);
    adv->setObjectName(QStringLiteral("adv"));
    adv->setGeometry(18, 18, 128, 128);
    // The logo is drawn once, at this widget's device pixel ratio, so its 128 points stay sharp on
    // a scaled screen.
    adv->setPixmap(Logo(128, devicePixelRatioF()));
    // The logo is decoration: the product's name is read.
    HideFromAccessibility(adv);

    lblDGC = MakeShellLabel(this, "lblDGC", ShellFont(12), {166, 20, 276, 24});
    lblDGC->setText(QStringLiteral("Halvik"));
    lblTagline = MakeShellLabel(this, "lblTagline", ShellFont(12), {166, 46, 276, 48},
                                Qt::AlignLeft | Qt::AlignTop);
    Line1 = MakeShellLine(this, "Line1", {168, 100, 274, 3});
    lblCopyRight = MakeShellLabel(this, "lblCopyRight", ShellFont(9, false), {166, 108, 276, 40},
                                  Qt::AlignLeft | Qt::AlignTop);
    Line2 = MakeShellLine(this, "Line2", {18, 160, 424, 3});
    lblLegal = MakeShellLabel(this, "lblLegal", ShellFont(9, false), {18, 170, 424, 100},
                              Qt::AlignLeft | Qt::AlignTop);

    cmdOK = MakeButton(this, "cmdOK", QStringLiteral("OK"), {352, 272, 90, 28});
    cmdOK->setDefault(true);
    cmdOK->SetShortcutLetter(u'O');
    cmdOK->setFocus();
}

void frmAbout::ConnectControls()
{
    connect(cmdOK, &HoverButton::Pressed, this, &frmAbout::cmdOK_Click);
}

void frmAbout::Form_Load()
{
    modGUIFix::ApplyBackgroundImages(this);
    lblCopyRight->setText(QStringLiteral("Copyright \u00a9 2026 the Halvik developers.") + QLatin1Char('\n') +
                          QStringLiteral("All rights reserved."));
    lblTagline->setText(QStringLiteral("Geiger Counter Software"));
    // The tagline becomes two lines, with the version under the product's description.
    lblTagline->setText(lblTagline->text() + QLatin1Char('\n') + QStringLiteral("Version 1.0"));

    static const std::array<const char*, 6> legal{
        "Warning: this program is protected by copyright law",
        "and by international treaties.",
        "Copying or distributing it, or any part of it, without",
        "the permission of the rights holder may lead to severe",
        "civil and criminal penalties, and anyone who does so",
        "will be prosecuted to the fullest extent of the law.",
    };
    lblLegal->setText(QLatin1String(legal[0]));
    // Each further line follows a newline, so the label shows the six lines in their given order.
    for (std::size_t i = 1; i < legal.size(); ++i)
        lblLegal->setText(lblLegal->text() + QLatin1Char('\n') + QLatin1String(legal[i]));
    // This comes last, once the fixed size is set, so the frame size being centred is final.
    CentreOnScreen(this);
}

void frmAbout::cmdOK_Click()
{
    close();
}

} // namespace halvik
