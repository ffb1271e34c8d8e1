#include "Chart.h"

#include "ChartLayout.h"
#include "ChartPainter.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace halvik {

namespace {

bool Component(int value)
{
    return value >= 0 && value <= 255;
}

SeriesPainter PainterFor(Chart::Type type)
{
    switch (type) {
    case Chart::Type::Line2D:
        return &PaintLine2D;
    case Chart::Type::Bar2D:
        return &PaintBar2D;
    case Chart::Type::Line3D:
        return &PaintLine3D;
    case Chart::Type::Bar3D:
        return &PaintBar3D;
    }
    return &PaintLine2D;
}

// Whether a value axis's grid lines stand at the same heights, as drawn: on
// pixel centres in 2-D, antialiased in 3-D, where heights that differ in the
// last bits of a double (0.3 of one span against 0.3 of another) move no
// pixel.
bool SameHeights(const ChartLayout& a, const ChartLayout& b, const ChartScale::Range& rangeA,
                 const ChartScale::Range& rangeB, const QVector<ChartScale::Tick>& ticksA,
                 const QVector<ChartScale::Tick>& ticksB)
{
    constexpr double kUnseen = 1e-9; // pixels
    if (ticksA.size() != ticksB.size())
        return false;
    for (qsizetype i = 0; i < ticksA.size(); ++i) {
        const double ya = a.Y(rangeA, ticksA[i].value);
        const double yb = b.Y(rangeB, ticksB[i].value);
        if (a.ThreeD() ? std::fabs(ya - yb) > kUnseen : std::floor(ya) != std::floor(yb))
            return false;
    }
    return true;
}

// Whether two layouts draw the same plate (see PaintPlate): all in the same
// places, the value axes' labels aside, which may read otherwise.
bool SamePlate(const ChartLayout& a, const ChartLayout& b)
{
    return a.drawable == b.drawable && a.titleRect == b.titleRect && a.plot == b.plot && a.depth == b.depth
           && a.primaryTitleX == b.primaryTitleX && a.secondaryTitleX == b.secondaryTitleX
           && a.categoryLabelTop == b.categoryLabelTop && a.categoryTitleTop == b.categoryTitleTop
           && a.labelFont == b.labelFont && a.rows == b.rows && a.slot == b.slot && a.labelEvery == b.labelEvery
           && a.gridEvery == b.gridEvery && a.valueLabelEvery == b.valueLabelEvery
           && a.categoryLabels.size() == b.categoryLabels.size()
           && SameHeights(a, b, a.primary, b.primary, a.primaryTicks, b.primaryTicks)
           && SameHeights(a, b, a.secondary, b.secondary, a.secondaryTicks, b.secondaryTicks);
}

bool SameLabels(const QVector<ChartScale::Tick>& a, const QVector<ChartScale::Tick>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ChartScale::Tick& x, const ChartScale::Tick& y) { return x.text == y.text; });
}

} // namespace

Chart::Chart(QWidget* parent) : QWidget(parent)
{
    // A filled backdrop covers every pixel: nothing behind the chart needs
    // painting first.
    setAttribute(Qt::WA_OpaquePaintEvent, m_style.backdropFill);
}

// --- values ---------------------------------------------------------------

void Chart::SetChartType(Type type)
{
    if (type == m_type)
        return;
    m_type = type;
    BackdropChanged();
}

void Chart::SetRowCount(int rows)
{
    if (!m_data.SetRowCount(rows))
        return;
    BackdropChanged();
    emit DataChanged();
}

void Chart::SetRow(int row)
{
    m_data.SetRow(row);
}

void Chart::SetData(const QString& text)
{
    const ChartData::Write write = m_data.SetData(text);
    if (write == ChartData::Write::OutsideGrid)
        return;
    // The same text leaves the same number, so the automatic axis can only
    // have moved when the text changed.
    if (write == ChartData::Write::Changed)
        Changed();
    // Every write notifies, also one that leaves the text as it was: the
    // listeners rescale after each new point, whatever its value.
    emit DataChanged();
}

