#include "SeriesPainters.h"

#include "ChartData.h"
#include "ChartLayout.h"
#include "ChartStyle.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace halvik {

namespace {

double BarHalfWidth(const ChartLayout& layout)
{
    return std::max(layout.slot * 0.35, 0.5);
}

// The front face of a row's bar, from the baseline `base` to the value, on
// whole pixels and at least one pixel wide.
QRectF BarFace(const ChartLayout& layout, int row, double value, double base)
{
    const double x = layout.X(row);
    const double half = BarHalfWidth(layout);
    const double left = std::round(x - half);
    const double right = std::max(std::round(x + half), left + 1.0);
    const double y = layout.Y(layout.primary, value);
    return {QPointF(left, std::round(std::min(y, base))), QPointF(right, std::round(std::max(y, base)))};
}

// The 3-D series are clipped to the box. Under a clip path every shape is
// blended span by span against the path's coverage, which costs more than
// the shapes themselves; values on the axis keep the series inside the box,
// where the rectangle around the box clips the same but for the antialiased
// rim of its bottom edge. True when the clip is the box's outline.
bool ClipToBox(QPainter& painter, const ChartLayout& layout, const ChartData& data)
{
    const ChartScale::Range& range = layout.primary;
    for (int row = 1; row <= data.RowCount(); ++row) {
        const auto number = data.Number(row);
        if (number && (*number < range.minimum || *number > range.maximum)) {
            painter.setClipPath(layout.Hull());
            return true;
        }
    }
    painter.setClipRect(layout.Hull().boundingRect());
    return false;
}

// The lit faces of a 3-D bar, `face` being its front face: the side in
// shade, then the top in the light.
struct LitColors {
    QColor side;
    QColor top;
};

void PaintLitFaces(QPainter& painter, const QRectF& face, QPointF d, const LitColors& colors)
{
    const double left = face.left();
    const double right = face.right();
    const double upper = face.top();
    const double lower = face.bottom();
    painter.setPen(QPen(colors.side, 1.0));
    painter.setBrush(colors.side);
    painter.drawPolygon(QPolygonF{QPointF(right, upper), QPointF(right, upper) + d, QPointF(right, lower) + d,
                                  QPointF(right, lower)});
    painter.setPen(QPen(colors.top, 1.0));
    painter.setBrush(colors.top);
    painter.drawPolygon(
        QPolygonF{QPointF(left, upper), QPointF(right, upper), QPointF(right, upper) + d, QPointF(left, upper) + d});
}

// The lit faces of the 3-D bars of one width, antialiased once into a
// picture and copied for each bar. Bars stand on whole pixels and differ
// only in height, and between its slanted top and foot the side face is the
// same from row to row: so a bar is the picture's head (the top face and the
// top of the side face), its middle row repeated, and its foot: what
// rasterising two antialiased polygons a bar gives (its antialiased edges,
// blended from a premultiplied picture, may round a step apart), for a
// fraction of the cost. Only on a device whose pixels are whole device
// pixels; a bar too short to have a middle is drawn.
class LitFacePicture {
public:
    LitFacePicture(double width, QPointF d, const LitColors& colors, double ratio)
        : m_width(width), m_d(d), m_colors(colors), m_rise(std::floor(d.y())), m_ratio(ratio)
    {
        // A bar of exactly one middle row, with room for the top face above
        // it and the antialiasing all round.
        const double top = kMargin - m_rise;
        m_face = QRectF(QPointF(kMargin, top), QPointF(kMargin + width, top + ShortestBar() + 1.0));
        const QSizeF size(m_face.right() + std::ceil(d.x()) + kMargin, m_face.bottom() + kMargin);
        m_picture = QImage((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter painter(&m_picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        PaintLitFaces(painter, m_face, d, colors);
    }

    [[nodiscard]] double Width() const { return m_width; }
    // The shortest bar that has a head and a foot; its middle is empty.
    [[nodiscard]] double ShortestBar() const { return 2 * kEdge - m_rise; }
    // Whether the picture is the one for these faces.
    [[nodiscard]] bool Draws(double width, QPointF d, const LitColors& colors, double ratio) const
    {
        return m_width == width && m_d == d && m_colors.side == colors.side && m_colors.top == colors.top
               && m_ratio == ratio;
    }

    // A bar of `face`: its head, middle and foot put together once for its
    // height (they lie on rows of their own, so the whole is each of them
    // copied) and copied in one go; the chart's bars take a few heights.
    void Paint(QPainter& painter, const QRectF& face)
    {
        const auto height = std::int64_t(face.height());
        auto found = m_bars.find(height);
        if (found == m_bars.end()) {
            if (m_bars.size() >= kMostBars)
                m_bars.clear();
            const QSize size(m_picture.width(), int(std::lround((face.height() - m_rise + 2 * kMargin) * m_ratio)));
            QImage bar(size, QImage::Format_ARGB32_Premultiplied);
            bar.setDevicePixelRatio(m_ratio);
            bar.fill(Qt::transparent);
            QPainter barPainter(&bar);
            barPainter.setRenderHints(painter.renderHints());
            PaintPieces(barPainter, face.translated(m_face.left() - face.left(), m_face.top() - face.top()));
            barPainter.end();
            found = m_bars.emplace(height, std::move(bar)).first;
        }
        painter.drawImage(QPointF(face.left() - m_face.left(), face.top() - m_face.top()), found->second);
    }

private:
    void PaintPieces(QPainter& painter, const QRectF& face) const
    {
        // Rows of the picture, and where they go for `face`.
        const double headRows = m_face.top() + kEdge;
        const double footStart = m_face.bottom() + m_rise - kEdge;
        const double footRows = m_picture.height() / m_ratio - footStart;
        const double width = m_picture.width() / m_ratio;
        const double x = face.left() - m_face.left();
        const double middleTop = face.top() + kEdge;
        const double footTop = face.bottom() + m_rise - kEdge;
        painter.drawImage(QRectF(x, face.top() - m_face.top(), width, headRows), m_picture,
                          QRectF(0, 0, m_picture.width(), headRows * m_ratio));
        if (footTop > middleTop)
            painter.drawImage(QRectF(x, middleTop, width, footTop - middleTop), m_picture,
                              QRectF(0, headRows * m_ratio, m_picture.width(), 1));
        painter.drawImage(QRectF(x, footTop, width, footRows), m_picture,
                          QRectF(0, footStart * m_ratio, m_picture.width(), footRows * m_ratio));
    }

    static constexpr double kMargin = 2.0; // around the faces, for their antialiasing
    static constexpr double kEdge = 2.0;   // rows beside a slanted edge that it reaches
    static constexpr std::size_t kMostBars = 512;
    double m_width;
    QPointF m_d;
    LitColors m_colors;
    double m_rise; // how far the top face rises, in whole pixels (negative)
    double m_ratio;
    QRectF m_face; // the front face the picture was drawn for
    QImage m_picture;
    std::unordered_map<std::int64_t, QImage> m_bars; // by height
};

// The device's pixels per pixel when every pixel falls on whole device
// pixels, as on a screen at 100 % or 200 %; none otherwise.
std::optional<double> WholePixelRatio(const QPainter& painter)
{
    // A picture, a printer or an SVG file keeps shapes as shapes.
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster)
        return std::nullopt;
    const QTransform t = painter.deviceTransform();
    const double ratio = t.m11();
    const bool whole = t.type() <= QTransform::TxScale && ratio >= 1.0 && t.m22() == ratio
                       && ratio == std::round(ratio) && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy());
    if (!whole)
        return std::nullopt;
    return ratio;
}

// The point markers of the 2-D line, antialiased once into a small picture
// for each place a marker's centre takes within a device pixel, and copied
// at whole device pixels: a circle rasterised at a place moved by whole
// pixels covers its pixels alike, and a one-colour shape blended once from a
// premultiplied picture gives what blending it directly gives. The values
// of a live chart come from a small set, so the places repeat from tick to
// tick. Only on a device whose pixels are whole device pixels.
class MarkerPictures {
public:
    static MarkerPictures& For(double radius, const QColor& color, double ratio)
    {
        static MarkerPictures pictures;
        if (pictures.m_radius != radius || pictures.m_color != color || pictures.m_ratio != ratio) {
            pictures.m_radius = radius;
            pictures.m_color = color;
            pictures.m_ratio = ratio;
            pictures.m_pictures.clear();
        }
        return pictures;
    }

