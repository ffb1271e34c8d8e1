#pragma once

#include "common/Outcome.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace halvik {

class Chart;
class Platform;

// The chart as Print leaves it on the clipboard: without its backdrop
// colour, on white, at the chart's size. The window's chart keeps its own.
[[nodiscard]] QImage ChartPicture(Chart& chart);

// The same drawing as an SVG document: lines, shapes and text, not pixels.
[[nodiscard]] QByteArray ChartSvg(Chart& chart);

// Writes the chart's picture to `path`, durably: SVG when the name ends in
// ".svg", PNG otherwise. A failure names the file and the cause.
[[nodiscard]] Outcome SaveChartPicture(Chart& chart, const QString& path);

// Where a save dialog starts when the file has no folder of its own: the
// user's documents folder (the home folder when there is none), never the
// folder the program was started from.
[[nodiscard]] QString DocumentsFolder();

// The menu of a window's chart: a right click on the chart opens it there,
// the Menu key (or Shift+F10) anywhere in the window at the chart's middle.
// It offers "Copy picture" and "Save picture as…", then the window's own
// commands.
class ChartMenu : public QObject {
    Q_OBJECT

public:
    ChartMenu(Platform& platform, Chart& chart, QWidget* window);
    ~ChartMenu() override;

    // The menu is a window of its own, not one of `window`'s children: a
    // window opens no other window itself.
    [[nodiscard]] QMenu* Menu() const { return m_menu.get(); }
    [[nodiscard]] QAction* CopyPictureAction() const { return m_copy; }
    [[nodiscard]] QAction* SavePictureAction() const { return m_save; }

    // A command of the window's own, below the two of every chart; the
    // window connects its triggered().
    QAction* AddCommand(const QString& text);
    // A command of the window's own that the menu offers only at times (one
    // that has nothing to act on otherwise): shown last, or taken out.
    void ShowCommand(QAction* action, bool shown);

    // Shows the menu (it does not wait for a choice) at a point on the
    // screen, or at the chart's middle as the keyboard asks for it.
    void Popup(const QPoint& globalPosition);
    void PopupAtChart();

    // The folder Save picture as starts in until a file has been chosen
    // (asked each time: a window's recording may change); the documents
    // folder unless told.
    void SetSaveFolder(std::function<QString()> folder) { m_saveFolder = std::move(folder); }

    // The commands, public so tests can drive them as the menu does.
    void CopyPicture();
    // Asks where, with the PNG and SVG filters; a name typed without an
    // extension gets ".png". A failed write is reported as an error.
    void SavePictureAs();

signals:
    // Just before the menu shows: a window may enable or disable its commands.
    void AboutToShow();

private:
    Platform& m_platform;
    Chart& m_chart;
    QWidget* m_window;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_copy = nullptr;
    QAction* m_save = nullptr;
    QString m_lastPicture; // the file name chosen last, offered again
    std::function<QString()> m_saveFolder;
};

// Puts a chart menu on `chart`, owned by the chart, and returns it.
ChartMenu* InstallChartMenu(Platform& platform, Chart& chart, QWidget* window);

} // namespace halvik
