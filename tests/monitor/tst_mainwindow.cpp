/*
 * Qt Test cases that drive the monitor's main window through its public controls and check what
 * the user would see and what lands on disk. Most cases build a GeigerFixture, start acquisition,
 * feed counts with Tick, and then click buttons by object name. FakePlatform stands in for ports,
 * message boxes, file and printer dialogs, the clipboard and sound: each queued answer is used by
 * the next matching prompt, and every prompt is logged so a case can count it. The working
 * recording's bytes are compared directly: a first line with the mode number, then one line per
 * completed point.
 */
#include "GeigerFixture.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "widgets/WindowKit.h"

#include "support/ChartRows.h"
#include "support/DoseAxisRows.h"
#include "support/FileBytes.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace halvik;
using namespace halvik::testing;

namespace {

// Expected prompt texts; the comparisons are exact, so these must match the window's strings
// character for character, spacing included.
const QString kSwitchQuestion = QStringLiteral("Switching modes will clear all the data.  Are you sure to proceed?");
const QString kClearQuestion = QStringLiteral("This will delete all the values. Are you sure to proceed?");
const QString kSaveError = QStringLiteral("An error occured while saving the file.");

// Reference alias for the support helper that returns a file's whole contents as bytes.
constexpr auto& ReadFile = testing::FileBytes;

// A paint of the chart, after which the window fits the dose axis to the
// count axis.
void PaintChart(Chart& chart)
{
    (void)chart.grab();
}

} // namespace

// One test class: each private slot is a case, and a slot whose name ends in _data supplies rows
// for the slot of the same name without that suffix.
class tst_MainWindow : public QObject {
    Q_OBJECT

private slots:
    void startUp()
    {
        // Ports 2 and 5 are the only ones offered, so the window should list two entries and open
        // the first, COM2.
        FakePlatform platform;
        platform.SetPortAvailable(2);
        platform.SetPortAvailable(5);
        // Whatever the working file held from an earlier run is gone.
        const QString temp = QDir(platform.ProgramDirectory()).filePath(QStringLiteral("Temp.Rdx"));
        {
            // Leftover content in the working file, with a header of 3 and two records, proves
            // that startup rewrites it instead of appending.
            QFile old(temp);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("3\r\n1,2\r\n5,6\r\n");
        }
        // Default settings are written first so startup raises no configuration error and
        // platform.messages stays empty.
        QVERIFY(WriteSettingsFile(SettingsFilePath(platform.ProgramDirectory()), SettingsRecord::Defaults()).Succeeded());
        PlotFileDialog fileDialog;
        // The session is told where the working recording lives before the window is built; the
        // window then reports that same path as TempFileName.
        MonitorSession session(platform, Geiger::WorkingRecordingIn(platform.ProgramDirectory()));
        Geiger w(session, platform, fileDialog);
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvik"));
        QCOMPARE(Control<QComboBox>(w, u"cboComPorts")->count(), 2);
        QCOMPARE(Control<QComboBox>(w, u"cboComPorts")->currentText(), QStringLiteral("COM2"));
        QVERIFY(w.Session().PortOpen());
        QCOMPARE(w.Session().PortNumber(), std::int16_t(2));
        QCOMPARE(Control<QLabel>(w, u"lblStatus")->text(), QStringLiteral("Stopped"));
        QCOMPARE(Control<HoverButton>(w, u"cmdStart")->Caption(), QStringLiteral("Start"));
        QVERIFY(Control<QRadioButton>(w, u"optSecond")->isChecked());
        QCOMPARE(Control<Chart>(w, u"MSChart")->AxisTitle(Chart::Axis::Primary), QStringLiteral("Counts Per Second"));
        QCOMPARE(Control<Chart>(w, u"MSChart")->AxisTitle(Chart::Axis::Category), QStringLiteral("TIME"));
        QCOMPARE(Control<Chart>(w, u"MSChart")->TitleText(), QStringLiteral("Halvik - Radiation Monitor"));
        // Second mode shows a 60-row chart.
        QCOMPARE(Control<Chart>(w, u"MSChart")->RowCount(), 60);
        QCOMPARE(Control<QLineEdit>(w, u"txtmRh")->text(), QStringLiteral("0.0"));
        QCOMPARE(Control<QLabel>(w, u"lblmRh")->text(), QStringLiteral("mR/hr"));
        QVERIFY(!Control<QFrame>(w, u"pctAlarm")->isVisibleTo(&w));
        QCOMPARE(QDir::cleanPath(w.TempFileName()), QDir::cleanPath(temp));
        QVERIFY(w.Session().FileName().isEmpty());
        // After startup only the mode header for Second remains; the earlier lines are gone.
        QCOMPARE(ReadFile(temp), QByteArray("1\r\n"));
        QCOMPARE(platform.messages.size(), std::size_t(0));
        // Fixed starting size of the window.
        QCOMPARE(w.size(), QSize(766, 393));
    }

