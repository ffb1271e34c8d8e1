// The viewer and its recording's events: the events window opens by Alt+N
// or the chart's menu, lists the journal's events, pages the chart to the
// one chosen at the scale in force, follows loads and closes by Escape; the
// alarms' records are shaded on the chart; the save dialogs start beside the
// recording; the paging row spans a maximised window.

#include "JournalFiles.h"
#include "ViewerWindow.h"
#include "platform/fakes/FakePlatform.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "viewer/Reader.h"
#include "widgets/ChartMenu.h"
#include "widgets/EventsWindow.h"
#include "widgets/PlotFileDialog.h"
#include "widgets/WindowKit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

using namespace halvik;
using namespace halvik::testing;

namespace {

// Before Qt first reads the zone: the windows read local time.
const bool kCentralEurope = [] { return qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3"); }();

struct Fixture {
    Fixture()
    {
        if (WriteSettingsFile(SettingsFilePath(platform.ProgramDirectory()), SettingsRecord::Defaults()).Failed())
            qFatal("cannot write the settings file");
        Write(PathOf(QStringLiteral("Temp.Rdx")), morning::Recording(), morning::AlarmedJournal());
    }
    ~Fixture() { delete window.data(); }

    QString PathOf(const QString& name) const { return platform.ProgramDirectory() + QLatin1Char('/') + name; }
    static void Write(const QString& path, const QByteArray& recording, const QByteArray& journal)
    {
        QFile::remove(JournalPath(path));
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !WriteText(path, recording)
            || (!journal.isEmpty() && !WriteText(JournalPath(path), journal)))
            qFatal("cannot write %s", qPrintable(path));
    }
    Reader& Open()
    {
        Reader& w = OpenViewer(window, platform, data, fileDialog, PathOf(QStringLiteral("Temp.Rdx")));
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            qFatal("the viewer did not come up");
        return w;
    }
    void Load(Reader& w, const QString& path) { LoadAndWait(w, data, path); }
    EventsWindow* Events() const { return window ? window->findChild<EventsWindow*>(QStringLiteral("frmEvents")) : nullptr; }
    QTreeView* List() const { return Events() ? Control<QTreeView>(*Events(), u"lstEvents") : nullptr; }

    FakePlatform platform;
    ViewerData data;
    PlotFileDialog fileDialog;
    QPointer<Reader> window;
};

// Alt+N in the viewer, then the events window is the active one.
EventsWindow* OpenEvents(Fixture& f)
{
    QTest::keyClick(f.window.data(), Qt::Key_N, Qt::AltModifier);
    EventsWindow* events = f.Events();
    // A window of the active one counts as active at once: wait for it to
    // be the active one itself.
    if (!events || !QTest::qWaitFor([events] { return QApplication::activeWindow() == events; }))
        return nullptr;
    return events;
}

// Down the list to the event of `record` (as the list numbers it).
bool SelectRecord(Fixture& f, const QString& record)
{
    QTreeView* list = f.List();
    QTest::keyClick(list, Qt::Key_Home);
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (list->currentIndex().siblingAtColumn(EventsModel::RecordColumn).data().toString() == record)
            return true;
        QTest::keyClick(list, Qt::Key_Down);
    }
    return false;
}

QList<int> Shaded(const Chart& chart)
{
    QList<int> rows;
    for (const ChartData::RowSpan& span : chart.ShadedSpans())
        rows << span.first << span.last;
    return rows;
}

} // namespace

