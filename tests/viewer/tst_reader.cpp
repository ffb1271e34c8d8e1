// The viewer window on a pretend machine: start-up on the working file,
// the opening scale, paging with buttons, keys and the slider, the chart
// types, Load, Print, Exit and opening again.

#include "RecordingFiles.h"
#include "ViewerWindow.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "platform/fakes/FakePlatform.h"
#include "viewer/NavigationButton.h"
#include "viewer/Reader.h"
#include "widgets/HoverButton.h"
#include "widgets/PlotFileDialog.h"
#include "widgets/WindowKit.h"

#include "support/ChartRows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <map>

using namespace halvik;
using namespace halvik::testing;

namespace {

using Axis = Chart::Axis;

// What the main window hands the viewer: the machine, the data that outlives
// the window, the shared file dialog and the working recording.
struct ViewerFixture {
    // Every fixture starts from a working file with its header alone, a Second recording without
    // records, and from the default settings, so a case sees an empty recording and default
    // colours unless it writes others.
    ViewerFixture()
    {
        WriteWorking("1\r\n");
        WriteSettings(SettingsRecord::Defaults());
    }
    // The settings go to the fake platform's program directory, where the viewer reads them each
    // time a window is built; a failed write aborts the run.
    void WriteSettings(const SettingsRecord& record) const
    {
        if (WriteSettingsFile(SettingsFilePath(platform.ProgramDirectory()), record).Failed())
            qFatal("cannot write the settings file");
    }
    // window is a QPointer, so it is null once the viewer has deleted itself, and deleting null
    // does nothing. Deleting here, in the destructor body, runs before the members are destroyed,
    // so the Reader never outlives the platform, data and dialog it was built with.
    ~ViewerFixture() { delete window.data(); }

    // The working recording that every opening of the viewer is asked to load.
    QString TempFileName() const { return platform.ProgramDirectory() + QStringLiteral("/Temp.Rdx"); }
    QString PathOf(const QString& name) const { return platform.ProgramDirectory() + QLatin1Char('/') + name; }
    void WriteWorking(const QByteArray& text) const
    {
        if (!WriteText(TempFileName(), text))
            qFatal("cannot write the working file");
    }
    // Writes a file beside the working one and returns its full path, ready to be handed to the
    // fake file dialog.
    QString WriteFile(const QString& name, const QByteArray& text) const
    {
        const QString path = PathOf(name);
        if (!WriteText(path, text))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    Reader& Open()
    {
        // As the application opens it: once, and brought back while open.
        return OpenViewer(window, platform, data, fileDialog, TempFileName());
    }
    // Valid only while a window is open; after Exit and ProcessDeletes, window is null.
    Reader& w() { return *window; }

    // The texts of chart rows first..last.
    QStringList Rows(int first, int last)
    {
        // Each read first moves the chart's current row, so after Rows the chart is left on the
        // last row read.
        QStringList texts;
        for (int row = first; row <= last; ++row) {
            Control<Chart>(w(), u"Chart")->SetRow(row);
            texts << Control<Chart>(w(), u"Chart")->Data();
        }
        return texts;
    }
    // Chart rows are 1-based, so all of them run from 1 to RowCount.
    QStringList AllRows() { return Rows(1, Control<Chart>(w(), u"Chart")->RowCount()); }

    // Members are built in this order and destroyed in reverse, the platform last.
    FakePlatform platform;
    ViewerData data;
    PlotFileDialog fileDialog;
    // Set by OpenViewer when it makes a window, and cleared by QPointer when that window is
    // deleted.
    QPointer<Reader> window;
};

// Closed windows are deleted later; this is later.
void ProcessDeletes()
{
    // Processes the posted deletions of every object; after it a closed viewer is gone and the
    // fixture's window is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Texts(1, 3) gives "1", "2", "3": the rows a Numbered recording shows, since each value equals
// its record number.
QStringList Texts(int first, int last, const QString& suffix = QString())
{
    QStringList texts;
    for (int i = first; i <= last; ++i)
        texts << QString::number(i) + suffix;
    return texts;
}

} // namespace

class TestReader : public QObject {
    Q_OBJECT

private slots:
    void coloursComeFromTheSettingsFileWhenItOpens()
    {
        ViewerFixture f;
        SettingsRecord record = SettingsRecord::Defaults();
        // The colour numbers keep red in the lowest byte: 255 reads as red, 65280 as green and
        // 16711680 as blue.
        record.chartColor = 255;      // red
        record.plotColor = 65280;     // green
        record.gridColor = 16711680;  // blue
        f.WriteSettings(record);
        f.Open();
        // The settings file is read without any message.
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        QCOMPARE(Control<Chart>(f.w(), u"Chart")->Color(Chart::ColorPart::Backdrop), QColor(255, 0, 0));
        QCOMPARE(Control<Chart>(f.w(), u"Chart")->Color(Chart::ColorPart::Series), QColor(0, 255, 0));
        // The grid colour goes to both the gridlines and the axis line of all three axes.
        for (Axis axis : {Axis::Category, Axis::Primary, Axis::Secondary}) {
            QCOMPARE(Control<Chart>(f.w(), u"Chart")->Color(Chart::ColorPart::Gridlines, axis), QColor(0, 0, 255));
            QCOMPARE(Control<Chart>(f.w(), u"Chart")->Color(Chart::ColorPart::AxisLine, axis), QColor(0, 0, 255));
        }
        // An open viewer keeps its colours; the next opening takes the new ones.
        record.chartColor = 0;
        f.WriteSettings(record);
        // A second Open while the window is up brings the same window back without reading the
        // settings again, so the backdrop stays red.
        f.Open();
        QCOMPARE(Control<Chart>(f.w(), u"Chart")->Color(Chart::ColorPart::Backdrop), QColor(255, 0, 0));
        // Exit deletes the window only later; ProcessDeletes carries that out, so the next Open
        // builds a new window that reads the changed settings.
        Click(f.w(), u"cmdExit");
        ProcessDeletes();
        f.Open();
        QCOMPARE(Control<Chart>(f.w(), u"Chart")->Color(Chart::ColorPart::Backdrop), QColor(0, 0, 0));
    }

