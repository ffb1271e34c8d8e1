// The pieces every window is built from and behaves alike by: the chart-type
// switch, labels that select their option, the keyboard order, and the one
// window of a kind that opens once and is brought back.

#include "widgets/WindowKit.h"
#include "widgets/chart/Chart.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace halvik;

namespace {

using Axis = Chart::Axis;
using Type = Chart::Type;

// This array is indexed in step with the titles list in chartTypeSwitch, so kAxes[i] gets
// titles[i].
constexpr Axis kAxes[] = {Axis::Category, Axis::Primary, Axis::Secondary};

void ProcessDeletes()
{
    // Runs pending deleteLater calls now. A WA_DeleteOnClose window only queues its deletion on
    // close and stays a child of its owner until this runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The control Tab moves to from `widget`: the focus chain runs through the
// window itself, which takes no focus.
QWidget* NextTabStop(QWidget* widget)
{
    // Skips every widget that takes no Tab focus, the window among them. If the walk comes back to
    // the start, the widget itself is returned.
    QWidget* next = widget->nextInFocusChain();
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

} // namespace

class tst_WindowKit : public QObject {
    Q_OBJECT

private slots:
    void chartTypeSwitch_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("titleSize");

        // The expected title size depends only on the target type: 12 for flat bar and line, 16
        // for their 3-D forms.
        QTest::newRow("3D bar to line") << int(Type::Bar3D) << int(Type::Line2D) << "Arial" << 12;
        QTest::newRow("line to 3D line") << int(Type::Line2D) << int(Type::Line3D) << "Arial" << 16;
        QTest::newRow("3D line to bar") << int(Type::Line3D) << int(Type::Bar2D) << "Arial" << 12;
        QTest::newRow("bar to 3D bar") << int(Type::Bar2D) << int(Type::Bar3D) << "Arial" << 16;
        // Switching to the type already in place must still apply the size and leave titles, scale
        // and data as they were.
        QTest::newRow("same type again") << int(Type::Bar3D) << int(Type::Bar3D) << "Arial" << 16;
        // The switch sets sizes only: another face stays on every axis.
        QTest::newRow("other face, flat") << int(Type::Line3D) << int(Type::Bar2D) << "Courier" << 12;
        QTest::newRow("other face, 3-D") << int(Type::Line2D) << int(Type::Line3D) << "Courier" << 16;
    }
    void chartTypeSwitch()
    {
        QFETCH(int, before);
        QFETCH(int, type);
        QFETCH(QString, face);
        QFETCH(int, titleSize);

        Chart chart;
        // Rows are 1-based here: SetRow selects a row and SetData writes to it, and the check at
        // the end reads them back the same way.
        chart.SetRowCount(3);
        for (int row = 1; row <= 3; ++row) {
            chart.SetRow(row);
            chart.SetData(QString::number(row * 10));
        }
        const QStringList titles{QStringLiteral("TIME"), QStringLiteral("Counts Per Second"), QStringLiteral("mR/hr")};
        for (int i = 0; i < 3; ++i) {
            chart.SetAxisTitle(kAxes[i], titles[i], true);
            // Every axis starts at 9 points, a size no type expects, so the check below sees only
            // what the switch set.
            chart.SetAxisTitleFont(kAxes[i], face, 9);
        }
        // The secondary axis is given a fixed scale with a maximum of 7.5, and the switch must
        // neither make it automatic nor change that maximum.
        chart.SetValueScale(Axis::Secondary, false, 0, 7.5, 10);
        // Applying `before` first puts the chart in a known type, so each row tests a switch from
        // that type.
        ApplyChartType(chart, Type(before));

        ApplyChartType(chart, Type(type));

        QCOMPARE(chart.ChartType(), Type(type));
        // The helper's size table and the font sizes ApplyChartType sets must agree for the target
        // type.
        QCOMPARE(AxisTitleSize(Type(type)), titleSize);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(chart.AxisTitleFont(kAxes[i]).pointSize(), titleSize);
            QCOMPARE(chart.AxisTitleFont(kAxes[i]).family(), face);
            QCOMPARE(chart.AxisTitle(kAxes[i]), titles[i]);
            QVERIFY(chart.AxisTitleVisible(kAxes[i]));
        }
        QVERIFY(!chart.ValueScaleAutomatic(Axis::Secondary));
        QCOMPARE(chart.ValueMaximum(Axis::Secondary), 7.5);
        for (int row = 1; row <= 3; ++row) {
            chart.SetRow(row);
            QCOMPARE(chart.Data(), QString::number(row * 10));
        }
    }

    void labelClickSelectsItsOption_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("clicks"); // the option's clicked signal

