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
#include <QVector>
#include <QWidget>

#include <array>
#include <optional>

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
// value axis (an automatic one moves with the values).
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

    // How many times the backdrop picture has been drawn.
    [[nodiscard]] int BackdropDraws() const { return m_backdropDraws; }

signals:
    // After any value change, once the automatic axis has taken its new scale.
    void DataChanged();
    // After every paint.
    void PaintFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] ChartStyle::AxisSettings& Settings(Axis axis);
    [[nodiscard]] const ChartStyle::AxisSettings& Settings(Axis axis) const;
    [[nodiscard]] ChartScale::Range ValueRange(Axis axis) const;
    // A value changed: the series is painted again.
    void Changed();
    // Something on the backdrop changed: it is drawn again too.
    void BackdropChanged();

    [[nodiscard]] ChartLayout MakeLayout(QSize size) const;
    void Draw(QPainter& painter, QSize size) const;
    // The layout of the backdrop picture for painting at `ratio` device
    // pixels per pixel, `phase` device pixels into the first one, the
    // picture drawn afresh first when it is out of date.
    const ChartLayout& CurrentBackdrop(qreal ratio, QPointF phase);

    Type m_type = Type::Line2D;
    ChartData m_data;
    ChartStyle m_style;

    struct Backdrop {
        bool stale = true;
        QSize size;
        qreal ratio = 0.0;
        QPointF phase;
        ChartScale::Range primary;
        ChartScale::Range secondary;
        ChartLayout layout;
        QPixmap picture;
    };
    Backdrop m_backdrop;
    int m_backdropDraws = 0;
};

} // namespace halvik