    // The marker centred at `point`, through `painter`'s device transform.
    void Paint(QPainter& painter, QPointF point)
    {
        const QTransform t = painter.deviceTransform();
        const QPointF centre = t.map(point);
        const QPointF whole(std::floor(centre.x()), std::floor(centre.y()));
        const Place place{centre.x() - whole.x(), centre.y() - whole.y()};
        auto found = m_pictures.find(place);
        if (found == m_pictures.end()) {
            if (m_pictures.size() >= kMostPictures)
                m_pictures.clear();
            found = m_pictures.emplace(place, Draw(t, point, whole)).first;
        }
        // The picture's corner lands on whole device pixels.
        const QPointF corner = whole - QPointF(Reach(), Reach());
        painter.drawImage(QPointF((corner.x() - t.dx()) / m_ratio, (corner.y() - t.dy()) / m_ratio), found->second);
    }

private:
    static constexpr std::size_t kMostPictures = 4096;

    struct Place {
        double x = 0.0;
        double y = 0.0;
        friend bool operator==(const Place&, const Place&) = default;
    };
    struct PlaceHash {
        std::size_t operator()(const Place& p) const
        {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, &p.x, sizeof x);
            std::memcpy(&y, &p.y, sizeof y);
            return std::hash<std::uint64_t>()(x * 0x9E3779B97F4A7C15ULL ^ y);
        }
    };

