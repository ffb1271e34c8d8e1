#pragma once

#include "platform/Platform.h"
#include "viewer/Reader.h"
#include "viewer/ViewerData.h"
#include "widgets/PlotFileDialog.h"
#include "widgets/WindowKit.h"

#include <QPointer>
#include <QString>
#include <QTest>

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

} // namespace halvik::testing
