#pragma once

#include "settings/Settings.h"

#include <QWidget>

#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace halvik {

class HoverButton;
class Platform;

// The settings dialog: the one place the user edits the settings and the only
// writer of Halvik.INI. It opens beside the main window without blocking it,
// starts from the file each time it opens, and changes nothing outside itself
// until Save.
//
// The controls are the dialog's only state: the alarm state is the alarm
// button's caption, each colour is its button's face colour.
class frmSettings : public QWidget {
    Q_OBJECT

public:
    // Reads the settings file into the controls. The window deletes itself
    // when it closes.
    explicit frmSettings(Platform& platform, QWidget* parent = nullptr);

    // Shows what the settings file holds now, as on opening; a colour the
    // file does not give stays as it is shown.
    void ReadSettings();

signals:
    // After Save wrote the file and the user closed the confirmation: the
    // main window loads the settings again.
    void Saved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void ConnectControls();

    void cmdDefaults_Click();
    void cmdSave_Click();
    void cmdClose_Click();
    void cmdAlarmOnOff_Click();
    void cmdChartColor_Click() { ChooseColorFor(cmdChartColor); }
    void cmdPlotColor_Click() { ChooseColorFor(cmdPlotColor); }
    void cmdGridColor_Click() { ChooseColorFor(cmdGridColor); }

    void ShowAlarm(bool on);
    [[nodiscard]] bool AlarmShownOn() const;
    // The controls showing `settings`, the threshold as the text given; a
    // ChartColor::Keep() leaves its button's colour as it is.
    void ShowSettings(const Settings& settings, const QString& threshold);
    void SetButtonColor(HoverButton* button, ChartColor color);
    [[nodiscard]] static std::int32_t ButtonColor(const HoverButton* button);
    void ChooseColorFor(HoverButton* button);
    void optUnits_Toggled();
    void txtAlarm_Edited(const QString& text);

    Platform& m_platform;

    QFrame* Picture1 = nullptr; // title
    QLabel* Label1 = nullptr;
    QLineEdit* txtChartTitle = nullptr;

    QFrame* pctSC = nullptr; // colours
    QLabel* lblCS = nullptr;
    HoverButton* cmdChartColor = nullptr;
    HoverButton* cmdPlotColor = nullptr;
    HoverButton* cmdGridColor = nullptr;
    QLabel* Label17[4] = {};

    QFrame* pctTO = nullptr; // units
    QLabel* lblUO = nullptr;
    QRadioButton* optStandardUS = nullptr;
    QLabel* lblStandardUS = nullptr;
    QRadioButton* optSI = nullptr;
    QLabel* lblSI = nullptr;
    QLabel* lblSI2 = nullptr;
    QButtonGroup* grpUnits = nullptr;

    QFrame* Picture2 = nullptr; // alarm
    QLabel* lblAlarm = nullptr;
    QLineEdit* txtAlarm = nullptr;
    QRadioButton* optCPS = nullptr;
    QLabel* lblCPS = nullptr;
    QRadioButton* optmRh = nullptr;
    QLabel* lblmRh = nullptr;
    HoverButton* cmdAlarmOnOff = nullptr;
    QCheckBox* chkLatch = nullptr;
    QButtonGroup* grpAlarmUnit = nullptr;

    HoverButton* cmdDefaults = nullptr;
    HoverButton* cmdSave = nullptr;
    HoverButton* cmdClose = nullptr;
};

} // namespace halvik
