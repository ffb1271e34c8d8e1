#pragma once

#include <QDialog>

class QFrame;
class QLabel;

namespace halvik {

class HoverButton;

// The About box: product, tagline, version, rights notice and legal warning.
// It blocks nothing, and deletes itself when closed by OK, Escape or its
// frame.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);

private:
    void BuildControls();
    void ConnectControls();
    void Form_Load();
    void cmdOK_Click();

    // Controls, named as the window names them.
    QLabel* adv = nullptr;
    QLabel* lblDGC = nullptr;
    QLabel* lblTagline = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* lblCopyRight = nullptr;
    QFrame* Line2 = nullptr;
    QLabel* lblLegal = nullptr;
    HoverButton* cmdOK = nullptr;
};

} // namespace halvik
