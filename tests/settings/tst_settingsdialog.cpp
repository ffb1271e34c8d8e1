/*
 * Drives the settings dialog frmSettings through its visible controls against a fake platform,
 * checking what it shows, what it writes to the settings file and which messages it raises. Each
 * test gets a fresh Machine from init, opens one dialog through Open, finds controls by object
 * name and presses them with Click. Colour picks come from answers queued on the platform, and
 * message boxes are recorded in its messages list rather than shown. Settings files are put and
 * read as raw bytes at SettingsFilePath of the platform's program directory, so tests compare
 * exact file contents before and after Save, Close and Escape.
 */
#include "settings/SettingsFile.h"
#include "settings/UserSettings.h"
#include "settings/frmSettings.h"
#include "platform/fakes/FakePlatform.h"
#include "support/Controls.h"
#include "widgets/HoverButton.h"
#include "widgets/WindowKit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QCheckBox>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

using namespace halvik;
using halvik::testing::Click;
using halvik::testing::Control;

namespace {

// Reads a fixture file from the directory named by HALVIK_FIXTURES. If the file cannot be opened
// it returns the text <missing fixture> instead of an empty array, and that text is what a test
// then writes or compares.
QByteArray Fixture(const char* name)
{
    QFile file(QDir(qEnvironmentVariable("HALVIK_FIXTURES")).filePath(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing fixture>");
}

// Joins lines with a CRLF after every line, including the last: {"a", "b"} gives "a\r\nb\r\n".
// This matches the byte layout the dialog is expected to write, so whole files can be compared
// with SettingsBytes.
QByteArray Lines(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

// A machine whose program directory the test may make unwritable.
class Machine : public FakePlatform {
public:
    // Empty means the base program directory; any other value is appended as a child directory,
    // which this test file never creates.
    QString subdirectory;
    [[nodiscard]] QString ProgramDirectory() const override
    {
        // With subdirectory "gone" the result is the base directory joined with "gone", so
        // SettingsPath points into a directory that does not exist.
        return subdirectory.isEmpty() ? FakePlatform::ProgramDirectory()
                                       : QDir(FakePlatform::ProgramDirectory()).filePath(subdirectory);
    }
};

} // namespace

// Each private slot is a test that QTest runs between init and cleanup; slots ending in _data
// supply the rows that their partner test runs once per row.
class tst_SettingsDialog : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A new Machine per test, so colour answers, colour requests, recorded messages and the
        // subdirectory never carry over from one test to the next.
        m_platform = std::make_unique<Machine>();
        // SettingsPath and the failure tests build paths from this directory, so an empty one
        // would make them point somewhere meaningless.
        QVERIFY(!m_platform->ProgramDirectory().isEmpty());
    }
    void cleanup()
    {
        // The window goes first because it was constructed from *m_platform; deleting a null
        // pointer, when the window already deleted itself, does nothing.
        delete m_window.data();
        m_platform.reset();
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Each pair is a label's object name and the caption it must show; the object name also
        // serves as the row name.
        for (auto [name, text] : {std::pair{"Label1", "Chart Title"},
                                  {"lblCS", "Color Settings"},
                                  {"Label17_0", "Chart Color"},
                                  {"Label17_1", "Plot Color"},
                                  {"Label17_2", "Grid Color"},
                                  {"Label17_3", "Peak Value"},
                                  {"lblUO", "Unit Options"},
                                  {"lblStandardUS", "Standard US"},
                                  {"lblSI", "International"},
                                  {"lblSI2", "(SI)"},
                                  {"lblCPS", "CPS"}})
            QTest::newRow(name) << QString(name) << QString(text);
    }
    // Besides the caption, every row checks that the window cannot be resized (minimum equals
    // maximum), offers no maximize button and does not block other windows.
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        frmSettings& w = Open();
        QCOMPARE(w.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(w.windowModality(), Qt::NonModal);
        QCOMPARE(Label(name)->text(), text);
    }

    // The window and its four panels each carry a stretched picture.
    void backgroundPictures()
    {
        // Collects the parent of every label whose name starts with imgBackgroundImage. Sorting
        // makes the comparison independent of child order, and a panel holding two such labels
        // would show up as a repeated name.
        frmSettings& w = Open();
        QStringList names;
        for (const QLabel* label : w.findChildren<QLabel*>()) {
            if (label->objectName().startsWith(u"imgBackgroundImage"))
                names << label->parentWidget()->objectName();
        }
        names.sort();
        QCOMPARE(names, (QStringList{"Picture1", "Picture2", "frmSettings", "pctSC", "pctTO"}));
    }

    void controlsWithoutCaptionsAreNamed()
    {
        Open();
        // Controls that have no caption of their own must carry an accessible name matching the
        // label beside them.
        for (auto [name, accessible] : {std::pair{"txtChartTitle", "Chart Title"},
                                        {"txtAlarm", "Peak Value"},
                                        {"cmdChartColor", "Chart Color"},
                                        {"cmdPlotColor", "Plot Color"},
                                        {"cmdGridColor", "Grid Color"},
                                        {"optStandardUS", "Standard US"},
                                        {"optSI", "International (SI)"},
                                        {"optCPS", "CPS"}}) {
            QCOMPARE(Find<QWidget>(QLatin1String(name))->accessibleName(), QString(accessible));
        }
        // The three colour buttons are square swatches with no caption text.
        for (const char* name : {"cmdChartColor", "cmdPlotColor", "cmdGridColor"}) {
            HoverButton* button = Button(name);
            QCOMPARE(button->width(), button->height());
            QCOMPARE(button->Caption(), QString());
        }
        // The dose unit option is named by the unit in force.
        Press("optSI");
        // After choosing SI the dose option is named mSv/hr; with Standard US the readSettings
        // test expects the label beside it to read mR/hr.
        QCOMPARE(Option("optmRh")->accessibleName(), QStringLiteral("mSv/hr"));
    }

    // What the controls show for a file; "-" leaves a colour as it was.
    void readSettings_data()
    {
        QTest::addColumn<QByteArray>("file"); // "<none>": no file
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("standardUS");
        QTest::addColumn<bool>("alarmOn");
        QTest::addColumn<bool>("cps");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QList<int>>("colors");

        // The defaults row and the no-file row must agree, so both take this title and the same
        // three colours.
        const QString title = QStringLiteral("Halvik - Radiation Monitor");
        QTest::newRow("defaults") << Fixture("Defaults.INI") << title << true << false << true << "0"
                                  << QList<int>{14737632, 11954481, 0};
        // Blank title and threshold lines stay blank, and "Off" with "SI" selects SI and turns the
        // alarm off.
        QTest::newRow("empty title and threshold")
            << Lines({"[ChartTitle]", "", "[UnitOptions]", "SI", "[Alarm]", "Off", "CPS", "", "[ChartColor]", "1",
                      "[PlotColor]", "2", "[GridColor]", "3"})
            << QString() << false << false << true << QString() << QList<int>{1, 2, 3};
        // No file yet: the defaults, not an alarm at 0 in black on black.
        QTest::newRow("no file") << QByteArray("<none>") << title << true << false << true << "0"
                                 << QList<int>{14737632, 11954481, 0};
        // Section markers are not checked by name, since "[x]" is accepted. The title keeps its
        // trailing blanks but loses leading ones, the unit and count words are matched despite
        // blanks, tabs and case ("ON"), and a malformed threshold such as "1.5." is kept as text.
        QTest::newRow("words as the dialog reads them")
            << Lines({"[x]", "  Lab 3  ", "", " StandardUS\t", "", "ON", " mRh", " 1.5. ", "", "255", "", "65280",
                      "", "16711680"})
            << "Lab 3  " << true << true << false << "1.5." << QList<int>{255, 65280, 16711680};
        // Out-of-range and fractional colour text is reduced instead of rejected: -1 is expected
        // to show as 16777215, 16777216 as 0 and 12.5 as 12. A lower-case "cps" is expected not to
        // select CPS.
        QTest::newRow("Off with blanks, other units")
            << Lines({"[ChartTitle]", "T", "[UnitOptions]", "si", "[Alarm]", " Off ", "cps", "5", "[ChartColor]",
                      " -1 ", "[PlotColor]", "16777216", "[GridColor]", "12.5"})
            << "T" << false << false << false << "5" << QList<int>{16777215, 0, 12};
        // With only eight lines, the threshold line is also expected to supply all three colours,
        // so 255 appears as the threshold and as each colour.
        QTest::newRow("eight lines: the threshold fills the colours")
            << Lines({"[ChartTitle]", "T", "[UnitOptions]", "StandardUS", "[Alarm]", "Off", "CPS", "255"}) << "T"
            << true << false << true << "255" << QList<int>{255, 255, 255};
        // A single line is expected to fill the title and the threshold, turn the alarm on, and
        // leave every colour as it was.
        QTest::newRow("one line: the marker is the title")
            << Lines({"[ChartTitle]"}) << "[ChartTitle]" << false << true << false << "[ChartTitle]"
            << QList<int>{-1, -1, -1};
        // A colour that is not a number, and an empty colour line, leave that colour unchanged
        // while the last valid one still applies.
        QTest::newRow("colour not a number")
            << Lines({"", "T", "", "StandardUS", "", "Off", "CPS", "0", "", "abc", "", "", "", "7"}) << "T" << true
            << false << true << "0" << QList<int>{-1, -1, 7};
    }
    void readSettings()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, colors);
        // The dialog is opened before any file is put, so the values checked come only from the
        // explicit ReadSettings call further down.
        frmSettings& w = Open();
        // Colours the file may leave in place.
        const int before[3] = {101, 202, 303};
        // Gives each colour button a known value through the picker, so a row expecting -1 can
        // tell that reading left the colour alone.
        SetColors(before);
        if (file != "<none>")
            QVERIFY(PutSettings(file));
        w.ReadSettings();

