#include "Chart.h"

#include "ChartScale.h"
#include "common/NumberText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace halvik {

namespace {

constexpr double kPad = 6.0;      // around the whole chart
constexpr double kTick = 4.0;     // length of a tick mark
constexpr double kLabelGap = 3.0; // between a tick mark and its label
// How far beyond the plot a value may be placed before it is pinned; the
// plot is clipped anyway, this only keeps huge values off the raster engine.
constexpr double kReach = 10.0;

QColor Blend(const QColor& from, const QColor& to, double amount)
{
    const auto mix = [amount](int a, int b) { return int(std::lround(a + (b - a) * amount)); };
    return {mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue())};
}

// Lines one pixel wide stay crisp when they run through pixel centres.
double Crisp(double coordinate)
{
    return std::floor(coordinate) + 0.5;
}

bool Component(int value)
{
    return value >= 0 && value <= 255;
}

} // namespace

struct Chart::Frame {
    struct Tick {
        double value = 0.0;
        QString text;
    };

    bool drawable = false;
    QRectF titleRect;
    QRectF plot;   // front face of the plot
    QPointF depth; // offset of the back wall: right and up; zero in 2-D
    Range primary;
    Range secondary;
    QVector<Tick> primaryTicks;
    QVector<Tick> secondaryTicks;
    double primaryTitleX = 0.0;   // centre line of the vertical titles
    double secondaryTitleX = 0.0;
    double categoryLabelTop = 0.0;
    double categoryTitleTop = 0.0;
    double slot = 0.0; // width of one row
    int labelEvery = 1;
    int gridEvery = 1; // rows between vertical grid lines, a multiple of labelEvery
    int valueLabelEvery = 1; // value ticks between labels on a short plot
    QColor text;

    [[nodiscard]] bool ThreeD() const { return depth != QPointF(); }
    [[nodiscard]] double X(int row) const { return plot.left() + (row - 0.5) * slot; }

    // Height on the front face; pinned a few plot heights beyond the ends.
    [[nodiscard]] double Y(const Range& range, double value) const
    {
        const double span = range.maximum - range.minimum;
        double fraction = 0.0;
        if (!std::isfinite(span) || span == 0.0)
            fraction = value > range.minimum ? 1.0 + kReach : (value < range.minimum ? -kReach : 0.0);
        else
            fraction = (value - range.minimum) / span;
        if (std::isnan(fraction))
            fraction = 0.0;
        fraction = std::clamp(fraction, -kReach, 1.0 + kReach);
        return plot.bottom() - fraction * plot.height();
    }

    // Where bars start: zero, or the end of the axis nearest to it.
    [[nodiscard]] double Baseline(const Range& range) const
    {
        return std::clamp(Y(range, 0.0), plot.top(), plot.bottom());
    }
};

Chart::Chart(QWidget* parent) : QWidget(parent)
{
    m_titleFont = QFont(QStringLiteral("Arial"), 14, QFont::Bold);
    m_titleFont.setStyleHint(QFont::SansSerif);
    for (auto& axis : m_axes) {
        axis.titleFont = QFont(QStringLiteral("Arial"), 10);
        axis.titleFont.setStyleHint(QFont::SansSerif);
    }
    State(Axis::Primary).automatic = true;
    State(Axis::Primary).maximum = 1.0;
    State(Axis::Secondary).automatic = false;
    State(Axis::Secondary).maximum = 1.0;
}

// --- values ---------------------------------------------------------------

void Chart::SetChartType(Type type)
{
    if (type == m_type)
        return;
    m_type = type;
    Changed();
}

void Chart::SetRowCount(int rows)
{
    rows = std::max(rows, 0);
    if (rows == RowCount())
        return;
    m_values.resize(rows);
    m_numbers.resize(rows);
    Rescale();
    Changed();
    emit DataChanged();
}

void Chart::SetRow(int row)
{
    // Kept as given: a row outside the grid reads "" and ignores writes, so a
    // stray row number never overwrites a real point.
    m_row = row;
}