class tst_ReaderEvents : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(kCentralEurope);
    }

    // Alt+N opens the list with the focus on its newest event; Alt+N again
    // brings the same window back; the menu offers it too.
    void altNOpensTheEvents()
    {
        Fixture f;
        Reader& w = f.Open();
        QVERIFY(ChartMenuOf(w).Menu()->actions().contains(Control<QAction>(w, u"mnuEvents")));
        EventsWindow* events = OpenEvents(f);
        QVERIFY(events);
        QCOMPARE(QApplication::focusWidget(), f.List());
        QCOMPARE(Control<QLabel>(*events, u"lblEvents")->text(), QStringLiteral("9 events in Temp.Rdx"));
        const QAbstractItemModel& model = *f.List()->model();
        QCOMPARE(model.index(0, EventsModel::EventColumn).data().toString(), QStringLiteral("Alarm raised: 64 CPS (threshold 60)"));
        QCOMPARE(model.index(0, EventsModel::TimeColumn).data().toString(), QStringLiteral("13 Dec 2026 09:49:53 (UTC+01:00)"));
        QCOMPARE(model.index(8, EventsModel::EventColumn).data().toString(), QStringLiteral("Started"));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Control<QAction>(w, u"mnuEvents")->trigger();
        QCOMPARE(f.Events(), events);
        QCOMPARE(w.findChildren<EventsWindow*>().size(), 1);
    }

    // Enter pages the chart to the entry that holds the event's record, at
    // the scale in force, and frames that point.
    void enterPagesToTheEvent_data()
    {
        QTest::addColumn<int>("scale"); // 1 for 1X, 60 for 60X
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("point");
        QTest::newRow("1X resumed after the short gap") << 1 << 0 << "160" << 130 << 31;
        QTest::newRow("1X the first alarm from the end") << 1 << 240 << "55" << 25 << 31;
        QTest::newRow("1X on the page already") << 1 << 0 << "55" << 0 << 56;
        QTest::newRow("60X the alarm never cleared") << 60 << 0 << "250" << 0 << 5;
        QTest::newRow("60X started") << 60 << 0 << "0" << 0 << 1;
    }
    void enterPagesToTheEvent()
    {
        QFETCH(int, scale);
        QFETCH(int, from);
        QFETCH(QString, record);
        QFETCH(int, position);
        QFETCH(int, point);
        Fixture f;
        Reader& w = f.Open();
        QTest::mouseClick(scale == 60 ? Control<QRadioButton>(w, u"opt60X") : Control<QRadioButton>(w, u"opt1X"), Qt::LeftButton);
        Control<QSlider>(w, u"Slider")->setValue(from);
        QCOMPARE(f.data.Position(), from);
        QVERIFY(OpenEvents(f));
        QVERIFY(SelectRecord(f, record));
        QTest::keyClick(f.List(), Qt::Key_Return);
        QCOMPARE(f.data.Position(), position);
        QCOMPARE(Control<QSlider>(w, u"Slider")->value(), position);
        QCOMPARE(Control<Chart>(w, u"Chart")->FocusedPoint(), point);
        QCOMPARE(f.data.ScaleMode(), scale == 60 ? ViewerData::Scale::X60 : ViewerData::Scale::X1);
        // The list keeps the focus for the next event.
        QCOMPARE(QApplication::focusWidget(), f.List());
    }

    void escapeClosesTheEvents()
    {
        Fixture f;
        Reader& w = f.Open();
        QPointer<EventsWindow> events = OpenEvents(f);
        QVERIFY(events);
        QTest::keyClick(f.List(), Qt::Key_Escape);
        QTRY_VERIFY(!events);
        QVERIFY(w.isVisible());
        // And opens again.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(OpenEvents(f));
    }

    // A new recording replaces the list; one without a journal leaves it
    // empty and takes the command out of the menu.
    void followsLoads()
    {
        Fixture f;
        Reader& w = f.Open();
        QVERIFY(OpenEvents(f));
        const QString other = f.PathOf(QStringLiteral("runs/Other.Rdx"));
        QByteArray journal = JournalHeaderText(*TimeModeByNumber(1));
        journal += JournalLineText(morning::Line(JournalEvent::kContinue, 1, morning::T0()));
        journal += JournalLineText(morning::Line(JournalEvent::kCounterLost, 30, morning::StartOf(29)));
        Fixture::Write(other, RecordingText(1, Numbered(90)), journal);
        f.Load(w, other);
        QCOMPARE(f.List()->model()->rowCount(), 2);
        QCOMPARE(f.List()->model()->index(0, EventsModel::EventColumn).data().toString(), QStringLiteral("Counter lost"));
        QCOMPARE(f.Events()->windowTitle(), QStringLiteral("Halvik Events (Other.Rdx)"));

        const QString plain = f.PathOf(QStringLiteral("Plain.Rdx"));
        Fixture::Write(plain, RecordingText(1, Numbered(90)), {});
        f.Load(w, plain);
        QCOMPARE(f.List()->model()->rowCount(), 0);
        QVERIFY(!ChartMenuOf(w).Menu()->actions().contains(Control<QAction>(w, u"mnuEvents")));
        QVERIFY(!Control<QAction>(w, u"mnuEvents")->isEnabled());
        QVERIFY(Control<Chart>(w, u"Chart")->ShadedSpans().isEmpty());
    }

    // The alarms' records are shaded on the page on show, and in the
    // picture the chart menu copies.
    void alarmsShadeTheChart_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("1X the first alarm to the page's edge") << 1 << 0 << QList<int>{56, 60};
        QTest::newRow("1X on over the next page's start") << 1 << 60 << QList<int>{1, 5};
        QTest::newRow("1X the alarm never cleared") << 1 << 240 << QList<int>{11, 60};
        QTest::newRow("1X none") << 1 << 150 << QList<int>{};
        QTest::newRow("60X") << 60 << 0 << QList<int>{1, 2, 5, 5};
    }
    void alarmsShadeTheChart()
    {
        QFETCH(int, scale);
        QFETCH(int, position);
        QFETCH(QList<int>, rows);
        Fixture f;
        Reader& w = f.Open();
        QTest::mouseClick(scale == 60 ? Control<QRadioButton>(w, u"opt60X") : Control<QRadioButton>(w, u"opt1X"), Qt::LeftButton);
        Control<QSlider>(w, u"Slider")->setValue(position);
        QCOMPARE(Shaded(*Control<Chart>(w, u"Chart")), rows);
        if (rows.isEmpty())
            return;
        const std::optional<QRectF> area = Control<Chart>(w, u"Chart")->ShadedArea({rows[0], rows[1]});
        QVERIFY(area);
        ChartMenuOf(w).CopyPictureAction()->trigger();
        const QImage picture = f.platform.ClipboardImage();
        const QColor inside = picture.pixelColor(QPointF(area->center().x(), area->bottom() - 3).toPoint());
        QVERIFY2(inside.red() > inside.green() + 20, qPrintable(inside.name()));
    }

    // The save dialogs start in the recording's folder; for the working
    // recording, in the documents folder, never the program's.
    void saveDialogsStartBesideTheRecording_data()
    {
        QTest::addColumn<QString>("recording"); // "" for the working one
        QTest::addColumn<bool>("csv");
        QTest::newRow("working recording, CSV") << "" << true;
        QTest::newRow("working recording, picture") << "" << false;
        QTest::newRow("saved recording, CSV") << "runs/Lab.Rdx" << true;
        QTest::newRow("saved recording, picture") << "runs/Lab.Rdx" << false;
    }
    void saveDialogsStartBesideTheRecording()
    {
        QFETCH(QString, recording);
        QFETCH(bool, csv);
        Fixture f;
        Reader& w = f.Open();
        QString folder = DocumentsFolder();
        QString base = QStringLiteral("Temp");
        if (!recording.isEmpty()) {
            const QString path = f.PathOf(recording);
            Fixture::Write(path, morning::Recording(), {});
            f.Load(w, path);
            folder = QFileInfo(path).absolutePath();
            base = QFileInfo(path).completeBaseName();
        }
        f.platform.saveFileAnswers = {std::nullopt};
        if (csv)
            Control<QAction>(*ChartMenuOf(w).Menu(), u"mnuExportCsv")->trigger();
        else
            ChartMenuOf(w).SavePictureAction()->trigger();
        QCOMPARE(f.platform.saveFileRequests.size(), std::size_t(1));
        const QString expected = QDir(folder).filePath(csv ? base + QStringLiteral(".csv") : QStringLiteral("Chart.png"));
        QCOMPARE(f.platform.saveFileRequests.front().initialFileName, expected);
        if (recording.isEmpty())
            QVERIFY(!expected.startsWith(f.platform.ProgramDirectory()));
    }

    // Maximised, the slider and its row take the width the File panel
    // leaves them; the smallest window keeps its layout.
    void maximisedSliderSpansTheWindow()
    {
        Fixture f;
        Reader& w = f.Open();
        const QRect smallest = Control<QSlider>(w, u"Slider")->geometry();
        w.showMaximized();
        QTRY_VERIFY(w.isMaximized());
        QTRY_VERIFY(w.width() > Reader::kMinimumSize.width());
        QCOMPARE(Control<QFrame>(w, u"pctControls")->geometry().right() + 7, Control<QFrame>(w, u"pctGraph")->geometry().left());
        QCOMPARE(Control<QSlider>(w, u"Slider")->width(), smallest.width() + w.width() - Reader::kMinimumSize.width());
        QCOMPARE(Control<QLineEdit>(w, u"txtTotalPoints")->geometry().right() + 9, Control<QFrame>(w, u"pctControls")->width());
        w.showNormal();
        w.resize(Reader::kMinimumSize);
        QTRY_COMPARE(Control<QSlider>(w, u"Slider")->geometry(), smallest);
    }
};

QTEST_MAIN(tst_ReaderEvents)
#include "tst_readerevents.moc"