QString Chart::Data() const
{
    return m_data.Data();
}

void Chart::SetSeries(std::span<const double> values, int firstRow)
{
    const ChartData::Write write = m_data.SetNumbers(values, firstRow);
    if (write == ChartData::Write::OutsideGrid)
        return;
    if (write == ChartData::Write::Changed)
        Changed();
    // As SetData: the listeners rescale after every write.
    emit DataChanged();
}

// --- time: gaps and what the points stand for ------------------------------

void Chart::SetGapMarks(QVector<int> afterRows)
{
    if (m_data.SetGapMarks(std::move(afterRows)))
        Changed();
}

std::optional<double> Chart::GapMarkX(int afterRow) const
{
    const ChartLayout& layout = CurrentLayout();
    if (!layout.drawable || !m_data.GapMarkShown(afterRow) || !m_data.GapMarks().contains(afterRow))
        return std::nullopt;
    return layout.Boundary(afterRow);
}

void Chart::SetShadedSpans(QVector<ChartData::RowSpan> spans)
{
    if (m_data.SetShadedSpans(std::move(spans)))
        Changed();
}

std::optional<QRectF> Chart::ShadedArea(const ChartData::RowSpan& span) const
{
    const ChartLayout& layout = CurrentLayout();
    const std::optional<ChartData::RowSpan> onGrid = m_data.ShadedOnGrid(span);
    if (!layout.drawable || !onGrid)
        return std::nullopt;
    return layout.ShadedRect(onGrid->first, onGrid->last);
}

void Chart::SetPointDescriptions(QStringList texts)
{
    m_data.SetDescriptions(std::move(texts));
    // The point in hand now stands for something else (the page moved).
    if (hasFocus() && m_focusedPoint > 0)
        ShowFocusedPoint();
}

int Chart::RowAt(QPoint position) const
{
    const ChartLayout& layout = CurrentLayout();
    const QRectF& p = layout.plot;
    if (position.y() < p.top() + layout.depth.y() || position.y() > p.bottom())
        return 0;
    return layout.RowAt(position.x());
}

QPoint Chart::PointPosition(int row) const
{
    const ChartLayout& layout = CurrentLayout();
    const std::optional<double> number = m_data.Number(row);
    const double y = number ? std::clamp(layout.Y(layout.primary, *number), layout.plot.top(), layout.plot.bottom())
                            : layout.plot.bottom();
    return QPointF(layout.X(row), y).toPoint();
}

int Chart::NextPoint(int row, int step) const
{
    for (int next = row + step; next >= 1 && next <= RowCount(); next += step) {
        if (m_data.Number(next))
            return next;
    }
    return row;
}

void Chart::SetFocusedPoint(int row)
{
    if (row < 1 || row > RowCount())
        return;
    if (row != m_focusedPoint) {
        m_focusedPoint = row;
        update();
        emit PointFocused(row);
    }
    if (hasFocus())
        ShowFocusedPoint();
}

void Chart::ShowFocusedPoint()
{
    const QString text = m_data.Description(m_focusedPoint);
    if (text.isEmpty()) {
        QToolTip::hideText();
        if (m_restingDescription)
            setAccessibleDescription(*std::exchange(m_restingDescription, std::nullopt));
        return;
    }
    // A screen reader reads the point's text where the chart's description
    // was (the chart's menu, usually); it comes back when the focus leaves.
    if (!m_restingDescription)
        m_restingDescription = accessibleDescription();
    setAccessibleDescription(text);
    QToolTip::showText(mapToGlobal(PointPosition(m_focusedPoint)), text, this);
}