    void aWorkingFileThatCannotBeWrittenIsShownNotFatal()
    {
        FakePlatform platform;
        platform.SetPortAvailable(1);
        // A directory with the working file's name makes the file impossible to open for writing.
        QVERIFY(QDir(platform.ProgramDirectory()).mkdir(QStringLiteral("Temp.Rdx")));
        QVERIFY(WriteSettingsFile(SettingsFilePath(platform.ProgramDirectory()), SettingsRecord::Defaults()).Succeeded());
        PlotFileDialog fileDialog;
        MonitorSession session(platform, Geiger::WorkingRecordingIn(platform.ProgramDirectory()));
        Geiger w(session, platform, fileDialog);
        // The failure is reported in the notice strip, not as a modal message, and the port and
        // the default mode are still set up.
        QVERIFY(Control<NoticeStrip>(w, u"lblNotice")->Notice().contains(QStringLiteral("Recording is not possible")));
        QCOMPARE(platform.messages.size(), std::size_t(0));
        QVERIFY(w.Session().PortOpen());
        QVERIFY(Control<QRadioButton>(w, u"optSecond")->isChecked());
    }

    void closingWhileRunningClosesThePortAndKeepsTheRecording()
    {
        // Four counts in one tick produce a record beginning "4,", checked after close.
        GeigerFixture f;
        f.Start();
        f.Tick(4);
        const QString temp = f.w().TempFileName();
        // Showing first lets isVisible turn false after cmdEnd, which shows the window really
        // closed.
        f.w().show();
        QSignalSpy closing(&f.w(), &Geiger::Closing);
        Click(f.w(), u"cmdEnd");
        QVERIFY(!f.w().isVisible());
        QCOMPARE(closing.count(), 1); // the windows opened for it go too
        QVERIFY(!f.s().PortOpen());
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        // Closing keeps the recording: the working file still holds the Second header and the
        // record for the tick of 4.
        QVERIFY(ReadFile(temp).startsWith("1\r\n4,"));
    }

    void labelsAndKeyboard()
    {
        GeigerFixture f;
        // Each value box must be the buddy of some label, so its label's mnemonic moves focus
        // there.
        for (const char* name : {"txtCPS", "txtAcumCount", "txtTimeUpdate", "txtTotalPoints"}) {
            auto* box = Control<QLineEdit>(f.w(), QString::fromLatin1(name));
            bool hasBuddy = false;
            for (QLabel* label : f.w().findChildren<QLabel*>())
                hasBuddy = hasBuddy || label->buddy() == box;
            QVERIFY2(hasBuddy, name);
        }
        // These controls have no label buddy, so they need an accessible name of their own.
        for (QWidget* unlabelled : QList<QWidget*>{Control<QLineEdit>(f.w(), u"txtmRh"), Control<QLabel>(f.w(), u"lblmRh"), Control<QComboBox>(f.w(), u"cboComPorts"), Control<QLabel>(f.w(), u"pctLED")})
            QVERIFY(!unlabelled->accessibleName().isEmpty());
        // StrongFocus lets Tab and clicks focus the custom buttons, which the key presses below
        // depend on.
        for (HoverButton* button : f.w().findChildren<HoverButton*>())
            QCOMPARE(button->focusPolicy(), Qt::StrongFocus);
        // Enter presses a focused button.
        f.w().show();
        Control<HoverButton>(f.w(), u"cmdStart")->setFocus();
        // Return and then Space on the same focused button toggle acquisition on and off;
        // QTRY_VERIFY waits for event processing.
        QTest::keyClick(Control<HoverButton>(f.w(), u"cmdStart"), Qt::Key_Return);
        QTRY_VERIFY(f.s().IsRunning());
        QTest::keyClick(Control<HoverButton>(f.w(), u"cmdStart"), Qt::Key_Space);
        QTRY_VERIFY(!f.s().IsRunning());
        // A click on a mode's name selects it.
        QTest::mouseClick(Control<QLabel>(f.w(), u"lblHour"), Qt::LeftButton);
        QVERIFY(Control<QRadioButton>(f.w(), u"optHour")->isChecked());
        QCOMPARE(f.s().Mode().periodLength, 3600);
    }

    // With acquisition stopped and no points, a mode switch needs no confirmation.
    void modeSwitchWithoutDataAsksNothing()
    {
        GeigerFixture f;
        Click(f.w(), u"optHour");
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        QCOMPARE(f.s().Mode().periodLength, 3600);
        QCOMPARE(Control<Chart>(f.w(), u"MSChart")->AxisTitle(Chart::Axis::Primary), QStringLiteral("Counts Per Hour"));
        QCOMPARE(Control<QLabel>(f.w(), u"lblmRh")->text(), QStringLiteral("uSv/hr"));
        // Hour's mode number is 3, so the working file is reset to that header alone.
        QCOMPARE(f.TempFile(), QByteArray("3\r\n"));
    }