        QTest::newRow("left click") << "left" << true << 1;
        QTest::newRow("left click on a selected option") << "left selected" << true << 1;
        QTest::newRow("right click") << "right" << false << 0;
        // No press comes first, only a release 40 pixels past the label's right edge.
        QTest::newRow("released off the label") << "off" << false << 0;
        QTest::newRow("disabled option") << "disabled" << false << 0;
    }
    void labelClickSelectsItsOption()
    {
        QFETCH(QString, action);
        QFETCH(bool, selected);
        QFETCH(int, clicks);

        QWidget window;
        window.resize(200, 100);
        auto* first = new QRadioButton(&window);
        auto* second = new QRadioButton(&window);
        second->move(0, 30);
        QButtonGroup group;
        group.addButton(first);
        group.addButton(second);
        first->setChecked(true);
        auto* label = new QLabel(QStringLiteral("Second"), &window);
        label->setGeometry(30, 30, 80, 20);
        // After this call, only a left click on the label selects the option, and only while the
        // option is enabled.
        SelectOnClick(label, second);
        // The option is already selected before the click, yet a left click must still emit
        // clicked once and leave it checked.
        if (action == QLatin1String("left selected"))
            second->setChecked(true);
        if (action == QLatin1String("disabled"))
            second->setEnabled(false);
        // The spy is made after the setup, so it counts only the click below.
        QSignalSpy clicked(second, &QAbstractButton::clicked);
        window.show();

        if (action == QLatin1String("right"))
            QTest::mouseClick(label, Qt::RightButton);
        else if (action == QLatin1String("off"))
            QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() + 40, 5));
        else
            QTest::mouseClick(label, Qt::LeftButton);

        QCOMPARE(second->isChecked(), selected);
        // Both radio buttons sit in one exclusive group, so the first is checked exactly when the
        // second is not.
        QCOMPARE(first->isChecked(), !selected);
        QCOMPARE(clicked.count(), clicks);
    }

    void labelOutlivesItsOption()
    {
        QWidget window;
        auto* label = new QLabel(QStringLiteral("Gone"), &window);
        label->resize(60, 20);
        auto* option = new QRadioButton(&window);
        SelectOnClick(label, option);
        // The label stays tied to an option that no longer exists, and the click below must then
        // select nothing.
        delete option;
        QTest::mouseClick(label, Qt::LeftButton); // nothing to select, nothing breaks
        // A null label and option must also be accepted without effect.
        SelectOnClick(nullptr, nullptr);
    }

    void tabOrderFollowsTheList()
    {
        QWidget window;
        std::vector<QLineEdit*> boxes;
        for (int i = 0; i < 5; ++i)
            boxes.push_back(new QLineEdit(&window));
        const QList<QWidget*> order{boxes[3], boxes[1], boxes[4], boxes[0], boxes[2]};
        // The five boxes are created in order 0..4 and then given a different order, so the chain
        // matches only if SetTabOrder rearranged it.
        SetTabOrder({boxes[3], boxes[1], boxes[4], boxes[0], boxes[2]});
        // The check wraps around: Tab from the last box in the list must lead back to the first,
        // closing the cycle.
        for (qsizetype i = 0; i < order.size(); ++i)
            QCOMPARE(NextTabStop(order[i]), order[(i + 1) % order.size()]);
        // Tab walks the same way a user would.
        window.show();
        boxes[3]->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (qsizetype i = 1; i < order.size(); ++i) {
            // Each press goes to whatever has focus at that moment, so every step builds on the
            // one before.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
    }

    void showOrRaise_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("newWindow");

        QTest::newRow("none open") << "none" << true;
        QTest::newRow("open") << "open" << false;
        QTest::newRow("minimised") << "minimised" << false;
        // The owner is raised over the open window, which must then be brought back without making
        // a new one.
        QTest::newRow("hidden behind another") << "behind" << false;
        // This row closes the first window without running its deferred delete. The hidden window
        // is still there, but ShowOrRaise must replace it rather than show it again.
        QTest::newRow("closed, not yet deleted") << "closing" << true;
        QTest::newRow("closed and deleted") << "deleted" << true;
    }
    void showOrRaise()
    {
        QFETCH(QString, before);
        QFETCH(bool, newWindow);

        QWidget owner;
        owner.show();
        QPointer<QWidget> open;
        int made = 0;
        // Counts each call so the test can see whether ShowOrRaise made a window. Each window is a
        // numbered, delete-on-close child window of the owner.
        const auto make = [&] {
            ++made;
            auto* window = new QWidget(&owner, Qt::Window);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setObjectName(QStringLiteral("window%1").arg(made));
            return window;
        };
        // `first` is a QPointer, so it reads as null once its window has been deleted.
        QPointer<QWidget> first;
        if (before != QLatin1String("none")) {
            // This first call always makes a window, because `open` starts empty.
            first = ShowOrRaise(open, make);
            if (before == QLatin1String("minimised"))
                first->showMinimized();
            if (before == QLatin1String("behind"))
                owner.raise();
            if (before == QLatin1String("closing") || before == QLatin1String("deleted"))
                first->close();
            if (before == QLatin1String("deleted"))
                ProcessDeletes();
        }
        const int madeBefore = made;

        QWidget* shown = ShowOrRaise(open, make);

        // ShowOrRaise must leave `open` pointing at the window it returns.
        QCOMPARE(open.data(), shown);
        QVERIFY(shown->isVisible());
        QVERIFY(!shown->isMinimized());
        QCOMPARE(made - madeBefore, newWindow ? 1 : 0);
        // A reused window must be the very one made before; a new one must be a different window.
        QCOMPARE(shown == first.data(), !newWindow);
        // Once pending deletes run, a closed first window is gone in the "closing" row too,
        // leaving only the window just shown as the owner's child.
        ProcessDeletes();
        // Exactly one of its kind is left, and it is the one shown.
        QCOMPARE(owner.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        QVERIFY(!open.isNull());
    }
};

QTEST_MAIN(tst_WindowKit)
#include "tst_windowkit.moc"