void Chart::keyPressEvent(QKeyEvent* event)
{
    const bool left = event->key() == Qt::Key_Left;
    if (event->modifiers() != Qt::NoModifier || (!left && event->key() != Qt::Key_Right)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int from = m_data.Number(m_focusedPoint) ? m_focusedPoint : (left ? RowCount() + 1 : 0);
    SetFocusedPoint(NextPoint(from, left ? -1 : 1));
}

void Chart::mousePressEvent(QMouseEvent* event)
{
    // A click takes the point under it in hand (the click gave the focus
    // already, where the chart takes it).
    if (event->button() == Qt::LeftButton && hasFocus()) {
        const int row = RowAt(event->position().toPoint());
        if (m_data.Number(row))
            SetFocusedPoint(row);
    }
    QWidget::mousePressEvent(event);
}

void Chart::keyReleaseEvent(QKeyEvent* event)
{
    // A tooltip goes at any key, its release included: the point's text
    // comes back once the key that moved it (or the page) is let go.
    if (!event->isAutoRepeat() && hasFocus() && m_focusedPoint > 0)
        ShowFocusedPoint();
    QWidget::keyReleaseEvent(event);
}

void Chart::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The point in hand is kept while it holds a value; otherwise the first
    // point of the chart.
    const int row = m_data.Number(m_focusedPoint) ? m_focusedPoint : NextPoint(0, 1);
    if (row != m_focusedPoint && row > 0) {
        m_focusedPoint = row;
        emit PointFocused(row);
    }
    update();
    // After the events of the change of focus (a window coming to the
    // front), which would take a tooltip away again.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus() && m_focusedPoint > 0)
            ShowFocusedPoint();
    });
}

void Chart::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    QToolTip::hideText();
    if (m_restingDescription)
        setAccessibleDescription(*std::exchange(m_restingDescription, std::nullopt));
    update();
}

bool Chart::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int row = RowAt(help->pos());
    const QString text = m_data.Description(row);
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The tip goes when the mouse leaves the row's slot, so the next row
    // tells its own.
    const ChartLayout& layout = CurrentLayout();
    const QRectF slot(QPointF(layout.Boundary(row - 1), layout.plot.top() + layout.depth.y()),
                      QPointF(layout.Boundary(row), layout.plot.bottom()));
    QToolTip::showText(help->globalPos(), text, this, slot.toAlignedRect());
    return true;
}

// --- titles ---------------------------------------------------------------

void Chart::SetTitleText(const QString& text)
{
    if (text == m_style.title)
        return;
    m_style.title = text;
    BackdropChanged();
}

void Chart::SetTitleFont(const QString& face, int pointSize, bool bold)
{
    QFont font(face);
    // A missing family (no "Arial Black" on most Linux desktops) falls back
    // to a sans face; the heavy weight keeps the look of a black face.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize > 0 ? pointSize : m_style.titleFont.pointSize());
    if (!bold)
        font.setWeight(QFont::Normal);
    else
        font.setWeight(face.contains(QStringLiteral("Black"), Qt::CaseInsensitive) ? QFont::Black : QFont::Bold);
    if (font == m_style.titleFont)
        return;
    m_style.titleFont = font;
    BackdropChanged();
}

void Chart::SetAxisTitle(Axis axis, const QString& text, bool visible)
{
    auto& settings = Settings(axis);
    if (settings.title == text && settings.titleVisible == visible)
        return;
    settings.title = text;
    settings.titleVisible = visible;
    BackdropChanged();
}

QString Chart::AxisTitle(Axis axis) const
{
    return Settings(axis).title;
}

bool Chart::AxisTitleVisible(Axis axis) const
{
    return Settings(axis).titleVisible;
}

void Chart::SetAxisTitleFont(Axis axis, const QString& face, int pointSize)
{
    auto& settings = Settings(axis);
    QFont font = settings.titleFont;
    font.setFamily(face);
    font.setStyleHint(QFont::SansSerif);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    if (font == settings.titleFont)
        return;
    settings.titleFont = font;
    BackdropChanged();
}