    void modeSwitchWhileRunningAsksEvenWithoutPoints()
    {
        GeigerFixture f;
        // Choosing Minute while stopped and empty asks nothing, so the only message later is from
        // the Day switch.
        Click(f.w(), u"optMinute");
        f.Start();
        // One Yes is queued for the single expected question.
        f.platform.messageAnswers = {MessageAnswer::Yes};
        Click(f.w(), u"optDay");
        QCOMPARE(f.platform.messages.size(), std::size_t(1));
        QCOMPARE(f.platform.messages[0].text, kSwitchQuestion);
        QCOMPARE(f.platform.messages[0].title, QStringLiteral("Warning"));
        QCOMPARE(f.platform.messages[0].buttons, MessageButtons::YesNo);
        QCOMPARE(f.platform.messages[0].icon, MessageIcon::None);
        // The switch does not stop acquisition; the working file restarts with Day's header, 4.
        QVERIFY(f.s().IsRunning());
        QCOMPARE(f.s().Mode().periodLength, 86400);
        QCOMPARE(f.TempFile(), QByteArray("4\r\n"));
    }

    void answeringNoRestoresTheMode()
    {
        GeigerFixture f;
        // Save As gives the session a file name, so the test can check that answering No keeps it
        // too.
        f.platform.saveFileAnswers = {f.platform.ProgramDirectory() + QStringLiteral("/saved.Rdx")};
        f.Start();
        f.Tick(3);
        f.Tick(4);
        // Caption and records are captured after the save so the No answer can be compared against
        // them.
        Click(f.w(), u"cmdSaveAs");
        const QString caption = f.w().windowTitle();
        const QByteArray records = f.TempFile();
        // No must undo the radio button change itself: Second stays checked and every piece of
        // state is left as it was.
        f.platform.messageAnswers = {MessageAnswer::No};
        Click(f.w(), u"optMinute");
        QCOMPARE(f.platform.messages.size(), std::size_t(1));
        QVERIFY(Control<QRadioButton>(f.w(), u"optSecond")->isChecked());
        QVERIFY(!Control<QRadioButton>(f.w(), u"optMinute")->isChecked());
        QCOMPARE(f.s().Mode().periodLength, 1);
        QCOMPARE(f.TempFile(), records);
        QCOMPARE(f.w().windowTitle(), caption);
        QVERIFY(!f.s().FileName().isEmpty());
        // Two ticks in Second mode make two points.
        QCOMPARE(Control<QLineEdit>(f.w(), u"txtTotalPoints")->text(), QStringLiteral("2"));
    }

    void answeringYesWithPointsAlsoAsksToClear_data()
    {
        QTest::addColumn<MessageAnswer>("clearAnswer");
        QTest::newRow("clear yes") << MessageAnswer::Yes;
        QTest::newRow("clear no") << MessageAnswer::No;
    }
    void answeringYesWithPointsAlsoAsksToClear()
    {
        QFETCH(MessageAnswer, clearAnswer);
        // Starting, one tick and a second click on cmdStart leave one point and acquisition
        // stopped, so the switch prompt is due to the points alone.
        GeigerFixture f;
        f.Start();
        f.Tick(3);
        Click(f.w(), u"cmdStart");
        // Two answers queued in order: Yes to switching, then the row's answer to clearing.
        f.platform.messageAnswers = {MessageAnswer::Yes, clearAnswer};
        Click(f.w(), u"optMinute");
        QCOMPARE(f.platform.messages.size(), std::size_t(2));
        QCOMPARE(f.platform.messages[1].text, kClearQuestion);
        // The new mode applies either way; only Clear's answer decides the points.
        QCOMPARE(f.s().Mode().periodLength, 60);
        // Minute's header, 2, is written whichever way the clear is answered.
        QCOMPARE(f.TempFile(), QByteArray("2\r\n"));
        // Row 1 keeps the earlier point's value 3 only if clearing was refused; the point count
        // drops to 0 or stays at 1 to match.
        QCOMPARE(f.Row(1), clearAnswer == MessageAnswer::Yes ? QString() : QStringLiteral("3"));
        QCOMPARE(Control<QLineEdit>(f.w(), u"txtTotalPoints")->text(), clearAnswer == MessageAnswer::Yes ? QStringLiteral("0") : QStringLiteral("1"));
    }

    void rescaleDoseAxis_data()
    {
        // The count axis is held at countMaximum.
        AddDoseAxisRows();
    }
    void rescaleDoseAxis()
    {
        QFETCH(int, mode);
        QFETCH(QString, units);
        QFETCH(int, count);
        QFETCH(double, countMaximum);
        QFETCH(double, doseMaximum);
        GeigerFixture f;
        // Indexed by mode - 1, so the data's mode column counts from 1 in this order; it matches
        // the header numbers seen above.
        const QString options[4] = {QStringLiteral("optSecond"), QStringLiteral("optMinute"), QStringLiteral("optHour"),
                                    QStringLiteral("optDay")};
        Click(f.w(), options[mode - 1]);
        f.SetUnits(units);
        f.Start();
        // One tick per second of the period completes exactly one point, after which the countdown
        // box reads 0.
        for (int tick = 0; tick < f.s().Mode().periodLength; ++tick)
            f.Tick(count);
        QCOMPARE(Control<QLineEdit>(f.w(), u"txtTimeUpdate")->text(), QStringLiteral("0"));
        Chart& chart = *Control<Chart>(f.w(), u"MSChart");
        // The count axis is pinned to the row's maximum, so only the dose axis is left for the
        // paint to fit.
        chart.SetValueScale(Chart::Axis::Primary, false, 0, countMaximum, 10);
        PaintChart(chart);
        QCOMPARE(chart.ValueMaximum(Chart::Axis::Secondary), doseMaximum);
        QCOMPARE(chart.ValueMinimum(Chart::Axis::Secondary), 0.0);
    }

