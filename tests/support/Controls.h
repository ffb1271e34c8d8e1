#pragma once

// A window's controls as a user meets them: found by the name the window
// gives them (objectName), clicked with the mouse, and a timer's tick taken
// through the timer itself. Windows keep their controls private; a test that
// reaches for one that is not there, or not of the kind it expects, stops
// the run and names both.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QStringView>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

#include <optional>

namespace halvik::testing {

namespace detail {

inline QString Describe(const QObject& object)
{
    const QString name = object.objectName();
    return QLatin1String(object.metaObject()->className()) +
           (name.isEmpty() ? QString() : QStringLiteral(" \"") + name + QLatin1Char('"'));
}

// A window's own objects: a dialog or a window it owns has its own controls,
// which may carry the same names (the settings dialog's Save beside the main
// window's); the popup of a menu is part of its window, and so is a command
// a widget holds (its actions) wherever the command lives.
inline void CollectNamed(const QObject& parent, QStringView name, QList<QObject*>& found)
{
    if (parent.isWidgetType()) {
        for (QAction* action : static_cast<const QWidget&>(parent).actions()) {
            if (action->objectName() == name && !found.contains(action))
                found.append(action);
        }
    }
    for (QObject* child : parent.children()) {
        if (child->isWidgetType()) {
            const auto* widget = static_cast<const QWidget*>(child);
            if (widget->isWindow() && widget->windowType() != Qt::Popup)
                continue;
        }
        if (child->objectName() == name && !found.contains(child))
            found.append(child);
        CollectNamed(*child, name, found);
    }
}

} // namespace detail

// The one object of `window` named `name`, of type T (a widget, an action, a
// timer). Missing, named twice, or of another type: a fatal error that names
// the control and the window.
template <typename T>
T* Control(const QObject& window, QStringView name)
{
    QList<QObject*> found;
    detail::CollectNamed(window, name, found);
    if (found.isEmpty())
        qFatal("%s has no control named \"%s\"", qPrintable(detail::Describe(window)),
               qPrintable(name.toString()));
    if (found.size() > 1)
        qFatal("%s has %d controls named \"%s\"", qPrintable(detail::Describe(window)), int(found.size()),
               qPrintable(name.toString()));
    T* control = qobject_cast<T*>(found.front());
    if (control == nullptr)
        qFatal("%s: \"%s\" is a %s, not a %s", qPrintable(detail::Describe(window)), qPrintable(name.toString()),
               found.front()->metaObject()->className(), T::staticMetaObject.className());
    return control;
}

// A left click in the middle of `control`, through the events a mouse sends
// (press, then release): a button, ours or Qt's, reacts as to the user's
// click. A control the user could not click (disabled, or hidden in its
// window) is a fatal error, as is a button the click did not press.
inline void Click(QWidget& control)
{
    const QString what = detail::Describe(control) + QStringLiteral(" in ") + detail::Describe(*control.window());
    if (!control.isEnabled())
        qFatal("clicking %s, which is disabled", qPrintable(what));
    if (!control.isVisibleTo(control.window()))
        qFatal("clicking %s, which is hidden", qPrintable(what));
    auto* button = qobject_cast<QAbstractButton*>(&control);
    std::optional<QSignalSpy> clicked;
    if (button != nullptr)
        clicked.emplace(button, &QAbstractButton::clicked);
    QTest::mouseClick(&control, Qt::LeftButton);
    if (clicked && clicked->count() != 1)
        qFatal("the click missed %s", qPrintable(what));
}

// Clicks the control of `window` named `name`.
inline void Click(const QObject& window, QStringView name)
{
    Click(*Control<QWidget>(window, name));
}

// Picks item `index` of `box` with one key, as from the keyboard: Up or Down
// to a neighbour of the item shown, Home or End to either end. The box says
// activated() once, as for a pick from its list. An item no single key
// reaches, or the one already shown, is a fatal error.
inline void Choose(QComboBox& box, int index)
{
    const QString what = detail::Describe(box) + QStringLiteral(" in ") + detail::Describe(*box.window());
    if (!box.isEnabled())
        qFatal("choosing in %s, which is disabled", qPrintable(what));
    const int current = box.currentIndex();
    Qt::Key key = Qt::Key_unknown;
    if (index == current + 1)
        key = Qt::Key_Down;
    else if (index == current - 1)
        key = Qt::Key_Up;
    else if (index == 0 && current > 0)
        key = Qt::Key_Home;
    else if (index == box.count() - 1 && current < index)
        key = Qt::Key_End;
    if (key == Qt::Key_unknown || index < 0 || index >= box.count())
        qFatal("no one key picks item %d of %s, which shows item %d", index, qPrintable(what), current);
    QSignalSpy activated(&box, &QComboBox::activated);
    QTest::keyClick(&box, key);
    if (activated.count() != 1 || box.currentIndex() != index)
        qFatal("the key did not pick item %d of %s", index, qPrintable(what));
}

// One tick of a running timer, now: its own timer event, so that it stops
// itself first when it is single-shot and then says timeout() to whoever
// listens, as when its time comes. A stopped timer does not tick: asking it
// to is a fatal error.
inline void Tick(QTimer& timer)
{
    if (!timer.isActive())
        qFatal("ticking %s, which is stopped", qPrintable(detail::Describe(timer)));
    QTimerEvent tick(timer.timerId());
    QCoreApplication::sendEvent(&timer, &tick);
}

// Ticks the timer of `window` named `name`.
inline void Tick(const QObject& window, QStringView name)
{
    Tick(*Control<QTimer>(window, name));
}

} // namespace halvik::testing
