// What a screen reader meets in the main window, the viewer, the settings
// dialog, the About box, the splash screen and the events window: the accessibility tree of
// each, walked as an assistive tool walks it, from the window down through
// its children.

#include "../viewer/ViewerWindow.h"
#include "monitor/Geiger.h"
#include "platform/fakes/FakePlatform.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "settings/frmSettings.h"
#include "shell/frmAbout.h"
#include "shell/frmSplashScreen.h"
#include "support/Controls.h"
#include "viewer/Reader.h"
#include "widgets/EventsWindow.h"
#include "widgets/PlotFileDialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace halvik;
using halvik::testing::Click;
using halvik::testing::Control;

namespace {

// Roles a listener acts on or reads a value from: each must say what it is.
bool IsControlRole(QAccessible::Role role)
{
    // The switch lists the roles that must carry a name; Grouping and Graphic are among them, so a
    // visible panel or picture with an empty name is reported like an unnamed button, while any
    // role not listed, such as a plain window or a list item, is never checked.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::RadioButton:
    case QAccessible::CheckBox:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::StaticText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Chart:
    case QAccessible::Graphic:
    case QAccessible::Grouping:
    case QAccessible::AlertMessage:
        return true;
    default:
        return false;
    }
}

// One node met by Walk, with its distance from the root: the root has depth 0, its children 1,
// their children 2.
struct Reached {
    QAccessibleInterface* node;
    int depth;
};

// Every node under `root`, parents before their children.
QList<Reached> Walk(QAccessibleInterface* root)
{
    // The nodes are appended before their children are visited, which gives the parents-first
    // order the callers read back.
    QList<Reached> reached;
    // A std::function rather than a bare lambda, because the lambda calls itself through `visit`
    // and must know its own type.
    const std::function<void(QAccessibleInterface*, int)> visit = [&](QAccessibleInterface* node, int depth) {
        reached.append({node, depth});
        // A drop-down's item list is the popup's: its items are the list's
        // values, checked with the list.
        if (node->role() == QAccessible::ComboBox)
            return;
        for (int i = 0; i < node->childCount(); ++i) {
            // child(i) can return null for an index the node reports but cannot supply; such a
            // slot is skipped here, and Problems reports it separately.
            if (QAccessibleInterface* child = node->child(i))
                visit(child, depth + 1);
        }
    };
    visit(root, 0);
    return reached;
}

// A one-line label for a failure message: object name (or "?" when the node has no object), role
// as its number, and the spoken name in quotes.
QString Describe(QAccessibleInterface* node)
{
    return QStringLiteral("%1 (role %2, \"%3\")")
        .arg(node->object() ? node->object()->objectName() : QStringLiteral("?"))
        .arg(int(node->role()))
        .arg(node->text(QAccessible::Name));
}