    void rescaleDoseAxisWaitsForACompletedPeriod()
    {
        GeigerFixture f;
        Chart& chart = *Control<Chart>(f.w(), u"MSChart");
        // A fixed count axis while stopped; the secondary maximum read next is the value to
        // compare after a paint.
        chart.SetValueScale(Chart::Axis::Primary, true, 0, 100, 10);
        const double before = chart.ValueMaximum(Chart::Axis::Secondary);
        // While stopped, a paint must leave the dose axis alone.
        PaintChart(chart); // stopped
        QCOMPARE(chart.ValueMaximum(Chart::Axis::Secondary), before);
        f.Start();
        f.platform.messageAnswers = {MessageAnswer::Yes};
        // Minute's scale, read straight after the confirmed switch, is the baseline for the
        // incomplete period.
        Click(f.w(), u"optMinute");
        const double minuteScale = chart.ValueMaximum(Chart::Axis::Secondary);
        f.Tick(7); // 59 seconds left
        // A period not yet complete must not rescale the dose axis either.
        PaintChart(chart);
        QCOMPARE(chart.ValueMaximum(Chart::Axis::Secondary), minuteScale);
    }

    void clearAsksOnlyWithPoints()
    {
        GeigerFixture f;
        f.Start();
        f.platform.messageAnswers = {MessageAnswer::Yes};
        // This question is answered and its log entry dropped, so the count below covers Clear
        // alone.
        Click(f.w(), u"optHour"); // asks: running
        f.platform.messages.clear();
        f.Tick(9);
        // Nine counts in Hour mode are pending but make no point, so Clear resets without asking.
        Click(f.w(), u"cmdClear"); // counts, but no point yet
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        QCOMPARE(Control<QLineEdit>(f.w(), u"txtAcumCount")->text(), QStringLiteral("0"));
        // The working file keeps Hour's header, and acquisition carries on.
        QCOMPARE(f.TempFile(), QByteArray("3\r\n"));
        QVERIFY(f.s().IsRunning());
        QCOMPARE(f.s().Sampling().TickCount(), 1);
    }

    void clearEmptiesTheRecording()
    {
        GeigerFixture f;
        // StandardUS units are chosen so the cleared dose axis limit below is checked for that
        // unit system.
        f.SetUnits(QStringLiteral("StandardUS"));
        f.Start();
        // Five ticks of 100 give five points, so Clear must ask first.
        for (int i = 0; i < 5; ++i)
            f.Tick(100);
        f.platform.messageAnswers = {MessageAnswer::Yes};
        Click(f.w(), u"cmdClear");
        QCOMPARE(f.platform.messages.size(), std::size_t(1));
        QCOMPARE(f.platform.messages[0].text, kClearQuestion);
        // Every row of the 60-row Second chart is blank after the clear.
        for (int row = 1; row <= 60; ++row)
            QCOMPARE(f.Row(row), QString());
        for (QLineEdit* box : {Control<QLineEdit>(f.w(), u"txtTotalPoints"), Control<QLineEdit>(f.w(), u"txtTimeUpdate"), Control<QLineEdit>(f.w(), u"txtAcumCount"), Control<QLineEdit>(f.w(), u"txtCPS"), Control<QLineEdit>(f.w(), u"txtmRh")})
            QCOMPARE(box->text(), QStringLiteral("0"));
        // After a clear the count axis reads 1.0 and the dose axis 0.052 in StandardUS.
        QCOMPARE(Control<Chart>(f.w(), u"MSChart")->ValueMaximum(Chart::Axis::Primary), 1.0);
        QCOMPARE(Control<Chart>(f.w(), u"MSChart")->ValueMaximum(Chart::Axis::Secondary), 0.052);
        QCOMPARE(f.TempFile(), QByteArray("1\r\n"));
        // Acquisition keeps going after Clear: the next tick fills row 1 again.
        f.Tick(2);
        QCOMPARE(f.Row(1), QStringLiteral("2"));
    }

