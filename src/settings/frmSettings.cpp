#include "frmSettings.h"

#include "common/ColorValue.h"
#include "platform/Platform.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsValues.h"
#include "settings/UserSettings.h"
#include "widgets/Accessibility.h"
#include "widgets/BrushedMetal.h"
#include "widgets/HoverButton.h"
#include "widgets/WindowKit.h"
#include "widgets/modGUIFix.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>
#include <optional>

namespace halvik {

namespace {

const QString kTurnOn = QStringLiteral("Turn ON");
const QString kTurnOff = QStringLiteral("Turn OFF");

// What a key may type into the threshold box (a comma becomes the point).
bool IsThresholdCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u',';
}

QLabel* MakeLabel(QWidget* panel, const char* name, const QString& text, QRect geometry)
{
    auto* label = new QLabel(text, panel);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

// An option without a caption of its own: the label beside it names it.
QRadioButton* MakeOption(QWidget* panel, const char* name, QRect geometry)
{
    auto* option = new QRadioButton(panel);
    option->setObjectName(QLatin1String(name));
    option->setGeometry(geometry);
    return option;
}

} // namespace

frmSettings::frmSettings(Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_platform(platform)
{
    InstallAccessibility();
    SetAccessibleRole(this, QAccessible::Dialog);
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    ConnectControls();
    setFixedSize(560, 280);
    if (QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    modGUIFix::ApplyBackgroundImages(this);
    ReadSettings();
}

void frmSettings::BuildControls()
{
    Picture1 = MakePanel(this, "Picture1", {8, 8, 544, 60});
    Picture1->setAccessibleName(QStringLiteral("Title"));
    Label1 = MakeLabel(Picture1, "Label1", QStringLiteral("Chart Title"), {12, 6, 200, 16});
    txtChartTitle = new QLineEdit(Picture1);
    txtChartTitle->setObjectName(QStringLiteral("txtChartTitle"));
    txtChartTitle->setGeometry(12, 26, 520, 24);
    NameByLabel(Label1, txtChartTitle);

    // Bottom left: three square swatches, each named by the label to its right.
    pctSC = MakePanel(this, "pctSC", {8, 76, 172, 128});
    lblCS = MakeHeading(pctSC, "lblCS", QStringLiteral("Color Settings"), 4);
    const QString colorNames[3] = {QStringLiteral("Chart Color"), QStringLiteral("Plot Color"),
                                   QStringLiteral("Grid Color")};
    HoverButton** colorButtons[3] = {&cmdChartColor, &cmdPlotColor, &cmdGridColor};
    const char* colorButtonNames[3] = {"cmdChartColor", "cmdPlotColor", "cmdGridColor"};
    const char* labelNames[4] = {"Label17_0", "Label17_1", "Label17_2", "Label17_3"};
    for (int i = 0; i < 3; ++i) {
        const int y = 28 + i * 32;
        HoverButton* button = MakeButton(pctSC, colorButtonNames[i], QString(), {22, y, 24, 24});
        *colorButtons[i] = button;
        Label17[i] = MakeLabel(pctSC, labelNames[i], colorNames[i], {54, y, 110, 24});
        NameByLabel(Label17[i], button);
    }

    // Bottom middle: the unit system.
    pctTO = MakePanel(this, "pctTO", {188, 76, 172, 128});
    lblUO = MakeHeading(pctTO, "lblUO", QStringLiteral("Unit Options"), 4);
    optStandardUS = MakeOption(pctTO, "optStandardUS", {24, 36, 20, 20});
    lblStandardUS = MakeLabel(pctTO, "lblStandardUS", QStringLiteral("Standard US"), {48, 36, 110, 20});
    NameByLabel(lblStandardUS, optStandardUS);
    optSI = MakeOption(pctTO, "optSI", {24, 72, 20, 20});
    lblSI = MakeLabel(pctTO, "lblSI", QStringLiteral("International"), {48, 72, 110, 20});
    lblSI2 = MakeLabel(pctTO, "lblSI2", QStringLiteral("(SI)"), {48, 90, 110, 20});
    // Two lines, one name.
    NameByLabel(lblSI, optSI);
    HideFromAccessibility(lblSI2);
    optSI->setAccessibleName(lblSI->text() + u' ' + lblSI2->text());
    grpUnits = new QButtonGroup(this);
    grpUnits->setObjectName(QStringLiteral("grpUnits"));
    grpUnits->addButton(optStandardUS);
    grpUnits->addButton(optSI);

    // Bottom right: the alarm.
    Picture2 = MakePanel(this, "Picture2", {368, 76, 184, 128});
    lblAlarm = MakeHeading(Picture2, "lblAlarm", QStringLiteral("Alarm is OFF"), 4);
    Label17[3] = MakeLabel(Picture2, labelNames[3], QStringLiteral("Peak Value"), {12, 24, 100, 16});
    txtAlarm = new QLineEdit(Picture2);
    txtAlarm->setObjectName(QStringLiteral("txtAlarm"));
    txtAlarm->setGeometry(12, 42, 160, 22);
    NameByLabel(Label17[3], txtAlarm);
    optCPS = MakeOption(Picture2, "optCPS", {12, 70, 20, 20});
    lblCPS = MakeLabel(Picture2, "lblCPS", QStringLiteral("CPS"), {34, 70, 50, 20});
    NameByLabel(lblCPS, optCPS);
    optmRh = MakeOption(Picture2, "optmRh", {88, 70, 20, 20});
    lblmRh = MakeLabel(Picture2, "lblmRh", QStringLiteral("mR/hr"), {110, 70, 66, 20});
    // The unit follows the unit system; optUnits_Toggled keeps the name with it.
    NameByLabel(lblmRh, optmRh);
    grpAlarmUnit = new QButtonGroup(this);
    grpAlarmUnit->setObjectName(QStringLiteral("grpAlarmUnit"));
    grpAlarmUnit->addButton(optCPS);
    grpAlarmUnit->addButton(optmRh);
    cmdAlarmOnOff = MakeButton(Picture2, "cmdAlarmOnOff", kTurnOn, {12, 96, 160, 24});

    // The user's own preference, under the buttons so that nothing above moves;
    // kept in the user's configuration, not in Halvik.INI.
    chkLatch = new QCheckBox(QStringLiteral("Keep the alarm until acknowledged"), this);
    chkLatch->setObjectName(QStringLiteral("chkLatch"));
    chkLatch->setGeometry(280, 248, 272, 24);
    chkLatch->setShortcut(QKeySequence(QStringLiteral("Alt+K")));

    cmdDefaults = MakeButton(this, "cmdDefaults", QStringLiteral("Defaults"), {110, 214, 100, 28});
    cmdSave = MakeButton(this, "cmdSave", QStringLiteral("Save"), {230, 214, 100, 28});
    cmdClose = MakeButton(this, "cmdClose", QStringLiteral("Close"), {350, 214, 100, 28});
    // Alt and a letter of the caption press a button; the captions show no
    // mark. Turn ON and Turn OFF share their T.
    for (const auto& [button, letter] : {std::pair{cmdDefaults, u'D'}, std::pair{cmdSave, u'S'},
                                         std::pair{cmdClose, u'C'}, std::pair{cmdAlarmOnOff, u'T'}})
        button->SetShortcutLetter(QChar(letter));

    optStandardUS->setChecked(true);
    optCPS->setChecked(true);

    for (const auto& [label, option] : {std::pair{lblStandardUS, optStandardUS}, std::pair{lblSI, optSI},
                                        std::pair{lblSI2, optSI}, std::pair{lblCPS, optCPS},
                                        std::pair{lblmRh, optmRh}})
        SelectOnClick(label, option);
    txtAlarm->installEventFilter(this);

    modGUIFix::SetBackgroundPicture(this, WindowBackground());
    for (QFrame* panel : {Picture1, pctSC, pctTO, Picture2})
        modGUIFix::SetBackgroundPicture(panel, PanelBackground());

    SetTabOrder({txtChartTitle, cmdChartColor, cmdPlotColor, cmdGridColor, optStandardUS, optSI, txtAlarm, optCPS,
                 optmRh, cmdAlarmOnOff, chkLatch, cmdDefaults, cmdSave, cmdClose});
}

void frmSettings::ConnectControls()
{
    connect(optStandardUS, &QRadioButton::toggled, this, &frmSettings::optUnits_Toggled);
    connect(txtAlarm, &QLineEdit::textEdited, this, &frmSettings::txtAlarm_Edited);
    connect(cmdAlarmOnOff, &HoverButton::Pressed, this, &frmSettings::cmdAlarmOnOff_Click);
    connect(cmdChartColor, &HoverButton::Pressed, this, &frmSettings::cmdChartColor_Click);
    connect(cmdPlotColor, &HoverButton::Pressed, this, &frmSettings::cmdPlotColor_Click);
    connect(cmdGridColor, &HoverButton::Pressed, this, &frmSettings::cmdGridColor_Click);
    connect(cmdDefaults, &HoverButton::Pressed, this, &frmSettings::cmdDefaults_Click);
    connect(cmdSave, &HoverButton::Pressed, this, &frmSettings::cmdSave_Click);
    connect(cmdClose, &HoverButton::Pressed, this, &frmSettings::cmdClose_Click);
}

bool frmSettings::eventFilter(QObject* watched, QEvent* event)
{
    // The threshold takes digits and points as they are typed; control keys
    // (Backspace, Delete, arrows, shortcuts) pass.
    if (watched == txtAlarm && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        const bool printable = !text.isEmpty() && text[0].isPrint();
        if (printable && !std::all_of(text.cbegin(), text.cend(), IsThresholdCharacter))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Pasted or dropped text keeps only its digits and points, as if it had been
// typed; the cursor stays after the characters kept.
void frmSettings::txtAlarm_Edited(const QString& text)
{
    const QString kept = TypedThreshold(text);
    if (kept == text)
        return;
    // The cursor stays after what it was after.
    const int cursor = int(TypedThreshold(QStringView(text).left(txtAlarm->cursorPosition())).size());
    txtAlarm->setText(kept);
    txtAlarm->setCursorPosition(cursor);
}

void frmSettings::optUnits_Toggled()
{
    const QString unit = optSI->isChecked() ? QStringLiteral("mSv/hr") : QStringLiteral("mR/hr");
    lblmRh->setText(unit);
    optmRh->setAccessibleName(unit);
}

// ---------------------------------------------------------------- the alarm

void frmSettings::ShowAlarm(bool on)
{
    lblAlarm->setText(on ? QStringLiteral("Alarm is ON") : QStringLiteral("Alarm is OFF"));
    // The heading names the alarm's group: a listener hears the state there.
    Picture2->setAccessibleName(lblAlarm->text());
    cmdAlarmOnOff->SetCaption(on ? kTurnOff : kTurnOn);
}

bool frmSettings::AlarmShownOn() const
{
    // The caption is the only record of the alarm state.
    return cmdAlarmOnOff->Caption() == kTurnOff;
}

void frmSettings::cmdAlarmOnOff_Click()
{
    ShowAlarm(!AlarmShownOn());
}

// ---------------------------------------------------------------- colours

void frmSettings::SetButtonColor(HoverButton* button, ChartColor color)
{
    if (color.IsKeep())
        return;
    const QColor face = ColorOf(color.Value());
    button->SetFaceColors(face, face);
    // What a sighted user sees on the swatch.
    button->setAccessibleDescription(
        QStringLiteral("red %1, green %2, blue %3").arg(face.red()).arg(face.green()).arg(face.blue()));
}

std::int32_t frmSettings::ButtonColor(const HoverButton* button)
{
    const QColor face = button->FaceColor();
    return ColorValue(face.red(), face.green(), face.blue());
}

void frmSettings::ChooseColorFor(HoverButton* button)
{
    // The picker opens on black, not on the button's colour; a cancel leaves
    // the button as it was.
    const std::optional<std::int32_t> chosen = m_platform.ChooseColor(this, 0);
    if (chosen)
        SetButtonColor(button, ChartColor(*chosen));
}

// ---------------------------------------------------------------- the file

void frmSettings::ReadSettings()
{
    // Before the first Save there is no file, and the reading gives the
    // defaults: showing nothing read (an alarm that is on at a threshold of 0,
    // black on black) would make a first Save ring the alarm at every reading.
    const SettingsLoad load = SettingsStore(SettingsFilePath(m_platform.ProgramDirectory())).Read(SettingsRead::Dialog);
    ShowSettings(load.settings, load.thresholdText);
    chkLatch->setChecked(UserSettings().AlarmLatch());
}

void frmSettings::ShowSettings(const Settings& settings, const QString& threshold)
{
    txtChartTitle->setText(settings.chartTitle);
    (settings.unitSystem == u"StandardUS" ? optStandardUS : optSI)->setChecked(true);
    ShowAlarm(settings.alarmOn);
    (settings.alarmUnit == u"CPS" ? optCPS : optmRh)->setChecked(true);
    txtAlarm->setText(threshold);
    SetButtonColor(cmdChartColor, settings.chartColor);
    SetButtonColor(cmdPlotColor, settings.plotColor);
    SetButtonColor(cmdGridColor, settings.gridColor);
}

void frmSettings::cmdDefaults_Click()
{
    ShowSettings(kDefaultSettings, SettingsRecord::Defaults().alarmThreshold);
    chkLatch->setChecked(false);
}

void frmSettings::cmdSave_Click()
{
    const SettingsRecord record{txtChartTitle->text(),
                                optStandardUS->isChecked() ? QStringLiteral("StandardUS") : QStringLiteral("SI"),
                                AlarmShownOn() ? QStringLiteral("On") : QStringLiteral("Off"),
                                optCPS->isChecked() ? QStringLiteral("CPS") : QStringLiteral("mRh"),
                                txtAlarm->text(),
                                ButtonColor(cmdChartColor),
                                ButtonColor(cmdPlotColor),
                                ButtonColor(cmdGridColor)};
    SettingsStore store(SettingsFilePath(m_platform.ProgramDirectory()));
    if (const Outcome saved = store.Save(record); saved.Failed()) {
        // The dialog stays open with the user's values, and the main window
        // keeps the settings it has: nothing was saved.
        m_platform.ShowMessage(this,
                               QStringLiteral("The settings could not be saved to %1.\n%2")
                                   .arg(QDir::toNativeSeparators(store.Path()), saved.Reason()),
                               QStringLiteral("Error"), MessageButtons::Ok, MessageIcon::Critical);
        return;
    }
    UserSettings().SetAlarmLatch(chkLatch->isChecked());
    m_platform.ShowMessage(this, QStringLiteral("Settings saved."), QStringLiteral("Success"), MessageButtons::Ok,
                           MessageIcon::Information);
    emit Saved();
    close();
}

void frmSettings::cmdClose_Click()
{
    close();
}

void frmSettings::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the dialog as Close does, wherever the focus is.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdClose_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace halvik