    // Device pixels from the centre's pixel to the picture's edge.
    [[nodiscard]] double Reach() const { return std::ceil(m_radius * m_ratio) + 2.0; }

    // Drawn as PaintLine2D draws a marker, through the same transform moved
    // by the whole device pixels between the picture's corner and the chart's.
    QImage Draw(const QTransform& t, QPointF point, QPointF whole) const
    {
        const int side = int(2 * Reach() + 1);
        QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(t * QTransform::fromTranslate(Reach() - whole.x(), Reach() - whole.y()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(point, m_radius, m_radius);
        painter.end();
        picture.setDevicePixelRatio(m_ratio);
        return picture;
    }

    double m_radius = 0.0;
    QColor m_color;
    double m_ratio = 0.0;
    std::unordered_map<Place, QImage, PlaceHash> m_pictures;
};

} // namespace

void PaintLine2D(QPainter& painter, const ChartLayout& layout, const ChartData& data, const QColor& color)
{
    // Room for the point markers that sit on the ends of the axis.
    painter.setClipRect(layout.plot.adjusted(-5, -5, 5, 5));
    QVector<QPointF> points;
    points.reserve(data.RowCount());
    // Where each unbroken run of points ends in `points`.
    QVector<qsizetype> runEnds;
    for (int row = 1; row <= data.RowCount(); ++row) {
        const auto number = data.Number(row);
        if (!number) {
            // An empty point breaks the line.
            if (runEnds.isEmpty() ? !points.isEmpty() : runEnds.back() != points.size())
                runEnds.append(points.size());
            continue;
        }
        points.append(QPointF(layout.X(row), layout.Y(layout.primary, *number)));
    }
    if (runEnds.isEmpty() ? !points.isEmpty() : runEnds.back() != points.size())
        runEnds.append(points.size());

    // Each run goes out in pieces of a few segments that share their end
    // points. The antialiased fill of one long stroke overflows the raster
    // engine's working memory, which then starts over on ever narrower bands
    // of the picture and costs five times as much; where two pieces meet,
    // their edges may come out a shade more opaque. Every end and join lies
    // under a point marker, wider than the line, so plain ends and bevelled
    // joins look as round ones would and spare the stroker its arcs.
    constexpr qsizetype kPiece = 3; // segments
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    qsizetype start = 0;
    for (const qsizetype end : runEnds) {
        for (qsizetype first = start; first + 1 < end; first += kPiece)
            painter.drawPolyline(points.constData() + first, int(std::min(kPiece + 1, end - first)));
        start = end;
    }

    const double radius = std::clamp(layout.slot * 0.3, 2.5, 4.0);
    if (const std::optional<double> ratio = WholePixelRatio(painter)) {
        MarkerPictures& markers = MarkerPictures::For(radius, color, *ratio);
        for (const auto& point : points)
            markers.Paint(painter, point);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const auto& point : points)
        painter.drawEllipse(point, radius, radius);
}

void PaintBar2D(QPainter& painter, const ChartLayout& layout, const ChartData& data, const QColor& color)
{
    painter.setClipRect(layout.plot);
    const double base = layout.Baseline(layout.primary);
    // Narrow bars go without an outline: it would cover the fill.
    const bool outlined = 2 * BarHalfWidth(layout) >= 8.0;
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 1; row <= data.RowCount(); ++row) {
        const auto number = data.Number(row);
        if (!number)
            continue;
        const QRectF bar = BarFace(layout, row, *number, base);
        painter.fillRect(bar, color);
        if (outlined && bar.height() >= 1.0) {
            painter.setPen(QPen(ChartStyle::Blend(color, Qt::black, 0.35), 1.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(bar.adjusted(0, 0, -1, -1));
        }
    }
}

void PaintLine3D(QPainter& painter, const ChartLayout& layout, const ChartData& data, const QColor& color)
{
    ClipToBox(painter, layout, data);
    // A ribbon: the line swept back into the chart, with a thin front edge
    // in the series colour giving it thickness.
    const QPointF d = layout.depth * 0.8;
    const double thickness = 3.0;
    const QColor lit = ChartStyle::Blend(color, Qt::white, 0.5);
    const QColor shaded = ChartStyle::Blend(color, Qt::black, 0.3);

    struct Segment {
        QPointF a;
        QPointF b;
    };
    QVector<Segment> segments;
    const double stub = std::max(layout.slot * 0.25, 2.0);
    for (int row = 1; row <= data.RowCount(); ++row) {
        const auto number = data.Number(row);
        if (!number)
            continue;
        const QPointF point(layout.X(row), layout.Y(layout.primary, *number));
        const bool previous = data.Number(row - 1).has_value();
        const auto next = data.Number(row + 1);
        if (next) {
            segments.append({point, QPointF(layout.X(row + 1), layout.Y(layout.primary, *next))});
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
        const QColor surface = ChartStyle::Blend(lit, shaded, steepness);
        painter.setPen(QPen(surface, 1.0));
        painter.setBrush(surface);
        painter.drawPolygon(QPolygonF{segment.a, segment.b, segment.b + d, segment.a + d});
    }
    painter.setPen(QPen(ChartStyle::Blend(color, Qt::black, 0.45), 1.0));
    QVector<QLineF> backEdges;
    backEdges.reserve(segments.size());
    for (const auto& segment : segments)
        backEdges.append(QLineF(segment.a + d, segment.b + d));
    painter.drawLines(backEdges);
    painter.setPen(QPen(color, 1.0));
    painter.setBrush(color);
    const QPointF down(0.0, thickness);
    for (const auto& segment : segments)
        painter.drawPolygon(QPolygonF{segment.a, segment.b, segment.b + down, segment.a + down});
}

void PaintBar3D(QPainter& painter, const ChartLayout& layout, const ChartData& data, const QColor& color)
{
    const bool outline = ClipToBox(painter, layout, data);
    const QPointF d = layout.depth * 0.8;
    const double base = layout.Baseline(layout.primary);
    const LitColors lit{ChartStyle::Blend(color, Qt::black, 0.35), ChartStyle::Blend(color, Qt::white, 0.4)};
    QVector<QRectF> faces;
    faces.reserve(data.RowCount());
    for (int row = 1; row <= data.RowCount(); ++row) {
        if (const auto number = data.Number(row))
            faces.append(BarFace(layout, row, *number, base));
    }

    // Two passes, so the render hint changes once and not twice a bar: under
    // a clip path each change clips afresh. The order of the boxes still
    // holds, left to right, each hiding the right face of the one before it:
    // a box's lit faces lie right of every front face before it, and its
    // own front face and those after it are drawn in the second pass.
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Under the box's outline the clip's own antialiasing meets the faces',
    // which a copied picture would not repeat: the faces are drawn there.
    const std::optional<double> ratio = outline ? std::nullopt : WholePixelRatio(painter);
    // One per bar width, kept from paint to paint with the bars made of them.
    static std::vector<LitFacePicture> pictures;
    if (ratio && std::any_of(pictures.begin(), pictures.end(), [&](const LitFacePicture& p) {
            return !p.Draws(p.Width(), d, lit, *ratio);
        }))
        pictures.clear();
    for (const QRectF& face : faces) {
        LitFacePicture* picture = nullptr;
        if (ratio) {
            auto found = std::find_if(pictures.begin(), pictures.end(),
                                      [&face](const LitFacePicture& p) { return p.Width() == face.width(); });
            if (found == pictures.end())
                found = pictures.insert(pictures.end(), LitFacePicture(face.width(), d, lit, *ratio));
            if (face.height() >= found->ShortestBar())
                picture = &*found;
        }
        if (picture != nullptr)
            picture->Paint(painter, face);
        else
            PaintLitFaces(painter, face, d, lit);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF& face : faces) {
        if (face.height() > 0.0)
            painter.fillRect(face, color);
    }
}

} // namespace halvik