void Chart::SetData(const QString& text)
{
    if (m_row < 1 || m_row > RowCount())
        return;
    const auto index = qsizetype(m_row - 1);
    const bool changed = m_values[index] != text;
    m_values[index] = text;
    if (text.trimmed().isEmpty())
        m_numbers[index].reset();
    else
        m_numbers[index] = NumericValue(text);
    const bool rescaled = Rescale();
    if (changed || rescaled)
        Changed();
    // Every write notifies, also one that leaves the text as it was: the
    // listeners rescale after each new point, whatever its value.
    emit DataChanged();
}

QString Chart::Data() const
{
    if (m_row < 1 || m_row > RowCount())
        return {};
    return m_values[qsizetype(m_row - 1)];
}

bool Chart::Rescale()
{
    const Range before = ValueRange(Axis::Primary);
    m_largestPositive.reset();
    m_smallestNegative.reset();
    for (const auto& number : m_numbers) {
        if (!number)
            continue;
        if (*number > 0.0 && (!m_largestPositive || *number > *m_largestPositive))
            m_largestPositive = *number;
        if (*number < 0.0 && (!m_smallestNegative || *number < *m_smallestNegative))
            m_smallestNegative = *number;
    }
    const Range after = ValueRange(Axis::Primary);
    return after.minimum != before.minimum || after.maximum != before.maximum;
}

// --- titles ---------------------------------------------------------------

void Chart::SetTitleText(const QString& text)
{
    if (text == m_title)
        return;
    m_title = text;
    Changed();
}

void Chart::SetTitleFont(const QString& face, int pointSize, bool bold)
{
    QFont font(face);
    // A missing family (no "Arial Black" on most Linux desktops) falls back
    // to a sans face; the heavy weight keeps the look of a black face.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize > 0 ? pointSize : m_titleFont.pointSize());
    if (!bold)
        font.setWeight(QFont::Normal);
    else
        font.setWeight(face.contains(QStringLiteral("Black"), Qt::CaseInsensitive) ? QFont::Black : QFont::Bold);
    if (font == m_titleFont)
        return;
    m_titleFont = font;
    Changed();
}

void Chart::SetAxisTitle(Axis axis, const QString& text, bool visible)
{
    auto& state = State(axis);
    if (state.title == text && state.titleVisible == visible)
        return;
    state.title = text;
    state.titleVisible = visible;
    Changed();
}

QString Chart::AxisTitle(Axis axis) const
{
    return State(axis).title;
}

bool Chart::AxisTitleVisible(Axis axis) const
{
    return State(axis).titleVisible;
}

void Chart::SetAxisTitleFont(Axis axis, const QString& face, int pointSize)
{
    auto& state = State(axis);
    QFont font = state.titleFont;
    font.setFamily(face);
    font.setStyleHint(QFont::SansSerif);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    if (font == state.titleFont)
        return;
    state.titleFont = font;
    Changed();
}

QFont Chart::AxisTitleFont(Axis axis) const
{
    return State(axis).titleFont;
}

// --- scales ---------------------------------------------------------------

void Chart::SetValueScale(Axis axis, bool automatic, double minimum, double maximum, int majorDivisions)
{
    if (axis == Axis::Category)
        return;
    // Infinite or NaN ends cannot be drawn or labelled; the scale stays.
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    auto& state = State(axis);
    const int divisions = std::max(majorDivisions, 1);
    const bool same = state.automatic == automatic && state.minimum == minimum && state.maximum == maximum
                      && state.divisions == divisions;
    if (same)
        return; // the window re-sets the same scale after every paint
    state.automatic = automatic;
    state.minimum = minimum;
    state.maximum = maximum;
    state.divisions = divisions;
    Changed();
}

bool Chart::ValueScaleAutomatic(Axis axis) const
{
    return State(axis).automatic;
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
    return State(axis).divisions;
}