QFont Chart::AxisTitleFont(Axis axis) const
{
    return Settings(axis).titleFont;
}

// --- scales ---------------------------------------------------------------

void Chart::SetValueScale(Axis axis, bool automatic, double minimum, double maximum, int majorDivisions)
{
    if (axis == Axis::Category)
        return;
    // Infinite or NaN ends cannot be drawn or labelled; the scale stays.
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    auto& settings = Settings(axis);
    const int divisions = std::max(majorDivisions, 1);
    const bool same = settings.automatic == automatic && settings.minimum == minimum
                      && settings.maximum == maximum && settings.divisions == divisions;
    if (same)
        return; // the window re-sets the same scale after every paint
    settings.automatic = automatic;
    settings.minimum = minimum;
    settings.maximum = maximum;
    settings.divisions = divisions;
    ScaleChanged();
}

bool Chart::ValueScaleAutomatic(Axis axis) const
{
    return Settings(axis).automatic;
}

double Chart::ValueMinimum(Axis axis) const
{
    return ValueRange(axis).minimum;
}

double Chart::ValueMaximum(Axis axis) const
{
    return ValueRange(axis).maximum;
}

int Chart::MajorDivisions(Axis axis) const
{
    return Settings(axis).divisions;
}

ChartScale::Range Chart::ValueRange(Axis axis) const
{
    const auto& settings = Settings(axis);
    // Only the primary axis holds the series; an automatic secondary axis
    // has nothing to scale to and keeps what was set.
    if (axis != Axis::Primary || !settings.automatic)
        return {settings.minimum, settings.maximum};
    return m_data.AutomaticRange(settings.maximum);
}

ChartStyle::AxisSettings& Chart::Settings(Axis axis)
{
    return axis == Axis::Category ? m_style.category
                                  : (axis == Axis::Primary ? m_style.primary : m_style.secondary);
}

const ChartStyle::AxisSettings& Chart::Settings(Axis axis) const
{
    return axis == Axis::Category ? m_style.category
                                  : (axis == Axis::Primary ? m_style.primary : m_style.secondary);
}

// --- colours --------------------------------------------------------------

void Chart::SetColor(ColorPart part, int red, int green, int blue, Axis axis)
{
    if (!Component(red) || !Component(green) || !Component(blue))
        return;
    const QColor color(red, green, blue);
    QColor* target = nullptr;
    switch (part) {
    case ColorPart::Backdrop:
        target = &m_style.backdropColor;
        break;
    case ColorPart::Series:
        target = &m_style.seriesColor;
        break;
    case ColorPart::Gridlines:
        target = &Settings(axis).gridColor;
        break;
    case ColorPart::AxisLine:
        target = &Settings(axis).lineColor;
        break;
    }
    if (target == nullptr || *target == color)
        return;
    *target = color;
    if (part == ColorPart::Series)
        Changed();
    else
        BackdropChanged();
}

void Chart::SetColor(ColorPart part, ChartColor color, Axis axis)
{
    const Rgb c = color.Components();
    SetColor(part, c.red, c.green, c.blue, axis);
}

QColor Chart::Color(ColorPart part, Axis axis) const
{
    switch (part) {
    case ColorPart::Backdrop:
        return m_style.backdropColor;
    case ColorPart::Series:
        return m_style.seriesColor;
    case ColorPart::Gridlines:
        return Settings(axis).gridColor;
    case ColorPart::AxisLine:
        return Settings(axis).lineColor;
    }
    return {};
}

void Chart::SetBackdropFill(bool on)
{
    if (on == m_style.backdropFill)
        return;
    m_style.backdropFill = on;
    setAttribute(Qt::WA_OpaquePaintEvent, on);
    BackdropChanged();
}

// Repaint only on a real change: the window answers every paint by setting
// the dose axis again, and an unconditional update would paint forever.
void Chart::Changed()
{
    update();
}

