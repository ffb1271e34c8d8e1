#include "ChartMenu.h"

#include "common/DurableFile.h"
#include "platform/FileDialogFilter.h"
#include "platform/Platform.h"
#include "widgets/chart/Chart.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStandardPaths>
#include <QSvgGenerator>


namespace halvik {

namespace {

QSize PictureSize(const Chart& chart)
{
    return chart.size().isEmpty() ? chart.sizeHint() : chart.size();
}

// The chart drawn with its backdrop fill off, as Print draws it; the fill
// comes back as it was, whatever `draw` does.
template <typename Draw>
auto WithoutBackdrop(Chart& chart, Draw&& draw)
{
    const bool fill = chart.BackdropFill();
    chart.SetBackdropFill(false);
    auto result = draw();
    chart.SetBackdropFill(fill);
    return result;
}

} // namespace

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QImage ChartPicture(Chart& chart)
{
    return WithoutBackdrop(chart, [&] { return chart.Picture(); });
}

QByteArray ChartSvg(Chart& chart)
{
    const QSize size = PictureSize(chart);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The chart paints a picture of its backdrop to a painter that draws at
    // its own scale; at any other scale it draws everything as shapes and
    // text. So it is drawn at twice its size into a view box of twice its
    // size, shown at its own.
    constexpr int kScale = 2;
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    // At the 96 dots per inch of the web and of drawing programs, the
    // picture opens at the chart's own size.
    svg.setResolution(96);
    svg.setViewBox(QRect(QPoint(0, 0), size * kScale));
    svg.setTitle(chart.TitleText().isEmpty() ? chart.accessibleName() : chart.TitleText());
    return WithoutBackdrop(chart, [&] {
        {
            QPainter painter(&svg);
            painter.scale(kScale, kScale);
            painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
            chart.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        return buffer.data();
    });
}

Outcome SaveChartPicture(Chart& chart, const QString& path)
{
    QByteArray bytes;
    if (QFileInfo(path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        bytes = ChartSvg(chart);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!ChartPicture(chart).save(&buffer, "PNG"))
            return Outcome::Failure(QStringLiteral("cannot write %1: the picture could not be made").arg(path));
    }
    if (bytes.isEmpty())
        return Outcome::Failure(QStringLiteral("cannot write %1: the picture could not be made").arg(path));
    return DurableFile::Replace(path, bytes);
}

ChartMenu::ChartMenu(Platform& platform, Chart& chart, QWidget* window)
    : QObject(&chart)
    , m_platform(platform)
    , m_chart(chart)
    , m_window(window)
{
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("mnuChart"));
    m_menu->setAccessibleName(QStringLiteral("Chart"));
    m_copy = m_menu->addAction(QStringLiteral("&Copy picture"), this, &ChartMenu::CopyPicture);
    m_copy->setObjectName(QStringLiteral("mnuCopyPicture"));
    m_save = m_menu->addAction(QStringLiteral("&Save picture as…"), this, &ChartMenu::SavePictureAs);
    m_save->setObjectName(QStringLiteral("mnuSavePicture"));
    connect(m_menu.get(), &QMenu::aboutToShow, this, &ChartMenu::AboutToShow);

    chart.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&chart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { Popup(m_chart.mapToGlobal(position)); });
    // The keyboard reaches the chart's menu from wherever the focus is: the
    // chart itself takes the focus only where its window lets it.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &ChartMenu::PopupAtChart);
    }
    const QString hint = QStringLiteral("Right click or the Menu key: the chart's menu");
    if (chart.accessibleDescription().isEmpty())
        chart.setAccessibleDescription(hint);
}

ChartMenu::~ChartMenu() = default;

QAction* ChartMenu::AddCommand(const QString& text)
{
    if (m_menu->actions().size() == 2)
        m_menu->addSeparator();
    return m_menu->addAction(text);
}

void ChartMenu::ShowCommand(QAction* action, bool shown)
{
    const bool held = m_menu->actions().contains(action);
    if (shown && !held) {
        if (m_menu->actions().size() == 2)
            m_menu->addSeparator();
        m_menu->addAction(action);
    } else if (!shown && held) {
        m_menu->removeAction(action);
    }
}

void ChartMenu::Popup(const QPoint& globalPosition)
{
    m_menu->popup(globalPosition);
}

void ChartMenu::PopupAtChart()
{
    if (!m_chart.isVisible() || !m_chart.isEnabled())
        return;
    // The first command is ready for Enter.
    m_menu->popup(m_chart.mapToGlobal(m_chart.rect().center()), m_copy);
    m_menu->setActiveAction(m_copy);
}

void ChartMenu::CopyPicture()
{
    m_platform.SetClipboardImage(ChartPicture(m_chart));
}

void ChartMenu::SavePictureAs()
{
    SaveFileRequest request;
    request.title = QStringLiteral("Save Picture As");
    request.filter = FileDialogFilter(QStringLiteral("PNG Image (*.png)|*.png|SVG Drawing (*.svg)|*.svg"));
    // A bare file name would open the dialog in the working folder, which
    // for a program started from its build is the build.
    request.initialFileName = !m_lastPicture.isEmpty()
                                  ? m_lastPicture
                                  : QDir(m_saveFolder ? m_saveFolder() : DocumentsFolder()).filePath(QStringLiteral("Chart.png"));
    request.confirmOverwrite = true;
    request.defaultSuffix = QStringLiteral("png");
    std::optional<QString> chosen = m_platform.GetSaveFileName(m_window, request);
    if (!chosen)
        return;
    const QString suffix = QFileInfo(*chosen).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg"))
        *chosen += QStringLiteral(".png");
    m_lastPicture = *chosen;
    if (const Outcome saved = SaveChartPicture(m_chart, *chosen); saved.Failed())
        m_platform.ShowMessage(m_window, QStringLiteral("The picture could not be saved: ") + saved.Reason(),
                               QStringLiteral("Error"), MessageButtons::Ok, MessageIcon::Critical);
}

ChartMenu* InstallChartMenu(Platform& platform, Chart& chart, QWidget* window)
{
    return new ChartMenu(platform, chart, window);
}

} // namespace halvik