Chart::Range Chart::ValueRange(Axis axis) const
{
    const auto& state = State(axis);
    Range range{state.minimum, state.maximum};
    // Only the primary axis holds the series; an automatic secondary axis
    // has nothing to scale to and keeps what was set.
    if (axis != Axis::Primary || !state.automatic)
        return range;
    // With no positive value there is nothing to round up to: the maximum
    // last set stands (the window sets 1 for the empty chart).
    if (m_largestPositive)
        range.maximum = ChartScale::NiceCeiling(*m_largestPositive);
    range.minimum = m_smallestNegative ? -ChartScale::NiceCeiling(-*m_smallestNegative) : 0.0;
    return range;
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
        target = &m_backdropColor;
        break;
    case ColorPart::Series:
        target = &m_seriesColor;
        break;
    case ColorPart::Gridlines:
        target = &State(axis).gridColor;
        break;
    case ColorPart::AxisLine:
        target = &State(axis).lineColor;
        break;
    }
    if (target == nullptr || *target == color)
        return;
    *target = color;
    Changed();
}

QColor Chart::Color(ColorPart part, Axis axis) const
{
    switch (part) {
    case ColorPart::Backdrop:
        return m_backdropColor;
    case ColorPart::Series:
        return m_seriesColor;
    case ColorPart::Gridlines:
        return State(axis).gridColor;
    case ColorPart::AxisLine:
        return State(axis).lineColor;
    }
    return {};
}

void Chart::SetBackdropFill(bool on)
{
    if (on == m_backdropFill)
        return;
    m_backdropFill = on;
    Changed();
}

// Repaint only on a real change: the window answers every paint by setting
// the dose axis again, and an unconditional update would paint forever.
void Chart::Changed()
{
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
    return MakeFrame(size()).plot.toAlignedRect();
}

void Chart::paintEvent(QPaintEvent* /*event*/)
{
    {
        QPainter painter(this);
        Draw(painter, size());
    }
    emit PaintFinished();
}

// --- layout ---------------------------------------------------------------

