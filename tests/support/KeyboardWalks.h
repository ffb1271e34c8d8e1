#pragma once

// A window walked with the keyboard: Tab through its controls, Alt and a
// letter on its buttons.

#include "widgets/HoverButton.h"

#include <QApplication>
#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace halvik::testing {

// From order[0], which has the focus, Tab reaches each control of `order` in
// turn (the last is where Tab wraps to), and Backtab goes back one.
inline void WalkTabOrder(const QList<QWidget*>& order)
{
    QVERIFY(order.size() >= 2);
    QCOMPARE(QApplication::focusWidget(), order.front());
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[i]->objectName());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), order[order.size() - 2]);
}

// Alt and `key` in `window`, with the focus in `from`, press `button` once,
// and no other button of the window has its shortcut.
inline void PressWithAltLetter(QWidget& window, QWidget* from, HoverButton* button, int key)
{
    QSignalSpy presses(button, &HoverButton::Pressed);
    from->setFocus();
    QTest::keyClick(&window, Qt::Key(key), Qt::AltModifier);
    QTRY_COMPARE(presses.count(), 1);
    for (HoverButton* other : window.findChildren<HoverButton*>()) {
        if (other != button)
            QVERIFY2(other->shortcut() != button->shortcut(), qPrintable(other->objectName()));
    }
}

} // namespace halvik::testing
