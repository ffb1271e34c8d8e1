#pragma once

#include "ChartData.h"
#include "ChartLayout.h"
#include "ChartStyle.h"
#include "common/ColorValue.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <array>
#include <optional>
#include <span>

class QPainter;

namespace halvik {

// The chart of both windows: one series over numbered rows, a category axis
// along the bottom, a count axis on the left and a dose axis on the right.
// Values are texts; "" is an empty point that is not drawn.
//
// On the screen the chart keeps its backdrop (all but the series and the
// axis lines) as a picture and paints only the series over it, so a new
// point costs little. The picture is drawn afresh when anything on it
// changes: the size, the pixel ratio, the type, a title, a font, a colour
// other than the series', the backdrop fill, the rows, or the range of a
// value axis (an automatic one moves with the values). When a value axis
// only takes new numbers at the same heights, as the dose axis does when the
// count axis moves between maxima whose labels are as wide, just that axis's
// labels are drawn again, over a kept picture of the rest (the plate).
class Chart : public QWidget {
    Q_OBJECT

public:
    enum class Type { Line2D, Bar2D, Line3D, Bar3D };
    enum class Axis { Category, Primary, Secondary };

    explicit Chart(QWidget* parent = nullptr);

    void SetChartType(Type type);
    [[nodiscard]] Type ChartType() const { return m_type; }

    void SetRowCount(int rows);
    [[nodiscard]] int RowCount() const { return m_data.RowCount(); }
    // Rows are numbered from 1; the value operations act on the current row.
    void SetRow(int row);
    [[nodiscard]] int Row() const { return m_data.Row(); }
    void SetData(const QString& text);
    [[nodiscard]] QString Data() const;
    // Rows firstRow, firstRow + 1, ... take `values` at once, as numbers (NaN
    // is an empty point; see ChartData::SetNumbers): what a window that holds
    // numbers writes, with one DataChanged for the whole write (none when no
    // value lands on the grid). The current row stays where it was.
    void SetSeries(std::span<const double> values, int firstRow = 1);

    // Marks between rows where the series breaks in time (see
    // ChartData::SetGapMarks): thin dashed lines, in every chart type.
    void SetGapMarks(QVector<int> afterRows);
    [[nodiscard]] const QVector<int>& GapMarks() const { return m_data.GapMarks(); }
    // Where the mark after row `afterRow` is drawn, for the widget's current
    // size (on the front face in the 3-D types); nullopt when it is not drawn.
    [[nodiscard]] std::optional<double> GapMarkX(int afterRow) const;

    // Runs of rows shaded light red behind the series (an alarm's span), in
    // every chart type and in its pictures; rows off the grid are left out.
    void SetShadedSpans(QVector<ChartData::RowSpan> spans);
    [[nodiscard]] const QVector<ChartData::RowSpan>& ShadedSpans() const { return m_data.ShadedSpans(); }
    // Where a run is shaded, for the widget's current size: the front face
    // in 2-D, the back wall in 3-D; nullopt when none of it is drawn.
    [[nodiscard]] std::optional<QRectF> ShadedArea(const ChartData::RowSpan& span) const;

    // What each row's point stands for, row 1 first. A point with a text
    // shows it as a tooltip when the mouse rests on its row, and when the
    // keyboard reaches it.
    void SetPointDescriptions(QStringList texts);
    [[nodiscard]] QString PointDescription(int row) const { return m_data.Description(row); }
    // The row under a point of the widget (0 outside the plot).
    [[nodiscard]] int RowAt(QPoint position) const;
    // Where a row's point is drawn (its top at the value on the front face);
    // the plot's bottom for an empty row.
    [[nodiscard]] QPoint PointPosition(int row) const;

    // A chart that takes the focus (the window decides whether it does) has
    // a point in hand: Left and Right move it to the next point with a
    // value, a click takes the point under it, and it shows its text and a
    // frame around its row. 0 for none.
    [[nodiscard]] int FocusedPoint() const { return m_focusedPoint; }
    // Takes the focus to `row` (a row with a value), showing its text when
    // the chart has the focus.
    void SetFocusedPoint(int row);

    void SetTitleText(const QString& text);
    [[nodiscard]] QString TitleText() const { return m_style.title; }
    void SetTitleFont(const QString& face, int pointSize, bool bold = true);
    [[nodiscard]] QFont TitleFont() const { return m_style.titleFont; }

    void SetAxisTitle(Axis axis, const QString& text, bool visible);
    [[nodiscard]] QString AxisTitle(Axis axis) const;
    [[nodiscard]] bool AxisTitleVisible(Axis axis) const;
    void SetAxisTitleFont(Axis axis, const QString& face, int pointSize);
    [[nodiscard]] QFont AxisTitleFont(Axis axis) const;

