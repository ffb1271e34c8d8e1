#pragma once

#include "platform/Platform.h"
#include "support/Controls.h"
#include "viewer/NavigationButton.h"
#include "viewer/Reader.h"
#include "viewer/ViewerData.h"
#include "widgets/ChartMenu.h"
#include "widgets/HoverButton.h"
#include "widgets/NoticeStrip.h"
#include "widgets/PlotFileDialog.h"
#include "widgets/ProgressOverlay.h"
#include "widgets/WindowKit.h"
#include "widgets/chart/Chart.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QString>
#include <QTest>
#include <QTimer>

#include <QtGlobal>

namespace halvik::testing {

// Long enough for any load a test makes; a load held longer has hung.
inline constexpr int kLoadTimeoutMs = 60000;

// Lets the event loop run until `viewer` has shown the newest load asked of
// it (its Loaded signal has come), or holds none, or is gone; false when it
// is still loading after `timeoutMs`.
[[nodiscard]] inline bool WaitForLoad(const Reader& viewer, int timeoutMs = kLoadTimeoutMs)
{
    const QPointer<const Reader> alive(&viewer);
    return QTest::qWaitFor([&] { return !alive || !alive->IsLoading(); }, timeoutMs);
}

// The same for an export: until its result has come, or the viewer is gone.
[[nodiscard]] inline bool WaitForExport(const Reader& viewer, int timeoutMs = kLoadTimeoutMs)
{
    const QPointer<const Reader> alive(&viewer);
    return QTest::qWaitFor([&] { return !alive || !alive->IsExporting(); }, timeoutMs);
}

// Asks `viewer` to load `file`, as a file handed to it is loaded, and waits
// until it is shown.
inline void LoadAndWait(Reader& viewer, ViewerData& data, const QString& file)
{
    data.SetDataFile(file);
    viewer.Load_Data();
    if (!WaitForLoad(viewer))
        qFatal("the viewer's load of %s did not end", qPrintable(file));
}

// The viewer as the application opens it on `file`: one window, brought to
// the front as it is while it is open; a new one is shown, asked to load
// `file`, and waited for until the load is shown.
inline Reader& OpenViewer(QPointer<Reader>& window, Platform& platform, ViewerData& data,
                          PlotFileDialog& fileDialog, const QString& file)
{
    bool made = false;
    Reader* viewer = ShowOrRaise(window, [&] {
        made = true;
        return new Reader(platform, data, fileDialog);
    });
    if (made)
        LoadAndWait(*viewer, data, file);
    return *viewer;
}

// The menu of the viewer's chart (right click, or the Menu key).
inline ChartMenu& ChartMenuOf(const Reader& viewer)
{
    auto* menu = Control<Chart>(viewer, u"Chart")->findChild<ChartMenu*>();
    if (menu == nullptr)
        qFatal("the viewer's chart has no menu");
    return *menu;
}

} // namespace halvik::testing
