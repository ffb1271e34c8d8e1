#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace halvik {

class Platform;

// The plot-file dialog the main window and the viewer share: one filter, and
// the file name last chosen carried from one use to the next.
class PlotFileDialog {
public:
    [[nodiscard]] static QString Filter();
    [[nodiscard]] std::optional<QString> SaveAs(Platform& platform, QWidget* parent);
    [[nodiscard]] std::optional<QString> Open(Platform& platform, QWidget* parent);
    [[nodiscard]] QString LastFileName() const { return m_lastFileName; }

private:
    QString m_lastFileName;
};

} // namespace halvik