Chart::Frame Chart::MakeFrame(QSize size) const
{
    Frame frame;
    frame.primary = ValueRange(Axis::Primary);
    frame.secondary = ValueRange(Axis::Secondary);

    const bool darkBackdrop = m_backdropFill && m_backdropColor.lightnessF() < 0.45;
    frame.text = darkBackdrop ? QColor(Qt::white) : QColor(Qt::black);

    const auto ticks = [this](Axis axis, const Range& range) {
        QVector<Frame::Tick> result;
        const double span = range.maximum - range.minimum;
        if (!std::isfinite(span) || span == 0.0) {
            // Equal ends: one label where both ends sit.
            result.append({range.minimum, ChartScale::LabelText(range.minimum, 6)});
            return result;
        }
        const int divisions = State(axis).divisions;
        if (State(axis).automatic && range.minimum < 0.0) {
            // Negative values: the chosen ends are each round, but their span
            // split in ten is not; mark round steps from zero instead.
            const double step = ChartScale::NiceCeiling(span / divisions);
            const int decimals = ChartScale::LabelDecimals(step);
            const double first = std::ceil(range.minimum / step - 1e-9);
            for (int i = 0; i <= 2 * divisions; ++i) {
                const double value = (first + i) * step;
                if (value > range.maximum + step * 1e-9)
                    break;
                result.append({value, ChartScale::LabelText(value, decimals)});
            }
            return result;
        }
        const double step = span / divisions;
        const int decimals = ChartScale::LabelDecimals(step);
        for (int i = 0; i <= divisions; ++i) {
            const double value = i == divisions ? range.maximum : range.minimum + step * i;
            result.append({value, ChartScale::LabelText(value, decimals)});
        }
        return result;
    };
    frame.primaryTicks = ticks(Axis::Primary, frame.primary);
    frame.secondaryTicks = ticks(Axis::Secondary, frame.secondary);

    const QFontMetricsF labels(font());
    const auto widest = [&labels](const QVector<Frame::Tick>& list) {
        double width = 0.0;
        for (const auto& tick : list)
            width = std::max(width, labels.horizontalAdvance(tick.text));
        return width;
    };
    const auto titleShown = [this](Axis axis) {
        const auto& state = State(axis);
        return state.titleVisible && !state.title.isEmpty();
    };

    const double width = size.width();
    const double height = size.height();
    double top = kPad;
    if (!m_title.isEmpty()) {
        const double titleHeight = QFontMetricsF(m_titleFont).height();
        frame.titleRect = QRectF(kPad, top, width - 2 * kPad, titleHeight);
        top += titleHeight + 4.0;
    }
    top += labels.height() / 2; // the top tick label is centred on the top line

    double left = kPad;
    if (titleShown(Axis::Primary)) {
        const double titleHeight = QFontMetricsF(State(Axis::Primary).titleFont).height();
        frame.primaryTitleX = left + titleHeight / 2;
        left += titleHeight + 4.0;
    }
    left += widest(frame.primaryTicks) + kLabelGap + kTick;

    double right = width - kPad;
    if (titleShown(Axis::Secondary)) {
        const double titleHeight = QFontMetricsF(State(Axis::Secondary).titleFont).height();
        frame.secondaryTitleX = right - titleHeight / 2;
        right -= titleHeight + 4.0;
    }
    right -= widest(frame.secondaryTicks) + kLabelGap + kTick;

    double bottom = height - kPad;
    if (titleShown(Axis::Category)) {
        const double titleHeight = QFontMetricsF(State(Axis::Category).titleFont).height();
        bottom -= titleHeight;
        frame.categoryTitleTop = bottom;
        bottom -= 2.0;
    }
    bottom -= labels.height();
    frame.categoryLabelTop = bottom;
    bottom -= kTick + 1.0;

    QRectF area(QPointF(left, top), QPointF(right, bottom));
    if (area.width() < 8.0 || area.height() < 8.0)
        return frame; // too small to hold a plot; only the title is drawn

    if (m_type == Type::Line3D || m_type == Type::Bar3D) {
        const double dx = std::clamp(area.width() * 0.04, 6.0, 22.0);
        const double dy = std::min(dx * 0.75, area.height() / 4);
        frame.depth = QPointF(dx, -dy);
        area.adjust(0.0, dy, -dx, 0.0);
    }
    frame.plot = area;
    frame.drawable = area.width() >= 4.0 && area.height() >= 4.0;

    // Every tick keeps its grid line; on a short plot only every other (or
    // fifth) one keeps its label.
    const double tickSpacing = frame.plot.height() / std::max(State(Axis::Primary).divisions, 1);
    for (const int every : {1, 2, 5, 10}) {
        frame.valueLabelEvery = every;
        if (tickSpacing * every >= labels.height())
            break;
    }

    const int rows = RowCount();
    if (rows > 0) {
        frame.slot = frame.plot.width() / rows;
        const double room = labels.horizontalAdvance(IntegerText(rows)) + 8.0;
        // 1, 2, 5, 10, 20, 50, ... rows between labels, whichever fits first.
        int every = 1;
        for (int decade = 1; decade <= rows; decade *= 10) {
            every = decade;
            if (every * frame.slot >= room)
                break;
            every = 2 * decade;
            if (every * frame.slot >= room)
                break;
            every = 5 * decade;
            if (every * frame.slot >= room)
                break;
        }
        frame.labelEvery = std::max(every, 1);
        // Vertical lines as close as the labels make a dense mesh with the
        // ten value lines; keep them further apart.
        frame.gridEvery = frame.labelEvery;
        while (frame.gridEvery * frame.slot < 45.0 && frame.gridEvery < rows)
            frame.gridEvery *= 2;
    }
    return frame;
}

// --- drawing --------------------------------------------------------------