    void aNameWithoutExtensionGetsRdx_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        // A name with no extension gains .Rdx; a name with any extension, .Rdx or not, is kept as
        // typed.
        QTest::newRow("no extension") << "rec1" << "rec1.Rdx";
        QTest::newRow("an extension of its own") << "rec1.txt" << "rec1.txt";
        QTest::newRow("already .Rdx") << "rec1.Rdx" << "rec1.Rdx";
    }
    void aNameWithoutExtensionGetsRdx()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        GeigerFixture f;
        f.Start();
        f.Tick(3);
        // The fake dialog returns the name exactly as typed, so any added suffix comes from the
        // window itself.
        f.platform.saveFileAnswers = {f.platform.ProgramDirectory() + QLatin1Char('/') + typed};
        Click(f.w(), u"cmdSaveAs");
        // The real dialog adds it before it asks about overwriting.
        QCOMPARE(f.platform.saveFileRequests.back().defaultSuffix, QStringLiteral("Rdx"));
        const QString path = f.platform.ProgramDirectory() + QLatin1Char('/') + saved;
        QCOMPARE(f.s().FileName(), path);
        // A saved plot is a byte-for-byte copy of the working recording.
        QCOMPARE(ReadFile(path), f.TempFile());
    }

    void saveAsCopiesAndNamesTheWindow()
    {
        GeigerFixture f;
        const QString target = f.platform.ProgramDirectory() + QStringLiteral("/plots/run one.Rdx");
        // The target's folder is created so the first save succeeds; the name's space checks paths
        // with spaces.
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        f.Start();
        f.Tick(37);
        f.platform.saveFileAnswers = {target};
        // With no file name yet, Save must open the Save As dialog.
        Click(f.w(), u"cmdSave"); // no name yet: Save As
        QCOMPARE(f.platform.saveFileRequests.size(), std::size_t(1));
        // Filter text, overwrite confirmation and the new caption with the full path in brackets
        // are all checked.
        QCOMPARE(f.platform.saveFileRequests[0].filter, QStringLiteral("Geiger Counter Plots (*.Rdx);;All Files (*.*)"));
        QVERIFY(f.platform.saveFileRequests[0].confirmOverwrite);
        QCOMPARE(f.s().FileName(), target);
        QCOMPARE(f.w().windowTitle(), QStringLiteral("Halvik (") + target + QStringLiteral(")"));
        QCOMPARE(ReadFile(target), f.TempFile());
        // Save again copies to the same path without a dialog or a message.
        f.Tick(1);
        Click(f.w(), u"cmdSave");
        QCOMPARE(f.platform.saveFileRequests.size(), std::size_t(1));
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        QCOMPARE(ReadFile(target), f.TempFile());
        // The dialog starts with the name last chosen; cancelling changes nothing.
        Click(f.w(), u"cmdSaveAs");
        QCOMPARE(f.platform.saveFileRequests.back().initialFileName, target);
        QCOMPARE(f.s().FileName(), target);
        QCOMPARE(f.w().windowTitle(), QStringLiteral("Halvik (") + target + QStringLiteral(")"));
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        // After Clear, Save asks for a name again.
        f.platform.messageAnswers = {MessageAnswer::Yes};
        // Clear forgets the file name and resets the caption.
        Click(f.w(), u"cmdClear");
        QCOMPARE(f.w().windowTitle(), QStringLiteral("Halvik"));
        // Save asks for a name again, making three requests in all; it is cancelled too, so the
        // target still holds the earlier save, with its 37-count record.
        Click(f.w(), u"cmdSave");
        QCOMPARE(f.platform.saveFileRequests.size(), std::size_t(3));
        QVERIFY(ReadFile(target).contains("37,"));
    }

    void aFailingSaveKeepsTheCaptionAndTheOldFile()
    {
        GeigerFixture f;
        f.Start();
        f.Tick(5);
        // A target in a folder that does not exist cannot be written.
        const QString missing = f.platform.ProgramDirectory() + QStringLiteral("/no such folder/x.Rdx");
        f.platform.saveFileAnswers = {missing};
        Click(f.w(), u"cmdSaveAs");
        QCOMPARE(f.platform.messages.size(), std::size_t(1));
        QCOMPARE(f.platform.messages[0].text, kSaveError);
        QCOMPARE(f.platform.messages[0].title, QStringLiteral("Error"));
        QCOMPARE(f.platform.messages[0].icon, MessageIcon::Critical);
        QCOMPARE(f.platform.messages[0].buttons, MessageButtons::Ok);
        // On failure the caption stays plain, yet the session keeps the chosen name, so a later
        // Save targets it.
        QCOMPARE(f.w().windowTitle(), QStringLiteral("Halvik"));
        QCOMPARE(f.s().FileName(), missing);
        // A good plot file is never replaced by a broken copy: when the
        // recording cannot be read, the earlier save stays whole.
        const QString good = f.platform.ProgramDirectory() + QStringLiteral("/good.Rdx");
        // This Save As succeeds and makes good.Rdx the current name for the plain Save below.
        f.platform.saveFileAnswers = {good};
        Click(f.w(), u"cmdSaveAs");
        const QByteArray saved = ReadFile(good);
        // Deleting the working file makes the next copy fail at its source.
        QVERIFY(QFile::remove(f.w().TempFileName()));
        Click(f.w(), u"cmdSave");
        // The second failure adds one more error message, and good.Rdx keeps its earlier bytes.
        QCOMPARE(f.platform.messages.size(), std::size_t(2));
        QCOMPARE(ReadFile(good), saved);
    }

    void printChartLeavesThePictureOnTheClipboard()
    {
        GeigerFixture f;
        f.Start();
        f.Tick(12);
        // An empty printer answer stands for no printer; the picture must still reach the
        // clipboard.
        f.platform.printerAnswers = {std::nullopt};
        Click(f.w(), u"cmdPrintChart");
        QCOMPARE(f.platform.printerDialogs, 1);
        QVERIFY(!f.platform.ClipboardImage().isNull());
        // The clipboard picture has the chart widget's size.
        QCOMPARE(f.platform.ClipboardImage().size(), Control<Chart>(f.w(), u"MSChart")->size());
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        // The copy has no backdrop colour; the window's chart keeps its own.
        const QColor backdrop = Control<Chart>(f.w(), u"MSChart")->Color(Chart::ColorPart::Backdrop);
        // Pixel (2, 2) lies in the backdrop; the copy differs from the backdrop colour while the
        // on-screen chart and its own Picture keep the fill.
        QVERIFY(f.platform.ClipboardImage().pixelColor(2, 2) != backdrop);
        QVERIFY(Control<Chart>(f.w(), u"MSChart")->BackdropFill());
        QCOMPARE(Control<Chart>(f.w(), u"MSChart")->Picture().pixelColor(2, 2), backdrop);
    }

    void printChartToPdf()
    {
        GeigerFixture f;
        f.Start();
        // Counts 1 to 6 and 0 repeat over twenty ticks, giving a chart with varied points.
        for (int i = 1; i <= 20; ++i)
            f.Tick(i % 7);
        const QString pdf = f.platform.ProgramDirectory() + QStringLiteral("/chart.pdf");
        f.platform.printerAnswers = {pdf};
        Click(f.w(), u"cmdPrintChart");
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        const QByteArray bytes = ReadFile(pdf);
        // On failure the message shows the first 16 bytes.
        QVERIFY2(bytes.startsWith("%PDF-"), bytes.left(16).constData());
        // Each pattern needs a newline, carriage return, ">>" or space straight after "/Type
        // /Page", so the "/Type /Pages" tree entry is not counted and the sum is the number of
        // page objects: exactly one.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page>>")
                     + bytes.count("/Type /Page "),
                 1);
    }

    void widestValuesShowWhole_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        // The largest dose each unit system and mode can give: 65535 counts
        // every second of the period.
        QTest::newRow("dose, second, roentgen") << "txtmRh" << "22673";
        QTest::newRow("dose, minute, roentgen") << "txtmRh" << "1162984116.667";
        QTest::newRow("dose, day, roentgen") << "txtmRh" << "1669835732100";
        QTest::newRow("dose, minute, sievert") << "txtmRh" << "11629841.167";
        QTest::newRow("dose, hour, sievert") << "txtmRh" << "695797546.65";
        QTest::newRow("dose, everyday") << "txtmRh" << "106.57";
        QTest::newRow("counts per second") << "txtCPS" << "65535";
        // 65535 counts for each of 86400 seconds: 65535 × 86400 = 5662224000.
        QTest::newRow("a day at 65535 a second") << "txtAcumCount" << "5662224000";
        // Ten digits, the widest point count tested.
        QTest::newRow("ten-digit point count") << "txtTotalPoints" << "9999999999";
        // Day mode counts down from 86400 seconds.
        QTest::newRow("a day's countdown") << "txtTimeUpdate" << "86400";
    }
    void widestValuesShowWhole()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        GeigerFixture f;
        auto* edit = Control<QLineEdit>(f.w(), box);
        // The box's font before the long text, to check it comes back for a short value.
        const QFont own = edit->font();
        edit->setText(text);
        // The room is the text area inside the frame and margins, not the whole widget width; the
        // failure message gives both widths.
        const int room = LineEditTextRect(edit).width();
        QVERIFY2(QFontMetrics(edit->font()).horizontalAdvance(text) <= room,
                 qPrintable(QStringLiteral("%1 px in %2 px").arg(QFontMetrics(edit->font()).horizontalAdvance(text)).arg(room)));
        // A short value gets the box's own font back.
        edit->setText(QStringLiteral("0"));
        // A box may change its font to fit wide text, but "0" must bring back the original.
        QCOMPARE(edit->font(), own);
    }

    void doseUnitShowsWhole()
    {
        GeigerFixture f;
        // Each dose unit label must fit the label's contents rectangle in its current font.
        for (const QString& unit : {QStringLiteral("mR/hr"), QStringLiteral("uR/hr"), QStringLiteral("mSv/hr"),
                                    QStringLiteral("uSv/hr")})
            QVERIFY2(Control<QLabel>(f.w(), u"lblmRh")->fontMetrics().horizontalAdvance(unit) <= Control<QLabel>(f.w(), u"lblmRh")->contentsRect().width(),
                     qPrintable(unit));
    }

    void startsWithoutSettingsFile()
    {
        // The fixture builds the window with no settings file, so startup logs one critical error.
        GeigerFixture f;
        QCOMPARE(f.startupMessages.size(), std::size_t(1));
        QCOMPARE(f.startupMessages[0].text, QStringLiteral("Error opening configuration file"));
        QCOMPARE(f.startupMessages[0].title, QStringLiteral("Error"));
        QCOMPARE(f.startupMessages[0].icon, MessageIcon::Critical);
        // Sievert units and the alarm off.
        QCOMPARE(Control<QLabel>(f.w(), u"lblmRh")->text(), QStringLiteral("mSv/hr"));
        QVERIFY(!f.s().AppliedSettings().alarmOn);
    }

    void loadSettingsAppliesTheFile()
    {
        GeigerFixture f;
        SettingsRecord record = SettingsRecord::Defaults();
        record.chartTitle = QStringLiteral("Lab 3, bench 2");
        // Padded unit name and a threshold with a space inside check that values are trimmed and
        // that spaces are removed before parsing: "1 000" becomes 1000.
        record.unitSystem = QStringLiteral(" StandardUS ");
        record.alarmState = QStringLiteral("On");
        record.alarmUnit = QStringLiteral("mRh");
        record.alarmThreshold = QStringLiteral("1 000");
        // One colour value feeds gridlines and axis lines on all three axes.
        record.gridColor = 255; // red
        const QString path = SettingsFilePath(f.platform.ProgramDirectory());
        QVERIFY(WriteSettingsFile(path, record).Succeeded());
        // LoadSettings reads the file again on demand; a full file raises no message.
        f.w().LoadSettings();
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        QCOMPARE(Control<Chart>(f.w(), u"MSChart")->TitleText(), QStringLiteral("Lab 3, bench 2"));
        QCOMPARE(Control<QLabel>(f.w(), u"lblmRh")->text(), QStringLiteral("mR/hr"));
        QCOMPARE(f.s().AppliedSettings().alarmUnit, QStringLiteral("mRh"));
        QCOMPARE(f.s().AppliedSettings().alarmThreshold, 1000.0);
        // The grid colour reaches all six targets from one split.
        for (Chart::Axis axis : {Chart::Axis::Category, Chart::Axis::Primary, Chart::Axis::Secondary}) {
            QCOMPARE(Control<Chart>(f.w(), u"MSChart")->Color(Chart::ColorPart::Gridlines, axis), QColor(255, 0, 0));
            QCOMPARE(Control<Chart>(f.w(), u"MSChart")->Color(Chart::ColorPart::AxisLine, axis), QColor(255, 0, 0));
        }
    }

    void shortSettingsFileKeepsWhatCameBefore()
    {
        // Eight lines: title, units and alarm apply, the colours stay.
        GeigerFixture f;
        const QColor backdrop = Control<Chart>(f.w(), u"MSChart")->Color(Chart::ColorPart::Backdrop);
        QFile file(SettingsFilePath(f.platform.ProgramDirectory()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file stops after the alarm entries, before the colour sections.
        file.write("[ChartTitle]\r\nShort\r\n[UnitOptions]\r\nStandardUS\r\n[Alarm]\r\nOn\r\nCPS\r\n40\r\n");
        file.close();
        f.w().LoadSettings();
        // The short file is still reported as an error, but what it held before the end is applied
        // and the backdrop colour is left alone.
        QCOMPARE(f.platform.messages.size(), std::size_t(1));
        QCOMPARE(f.platform.messages[0].text, QStringLiteral("Error opening configuration file"));
        QCOMPARE(Control<Chart>(f.w(), u"MSChart")->TitleText(), QStringLiteral("Short"));
        QCOMPARE(Control<QLabel>(f.w(), u"lblmRh")->text(), QStringLiteral("mR/hr"));
        QVERIFY(f.s().AppliedSettings().alarmOn);
        QCOMPARE(f.s().AppliedSettings().alarmThreshold, 40.0);
        QCOMPARE(Control<Chart>(f.w(), u"MSChart")->Color(Chart::ColorPart::Backdrop), backdrop);
    }

    void changedUnitsConvertTheShownDose()
    {
        GeigerFixture f;
        f.Start();
        // 100 counts in one second show as 0.052 mSv/hr; in StandardUS the same reading shows as
        // 5.2 mR/hr.
        f.Tick(100);
        QCOMPARE(Control<QLineEdit>(f.w(), u"txtmRh")->text(), QStringLiteral("0.052"));
        QCOMPARE(Control<QLabel>(f.w(), u"lblmRh")->text(), QStringLiteral("mSv/hr"));
        f.SetUnits(QStringLiteral("StandardUS"));
        QCOMPARE(Control<QLineEdit>(f.w(), u"txtmRh")->text(), QStringLiteral("5.2"));
        QCOMPARE(Control<QLabel>(f.w(), u"lblmRh")->text(), QStringLiteral("mR/hr"));
        // After a clear there is no dose to convert.
        f.platform.messageAnswers = {MessageAnswer::Yes};
        Click(f.w(), u"cmdClear");
        // After a clear, changing units shows "0", not a converted figure.
        f.SetUnits(QStringLiteral("SI"));
        QCOMPARE(Control<QLineEdit>(f.w(), u"txtmRh")->text(), QStringLiteral("0"));
    }

    void alarmTurnedOffHidesTheLitPanel()
    {
        GeigerFixture f;
        // Threshold 10 in CPS; the tick of 50 exceeds it and shows the alarm panel.
        f.SetAlarm(QStringLiteral("CPS"), 10);
        f.Start();
        f.Tick(50);
        QVERIFY(Control<QFrame>(f.w(), u"pctAlarm")->isVisibleTo(&f.w()));
        // Sound commands are cleared so any command issued by turning the alarm off would show up.
        f.platform.sound->commands.clear();
        // Only the alarm flag changes; the panel hides at once, without waiting for a new tick.
        f.Set([](Settings& s) { s.alarmOn = false; });
        QVERIFY(!Control<QFrame>(f.w(), u"pctAlarm")->isVisibleTo(&f.w()));
        // A sound already playing is not stopped.
        QVERIFY(f.platform.sound->commands.isEmpty());
    }

    // Viewer, Settings and About ask for their windows; the main window
    // opens none itself. Viewer stops acquisition before it asks, so the
    // viewer finds a recording that stands still.
    void commandsAskForTheirWindows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("stops");
        QTest::newRow("Viewer") << "cmdViewer" << "ViewerRequested" << true;
        QTest::newRow("Settings") << "cmdSettings" << "SettingsRequested" << false;
        QTest::newRow("About") << "cmdAbout" << "AboutRequested" << false;
    }
    void commandsAskForTheirWindows()
    {
        QFETCH(QString, button);
        QFETCH(QString, request);
        QFETCH(bool, stops);
        GeigerFixture f;
        f.Start();
        QStringList asked;
        // Records each request together with whether acquisition was still running when it was
        // emitted, which is how the test sees that Viewer stops before it asks.
        const auto note = [&](const char* name) {
            asked << QLatin1String(name) + (f.s().IsRunning() ? QStringLiteral(" running") : QString());
        };
        // The connections have this test object as context and are dropped when the test object is
        // destroyed.
        connect(&f.w(), &Geiger::ViewerRequested, this, [&] { note("ViewerRequested"); });
        connect(&f.w(), &Geiger::SettingsRequested, this, [&] { note("SettingsRequested"); });
        connect(&f.w(), &Geiger::AboutRequested, this, [&] { note("AboutRequested"); });

        Click(f.w(), button);

        // Exactly one request is expected: Viewer's without " running", the others with it.
        QCOMPARE(asked, QStringList{request + (stops ? QString() : QStringLiteral(" running"))});
        QCOMPARE(f.s().IsRunning(), !stops);
        QCOMPARE(Control<HoverButton>(f.w(), u"cmdStart")->Caption(), stops ? QStringLiteral("Start") : QStringLiteral("Stop"));
        // No child widget may be a top-level window, so the main window opened none of its own.
        for (const QWidget* child : f.w().findChildren<QWidget*>())
            QVERIFY2(!child->isWindow(), qPrintable(child->objectName()));
    }

    void chartTypes_data()
    {
        AddChartTypeSwitchRows();
    }
    void chartTypes()
    {
        QFETCH(QString, before);
        QFETCH(QString, button);
        QFETCH(int, type);
        QFETCH(int, titleSize);

        GeigerFixture f;
        f.Start();
        // Three ticks make three points that must survive the chart type changes.
        for (const int count : {12, 30, 7})
            f.Tick(count);
        // The row's starting chart type is chosen first so each switch starts from a known type.
        Click(f.w(), before);
        const auto allRows = [&] {
            QStringList rows;
            for (int row = 1; row <= 60; ++row)
                rows << f.Row(row);
            return rows;
        };
        const QStringList rows = allRows();
        // Exactly three of the 60 rows hold values before the switch.
        QCOMPARE(rows.size() - rows.count(QString()), 3);
        Click(f.w(), button);

        // The data rows give the expected type as an int, so the enum is cast to compare.
        QCOMPARE(int(Control<Chart>(f.w(), u"MSChart")->ChartType()), type);
        const std::pair<Chart::Axis, QString> axes[] = {{Chart::Axis::Category, QStringLiteral("TIME")},
                                                         {Chart::Axis::Primary, QStringLiteral("Counts Per Second")},
                                                         {Chart::Axis::Secondary, Control<QLabel>(f.w(), u"lblmRh")->text()}};
        for (const auto& [axis, title] : axes) {
            // After the switch every axis title must be Arial at the row's size, with its text
            // unchanged.
            QCOMPARE(Control<Chart>(f.w(), u"MSChart")->AxisTitleFont(axis).pointSize(), titleSize);
            QCOMPARE(Control<Chart>(f.w(), u"MSChart")->AxisTitleFont(axis).family(), QStringLiteral("Arial"));
            QCOMPARE(Control<Chart>(f.w(), u"MSChart")->AxisTitle(axis), title);
        }
        // Switching chart type must neither lose nor alter the plotted rows, nor stop acquisition.
        QCOMPARE(allRows(), rows);
        QVERIFY(f.s().IsRunning());
    }
};

// Builds the test program's main function, which runs every private slot of the class.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