void Chart::BackdropChanged()
{
    m_backdrop.stale = true;
    m_layout.stale = true;
    update();
}

void Chart::ScaleChanged()
{
    m_layout.stale = true;
    update();
}

// --- pictures -------------------------------------------------------------

QImage Chart::Picture()
{
    const QSize pictureSize = size().isEmpty() ? sizeHint() : size();
    // White under an unfilled backdrop, so a printout carries no colour there.
    QImage image(pictureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(painter, pictureSize);
    return image;
}

QSize Chart::sizeHint() const
{
    return {520, 330};
}

QSize Chart::minimumSizeHint() const
{
    return {200, 140};
}

QRect Chart::PlotArea() const
{
    return CurrentLayout().plot.toAlignedRect();
}

void Chart::paintEvent(QPaintEvent* /*event*/)
{
    {
        QPainter painter(this);
        // The device is the backing store, or the picture that render() or
        // grab() paints into, each with its own pixel ratio.
        const qreal ratio = painter.paintEngine()->paintDevice()->devicePixelRatio();
        const QTransform transform = painter.deviceTransform();
        if (transform.type() > QTransform::TxScale || transform.m11() != ratio || transform.m22() != ratio) {
            // Rendered through a painter that scales or turns: the backdrop
            // picture would come out blurred, so all is drawn at the scale.
            Draw(painter, size());
        } else {
            // At a fractional pixel ratio the chart may start between two
            // device pixels: the picture is drawn that far into its first
            // pixel and copied from the whole pixel before.
            const QPointF phase(transform.dx() - std::floor(transform.dx()), transform.dy() - std::floor(transform.dy()));
            const ChartLayout& layout = CurrentBackdrop(ratio, phase);
            painter.drawImage(-phase / ratio, m_backdrop.picture);
            PaintSeries(painter, layout, m_style, m_data, PainterFor(m_type));
        }
        if (hasFocus() && m_focusedPoint > 0)
            PaintFocus(painter, CurrentLayout());
    }
    emit PaintFinished();
}

void Chart::changeEvent(QEvent* event)
{
    // The widget's font is the font of the axis labels.
    if (event->type() == QEvent::FontChange)
        BackdropChanged();
    QWidget::changeEvent(event);
}

const ChartLayout& Chart::CurrentBackdrop(qreal ratio, QPointF phase)
{
    const QSize now = size();
    const ChartLayout& layout = CurrentLayout();
    Backdrop& b = m_backdrop;
    const bool sameDevice = !b.stale && b.size == now && b.ratio == ratio && b.phase == phase;
    if (sameDevice && b.layoutGeneration == m_layout.generation)
        return b.layout;
    if (!sameDevice || !SamePlate(b.layout, layout)) {
        DrawBackdrop(layout, ratio, phase);
    } else {
        // The value ranges are compared rather than watched: an automatic
        // axis moves with the values, and most new values leave it where it
        // was.
        const bool primary = !SameLabels(b.layout.primaryTicks, layout.primaryTicks);
        const bool secondary = !SameLabels(b.layout.secondaryTicks, layout.secondaryTicks);
        if (primary)
            DrawValueLabels(layout, true);
        if (secondary)
            DrawValueLabels(layout, false);
        if (primary || secondary)
            ++m_backdropDraws;
    }
    b.layout = layout;
    b.layoutGeneration = m_layout.generation;
    return b.layout;
}

void Chart::DrawBackdrop(const ChartLayout& layout, qreal ratio, QPointF phase)
{
    const QSize now = size();
    Backdrop& b = m_backdrop;
    // Opaque where the backdrop is filled, so the picture is copied rather
    // than blended; unfilled, the chart shows what is behind it around the
    // plot.
    const QSize device(int(std::ceil(now.width() * ratio + phase.x())), int(std::ceil(now.height() * ratio + phase.y())));
    b.plate = QImage(device, m_style.backdropFill ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    b.plate.setDevicePixelRatio(ratio);
    b.plate.fill(m_style.backdropFill ? m_style.backdropColor : QColor(Qt::transparent));
    {
        QPainter painter(&b.plate);
        painter.translate(phase / ratio);
        PaintPlate(painter, now, layout, m_style);
    }
    b.picture = b.plate.copy();
    b.picture.setDevicePixelRatio(ratio);
    {
        QPainter painter(&b.picture);
        painter.translate(phase / ratio);
        PaintValueLabels(painter, layout, m_style, ValueAxis::Primary);
        PaintValueLabels(painter, layout, m_style, ValueAxis::Secondary);
    }
    b.stale = false;
    b.size = now;
    b.ratio = ratio;
    b.phase = phase;
    ++m_backdropDraws;
    ++m_plateDraws;
}

void Chart::DrawValueLabels(const ChartLayout& layout, bool primary)
{
    Backdrop& b = m_backdrop;
    const ValueAxis axis = primary ? ValueAxis::Primary : ValueAxis::Secondary;
    // The plate again where the labels were, in device pixels...
    const QRectF area = ValueLabelArea(layout, b.size, axis);
    const QRect device = QRectF(area.topLeft() * b.ratio + b.phase, area.size() * b.ratio).toAlignedRect()
                         & b.picture.rect();
    if (!device.isEmpty()) {
        const std::size_t bytes = std::size_t(device.width()) * 4;
        for (int y = device.top(); y <= device.bottom(); ++y)
            std::memcpy(b.picture.scanLine(y) + std::size_t(device.left()) * 4,
                        b.plate.constScanLine(y) + std::size_t(device.left()) * 4, bytes);
    }
    // ... and the new labels over it, as DrawBackdrop draws them.
    QPainter painter(&b.picture);
    painter.translate(b.phase / b.ratio);
    PaintValueLabels(painter, layout, m_style, axis);
}

ChartLayout Chart::MakeLayout(QSize size) const
{
    if (size == this->size())
        return CurrentLayout();
    const bool threeD = m_type == Type::Line3D || m_type == Type::Bar3D;
    return ChartLayout::Compute(size, m_style, font(), threeD, RowCount(), ValueRange(Axis::Primary),
                                ValueRange(Axis::Secondary));
}

const ChartLayout& Chart::CurrentLayout() const
{
    LayoutCache& c = m_layout;
    const QSize now = size();
    const ChartScale::Range primary = ValueRange(Axis::Primary);
    const ChartScale::Range secondary = ValueRange(Axis::Secondary);
    if (c.stale || c.size != now || c.primary != primary || c.secondary != secondary) {
        const bool threeD = m_type == Type::Line3D || m_type == Type::Bar3D;
        c.layout = ChartLayout::Compute(now, m_style, font(), threeD, RowCount(), primary, secondary);
        ++c.generation;
        c.stale = false;
        c.size = now;
        c.primary = primary;
        c.secondary = secondary;
    }
    return c.layout;
}

void Chart::PaintFocus(QPainter& painter, const ChartLayout& layout) const
{
    if (!layout.drawable || m_focusedPoint > layout.rows)
        return;
    const double left = std::floor(layout.Boundary(m_focusedPoint - 1)) + 0.5;
    const double right = std::max(std::floor(layout.Boundary(m_focusedPoint)) - 0.5, left + 2.0);
    const QRectF frame(QPointF(left, std::floor(layout.plot.top() + layout.depth.y()) + 0.5),
                       QPointF(right, std::floor(layout.plot.bottom()) - 0.5));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(m_style.TextColor(), 1.0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.restore();
}

void Chart::Draw(QPainter& painter, QSize size) const
{
    PaintChart(painter, size, MakeLayout(size), m_style, m_data, PainterFor(m_type));
}

} // namespace halvik