void Chart::Draw(QPainter& painter, QSize size) const
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (m_backdropFill)
        painter.fillRect(QRect(QPoint(0, 0), size), m_backdropColor);

    const Frame frame = MakeFrame(size);
    if (frame.drawable) {
        DrawWalls(painter, frame);
        DrawGrid(painter, frame);

        painter.save();
        if (frame.ThreeD()) {
            const QRectF& p = frame.plot;
            const QPointF d = frame.depth;
            QPainterPath hull;
            hull.addPolygon(QPolygonF{p.bottomLeft() + QPointF(-1, 1), p.topLeft() + QPointF(-1, -1),
                                      p.topLeft() + d + QPointF(-1, -1), p.topRight() + d + QPointF(1, -1),
                                      p.bottomRight() + d + QPointF(1, 0), p.bottomRight() + QPointF(1, 1)});
            hull.closeSubpath();
            painter.setClipPath(hull);
        } else if (m_type == Type::Bar2D) {
            painter.setClipRect(frame.plot);
        } else {
            // Room for the point markers that sit on the ends of the axis.
            painter.setClipRect(frame.plot.adjusted(-5, -5, 5, 5));
        }
        switch (m_type) {
        case Type::Line2D:
            DrawLine2D(painter, frame);
            break;
        case Type::Bar2D:
            DrawBar2D(painter, frame);
            break;
        case Type::Line3D:
            DrawLine3D(painter, frame);
            break;
        case Type::Bar3D:
            DrawBar3D(painter, frame);
            break;
        }
        painter.restore();

        DrawAxes(painter, frame);
    }
    DrawTitles(painter, frame);
}