// What is wrong with the tree of `window`, one line each; empty when nothing is.
QStringList Problems(QWidget* window)
{
    QStringList problems;
    // Without an interface for the window itself there is nothing to walk, so that single line is
    // the whole answer.
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    if (!root)
        return {QStringLiteral("the window has no interface")};
    const QList<Reached> reached = Walk(root);
    // Every object and every name in the tree is gathered before any check runs, because the last
    // check asks whether a widget or a text appears anywhere in the tree, not only above the
    // current node.
    QSet<QObject*> objects;
    QStringList names;
    for (const auto& [node, depth] : reached) {
        objects.insert(node->object());
        names << node->text(QAccessible::Name).simplified();
    }

    for (const auto& [node, depth] : reached) {
        // Nodes marked invisible are still walked, but only shown ones must be named or must not
        // be read twice: a hidden alarm frame with an empty name is no problem until it appears.
        const bool shown = !node->state().invisible;
        const QString name = node->text(QAccessible::Name).simplified();
        if (shown && IsControlRole(node->role()) && name.isEmpty())
            problems << QStringLiteral("unnamed: ") + Describe(node);
        // Background pictures added by modGUIFix carry this name prefix and are meant to be hidden
        // from assistive tools, so meeting one at all is an error.
        if (node->object() && node->object()->objectName().startsWith(u"imgBackgroundImage"))
            problems << QStringLiteral("a background picture is read: ") + Describe(node);
        // A child's way up leads to the node that lists it.
        for (int i = 0; i < node->childCount() && node->role() != QAccessible::ComboBox; ++i) {
            // The link holds only when the child has a parent, that parent wraps this node's
            // object, and indexOfChild gives back the same i; combo box children are left out, as
            // in Walk.
            QAccessibleInterface* child = node->child(i);
            if (!child || !child->parent() || child->parent()->object() != node->object()
                || node->indexOfChild(child) != i)
                problems << QStringLiteral("child %1 of %2 does not lead back to it").arg(i).arg(Describe(node));
        }
        // A text that repeats the name of its group or of a control beside it
        // is read twice.
        if (node->role() == QAccessible::StaticText && shown && node->parent()) {
            // A text's group is its accessible parent; a text sitting directly on the window may
            // repeat the window title without being reported.
            QAccessibleInterface* group = node->parent();
            if (group->text(QAccessible::Name).simplified() == name && group->object() != window)
                problems << QStringLiteral("read twice, as its group: ") + Describe(node);
            for (int i = 0; i < group->childCount(); ++i) {
                // Other static texts with the same words are not compared: two labels reading "0"
                // side by side are allowed, but a label "Start" beside a button named "Start" is
                // not.
                QAccessibleInterface* sibling = group->child(i);
                if (sibling && sibling != node && sibling->role() != QAccessible::StaticText
                    && sibling->text(QAccessible::Name).simplified() == name)
                    problems << QStringLiteral("read twice, as %1: %2").arg(Describe(sibling), Describe(node));
            }
        }
    }

    // Nothing is lost on the way: every control that takes the focus is
    // reached, and every text left out is read as part of a name.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Only widgets that would be seen when the window is shown and that the walk did not reach
        // are checked; other windows parented here are left to their own walk.
        if (widget->isWindow() || !widget->isVisibleTo(window) || objects.contains(widget))
            continue;
        // Any policy that includes tabbing (TabFocus, StrongFocus, WheelFocus) marks a control a
        // keyboard user can land on, so it must be in the tree.
        if (widget->focusPolicy() & Qt::TabFocus)
            problems << QStringLiteral("a control is not reached: ") + widget->objectName();
        const auto* label = qobject_cast<QLabel*>(widget);
        // Only label text counts; a label that is left out of the tree passes when some name
        // contains its words, e.g. a hidden "mR/hr" label is covered by a node whose name includes
        // "mR/hr".
        const QString text = label ? label->text().simplified() : QString();
        if (!text.isEmpty()
            && std::none_of(names.cbegin(), names.cend(), [&](const QString& n) { return n.contains(text); }))
            problems << QStringLiteral("a text is not read: %1 \"%2\"").arg(widget->objectName(), text);
    }
    return problems;
}

