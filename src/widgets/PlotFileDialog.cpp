/*
 * Asks the platform for a plot file to save or open through one shared filter, and remembers the
 * path last chosen so that the next dialog of either kind starts from it. A cancelled dialog
 * returns an empty optional and leaves the remembered path as it was.
 */
#include "PlotFileDialog.h"

#include "platform/FileDialogFilter.h"
#include "platform/Platform.h"

#include <QFileInfo>

namespace halvik {

QString PlotFileDialog::Filter()
{
    return FileDialogFilter(QStringLiteral("Geiger Counter Plots (*.Rdx)|*.Rdx|All Files (*.*)|*.*"));
}

std::optional<QString> PlotFileDialog::SaveAs(Platform& platform, QWidget* parent)
{
    SaveFileRequest request;
    request.filter = Filter();
    request.initialFileName = m_lastFileName;
    request.confirmOverwrite = true;
    request.defaultSuffix = QStringLiteral("Rdx");
    std::optional<QString> chosen = platform.GetSaveFileName(parent, request);
    if (!chosen)
        return chosen;
    // A recording saved as "rec1" would not open as one from the desktop.
    if (QFileInfo(*chosen).suffix().isEmpty())
        *chosen += QStringLiteral(".Rdx");
    // The path is remembered with its added suffix, so the next dialog offers the name as it was
    // saved.
    m_lastFileName = *chosen;
    return chosen;
}

std::optional<QString> PlotFileDialog::Open(Platform& platform, QWidget* parent)
{
    OpenFileRequest request;
    request.filter = Filter();
    request.initialFileName = m_lastFileName;
    std::optional<QString> chosen = platform.GetOpenFileName(parent, request);
    if (chosen)
        m_lastFileName = *chosen;
    return chosen;
}

} // namespace halvik