void Chart::DrawWalls(QPainter& painter, const Frame& frame) const
{
    const QRectF& p = frame.plot;
    painter.save();
    painter.setPen(Qt::NoPen);
    if (!frame.ThreeD()) {
        if (m_backdropFill)
            painter.fillRect(p, Blend(m_backdropColor, Qt::white, 0.55));
        painter.restore();
        return;
    }
    const QPointF d = frame.depth;
    const QPolygonF back{p.topLeft() + d, p.topRight() + d, p.bottomRight() + d, p.bottomLeft() + d};
    const QPolygonF side{p.topLeft(), p.topLeft() + d, p.bottomLeft() + d, p.bottomLeft()};
    const QPolygonF floor{p.bottomLeft(), p.bottomLeft() + d, p.bottomRight() + d, p.bottomRight()};
    if (m_backdropFill) {
        painter.setBrush(Blend(m_backdropColor, Qt::white, 0.55));
        painter.drawPolygon(back);
        painter.setBrush(Blend(m_backdropColor, Qt::white, 0.3));
        painter.drawPolygon(side);
        painter.setBrush(Blend(m_backdropColor, Qt::black, 0.12));
        painter.drawPolygon(floor);
    }
    // The edges of the box that no axis line draws.
    QColor edge = State(Axis::Primary).lineColor;
    edge.setAlpha(90);
    painter.setPen(QPen(edge, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(p.topLeft(), p.topLeft() + d);
    painter.drawLine(p.topLeft() + d, p.topRight() + d);
    painter.drawLine(p.topLeft() + d, p.bottomLeft() + d);
    painter.drawLine(p.bottomLeft() + d, p.bottomRight() + d);
    painter.drawLine(p.bottomRight(), p.bottomRight() + d);
    painter.restore();
}

void Chart::DrawGrid(QPainter& painter, const Frame& frame) const
{
    const QRectF& p = frame.plot;
    const QPointF d = frame.depth;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, frame.ThreeD()); // 2-D grid lines sit on pixel centres
    const auto gridPen = [this](Axis axis) {
        QColor color = State(axis).gridColor;
        // Full-strength grid lines (the settings default to black) would
        // drown the series; the hue stays the user's.
        color.setAlpha(110);
        return QPen(color, 1.0);
    };

    // Secondary first: with equal divisions both sets coincide and the
    // primary one, which the series is read against, stays on top.
    const std::array<std::pair<Axis, const QVector<Frame::Tick>*>, 2> valueAxes{
        std::pair{Axis::Secondary, &frame.secondaryTicks}, std::pair{Axis::Primary, &frame.primaryTicks}};
    for (const auto& [axis, ticks] : valueAxes) {
        if (ticks->size() < 2)
            continue; // a degenerate axis has no divisions to draw
        painter.setPen(gridPen(axis));
        const Range& range = axis == Axis::Primary ? frame.primary : frame.secondary;
        for (const auto& tick : *ticks) {
            const double y = frame.ThreeD() ? frame.Y(range, tick.value) : Crisp(frame.Y(range, tick.value));
            if (frame.ThreeD()) {
                const QPointF front(p.left(), y);
                painter.drawPolyline(QPolygonF{front, front + d, QPointF(p.right(), y) + d});
            } else {
                painter.drawLine(QPointF(p.left(), y), QPointF(p.right(), y));
            }
        }
    }

    if (RowCount() > 0) {
        painter.setPen(gridPen(Axis::Category));
        for (int row = frame.gridEvery; row <= RowCount(); row += frame.gridEvery) {
            const double x = frame.ThreeD() ? frame.X(row) : Crisp(frame.X(row));
            if (frame.ThreeD()) {
                const QPointF front(x, p.bottom());
                painter.drawPolyline(QPolygonF{front, front + d, QPointF(x, p.top()) + d});
            } else {
                painter.drawLine(QPointF(x, p.top()), QPointF(x, p.bottom()));
            }
        }
    }
    painter.restore();
}

void Chart::DrawAxes(QPainter& painter, const Frame& frame) const
{
    const QRectF& p = frame.plot;
    const QPointF d = frame.depth;
    const QFontMetricsF metrics(font());
    painter.save();
    painter.setFont(font());

    // Primary: the front left edge, labels to its left.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(State(Axis::Primary).lineColor, 1.0));
    const double leftX = Crisp(p.left()) - 0.5;
    painter.drawLine(QPointF(leftX, p.top()), QPointF(leftX, p.bottom()));
    for (qsizetype i = 0; i < frame.primaryTicks.size(); ++i) {
        const auto& tick = frame.primaryTicks[i];
        const double y = Crisp(frame.Y(frame.primary, tick.value));
        painter.setPen(QPen(State(Axis::Primary).lineColor, 1.0));
        painter.drawLine(QPointF(leftX - kTick, y), QPointF(leftX, y));
        if (i % frame.valueLabelEvery != 0)
            continue;
        painter.setPen(frame.text);
        const QRectF box(0.0, y - metrics.height() / 2, leftX - kTick - kLabelGap, metrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, tick.text);
    }

    // Secondary: the right edge of the back wall (the front one in 2-D).
    painter.setPen(QPen(State(Axis::Secondary).lineColor, 1.0));
    const double rightX = Crisp(p.right() + d.x());
    painter.drawLine(QPointF(rightX, p.top() + d.y()), QPointF(rightX, p.bottom() + d.y()));
    for (qsizetype i = 0; i < frame.secondaryTicks.size(); ++i) {
        const auto& tick = frame.secondaryTicks[i];
        const double y = Crisp(frame.Y(frame.secondary, tick.value) + d.y());
        painter.setPen(QPen(State(Axis::Secondary).lineColor, 1.0));
        painter.drawLine(QPointF(rightX, y), QPointF(rightX + kTick, y));
        if (i % frame.valueLabelEvery != 0)
            continue;
        painter.setPen(frame.text);
        const QRectF box(rightX + kTick + kLabelGap, y - metrics.height() / 2, 1000.0, metrics.height());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, tick.text);
    }

    // Category: the front bottom edge, numbered by row.
    painter.setPen(QPen(State(Axis::Category).lineColor, 1.0));
    const double bottomY = Crisp(p.bottom());
    painter.drawLine(QPointF(p.left(), bottomY), QPointF(p.right(), bottomY));
    double lastRight = -1e9;
    const int rows = RowCount();
    for (int row = 1; row <= rows; ++row) {
        // Row 1 is labelled too once labels are 5 or more rows apart
        // ("1 5 10 ..."); closer, it would crowd the first multiple.
        const bool first = row == 1 && frame.labelEvery >= 5;
        if (!first && row % frame.labelEvery != 0)
            continue;
        const double x = Crisp(frame.X(row));
        const QString text = IntegerText(row);
        const double textWidth = metrics.horizontalAdvance(text);
        const QRectF box(x - textWidth / 2 - 2, frame.categoryLabelTop, textWidth + 4, metrics.height());
        if (box.left() < lastRight + 4)
            continue; // a wide label next to row 1
        lastRight = box.right();
        painter.setPen(QPen(State(Axis::Category).lineColor, 1.0));
        painter.drawLine(QPointF(x, bottomY), QPointF(x, bottomY + kTick));
        painter.setPen(frame.text);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
    }
    painter.restore();
}