// Shorthand for the interface Qt builds for a widget; the tests call it on the root and on single
// controls.
QAccessibleInterface* Node(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The windows, each shown as a user meets it.
struct Windows {
    // Ports 1 and 3 are made available, and portListReadsTheDevice expects exactly those two
    // items, "COM1" and "COM3", in that order.
    Windows()
    {
        platform.SetPortAvailable(1);
        platform.SetPortAvailable(3);
        (void)WriteSettingsFile(SettingsFilePath(platform.ProgramDirectory()), SettingsRecord::Defaults());
        // The settings file is written first, so it is present when the main window is
        // constructed.
        main = std::make_unique<Geiger>(session, platform, fileDialog);
        // The viewer's statistics rows in whatIsRead, 2 points with minimum 20 and maximum 30,
        // describe this small recording; writing it fails the whole run rather than one test.
        QFile recording(viewerFile);
        if (!recording.open(QIODevice::WriteOnly) || recording.write("1\r\n20,1.04\r\n30,1.56\r\n") < 0)
            qFatal("cannot write the viewer's recording");
        recording.close();
        viewer = std::make_unique<Reader>(platform, viewerData, fileDialog);
        settings = std::make_unique<frmSettings>(platform);
        about = std::make_unique<frmAbout>();
        splash = std::make_unique<frmSplashScreen>([]() -> QWidget* { return nullptr; });
        // The splash screen's Timer is stopped right after construction, so it fires nothing while
        // the tree is walked.
        Control<QTimer>(*splash, u"Timer")->stop();
        events = std::make_unique<EventsWindow>();
        events->KeepPlaceIn(WindowPlace());
        events->SetRecordingName(QStringLiteral("Morning.Rdx"));
        events->SetLines(std::vector<JournalLine>{{QStringLiteral("start"), 1, 0, {}},
                                                  {QStringLiteral("counter_lost"), 2, 1000, {}}});
        // Every window is shown before the walks, so isVisibleTo and the invisible state reflect
        // what a user would see.
        for (QWidget* window : All())
            window->show();
        // The viewer's load of the recording is awaited here, so its title and statistics are
        // final before any test reads them.
        testing::LoadAndWait(*viewer, viewerData, viewerFile);
    }
    [[nodiscard]] QList<QWidget*> All() const
    {
        // The order here is also the search order of ByName.
        return {main.get(), viewer.get(), settings.get(), about.get(), splash.get(), events.get()};
    }
    QWidget* ByName(const QString& name) const
    {
        for (QWidget* window : All()) {
            // Windows are matched by object name, except the splash screen, which the tests call
            // "splash" and which is matched by pointer.
            if (window->objectName() == name || (name == u"splash" && window == splash.get()))
                return window;
        }
        return nullptr;
    }

    // Members are built in declaration order and destroyed in reverse: platform, file dialog,
    // viewer data and session exist before the windows that receive them in their constructors and
    // outlive them.
    FakePlatform platform;
    PlotFileDialog fileDialog;
    ViewerData viewerData;
    // viewerFile is declared after platform because its initializer calls
    // platform.ProgramDirectory().
    const QString viewerFile = QDir(platform.ProgramDirectory()).filePath(QStringLiteral("Morning.Rdx"));
    MonitorSession session{platform, Geiger::WorkingRecordingIn(platform.ProgramDirectory())};
    std::unique_ptr<Geiger> main;
    std::unique_ptr<Reader> viewer;
    std::unique_ptr<frmSettings> settings;
    std::unique_ptr<frmAbout> about;
    std::unique_ptr<frmSplashScreen> splash;
    std::unique_ptr<EventsWindow> events;
};

} // namespace