        // QTEST compares against the current row's column of that name.
        QTEST(Edit("txtChartTitle")->text(), "title");
        QTEST(Option("optStandardUS")->isChecked(), "standardUS");
        // The unit options form a pair in which exactly one is checked, and the dose label follows
        // the one chosen.
        QCOMPARE(Option("optSI")->isChecked(), !Option("optStandardUS")->isChecked());
        QCOMPARE(Label("lblmRh")->text(),
                 Option("optStandardUS")->isChecked() ? QStringLiteral("mR/hr") : QStringLiteral("mSv/hr"));
        QFETCH(bool, alarmOn);
        QCOMPARE(Label("lblAlarm")->text(), alarmOn ? QStringLiteral("Alarm is ON") : QStringLiteral("Alarm is OFF"));
        QCOMPARE(Button("cmdAlarmOnOff")->Caption(), alarmOn ? QStringLiteral("Turn OFF") : QStringLiteral("Turn ON"));
        QTEST(Option("optCPS")->isChecked(), "cps");
        // CPS and mRh form a second pair with exactly one checked.
        QCOMPARE(Option("optmRh")->isChecked(), !Option("optCPS")->isChecked());
        QTEST(Edit("txtAlarm")->text(), "threshold");
        const char* names[3] = {"cmdChartColor", "cmdPlotColor", "cmdGridColor"};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ColorOfButton(names[i]), colors[i] < 0 ? before[i] : colors[i]);
    }

    void defaultsThenCloseChangeNothing()
    {
        // Written before Open, so the dialog starts from this file: SI, alarm on, threshold 3 and
        // colours padded with blanks.
        const QByteArray file = Lines({"[ChartTitle]", "Mine", "[UnitOptions]", "SI", "[Alarm]", "On", "mRh", "3",
                                       "[ChartColor]", " 1 ", "[PlotColor]", " 2 ", "[GridColor]", " 3 "});
        QVERIFY(PutSettings(file));
        frmSettings& w = Open();
        QSignalSpy saved(&w, &frmSettings::Saved);
        QCOMPARE(Label("lblmRh")->text(), QStringLiteral("mSv/hr"));

        // Defaults resets every control to the no-file values but must not touch the file, which
        // is checked byte for byte right after.
        Press("cmdDefaults");
        QCOMPARE(Edit("txtChartTitle")->text(), QStringLiteral("Halvik - Radiation Monitor"));
        QVERIFY(Option("optStandardUS")->isChecked());
        QCOMPARE(Label("lblmRh")->text(), QStringLiteral("mR/hr"));
        QCOMPARE(Edit("txtAlarm")->text(), QStringLiteral("0"));
        QCOMPARE(Label("lblAlarm")->text(), QStringLiteral("Alarm is OFF"));
        QCOMPARE(Button("cmdAlarmOnOff")->Caption(), QStringLiteral("Turn ON"));
        QVERIFY(Option("optCPS")->isChecked());
        QCOMPARE(ColorOfButton("cmdChartColor"), 14737632);
        QCOMPARE(ColorOfButton("cmdPlotColor"), 11954481);
        QCOMPARE(ColorOfButton("cmdGridColor"), 0);
        QCOMPARE(SettingsBytes(), file);

        Press("cmdClose");
        // Closing schedules the window's deletion; processing deferred deletes here is what lets
        // the QPointer become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_window.isNull());
        QCOMPARE(SettingsBytes(), file);
        QCOMPARE(saved.count(), 0);
        QVERIFY(m_platform->messages.empty());
    }

    void frameCloseWritesNothing()
    {
        frmSettings& w = Open();
        Press("cmdDefaults");
        // close() stands for closing from the window frame rather than with the Close button; no
        // file was put, so none may appear.
        QVERIFY(w.close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_window.isNull());
        QVERIFY(!QFile::exists(SettingsPath()));
        QVERIFY(m_platform->messages.empty());
    }

    // Escape closes the dialog as Close does, wherever the focus is: what
    // was changed is lost and nothing is written.
    void escapeClosesAsCloseDoes_data()
    {
        QTest::addColumn<QString>("focus");
        // Covers both text boxes, a colour button, a radio button and the Save button, so Escape
        // must not be taken by whichever control holds focus.
        for (const char* name : {"txtChartTitle", "txtAlarm", "cmdGridColor", "optSI", "cmdSave"})
            QTest::newRow(name) << QString(name);
    }
    void escapeClosesAsCloseDoes()
    {
        QFETCH(QString, focus);
        frmSettings& w = Open();
        // Key events reach the focused control only once the window is active, so the test waits
        // for activation before pressing Escape.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QSignalSpy saved(&w, &frmSettings::Saved);
        Press("cmdDefaults");
        auto* control = Find<QWidget>(focus);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_window.isNull());
        QVERIFY(!QFile::exists(SettingsPath()));
        QCOMPARE(saved.count(), 0);
        QVERIFY(m_platform->messages.empty());
    }

    // Alt and a letter press the dialog's buttons, also from the title box,
    // which takes nothing of the key; the captions are as they were.
    void altLetterPressesTheButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("key");
        // Each row gives the button, its caption and the Alt letter expected to press it.
        QTest::newRow("Defaults") << "cmdDefaults" << "Defaults" << int(Qt::Key_D);
        QTest::newRow("Save") << "cmdSave" << "Save" << int(Qt::Key_S);
        QTest::newRow("Close") << "cmdClose" << "Close" << int(Qt::Key_C);
        QTest::newRow("Turn ON") << "cmdAlarmOnOff" << "Turn ON" << int(Qt::Key_T);
    }
    void altLetterPressesTheButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(int, key);
        frmSettings& w = Open();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        HoverButton* pressed = Button(qPrintable(button));
        QCOMPARE(pressed->text(), caption);
        // Counts the button's own Pressed signal rather than its effect, since Save and Close
        // delete the dialog and Defaults resets the title.
        QSignalSpy presses(pressed, &HoverButton::Pressed);
        QPointer<QLineEdit> title = Edit("txtChartTitle");
        title->setText(QStringLiteral("Mine"));
        title->setFocus();
        QTest::keyClick(title.data(), Qt::Key(key), Qt::AltModifier);
        // QTRY_COMPARE keeps processing events until the count reaches 1 or its timeout expires.
        QTRY_COMPARE(presses.count(), 1);
        // The QPointer is null if the press closed the dialog; if the box still exists it holds
        // the typed text or, after Defaults, the default title, never the pressed letter.
        if (title)
            QVERIFY(title->text() == u"Mine" || title->text() == u"Halvik - Radiation Monitor");
    }

    void thresholdTakesDigitsAndPoints()
    {
        Open();
        QLineEdit* box = Edit("txtAlarm");
        box->clear();
        // Letters are dropped: "a1b2.5" becomes "12.5".
        QTest::keyClicks(box, QStringLiteral("a1b2.5"));
        QCOMPARE(box->text(), QStringLiteral("12.5"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("12."));
        // A comma is the decimal point of many a keyboard: it is taken as one.
        QTest::keyClicks(box, QStringLiteral(" .-,e"));
        QCOMPARE(box->text(), QStringLiteral("12..."));
        QTest::keyClick(box, Qt::Key_Home);
        // Home then Delete removes the leading 1, showing that deletion is not filtered.
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text(), QStringLiteral("2..."));

        // Pasted text keeps its digits and points, the cursor after them.
        box->setText(QStringLiteral("19"));
        // Cursor between "1" and "9". The clipboard text filters to "50.0", which is inserted
        // there to give "150.09", with the cursor at 1 + 4 = 5.
        box->setCursorPosition(1);
        QApplication::clipboard()->setText(QStringLiteral("x5 0,0y"));
        box->paste();
        QCOMPARE(box->text(), QStringLiteral("150.09"));
        QCOMPARE(box->cursorPosition(), 5);
    }

    // "1,2" typed is an alarm at 1.2, not at 12; the file keeps ".".
    void aCommaTypedIsTheDecimalPoint()
    {
        Open();
        QLineEdit* box = Edit("txtAlarm");
        box->clear();
        QTest::keyClicks(box, QStringLiteral("1,2"));
        QCOMPARE(box->text(), QStringLiteral("1.2"));
        Press("cmdSave");
        // Save writes the threshold with a point, so the saved fields hold "1.2" rather than "1,2"
        // or "12".
        QVERIFY(ReadSettingsFields(SettingsFilePath(m_platform->ProgramDirectory())).contains(QStringLiteral("1.2")));
    }

    void alarmButtonTwiceReturns()
    {
        Open();
        // Each pass records the label and caption, toggles once to check that the label changes
        // and that the pressed and hover captions follow the new caption, then toggles again to
        // check that both come back.
        for (bool startOn : {false, true}) {
            Press("cmdAlarmOnOff");
            if (startOn)
                Press("cmdAlarmOnOff");
            const QString label = Label("lblAlarm")->text();
            const QString caption = Button("cmdAlarmOnOff")->Caption();
            Press("cmdAlarmOnOff");
            QVERIFY(Label("lblAlarm")->text() != label);
            const HoverButton* button = Button("cmdAlarmOnOff");
            QCOMPARE(button->PressedCaption(), button->Caption());
            QCOMPARE(button->HoverCaption(), button->Caption());
            Press("cmdAlarmOnOff");
            QCOMPARE(Label("lblAlarm")->text(), label);
            QCOMPARE(Button("cmdAlarmOnOff")->Caption(), caption);
        }
    }

    // A label click selects its option; the two pairs are separate groups.
    void labelClicks_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("opposite");
        QTest::addColumn<QString>("otherPair");
        // Columns: the label clicked, the option it selects, that option's partner, and an option
        // of the other pair that must stay checked.
        QTest::newRow("lblStandardUS") << "lblStandardUS" << "optStandardUS" << "optSI" << "optmRh";
        QTest::newRow("lblSI") << "lblSI" << "optSI" << "optStandardUS" << "optCPS";
        QTest::newRow("lblSI2") << "lblSI2" << "optSI" << "optStandardUS" << "optmRh";
        QTest::newRow("lblCPS") << "lblCPS" << "optCPS" << "optmRh" << "optSI";
        QTest::newRow("lblmRh") << "lblmRh" << "optmRh" << "optCPS" << "optStandardUS";
    }
    void labelClicks()
    {
        QFETCH(QString, label);
        QFETCH(QString, option);
        QFETCH(QString, opposite);
        QFETCH(QString, otherPair);
        Open();
        // Checking the partner clears the target option; checking an option of the other pair sets
        // up the proof that the label click leaves that group alone. For the lblSI row, Standard
        // US and CPS are set first, and after the click SI replaces Standard US while CPS stays.
        Press(opposite);
        Press(otherPair);
        QVERIFY(!Option(option)->isChecked());
        QTest::mouseClick(Label(label), Qt::LeftButton);
        QVERIFY(Option(option)->isChecked());
        QVERIFY(!Option(opposite)->isChecked());
        QVERIFY(Option(otherPair)->isChecked());
    }

    void colorPicker()
    {
        Open();
        Press("cmdDefaults");
        // One answer per picker opening, in order: the chart colour gets 255, the plot picker is
        // cancelled, and the grid colour gets 16711680.
        m_platform->colorAnswers = {255, std::nullopt, 16711680};
        Press("cmdChartColor");
        QCOMPARE(ColorOfButton("cmdChartColor"), 255);
        // A picked colour also becomes the hover face, so the swatch does not change colour under
        // the mouse.
        QCOMPARE(Button("cmdChartColor")->HoverFaceColor(), Button("cmdChartColor")->FaceColor());
        Press("cmdPlotColor"); // cancelled
        QCOMPARE(ColorOfButton("cmdPlotColor"), 11954481);
        Press("cmdGridColor");
        QCOMPARE(ColorOfButton("cmdGridColor"), 16711680);
        QCOMPARE(Button("cmdGridColor")->HoverFaceColor(), Button("cmdGridColor")->FaceColor());
        // The cancelled opening still counts as a request; picking colours alone writes no file
        // and shows no message.
        QCOMPARE(m_platform->colorRequests.size(), std::size_t(3));
        QVERIFY(!QFile::exists(SettingsPath()));
        QVERIFY(m_platform->messages.empty());
    }

    void saveWritesTheControls_data()
    {
        QTest::addColumn<bool>("alarmOn");
        QTest::addColumn<QByteArray>("alarmLine");
        QTest::newRow("alarm on") << true << QByteArray("On");
        QTest::newRow("alarm off") << false << QByteArray("Off");
    }
    void saveWritesTheControls()
    {
        QFETCH(bool, alarmOn);
        QFETCH(QByteArray, alarmLine);
        frmSettings& w = Open();
        Press("cmdDefaults");
        // The title's leading and trailing blanks and the malformed threshold "1..5" must reach
        // the file unchanged.
        Edit("txtChartTitle")->setText(QStringLiteral("  Lab 3  "));
        Press("optSI");
        if (alarmOn)
            Press("cmdAlarmOnOff");
        Press("optmRh");
        Edit("txtAlarm")->setText(QStringLiteral("1..5"));
        // Only the plot colour is picked, so the chart and grid colours keep their defaults in the
        // expected file.
        m_platform->colorAnswers = {65280};
        Press("cmdPlotColor");

        std::size_t messagesAtSaved = 0;
        // Connected before Save, this records how many messages had been shown when Saved fired; a
        // value of 1 shows the confirmation came first.
        connect(&w, &frmSettings::Saved, this, [&] { messagesAtSaved = m_platform->messages.size(); });
        QSignalSpy saved(&w, &frmSettings::Saved);
        Press("cmdSave");

        // Expected layout: a section marker line, then its value, with each colour padded by one
        // blank on each side and CRLF after every line.
        QCOMPARE(SettingsBytes(),
                 Lines({"[ChartTitle]", "  Lab 3  ", "[UnitOptions]", "SI", "[Alarm]", alarmLine, "mRh", "1..5",
                        "[ChartColor]", " 14737632 ", "[PlotColor]", " 65280 ", "[GridColor]", " 0 "}));
        QCOMPARE(m_platform->messages.size(), std::size_t(1));
        const FakePlatform::ShownMessage& message = m_platform->messages.front();
        QCOMPARE(message.text, QStringLiteral("Settings saved."));
        QCOMPARE(message.title, QStringLiteral("Success"));
        QCOMPARE(message.icon, MessageIcon::Information);
        QCOMPARE(message.buttons, MessageButtons::Ok);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(messagesAtSaved, std::size_t(1)); // the reload comes after the confirmation
        // A successful save also closes the dialog, which is deleted once deferred deletes run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_window.isNull());
    }

    void saveThenReopenShowsWhatWasSaved()
    {
        QStringList saved;
        {
            Open();
            // Double quotes and a comma test how the title survives a write and a read.
            Edit("txtChartTitle")->setText(QStringLiteral("\"West\" lab, room 3"));
            Press("optStandardUS");
            Press("cmdAlarmOnOff"); // without a file the dialog opened with the alarm on
            Press("optCPS");
            Edit("txtAlarm")->setText(QStringLiteral("50"));
            m_platform->colorAnswers = {1, 2, 3};
            Press("cmdChartColor");
            Press("cmdPlotColor");
            Press("cmdGridColor");
            // Taken before Save because saving closes the dialog.
            saved = Snapshot();
            Press("cmdSave");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(m_window.isNull());
        }
        Open();
        QStringList reopened = Snapshot();
        // The title's double quotes do not survive; everything else does.
        QCOMPARE(reopened.takeFirst(), QStringLiteral("West lab, room 3"));
        // Drops the title from the saved snapshot since it was already compared, leaving the nine
        // other values to match in order.
        saved.removeFirst();
        QCOMPARE(reopened, saved);
    }

    // "Keep the alarm until acknowledged" is the user's, kept in the user's
    // configuration: Halvik.INI is written exactly as without it.
    void theLatchIsKeptInTheUsersConfiguration()
    {
        // Test mode points standard locations at test directories, and the changed organization
        // name separates this test's user configuration; both are restored at the end.
        QStandardPaths::setTestModeEnabled(true);
        const QString organization = QCoreApplication::organizationName();
        QCoreApplication::setOrganizationName(QStringLiteral("HalvikTest"));
        // Starts from a known latch state whatever earlier runs left behind.
        UserSettings().SetAlarmLatch(false);
        {
            frmSettings& w = Open();
            auto* latch = Find<QCheckBox>(QStringLiteral("chkLatch"));
            QVERIFY(!latch->isChecked());
            QCOMPARE(latch->text(), QStringLiteral("Keep the alarm until acknowledged"));
            // Under the buttons: nothing that was there moved.
            QCOMPARE(Button("cmdClose")->geometry(), QRect(350, 214, 100, 28));
            QVERIFY(latch->geometry().top() >= Button("cmdClose")->geometry().bottom());
            QVERIFY(w.rect().contains(latch->geometry()));
            // Clicks near the left edge, where the check indicator is, rather than at the centre
            // of a wide box.
            QTest::mouseClick(latch, Qt::LeftButton, {}, QPoint(8, latch->height() / 2));
            QVERIFY(latch->isChecked());
            const QByteArray before = SettingsBytes();
            // Defaults clears the latch as it does the other controls.
            Press("cmdDefaults");
            QVERIFY(!latch->isChecked());
            latch->setChecked(true);
            Press("cmdSave");
            // The latch text must not appear in the settings file; the file must change from
            // before, or have had no content before.
            QVERIFY(!SettingsBytes().contains("ackn"));
            QVERIFY(SettingsBytes() != before || before.isEmpty());
        }
        // A new UserSettings object reads the latch back, showing that Save stored it in the
        // user's configuration.
        QVERIFY(UserSettings().AlarmLatch());
        frmSettings& again = Open();
        QVERIFY(Control<QCheckBox>(again, u"chkLatch")->isChecked());
        // Clears the latch before restoring the organization name and test mode, so no later run
        // starts with it set.
        UserSettings().SetAlarmLatch(false);
        QCoreApplication::setOrganizationName(organization);
        QStandardPaths::setTestModeEnabled(false);
    }

    // A threshold with blanks (a hand-edited file) shows trimmed and saves trimmed.
    void thresholdTrimmedOnTheWayThrough()
    {
        // A hand-edited file with "  5 " as the threshold and blank section-marker lines.
        QVERIFY(PutSettings(Lines({"", "T", "", "SI", "", "On", "CPS", "  5 ", "", "1", "", "2", "", "3"})));
        Open();
        Press("cmdSave");
        // The threshold line is written as "5" with no blanks, right after the CPS line.
        QVERIFY(SettingsBytes().contains("\r\nCPS\r\n5\r\n"));
    }

    // When the file cannot be written nothing claims it was: an error names the
    // file, the dialog stays open with the user's values, no reload.
    void saveFailure_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("missing directory") << "missing";
        QTest::newRow("read-only directory") << "read-only";
    }
    void saveFailure()
    {
        QFETCH(QString, how);
        const QByteArray before = Fixture("Defaults.INI");
        if (how == u"missing") {
            // The program directory becomes a child that does not exist, so the file cannot be
            // created.
            m_platform->subdirectory = QStringLiteral("gone");
        } else {
            // The superuser ignores the owner's permission bits, so a read-only directory would
            // not stop the write.
            if (geteuid() == 0)
                QSKIP("permissions do not stop root");
            QVERIFY(PutSettings(before));
            // Read and search only: the existing file stays readable, but writing is expected to
            // fail.
            QVERIFY(QFile::setPermissions(m_platform->ProgramDirectory(),
                                          QFile::ReadOwner | QFile::ExeOwner));
        }
        frmSettings& w = Open();
        QSignalSpy saved(&w, &frmSettings::Saved);
        Edit("txtChartTitle")->setText(QStringLiteral("New title"));
        Press("cmdSave");
        // Restored right after Save so the rest of the test and the next one can use the
        // directory; in the missing case the call has nothing to act on.
        QFile::setPermissions(m_platform->ProgramDirectory(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(m_platform->messages.size(), std::size_t(1));
        const FakePlatform::ShownMessage& message = m_platform->messages.front();
        QCOMPARE(message.title, QStringLiteral("Error"));
        QCOMPARE(message.icon, MessageIcon::Critical);
        // The error text must hold the file's path in native separators; QVERIFY2 prints the text
        // if it does not.
        QVERIFY2(message.text.contains(QDir::toNativeSeparators(SettingsPath())), qPrintable(message.text));
        QCOMPARE(saved.count(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Unlike a successful save, a failure must not schedule deletion, so the window survives
        // deferred deletes and keeps the typed title.
        QVERIFY(!m_window.isNull());
        QVERIFY(w.isVisible());
        QCOMPARE(Edit("txtChartTitle")->text(), QStringLiteral("New title"));
        if (how == u"read-only")
            QCOMPARE(SettingsBytes(), before);
    }

    // Opened as the application opens it: once, the open one brought back
    // as it is, a closed one made afresh from the file.
    void openWindowIsBroughtBack()
    {
        QPointer<frmSettings> open;
        QWidget owner;
        // ShowOrRaise is handed the QPointer that tracks the open dialog and a factory that makes
        // a dialog owned by owner; each call to show runs it once.
        const auto show = [&] { return ShowOrRaise(open, [&] { return new frmSettings(*m_platform, &owner); }); };
        frmSettings* first = show();
        QVERIFY(first != nullptr);
        QCOMPARE(open.data(), first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->parentWidget(), &owner);
        Control<QLineEdit>(*first, u"txtChartTitle")->setText(QStringLiteral("typed"));
        // A file put now must not reach the open dialog, because it is only brought back and not
        // rebuilt.
        QVERIFY(PutSettings(Fixture("Defaults.INI")));
        first->showMinimized();

        // The second call returns the same dialog, restored from minimized, with the typed title
        // intact.
        QCOMPARE(show(), first);
        QVERIFY(!first->isMinimized());
        QCOMPARE(Control<QLineEdit>(*first, u"txtChartTitle")->text(), QStringLiteral("typed"));

        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(open.isNull());
        // After the first dialog is closed and deleted, the pointer is null, so a new dialog is
        // made and reads the file put earlier.
        frmSettings* second = show();
        QCOMPARE(Control<QLineEdit>(*second, u"txtChartTitle")->text(),
                 QStringLiteral("Halvik - Radiation Monitor"));
        delete second;
    }

private:
    // Keeps at most one dialog: any previous one is deleted before a new one is built on the
    // current platform and shown.
    frmSettings& Open()
    {
        delete m_window.data();
        m_window = new frmSettings(*m_platform);
        m_window->show();
        return *m_window;
    }
    // Looks up a child of the current dialog; a test must have called Open and the dialog must
    // still exist, since m_window is dereferenced.
    template <typename T>
    T* Find(const QString& name) const
    {
        return Control<T>(*m_window, name);
    }
    HoverButton* Button(const char* name) const { return Find<HoverButton>(QLatin1String(name)); }
    QRadioButton* Option(const QString& name) const { return Find<QRadioButton>(name); }
    QRadioButton* Option(const char* name) const { return Find<QRadioButton>(QLatin1String(name)); }
    QLabel* Label(const QString& name) const { return Find<QLabel>(name); }
    QLabel* Label(const char* name) const { return Find<QLabel>(QLatin1String(name)); }
    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(QLatin1String(name)); }
    // The user's click on the control named `name`.
    void Press(const QString& name) const { Click(*Find<QWidget>(name)); }
    void Press(const char* name) const { Press(QLatin1String(name)); }

    // Packs the face colour with red in the low byte, green in the next and blue above it: red 1,
    // green 2, blue 3 gives 1 + 512 + 196608 = 197121.
    int ColorOfButton(const char* name) const
    {
        const QColor c = Button(name)->FaceColor();
        return c.red() | (c.green() << 8) | (c.blue() << 16);
    }
    // Queues one answer per colour button, then presses the buttons in the same order so each
    // takes its matching answer.
    void SetColors(const int (&colors)[3])
    {
        m_platform->colorAnswers = {colors[0], colors[1], colors[2]};
        for (const char* name : {"cmdChartColor", "cmdPlotColor", "cmdGridColor"})
            Press(name);
    }
    // Everything the controls show.
    QStringList Snapshot() const
    {
        // The title is always first; saveThenReopenShowsWhatWasSaved relies on that order.
        return {Edit("txtChartTitle")->text(),
                Option("optStandardUS")->isChecked() ? "US" : "SI",
                Label("lblmRh")->text(),
                Label("lblAlarm")->text(),
                Button("cmdAlarmOnOff")->Caption(),
                Option("optCPS")->isChecked() ? "CPS" : "mRh",
                Edit("txtAlarm")->text(),
                QString::number(ColorOfButton("cmdChartColor")),
                QString::number(ColorOfButton("cmdPlotColor")),
                QString::number(ColorOfButton("cmdGridColor"))};
    }

    QString SettingsPath() const { return SettingsFilePath(m_platform->ProgramDirectory()); }
    // True only when the file opens and every byte is written; opening WriteOnly replaces any
    // earlier contents.
    bool PutSettings(const QByteArray& bytes) const
    {
        QFile file(SettingsPath());
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // An absent or unreadable file gives the text <missing>, so tests can compare it against
    // expected bytes without a separate existence check.
    QByteArray SettingsBytes() const
    {
        QFile file(SettingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Built in init and released in cleanup after the window.
    std::unique_ptr<Machine> m_platform;
    // Becomes null when the dialog deletes itself, which is how tests tell whether Close, Escape
    // or Save closed it.
    QPointer<frmSettings> m_window;
};

// Creates the QApplication the widgets need and runs every test slot.
QTEST_MAIN(tst_SettingsDialog)
#include "tst_settingsdialog.moc"