void Chart::DrawTitles(QPainter& painter, const Frame& frame) const
{
    painter.save();
    painter.setPen(frame.text);
    if (!m_title.isEmpty() && !frame.titleRect.isEmpty()) {
        painter.setFont(m_titleFont);
        const QString text = QFontMetricsF(m_titleFont).elidedText(m_title, Qt::ElideRight, frame.titleRect.width());
        painter.drawText(frame.titleRect, Qt::AlignHCenter | Qt::AlignVCenter, text);
    }
    if (!frame.drawable) {
        painter.restore();
        return;
    }
    const QRectF& p = frame.plot;
    const auto vertical = [&painter, &p, &frame](const AxisState& axis, double centreX) {
        if (!axis.titleVisible || axis.title.isEmpty())
            return;
        const QFontMetricsF metrics(axis.titleFont);
        const double length = p.height() - frame.depth.y();
        const QString text = metrics.elidedText(axis.title, Qt::ElideRight, length);
        painter.save();
        painter.setFont(axis.titleFont);
        painter.translate(centreX, p.center().y() + frame.depth.y() / 2);
        painter.rotate(-90.0);
        painter.drawText(QRectF(-length / 2, -metrics.height() / 2, length, metrics.height()), Qt::AlignCenter, text);
        painter.restore();
    };
    vertical(State(Axis::Primary), frame.primaryTitleX);
    vertical(State(Axis::Secondary), frame.secondaryTitleX);

    const auto& category = State(Axis::Category);
    if (category.titleVisible && !category.title.isEmpty()) {
        const QFontMetricsF metrics(category.titleFont);
        const QRectF box(p.left(), frame.categoryTitleTop, p.width(), metrics.height());
        painter.setFont(category.titleFont);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(category.title, Qt::ElideRight, box.width()));
    }
    painter.restore();
}

// --- the four chart types -------------------------------------------------