    void aMissingSettingsFileIsReported()
    {
        ViewerFixture f;
        QVERIFY(QFile::remove(SettingsFilePath(f.platform.ProgramDirectory())));
        // A fresh Chart's backdrop is the default that the viewer keeps when it cannot read its
        // settings.
        const QColor backdrop = Chart().Color(Chart::ColorPart::Backdrop);
        f.Open();
        QCOMPARE(f.platform.messages.size(), std::size_t(1));
        // Exactly one message, a critical one with this text.
        QCOMPARE(f.platform.messages[0].text, QStringLiteral("Error opening configuration file"));
        QCOMPARE(f.platform.messages[0].icon, MessageIcon::Critical);
        QCOMPARE(Control<Chart>(f.w(), u"Chart")->Color(Chart::ColorPart::Backdrop), backdrop);
    }

    // A file that ends early: the colours read before its end take effect,
    // then the message. A colour that is not a number leaves the chart's.
    void partialColours_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QByteArray>("plotLine");
        QTest::addColumn<bool>("backdropRead");
        QTest::addColumn<bool>("seriesRead");
        QTest::addColumn<bool>("gridRead");
        QTest::addColumn<bool>("message");
        // With 8 lines the file ends after "0", before [ChartColor], so no colour is read; 10
        // lines take in " 255 " and the backdrop; 13 lines reach [GridColor] but not its value, so
        // the grid keeps the default; each short file also brings the message.
        QTest::newRow("eight lines") << 8 << QByteArray(" 65280 ") << false << false << false << true;
        QTest::newRow("ten lines") << 10 << QByteArray(" 65280 ") << true << false << false << true;
        QTest::newRow("thirteen lines") << 13 << QByteArray(" 65280 ") << true << true << false << true;
        // A complete file whose plot colour is not a number brings no message: the series keeps
        // the fresh chart's colour, while the grid colour after it is still read.
        QTest::newRow("plot colour not a number") << 14 << QByteArray("abc") << true << false << true << false;
    }
    void partialColours()
    {
        QFETCH(int, lines);
        QFETCH(QByteArray, plotLine);
        QFETCH(bool, backdropRead);
        QFETCH(bool, seriesRead);
        QFETCH(bool, gridRead);
        QFETCH(bool, message);
        ViewerFixture f;
        // The spaces around the numbers are part of the lines, and the colours they give are still
        // read as numbers.
        const QByteArray all[14] = {"[ChartTitle]", "T", "[UnitOptions]", "SI", "[Alarm]", "Off", "CPS", "0",
                                    "[ChartColor]", " 255 ", "[PlotColor]", plotLine, "[GridColor]", " 16711680 "};
        QByteArray bytes;
        // Only the first `lines` lines go in, each ending in CR LF.
        for (int i = 0; i < lines; ++i)
            bytes += all[i] + "\r\n";
        f.WriteFile(QStringLiteral("Halvik.INI"), bytes);
        // Built before the viewer opens, a fresh chart holds the defaults that unread colours are
        // compared against.
        const Chart fresh;
        f.Open();

        QCOMPARE(f.platform.messages.size(), std::size_t(message ? 1 : 0));
        if (message)
            QCOMPARE(f.platform.messages[0].text, QStringLiteral("Error opening configuration file"));
        const Chart& chart = *Control<Chart>(f.w(), u"Chart");
        QCOMPARE(chart.Color(Chart::ColorPart::Backdrop),
                 backdropRead ? QColor(255, 0, 0) : fresh.Color(Chart::ColorPart::Backdrop));
        QCOMPARE(chart.Color(Chart::ColorPart::Series),
                 seriesRead ? QColor(0, 255, 0) : fresh.Color(Chart::ColorPart::Series));
        for (Axis axis : {Axis::Category, Axis::Primary, Axis::Secondary}) {
            for (Chart::ColorPart part : {Chart::ColorPart::Gridlines, Chart::ColorPart::AxisLine})
                QCOMPARE(chart.Color(part, axis), gridRead ? QColor(0, 0, 255) : fresh.Color(part, axis));
        }
    }