// Each slot below builds on a fresh set of windows from init and drops them in cleanup.
class tst_Accessibility : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function runs, so no state from one test leaks into the
    // next.
    void init() { m_windows = std::make_unique<Windows>(); }
    void cleanup() { m_windows.reset(); }

    void everyControlIsNamedAndReadOnce_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("title");
        // Columns: the name ByName is given, the role the window's root must have, and its spoken
        // title, with "%1" filled in by the test.
        QTest::newRow("main window") << "Geiger" << int(QAccessible::Window) << "Halvik";
        QTest::newRow("viewer") << "Reader" << int(QAccessible::Window) << "Halvik Reader (%1)";
        QTest::newRow("settings") << "frmSettings" << int(QAccessible::Dialog) << "Settings";
        QTest::newRow("About box") << "frmAbout" << int(QAccessible::Dialog) << "About Halvik";
        QTest::newRow("splash screen") << "splash" << int(QAccessible::Window) << "Geiger";
        QTest::newRow("events window") << "frmEvents" << int(QAccessible::Window) << "Halvik Events (Morning.Rdx)";
    }
    void everyControlIsNamedAndReadOnce()
    {
        QFETCH(QString, window);
        QFETCH(int, role);
        QFETCH(QString, title);
        QWidget* shown = m_windows->ByName(window);
        QVERIFY(shown);
        QAccessibleInterface* root = Node(shown);
        QCOMPARE(int(root->role()), role);
        if (title.contains(u"%1")) // the viewer names its recording
            title = title.arg(QDir::toNativeSeparators(m_windows->viewerFile));
        QCOMPARE(root->text(QAccessible::Name), title);
        // All problems are joined into one failure message, so a single run lists every unnamed or
        // doubled control at once.
        const QStringList problems = Problems(shown);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The same walk with the alarm lit, a notice shown, the units changed and
    // the alarm turned on in the dialog: what appears later is named too.
    void laterStatesAreNamedToo()
    {
        Geiger& main = *m_windows->main;
        // Starting from the applied settings and changing four fields keeps every other setting as
        // it was.
        Settings settings = main.Session().AppliedSettings();
        settings.alarmOn = true;
        settings.alarmUnit = QStringLiteral("CPS");
        settings.alarmThreshold = 1;
        settings.unitSystem = QStringLiteral("SI");
        main.Session().ApplySettings(settings);
        // Start, advancing the serial clock, feeding bytes on the session's port and one Tick run
        // in that order; pctAlarm must be visible after them.
        Click(main, u"cmdStart");
        m_windows->platform.serial->Advance(1000);
        m_windows->platform.Feed(main.Session().PortNumber(), QByteArray("\x05\x00", 2));
        (void)main.Session().Tick();
        // The lost link is meant to bring up the notice strip, which the next lines check is
        // visible.
        main.ShowLink(Geiger::Link::Lost, QStringLiteral("MQTT: broker unreachable"));
        QVERIFY(Control<QFrame>(main, u"pctAlarm")->isVisible());
        QVERIFY(Control<NoticeStrip>(main, u"lblNotice")->isVisible());
        // A lit alarm must be announced as an alert, and its node must not be marked invisible.
        QCOMPARE(Node(Control<QFrame>(main, u"pctAlarm"))->role(), QAccessible::AlertMessage);
        QVERIFY(!Node(Control<QFrame>(main, u"pctAlarm"))->state().invisible);
        // With the SI unit system the unit label reads "mSv/hr", where whatIsRead expects "mR/hr"
        // under the defaults.
        QCOMPARE(Node(Control<QLabel>(main, u"lblmRh"))->text(QAccessible::Name), QStringLiteral("mSv/hr"));

        auto* alarmButton = Control<QAbstractButton>(*m_windows->settings, u"cmdAlarmOnOff");
        Click(*alarmButton);
        // The alarm button's group takes its name from the alarm state: "Alarm is OFF" in
        // whatIsRead, "Alarm is ON" after one click.
        QCOMPARE(Node(alarmButton->parentWidget())->text(QAccessible::Name), QStringLiteral("Alarm is ON"));

        // Both changed windows are walked again, so controls that appeared or were renamed are
        // checked like the rest.
        for (QWidget* window : {static_cast<QWidget*>(&main), static_cast<QWidget*>(m_windows->settings.get())}) {
            const QStringList problems = Problems(window);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        }
    }

    void whatIsRead_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // Each row is named "<window> <control>", e.g. "Geiger cmdStart"; value defaults to empty,
        // which whatIsRead takes as "do not check the value".
        const auto row = [](const char* window, const char* control, QAccessible::Role role, const char* name,
                            const char* value = "") {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(window), QLatin1String(control))))
                << QString(window) << QString(control) << int(role) << QString(name) << QString(value);
        };
        row("Geiger", "cboComPorts", QAccessible::ComboBox, "Serial Port", "COM1 (/dev/fake1)");
        row("Geiger", "lblmRh", QAccessible::StaticText, "mR/hr");
        row("Geiger", "txtmRh", QAccessible::EditableText, "Dose rate of the last period", "0.0");
        row("Geiger", "txtCPS", QAccessible::EditableText, "CPS", "0");
        row("Geiger", "optMinute", QAccessible::RadioButton, "Minute");
        row("Geiger", "cmdStart", QAccessible::PushButton, "Start");
        row("Geiger", "MSChart", QAccessible::Chart, "Chart of the last 60 periods");
        row("Geiger", "pctTO", QAccessible::Grouping, "Time Options");
        row("Geiger", "pctCPS", QAccessible::Grouping, "Real Time Data");
        row("Geiger", "pctSP", QAccessible::Grouping, "Serial Port");
        row("Geiger", "pctmRh", QAccessible::Grouping, "Dose rate");
        row("Geiger", "pctStore", QAccessible::Grouping, "Status");
        row("Geiger", "lblStatus", QAccessible::StaticText, "Stopped");
        row("Reader", "Chart", QAccessible::Chart, "Chart of the recording");
        row("Reader", "pctStatistics", QAccessible::Grouping, "Statistics");
        // Page and recording statistics match because the single page holds the whole two-point
        // recording.
        row("Reader", "txtPageStatistics", QAccessible::EditableText, "Page statistics",
            "2 points, mean 25 ± 4 counts per second (±14 %), standard deviation 7.1, minimum 20, maximum 30, "
            "50 counts, mean dose rate 1.3 mR/hr");
        row("Reader", "txtRecordingStatistics", QAccessible::EditableText, "Recording statistics",
            "2 points, mean 25 ± 4 counts per second (±14 %), standard deviation 7.1, minimum 20, maximum 30, "
            "50 counts, mean dose rate 1.3 mR/hr");
        row("Reader", "pctControls", QAccessible::Grouping, "Navigation");
        // "0-2" is the position text shown after the two-point recording has loaded.
        row("Reader", "txtCurrentPosition", QAccessible::EditableText, "Position", "0-2");
        row("Reader", "cmdFirst", QAccessible::PushButton, "First");
        row("Reader", "Slider", QAccessible::Slider, "Page");
        row("Reader", "pctGraph", QAccessible::Grouping, "File");
        row("Reader", "cmdLoad", QAccessible::PushButton, "Load");
        row("Reader", "pctScale", QAccessible::Grouping, "Scale - Compression");
        row("Reader", "opt60X", QAccessible::RadioButton, "60 X");
        row("Reader", "pctGraphType", QAccessible::Grouping, "Graph Type");
        row("Reader", "cmd3DBarChart", QAccessible::PushButton, "3D Bar Chart");
        row("frmSettings", "Picture2", QAccessible::Grouping, "Alarm is OFF");
        row("frmSettings", "pctSC", QAccessible::Grouping, "Color Settings");
        row("frmSettings", "optSI", QAccessible::RadioButton, "International (SI)");
        row("frmSettings", "optmRh", QAccessible::RadioButton, "mR/hr");
        row("frmSettings", "cmdGridColor", QAccessible::PushButton, "Grid Color");
        row("frmSettings", "txtAlarm", QAccessible::EditableText, "Peak Value", "0");
        row("frmAbout", "cmdOK", QAccessible::PushButton, "OK");
        row("frmAbout", "lblDGC", QAccessible::StaticText, "Halvik");
        row("splash", "lblDGC", QAccessible::StaticText, "Halvik");
    }
    void whatIsRead()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QWidget* shown = m_windows->ByName(window);
        QVERIFY(shown);
        // Control finds the widget by object name on the window; the walk then proves it is
        // reachable from the root.
        auto* widget = Control<QWidget>(*shown, control);
        // Reached from the window, not only asked for.
        bool reached = false;
        // A combo box is reached as one node, since Walk does not enter it, so rows naming a
        // drop-down still pass.
        for (const auto& [node, depth] : Walk(Node(shown)))
            reached = reached || node->object() == widget;
        QVERIFY(reached);
        QAccessibleInterface* node = Node(widget);
        QCOMPARE(int(node->role()), role);
        QCOMPARE(node->text(QAccessible::Name), name);
        // Rows without a value check role and name only.
        if (!value.isEmpty())
            QCOMPARE(node->text(QAccessible::Value), value);
    }

    // The port list says which device each COM number is, item by item, and
    // its value follows the choice.
    void portListReadsTheDevice()
    {
        QComboBox* ports = Control<QComboBox>(*m_windows->main, u"cboComPorts");
        // Two ports, from the two made available in Windows, and choosing index 1 selects "COM3".
        QCOMPARE(ports->count(), 2);
        ports->setCurrentIndex(1);
        QCOMPARE(ports->currentText(), QStringLiteral("COM3"));
        QCOMPARE(Node(ports)->text(QAccessible::Name), QStringLiteral("Serial Port"));
        // The value read for the box is the chosen item's spoken text, not the bare COM number
        // shown on screen.
        QCOMPARE(Node(ports)->text(QAccessible::Value), QStringLiteral("COM3 (/dev/fake3)"));
        // The first child of the combo box is its item list, which Walk skips; here its items are
        // read one by one.
        QAccessibleInterface* list = Node(ports)->child(0);
        QVERIFY(list);
        QStringList items;
        for (int i = 0; i < list->childCount(); ++i)
            items << list->child(i)->text(QAccessible::Name);
        QCOMPARE(items, (QStringList{"COM1 (/dev/fake1)", "COM3 (/dev/fake3)"}));
    }

private:
    std::unique_ptr<Windows> m_windows;
};

// QTEST_MAIN builds the application object and runs the private slots in declaration order, each
// with its init and cleanup.
QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