void Chart::DrawLine2D(QPainter& painter, const Frame& frame) const
{
    QPainterPath path;
    bool open = false;
    QVector<QPointF> points;
    for (int row = 1; row <= RowCount(); ++row) {
        const auto& number = m_numbers[qsizetype(row - 1)];
        if (!number) {
            open = false; // an empty point breaks the line
            continue;
        }
        const QPointF point(frame.X(row), frame.Y(frame.primary, *number));
        if (open)
            path.lineTo(point);
        else
            path.moveTo(point);
        open = true;
        points.append(point);
    }
    painter.setPen(QPen(m_seriesColor, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);

    const double radius = std::clamp(frame.slot * 0.3, 2.5, 4.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_seriesColor);
    for (const auto& point : points)
        painter.drawEllipse(point, radius, radius);
}

void Chart::DrawBar2D(QPainter& painter, const Frame& frame) const
{
    const double base = frame.Baseline(frame.primary);
    const double half = std::max(frame.slot * 0.35, 0.5);
    const bool outlined = 2 * half >= 8.0;
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 1; row <= RowCount(); ++row) {
        const auto& number = m_numbers[qsizetype(row - 1)];
        if (!number)
            continue;
        const double x = frame.X(row);
        const double y = frame.Y(frame.primary, *number);
        const double left = std::round(x - half);
        const double right = std::max(std::round(x + half), left + 1.0);
        const QRectF bar(QPointF(left, std::round(std::min(y, base))), QPointF(right, std::round(std::max(y, base))));
        painter.fillRect(bar, m_seriesColor);
        if (outlined && bar.height() >= 1.0) {
            painter.setPen(QPen(Blend(m_seriesColor, Qt::black, 0.35), 1.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(bar.adjusted(0, 0, -1, -1));
        }
    }
}

void Chart::DrawLine3D(QPainter& painter, const Frame& frame) const
{
    // A ribbon: the line swept back into the chart, with a thin front edge
    // in the series colour giving it thickness.
    const QPointF d = frame.depth * 0.8;
    const double thickness = 3.0;
    const QColor front = m_seriesColor;
    const QColor lit = Blend(m_seriesColor, Qt::white, 0.5);
    const QColor shaded = Blend(m_seriesColor, Qt::black, 0.3);

    struct Segment {
        QPointF a;
        QPointF b;
    };
    QVector<Segment> segments;
    const double stub = std::max(frame.slot * 0.25, 2.0);
    for (int row = 1; row <= RowCount(); ++row) {
        const auto& number = m_numbers[qsizetype(row - 1)];
        if (!number)
            continue;
        const QPointF point(frame.X(row), frame.Y(frame.primary, *number));
        const bool previous = row > 1 && m_numbers[qsizetype(row - 2)].has_value();
        const bool next = row < RowCount() && m_numbers[qsizetype(row)].has_value();
        if (next) {
            const QPointF following(frame.X(row + 1), frame.Y(frame.primary, *m_numbers[qsizetype(row)]));
            segments.append({point, following});
        } else if (!previous) {
            // A point with no neighbour is a short flat piece of ribbon.
            segments.append({point - QPointF(stub, 0), point + QPointF(stub, 0)});
        }
    }

    for (const auto& segment : segments) {
        const QPointF run = segment.b - segment.a;
        const double steepness = run.x() != 0.0 ? std::min(std::fabs(run.y() / run.x()) / 2.0, 1.0) : 1.0;
        // Light from above: flat pieces are bright, steep ones fall into
        // shade, and the front edge in the plain series colour stays apart
        // from both.
        const QColor surface = Blend(lit, shaded, steepness);
        painter.setPen(QPen(surface, 1.0));
        painter.setBrush(surface);
        painter.drawPolygon(QPolygonF{segment.a, segment.b, segment.b + d, segment.a + d});
    }
    painter.setPen(QPen(Blend(m_seriesColor, Qt::black, 0.45), 1.0));
    for (const auto& segment : segments)
        painter.drawLine(segment.a + d, segment.b + d);
    painter.setPen(QPen(front, 1.0));
    painter.setBrush(front);
    const QPointF down(0.0, thickness);
    for (const auto& segment : segments)
        painter.drawPolygon(QPolygonF{segment.a, segment.b, segment.b + down, segment.a + down});
}

void Chart::DrawBar3D(QPainter& painter, const Frame& frame) const
{
    const QPointF d = frame.depth * 0.8;
    const double base = frame.Baseline(frame.primary);
    const double half = std::max(frame.slot * 0.35, 0.5);
    const QColor top = Blend(m_seriesColor, Qt::white, 0.4);
    const QColor side = Blend(m_seriesColor, Qt::black, 0.35);
    // Left to right: each box hides the right face of the one before it.
    for (int row = 1; row <= RowCount(); ++row) {
        const auto& number = m_numbers[qsizetype(row - 1)];
        if (!number)
            continue;
        const double x = frame.X(row);
        const double y = frame.Y(frame.primary, *number);
        const double left = std::round(x - half);
        const double right = std::max(std::round(x + half), left + 1.0);
        const double upper = std::round(std::min(y, base));
        const double lower = std::round(std::max(y, base));

        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(side, 1.0));
        painter.setBrush(side);
        painter.drawPolygon(QPolygonF{QPointF(right, upper), QPointF(right, upper) + d, QPointF(right, lower) + d,
                                      QPointF(right, lower)});
        painter.setPen(QPen(top, 1.0));
        painter.setBrush(top);
        painter.drawPolygon(QPolygonF{QPointF(left, upper), QPointF(right, upper), QPointF(right, upper) + d,
                                      QPointF(left, upper) + d});
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (lower > upper)
            painter.fillRect(QRectF(QPointF(left, upper), QPointF(right, lower)), m_seriesColor);
    }
}

} // namespace halvik
