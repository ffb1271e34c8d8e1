#pragma once

#include "widgets/WindowPlace.h"

#include <QRect>
#include <QScreen>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace halvik::testing {

// A window's size and place are kept between runs, and it comes back there,
// maximised if it was: a window is opened on a fresh store under `key`,
// put at `normal` (and maximised when asked) and closed; another opened on
// the same store comes back so. Each run makes its own Fixture, whose
// window `windowOf` gives (a window with KeepPlaceIn and kMinimumSize);
// `after` then looks at the window that came back. A failure returns at
// once, as a test function's check does.
template <typename Fixture, typename WindowOf, typename After>
void CheckPlaceKeptBetweenRuns(WindowOf windowOf, const QString& key, const QRect& normal, bool maximised,
                               After after)
{
    QTemporaryDir configuration;
    const WindowPlace place(configuration.filePath(QStringLiteral("Halvik.conf")), key);
    {
        Fixture f;
        auto& w = windowOf(f);
        w.KeepPlaceIn(place);
        QCOMPARE(w.size(), w.kMinimumSize); // nothing kept yet
        w.setGeometry(normal);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (maximised) {
            w.showMaximized();
            QTRY_VERIFY(w.isMaximized());
        }
        w.close();
    }
    Fixture again;
    auto& w = windowOf(again);
    w.KeepPlaceIn(place);
    QCOMPARE(w.isMaximized(), maximised);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (maximised) {
        QTRY_COMPARE(w.frameGeometry(), w.screen()->availableGeometry());
        w.showNormal();
    }
    QTRY_COMPARE(w.geometry(), normal);
    after(w);
}

} // namespace halvik::testing