    void startUpOnAFreshWorkingFile()
    {
        ViewerFixture f;
        Reader& w = f.Open();
        // The title names the file the viewer loaded, here the working file.
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvik Reader (") + f.TempFileName() + QStringLiteral(")"));
        QCOMPARE(f.data.DataFile(), f.TempFileName());
        QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitle(Axis::Primary), QStringLiteral("Counts per Second"));
        QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitle(Axis::Secondary), QStringLiteral("Counts Per Second"));
        for (const Axis axis : {Axis::Primary, Axis::Secondary}) {
            QVERIFY(Control<Chart>(w, u"Chart")->AxisTitleVisible(axis));
            QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitleFont(axis).family(), QStringLiteral("Arial"));
            QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitleFont(axis).pointSize(), 12);
            QVERIFY(Control<Chart>(w, u"Chart")->ValueScaleAutomatic(axis));
            QCOMPARE(Control<Chart>(w, u"Chart")->MajorDivisions(axis), 10);
        }
        QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitle(Axis::Category), QStringLiteral("1X Standard"));
        QVERIFY(Control<QRadioButton>(w, u"opt1X")->isChecked());
        // Without records the total is 0 and the span is "0", with no range.
        QCOMPARE(Control<QLineEdit>(w, u"txtTotalPoints")->text(), QStringLiteral("0"));
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), QStringLiteral("0"));
        // The chart still keeps 60 blank rows.
        QCOMPARE(Control<Chart>(w, u"Chart")->RowCount(), 60);
        QCOMPARE(f.AllRows(), QStringList(60, QString()));
        // Timer1 is already running when the window opens, as a single shot of 50 ms.
        QVERIFY(Control<QTimer>(w, u"Timer1")->isActive());
        QVERIFY(Control<QTimer>(w, u"Timer1")->isSingleShot());
        QCOMPARE(Control<QTimer>(w, u"Timer1")->interval(), 50);
        // No busy cursor is left over once the load has ended.
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!w.isModal());
    }

    void controlsCanBeFoundByName()
    {
        ViewerFixture f;
        Reader& w = f.Open();
        // The accessible names of the four navigation buttons and of the two figures, both of
        // which are read-only.
        const std::pair<const char*, const char*> named[] = {
            {"cmdFirst", "First"},           {"cmdPrevious", "Previous"},    {"cmdNext", "Next"},
            {"cmdLast", "Last"},             {"txtCurrentPosition", "Position"}, {"txtTotalPoints", "Total"}};
        for (const auto& [control, name] : named)
            QCOMPARE(Control<QWidget>(w, QString::fromLatin1(control))->accessibleName(), QLatin1String(name));
        QVERIFY(Control<QLineEdit>(w, u"txtCurrentPosition")->isReadOnly());
        QVERIFY(Control<QLineEdit>(w, u"txtTotalPoints")->isReadOnly());
        const std::pair<const char*, const char*> captions[] = {
            {"cmdLoad", "Load"},         {"cmdPrintChart", "Print"},         {"cmdExit", "Exit"},
            {"lblSC", "Scale - Compression"}, {"lblHalfX", ".5 X"},          {"lbl1X", "1 X"},
            {"lbl60X", "60 X"},          {"lbl3600X", "3600 X"},             {"Label4", "Graph Type"},
            {"cmdLineChart", "Line Chart"}, {"cmd3DLineChart", "3D Line Chart"}, {"cmdBarChart", "Bar Chart"},
            {"cmd3DBarChart", "3D Bar Chart"}};
        // Each control listed here is either a label or a button; any other widget would leave the
        // button cast null.
        for (const auto& [control, caption] : captions) {
            QWidget* widget = Control<QWidget>(w, QString::fromLatin1(control));
            const QString text = qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text()
                                                               : qobject_cast<QAbstractButton*>(widget)->text();
            QCOMPARE(text, QLatin1String(caption));
        }
        // Every HoverButton in the window shares one face colour and one hover colour.
        for (HoverButton* button : w.findChildren<HoverButton*>()) {
            QCOMPARE(button->FaceColor(), QColor(138, 146, 166));
            QCOMPARE(button->HoverFaceColor(), QColor(173, 173, 173));
        }
        // The window, its four panels and the strip of figures carry
        // stretched background pictures.
        for (int i = 0; i < 6; ++i)
            QVERIFY2(w.findChild<QWidget*>(QStringLiteral("imgBackgroundImage%1").arg(i)), qPrintable(QString::number(i)));
        // Exactly six background pictures, numbered 0 to 5.
        QVERIFY(!w.findChild<QWidget*>(QStringLiteral("imgBackgroundImage6")));
        // The slider moves by 1 on the arrows and by 5 on a page step, which is what a click on
        // its track moves the page in the navigation rows.
        QCOMPARE(Control<QSlider>(w, u"Slider")->minimum(), 0);
        QCOMPARE(Control<QSlider>(w, u"Slider")->singleStep(), 1);
        QCOMPARE(Control<QSlider>(w, u"Slider")->pageStep(), 5);
    }

    // The navigation glyphs point the way they move: the backward ones are
    // the forward ones mirrored, and only First and Last carry a bar.
    void navigationGlyphs()
    {
        using Glyph = NavigationButton::Glyph;
        // All the glyphs are drawn at one size in black, so their pixels can be compared one by
        // one.
        const QSize size(36, 30);
        const auto image = [&](Glyph g) { return NavigationButton::GlyphImage(g, size, Qt::black); };
        // Alike but for the edges' antialiasing.
        const auto alike = [](const QImage& a, const QImage& b) {
            // Alpha may differ by up to 96 of 255 at any pixel, which allows for antialiased
            // edges; both images have the same size.
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    if (std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 96)
                        return false;
            return true;
        };
        // FastForward must differ from SkipToEnd, which adds the bar, and from Rewind, which
        // points the other way.
        QVERIFY(!alike(image(Glyph::FastForward), image(Glyph::SkipToEnd)));
        QVERIFY(!alike(image(Glyph::FastForward), image(Glyph::Rewind)));
        // mirrored(true, false) flips left to right, so each backward glyph is its forward glyph
        // turned round.
        QVERIFY(alike(image(Glyph::Rewind), image(Glyph::FastForward).mirrored(true, false)));
        QVERIFY(alike(image(Glyph::SkipToStart), image(Glyph::SkipToEnd).mirrored(true, false)));
        // Counts the pixels that are more than half opaque.
        const auto inked = [](const QImage& picture) {
            int count = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    count += qAlpha(picture.pixel(x, y)) > 128;
            return count;
        };
        // Something is drawn at all, and SkipToEnd carries more ink than FastForward because of
        // its bar.
        QVERIFY(inked(image(Glyph::FastForward)) > 40);
        QVERIFY(inked(image(Glyph::SkipToEnd)) > inked(image(Glyph::FastForward)));
    }

    void opensAtAScaleByLength_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("span");

        // Minute recordings: 3598 records stay at 1X, while 3599 open at 60X with 59 whole entries
        // (3599 / 60 is 59, remainder 59), fewer than a page, so the span is 0-59; 86399 open at
        // 3600X with 23 entries.
        QTest::newRow("3598 at 1X") << 3598 << "opt1X" << "1X Standard" << "3598" << "0-60";
        QTest::newRow("3599 at 60X") << 3599 << "opt60X" << "60X Compression" << "59" << "0-59";
        QTest::newRow("86399 at 3600X") << 86399 << "opt3600X" << "3600X Compression" << "23" << "0-23";
    }

    void opensAtAScaleByLength()
    {
        QFETCH(int, records);
        QFETCH(QString, option);
        QFETCH(QString, title);
        QFETCH(QString, total);
        QFETCH(QString, span);

        ViewerFixture f;
        f.WriteWorking(RecordingText(2, Values(records, [](int) { return 3.0; })));
        Reader& w = f.Open();
        QVERIFY(Control<QRadioButton>(w, option)->isChecked());
        // The option group's checked id is the data's scale mode, taken as a number.
        QCOMPARE(Control<QRadioButton>(w, u"opt1X")->group()->checkedId(), int(f.data.ScaleMode()));
        QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitle(Axis::Category), title);
        QCOMPARE(Control<QLineEdit>(w, u"txtTotalPoints")->text(), total);
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), span);
        QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitle(Axis::Primary), QStringLiteral("Counts Per Minute"));
        QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitle(Axis::Secondary), QStringLiteral("Counts Per Minute"));
        // Every record is 3, so every entry averages 3 whatever the scale.
        Control<Chart>(w, u"Chart")->SetRow(1);
        QCOMPARE(Control<Chart>(w, u"Chart")->Data(), QStringLiteral("3"));
    }

    // Each action: "click NAME" presses a button or option, "label NAME"
    // clicks a label, "key NAME" types a key on the slider, "step" clicks the
    // slider's track, "slide N" drags it.
    void navigation_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("span");
        QTest::addColumn<QStringList>("rows"); // the filled rows, in order

        // 100 numbered records at 1X with a 60-row page: Next and Page Down move by 10, Last goes
        // to 100 - 60 = 40, the Right arrow moves by 1, and a click on the track moves by the
        // slider's page step of 5.
        QTest::newRow("first page") << QStringList{} << "0-60" << Texts(1, 60);
        QTest::newRow("Next") << QStringList{"click cmdNext"} << "10-70" << Texts(11, 70);
        QTest::newRow("Last") << QStringList{"click cmdLast"} << "40-100" << Texts(41, 100);
        QTest::newRow("Previous after Last") << QStringList{"click cmdLast", "click cmdPrevious"} << "30-90"
                                             << Texts(31, 90);
        QTest::newRow("First after Last") << QStringList{"click cmdLast", "click cmdFirst"} << "0-60" << Texts(1, 60);
        QTest::newRow("End key") << QStringList{"key End"} << "40-100" << Texts(41, 100);
        QTest::newRow("Home key after End") << QStringList{"key End", "key Home"} << "0-60" << Texts(1, 60);
        QTest::newRow("Page Down key") << QStringList{"key PageDown"} << "10-70" << Texts(11, 70);
        QTest::newRow("Page Up key") << QStringList{"key PageDown", "key PageDown", "key PageUp"} << "10-70"
                                     << Texts(11, 70);
        QTest::newRow("Right arrow") << QStringList{"key Right"} << "1-61" << Texts(2, 61);
        QTest::newRow("track click") << QStringList{"step"} << "5-65" << Texts(6, 65);
        QTest::newRow("slider dragged") << QStringList{"slide 33"} << "33-93" << Texts(34, 93);
        // At .5X a page holds 30 rows.
        QTest::newRow(".5X by its label") << QStringList{"label lblHalfX"} << "0-30" << Texts(1, 30);
        // The label gives 0-30, Next 10-40, the slide 65-95; the last Next would reach 75, but the
        // end holds it at 100 - 30 = 70, so 70-100.
        QTest::newRow(".5X Next, Last") << QStringList{"label lblHalfX", "click cmdNext", "slide 65", "click cmdNext"}
                                        << "70-100" << Texts(71, 100);
        // At 60X records 1 to 60 form one entry averaging 30.5; the other 40 records form no
        // entry, so the span is 0-1.
        QTest::newRow("60X by its label") << QStringList{"label lbl60X"} << "0-1" << QStringList{"30.5"};
        // At 3600X 100 records make no hour entry: the span is "0" and every row is blank.
        QTest::newRow("3600X: nothing to draw") << QStringList{"click opt3600X"} << "0" << QStringList{};
        QTest::newRow("scale change returns to the first page")
            << QStringList{"click cmdLast", "click optHalfX", "click opt1X"} << "0-60" << Texts(1, 60);
    }

    void navigation()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, span);
        QFETCH(QStringList, rows);

        ViewerFixture f;
        f.WriteWorking(RecordingText(1, Numbered(100)));
        Reader& w = f.Open();
        for (const QString& action : actions) {
            // The verb is the text before the first space; all the rest is the name.
            const QString verb = action.section(QLatin1Char(' '), 0, 0);
            const QString name = action.section(QLatin1Char(' '), 1);
            if (verb == QLatin1String("click")) {
                QTest::mouseClick(Control<QAbstractButton>(w, name), Qt::LeftButton);
            } else if (verb == QLatin1String("label")) {
                QTest::mouseClick(Control<QLabel>(w, name), Qt::LeftButton);
            } else if (verb == QLatin1String("key")) {
                // at() throws on a key name not listed; only these five appear in the rows.
                const std::map<QString, Qt::Key> keys{{"Home", Qt::Key_Home},         {"End", Qt::Key_End},
                                                      {"PageUp", Qt::Key_PageUp},     {"PageDown", Qt::Key_PageDown},
                                                      {"Right", Qt::Key_Right}};
                QTest::keyClick(Control<QSlider>(w, u"Slider"), keys.at(name));
            } else if (verb == QLatin1String("step")) {
                // triggerAction does what a click on the slider's track does.
                Control<QSlider>(w, u"Slider")->triggerAction(QAbstractSlider::SliderPageStepAdd);
            } else if (verb == QLatin1String("slide")) {
                // setValue moves the slider as a drag would.
                Control<QSlider>(w, u"Slider")->setValue(name.toInt());
            } else {
                QFAIL(qPrintable(action));
            }
        }
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), span);
        // The page and the scale live in the data; the slider and the
        // selected option show them.
        QCOMPARE(Control<QSlider>(w, u"Slider")->value(), f.data.Position());
        QCOMPARE(Control<QSlider>(w, u"Slider")->maximum(), f.data.SliderMaximum());
        QCOMPARE(Control<QRadioButton>(w, u"opt1X")->group()->checkedId(), int(f.data.ScaleMode()));
        QCOMPARE(Control<Chart>(w, u"Chart")->RowCount(), int(f.data.PageSize()));
        const int rowCount = Control<Chart>(w, u"Chart")->RowCount();
        QStringList expected = rows;
        // Rows past the filled ones are blank, so the list is padded with empty texts up to the
        // chart's row count.
        while (expected.size() < rowCount)
            expected << QString();
        QCOMPARE(f.AllRows(), expected);
        QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitle(Axis::Primary), QStringLiteral("Counts Per Second"));
        // The right-hand axis repeats the counts' range, staying automatic.
        QVERIFY(Control<Chart>(w, u"Chart")->ValueScaleAutomatic(Axis::Secondary));
        // The right-hand axis shows the same range as the counts' axis.
        QCOMPARE(Control<Chart>(w, u"Chart")->ValueMaximum(Axis::Secondary), Control<Chart>(w, u"Chart")->ValueMaximum(Axis::Primary));
        QCOMPARE(Control<Chart>(w, u"Chart")->ValueMinimum(Axis::Secondary), Control<Chart>(w, u"Chart")->ValueMinimum(Axis::Primary));
    }

    // A press that leaves the position where it is draws nothing.
    void pressesThatStayDrawNothing_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("setUp"); // "last" moves to the end first
        QTest::addColumn<QString>("press");

        // 100 records at 1X: from position 0 nothing goes back, and after Last nothing goes
        // forward.
        QTest::newRow("First at 0") << 100 << "" << "cmdFirst";
        QTest::newRow("Previous at 0") << 100 << "" << "cmdPrevious";
        QTest::newRow("Next at the end") << 100 << "last" << "cmdNext";
        QTest::newRow("Last at the end") << 100 << "last" << "cmdLast";
        // 45 records are fewer than a page, so Next and Last have nowhere to go.
        QTest::newRow("Next on a short file") << 45 << "" << "cmdNext";
        QTest::newRow("Last on a short file") << 45 << "" << "cmdLast";
    }

    void pressesThatStayDrawNothing()
    {
        QFETCH(int, records);
        QFETCH(QString, setUp);
        QFETCH(QString, press);

        ViewerFixture f;
        f.WriteWorking(RecordingText(1, Numbered(records)));
        Reader& w = f.Open();
        if (setUp == QLatin1String("last"))
            Click(w, u"cmdLast");
        const QString span = Control<QLineEdit>(w, u"txtCurrentPosition")->text();
        // DataChanged counts every redraw of the chart after the span has been noted.
        QSignalSpy drawn(Control<Chart>(w, u"Chart"), &Chart::DataChanged);
        QTest::mouseClick(Control<QAbstractButton>(w, press), Qt::LeftButton);
        QCOMPARE(drawn.count(), 0);
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), span);
    }

    // Nothing pages a file without records: the chart and the span keep
    // what they showed.
    void noRecordsNothingMoves()
    {
        ViewerFixture f;
        Reader& w = f.Open();
        QSignalSpy drawn(Control<Chart>(w, u"Chart"), &Chart::DataChanged);
        // Every way of paging is tried on the empty working file, Timer1's tick and the End key
        // among them.
        Click(w, u"cmdNext");
        Click(w, u"cmdLast");
        Click(w, u"cmdPrevious");
        Click(w, u"cmdFirst");
        Control<QSlider>(w, u"Slider")->setValue(3);
        Tick(w, u"Timer1");
        QTest::keyClick(Control<QSlider>(w, u"Slider"), Qt::Key_End);
        QCOMPARE(drawn.count(), 0);
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), QStringLiteral("0"));
        // Even after setValue(3) the slider reads 0, as does the data's position.
        QCOMPARE(Control<QSlider>(w, u"Slider")->value(), 0);
        QCOMPARE(f.data.Position(), 0);
    }

    void chartTypes_data()
    {
        // The rows come from a shared helper and give the columns before, button, type and
        // titleSize.
        AddChartTypeSwitchRows();
    }

    void chartTypes()
    {
        QFETCH(QString, before);
        QFETCH(QString, button);
        QFETCH(int, type);
        QFETCH(int, titleSize);

        ViewerFixture f;
        // An Hour recording (mode 3), so the counts' axis reads per hour.
        f.WriteWorking(RecordingText(3, Numbered(100)));
        Reader& w = f.Open();
        // The "before" chart type is clicked first, so the switch always starts from a known type.
        QTest::mouseClick(Control<QAbstractButton>(w, before), Qt::LeftButton);
        // .5X is checked in code, then Next is pressed, giving a page and a scale that the switch
        // of chart type must keep.
        Control<QRadioButton>(w, u"optHalfX")->setChecked(true);
        Click(w, u"cmdNext");
        const QStringList rows = f.AllRows();
        const QString span = Control<QLineEdit>(w, u"txtCurrentPosition")->text();
        QTest::mouseClick(Control<QAbstractButton>(w, button), Qt::LeftButton);
        QCOMPARE(int(Control<Chart>(w, u"Chart")->ChartType()), type);
        for (const Axis axis : {Axis::Category, Axis::Primary, Axis::Secondary}) {
            QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitleFont(axis).pointSize(), titleSize);
            QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitleFont(axis).family(), QStringLiteral("Arial"));
        }
        QCOMPARE(f.AllRows(), rows);
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), span);
        QVERIFY(Control<QRadioButton>(w, u"optHalfX")->isChecked());
        QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitle(Axis::Primary), QStringLiteral("Counts Per Hour"));
    }

    void loadCancelledChangesNothing()
    {
        ViewerFixture f;
        const QString chosen = f.WriteFile(QStringLiteral("chosen.Rdx"), RecordingText(1, Numbered(100)));
        Reader& w = f.Open();
        // The fake platform answers open-file requests in order: first the chosen file, then no
        // file, as a dialog cancelled by the user.
        f.platform.openFileAnswers = {chosen, std::nullopt};
        Click(w, u"cmdLoad");
        QVERIFY(WaitForLoad(w));
        Click(w, u"cmdNext");
        const QString caption = w.windowTitle();
        const QStringList rows = f.AllRows();

        Click(w, u"cmdLoad");
        // A cancelled dialog starts no load.
        QVERIFY(!w.IsLoading());
        QCOMPARE(f.platform.openFileRequests.size(), std::size_t(2));
        QCOMPARE(f.platform.openFileRequests[0].filter, PlotFileDialog::Filter());
        QCOMPARE(f.platform.openFileRequests[1].filter, PlotFileDialog::Filter());
        // The second dialog opens on the file chosen the first time.
        QCOMPARE(f.platform.openFileRequests[1].initialFileName, chosen);
        QCOMPARE(f.data.DataFile(), chosen);
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(f.data.NumPoints(), 100);
        // The page moved by Next is still shown.
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), QStringLiteral("10-70"));
        QCOMPARE(f.AllRows(), rows);
    }

    void loadReplacesTheRecording()
    {
        ViewerFixture f;
        // 3600 Second records are past the 60X threshold, so the viewer opens at 60X.
        f.WriteWorking(RecordingText(1, Numbered(3600)));
        Reader& w = f.Open();
        QVERIFY(Control<QRadioButton>(w, u"opt60X")->isChecked());
        // A Day recording (mode 4) of 100 records.
        const QString chosen = f.WriteFile(QStringLiteral("day.Rdx"), RecordingText(4, Numbered(100)));
        f.platform.openFileAnswers = {chosen};
        QTest::mouseClick(Control<HoverButton>(w, u"cmdLoad"), Qt::LeftButton);
        QVERIFY(WaitForLoad(w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvik Reader (") + chosen + QStringLiteral(")"));
        // The shared file dialog remembers the name that was chosen.
        QCOMPARE(f.fileDialog.LastFileName(), chosen);
        // The new, shorter file opens at 1X on its first page.
        QVERIFY(Control<QRadioButton>(w, u"opt1X")->isChecked());
        QCOMPARE(Control<QLineEdit>(w, u"txtTotalPoints")->text(), QStringLiteral("100"));
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), QStringLiteral("0-60"));
        QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitle(Axis::Primary), QStringLiteral("Counts Per Day"));
        QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitle(Axis::Secondary), QStringLiteral("Counts Per Day"));
        QCOMPARE(Control<Chart>(w, u"Chart")->RowCount(), 60);
        QVERIFY(Control<QTimer>(w, u"Timer1")->isActive());
    }

    // A file that cannot be opened shows the recording held from its first
    // page again; only the name changes.
    void loadUnreadableShowsThePreviousAgain()
    {
        // Last and .5X change the page and scale of a Minute recording of 100 records; a missing
        // file then leaves those records shown again at 1X from the first page, while the data
        // names the missing file and the title keeps the old name.
        ViewerFixture f;
        f.WriteWorking(RecordingText(2, Numbered(100)));
        Reader& w = f.Open();
        Click(w, u"cmdLast");
        Control<QRadioButton>(w, u"optHalfX")->setChecked(true);
        const QString caption = w.windowTitle();
        const QString missing = f.PathOf(QStringLiteral("gone.Rdx"));
        f.platform.openFileAnswers = {missing};
        Click(w, u"cmdLoad");
        QVERIFY(WaitForLoad(w));
        QCOMPARE(f.data.DataFile(), missing);
        QCOMPARE(w.windowTitle(), caption);
        QVERIFY(Control<QRadioButton>(w, u"opt1X")->isChecked());
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), QStringLiteral("0-60"));
        QCOMPARE(f.AllRows(), Texts(1, 60));
        QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitle(Axis::Primary), QStringLiteral("Counts Per Minute"));
    }

    // A file without records names itself, and the chart keeps what it showed.
    void loadWithoutRecordsKeepsTheChart()
    {
        ViewerFixture f;
        f.WriteWorking(RecordingText(2, Numbered(100)));
        Reader& w = f.Open();
        Click(w, u"cmdNext");
        // A header of "3" alone: an Hour file without records.
        const QString empty = f.WriteFile(QStringLiteral("empty.Rdx"), "3\r\n");
        f.platform.openFileAnswers = {empty};
        Click(w, u"cmdLoad");
        QVERIFY(WaitForLoad(w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvik Reader (") + empty + QStringLiteral(")"));
        QCOMPARE(Control<QLineEdit>(w, u"txtTotalPoints")->text(), QStringLiteral("0"));
        // The span and rows keep the page reached by Next, and the axis still reads per minute,
        // although the new file is an Hour one.
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), QStringLiteral("10-70"));
        QCOMPARE(f.AllRows(), Texts(11, 70));
        QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitle(Axis::Primary), QStringLiteral("Counts Per Minute"));
    }

    void droppedFileLoads()
    {
        ViewerFixture f;
        Reader& w = f.Open();
        const QString dropped = f.WriteFile(QStringLiteral("dropped.Rdx"), RecordingText(1, Numbered(45)));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dropped)});
        // The drag must be accepted on entering for a drop to follow; the drop then loads the file
        // as Load does.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        QVERIFY(WaitForLoad(w));
        QCOMPARE(f.data.DataFile(), dropped);
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvik Reader (") + dropped + QStringLiteral(")"));
        // 45 records fit on one page: 0-45.
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), QStringLiteral("0-45"));
    }

    void exitThenOpenLoadsTheWorkingFileAfresh()
    {
        ViewerFixture f;
        f.WriteWorking(RecordingText(1, Numbered(100)));
        Reader* first = &f.Open();
        // A 3D bar chart and a moved page before Exit; the new window shows neither.
        Click(*first, u"cmd3DBarChart");
        Click(*first, u"cmdNext");
        QTest::mouseClick(Control<HoverButton>(*first, u"cmdExit"), Qt::LeftButton);
        ProcessDeletes();
        // Once ProcessDeletes has run, the window is gone and the fixture's QPointer is null.
        QVERIFY(!f.window);
        QCOMPARE(f.data.NumPoints(), 100); // the data outlives the window

        // The working file is replaced by 45 Minute records, and a new window reads it afresh.
        f.WriteWorking(RecordingText(2, Numbered(45)));
        Reader& w = f.Open();
        QCOMPARE(f.data.NumPoints(), 45);
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), QStringLiteral("0-45"));
        QCOMPARE(Control<Chart>(w, u"Chart")->ChartType(), Chart::Type::Line2D);
        QCOMPARE(Control<Chart>(w, u"Chart")->AxisTitle(Axis::Primary), QStringLiteral("Counts Per Minute"));
        QVERIFY(w.isVisible());
    }

    void titleBarCloseKeepsTheData()
    {
        ViewerFixture f;
        f.WriteWorking(RecordingText(1, Numbered(100)));
        f.Open();
        // close() answering true means that the window accepted the close.
        QVERIFY(f.w().close());
        ProcessDeletes();
        QVERIFY(!f.window);
        QCOMPARE(f.data.NumPoints(), 100);
        QCOMPARE(f.data.DataFile(), f.TempFileName());
    }

    void openWhileOpenRaisesWithoutLoading()
    {
        ViewerFixture f;
        f.WriteWorking(RecordingText(1, Numbered(100)));
        Reader* first = &f.Open();
        Click(*first, u"cmdNext");
        f.WriteWorking(RecordingText(1, Numbered(45)));
        // The second Open returns the same window; the changed working file is not loaded, so the
        // data still holds 100 records and the page stays at 10-70.
        Reader* second = &f.Open();
        QCOMPARE(second, first);
        QCOMPARE(f.data.NumPoints(), 100);
        QCOMPARE(Control<QLineEdit>(*second, u"txtCurrentPosition")->text(), QStringLiteral("10-70"));
    }

    void printCancelledLeavesThePictureOnTheClipboard()
    {
        ViewerFixture f;
        f.WriteWorking(RecordingText(1, Numbered(100)));
        Reader& w = f.Open();
        w.resize(w.size());
        // An empty answer stands for a printer dialog the user cancelled; the picture reaches the
        // clipboard all the same.
        f.platform.printerAnswers = {std::nullopt};
        QTest::mouseClick(Control<HoverButton>(w, u"cmdPrintChart"), Qt::LeftButton);
        QCOMPARE(f.platform.printerDialogs, 1);
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        const QImage copied = f.platform.ClipboardImage();
        // The copy has the size of the chart widget.
        QCOMPARE(copied.size(), Control<Chart>(w, u"Chart")->size());
        // The copy has no backdrop colour; the window's chart keeps its own.
        const QColor backdrop = Control<Chart>(w, u"Chart")->Color(Chart::ColorPart::Backdrop);
        // Pixel (2, 2) in the copy differs from the backdrop colour, while the chart keeps its
        // backdrop fill and its own picture shows that colour.
        QVERIFY(copied.pixelColor(2, 2) != backdrop);
        QVERIFY(Control<Chart>(w, u"Chart")->BackdropFill());
        QCOMPARE(Control<Chart>(w, u"Chart")->Picture().pixelColor(2, 2), backdrop);
        // Printing leaves the page where it was.
        QCOMPARE(Control<QLineEdit>(w, u"txtCurrentPosition")->text(), QStringLiteral("0-60"));
    }

    void printGoesToThePrinter()
    {
        ViewerFixture f;
        f.WriteWorking(RecordingText(1, Numbered(100)));
        Reader& w = f.Open();
        const QString pdf = f.PathOf(QStringLiteral("chart.pdf"));
        // The printer dialog is answered with a PDF file path, so the print goes to that file,
        // which must begin with "%PDF-".
        f.platform.printerAnswers = {pdf};
        Click(w, u"cmdPrintChart");
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.readAll().startsWith("%PDF-"));
    }

    // A printer that cannot start ends the command without a word.
    void printerErrorIsQuiet()
    {
        ViewerFixture f;
        Reader& w = f.Open();
        // A path inside a folder that does not exist: no message appears, yet the picture still
        // reaches the clipboard.
        f.platform.printerAnswers = {f.PathOf(QStringLiteral("no such folder/chart.pdf"))};
        Click(w, u"cmdPrintChart");
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        QVERIFY(!f.platform.ClipboardImage().isNull());
    }
};

// The viewer is a widget window, so a full application is needed here.
QTEST_MAIN(TestReader)
#include "tst_reader.moc"