    // A fixed value axis spans exactly minimum..maximum (equal ends draw
    // without failing); an automatic one picks a round maximum for the values.
    void SetValueScale(Axis axis, bool automatic, double minimum, double maximum, int majorDivisions = 10);
    [[nodiscard]] bool ValueScaleAutomatic(Axis axis) const;
    [[nodiscard]] double ValueMinimum(Axis axis) const;
    // On the automatic primary axis: the maximum chosen for the values held,
    // readable right after a value is set.
    [[nodiscard]] double ValueMaximum(Axis axis) const;
    [[nodiscard]] int MajorDivisions(Axis axis) const;

    enum class ColorPart { Backdrop, Series, Gridlines, AxisLine };
    // For Gridlines and AxisLine the axis says which one; it is ignored otherwise.
    // A component outside 0..255 (an unreadable colour setting) leaves the
    // colour as it was.
    void SetColor(ColorPart part, int red, int green, int blue, Axis axis = Axis::Primary);
    // ChartColor::Keep() leaves the colour as it was.
    void SetColor(ColorPart part, ChartColor color, Axis axis = Axis::Primary);
    [[nodiscard]] QColor Color(ColorPart part, Axis axis = Axis::Primary) const;

    void SetBackdropFill(bool on);
    [[nodiscard]] bool BackdropFill() const { return m_style.backdropFill; }

    // The chart as drawn now.
    [[nodiscard]] QImage Picture();

    // Where the series is drawn (the front face in the 3-D types), for the
    // widget's current size.
    [[nodiscard]] QRect PlotArea() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // How many times the backdrop picture has been drawn, whole or (a value
    // axis's labels) in part; and how many of those drew its plate.
    [[nodiscard]] int BackdropDraws() const { return m_backdropDraws; }
    [[nodiscard]] int PlateDraws() const { return m_plateDraws; }

signals:
    // After any value change, once the automatic axis has taken its new scale.
    void DataChanged();
    // After every paint.
    void PaintFinished();
    // The point in hand moved to `row`.
    void PointFocused(int row);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    [[nodiscard]] ChartStyle::AxisSettings& Settings(Axis axis);
    [[nodiscard]] const ChartStyle::AxisSettings& Settings(Axis axis) const;
    [[nodiscard]] ChartScale::Range ValueRange(Axis axis) const;
    // A value changed: the series is painted again.
    void Changed();
    // Something on the backdrop changed: it is drawn again too.
    void BackdropChanged();
    // A value scale was set: the layout is made again, and the backdrop
    // drawn again as far as it differs.
    void ScaleChanged();

    [[nodiscard]] ChartLayout MakeLayout(QSize size) const;
    // The layout at the widget's size, made again only when something it
    // depends on changed (the ranges are compared: an automatic axis moves
    // with the values).
    [[nodiscard]] const ChartLayout& CurrentLayout() const;
    void Draw(QPainter& painter, QSize size) const;
    // The frame around the focused point's row: on the screen only, never in
    // a picture or on paper.
    void PaintFocus(QPainter& painter, const ChartLayout& layout) const;
    // The next row with a value from `row` in direction `step` (1 or -1);
    // `row` itself when there is none.
    [[nodiscard]] int NextPoint(int row, int step) const;
    // Tells the focused point's text: a tooltip at the point, and the chart's
    // description for a screen reader.
    void ShowFocusedPoint();
    // The layout of the backdrop picture for painting at `ratio` device
    // pixels per pixel, `phase` device pixels into the first one, the
    // picture drawn afresh first when it is out of date.
    const ChartLayout& CurrentBackdrop(qreal ratio, QPointF phase);

    Type m_type = Type::Line2D;
    ChartData m_data;
    ChartStyle m_style;

    struct LayoutCache {
        bool stale = true;
        QSize size;
        ChartScale::Range primary;
        ChartScale::Range secondary;
        ChartLayout layout;
        int generation = 0; // counts the layouts made
    };
    mutable LayoutCache m_layout;

    struct Backdrop {
        bool stale = true;
        QSize size;
        qreal ratio = 0.0;
        QPointF phase;
        ChartLayout layout;
        int layoutGeneration = -1; // of the layout drawn
        QImage plate;   // all of the backdrop but the value axes' labels
        QImage picture; // the plate with the labels
    };
    // Draws the whole backdrop for `layout`.
    void DrawBackdrop(const ChartLayout& layout, qreal ratio, QPointF phase);
    // Draws a value axis's labels again over the plate.
    void DrawValueLabels(const ChartLayout& layout, bool primary);
    Backdrop m_backdrop;
    int m_backdropDraws = 0;
    int m_plateDraws = 0;
    int m_focusedPoint = 0;
    // The description the chart had before a point's text took its place.
    std::optional<QString> m_restingDescription;
};

} // namespace halvik
