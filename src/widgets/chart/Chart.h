#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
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
class Chart : public QWidget {
    Q_OBJECT

public:
    enum class Type { Line2D, Bar2D, Line3D, Bar3D };
    enum class Axis { Category, Primary, Secondary };

    explicit Chart(QWidget* parent = nullptr);

    void SetChartType(Type type);
    [[nodiscard]] Type ChartType() const { return m_type; }

    void SetRowCount(int rows);
    [[nodiscard]] int RowCount() const { return int(m_values.size()); }
    // Rows are numbered from 1; the value operations act on the current row.
    void SetRow(int row);
    [[nodiscard]] int Row() const { return m_row; }
    void SetData(const QString& text);
    [[nodiscard]] QString Data() const;

    void SetTitleText(const QString& text);
    [[nodiscard]] QString TitleText() const { return m_title; }
    void SetTitleFont(const QString& face, int pointSize, bool bold = true);
    [[nodiscard]] QFont TitleFont() const { return m_titleFont; }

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
    [[nodiscard]] QColor Color(ColorPart part, Axis axis = Axis::Primary) const;

    void SetBackdropFill(bool on);
    [[nodiscard]] bool BackdropFill() const { return m_backdropFill; }

    // The chart as drawn now.
    [[nodiscard]] QImage Picture();

    // Where the series is drawn (the front face in the 3-D types), for the
    // widget's current size.
    [[nodiscard]] QRect PlotArea() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    // After any value change, once the automatic axis has taken its new scale.
    void DataChanged();
    // After every paint.
    void PaintFinished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct AxisState {
        QString title;
        bool titleVisible = true;
        QFont titleFont;
        bool automatic = false;
        double minimum = 0.0;
        double maximum = 1.0;
        int divisions = 10;
        QColor gridColor{128, 128, 128};
        QColor lineColor{0, 0, 0};
    };
    struct Range {
        double minimum = 0.0;
        double maximum = 1.0;
    };
    struct Frame; // the layout of one drawing, see Chart.cpp

    [[nodiscard]] AxisState& State(Axis axis) { return m_axes[std::size_t(axis)]; }
    [[nodiscard]] const AxisState& State(Axis axis) const { return m_axes[std::size_t(axis)]; }
    [[nodiscard]] Range ValueRange(Axis axis) const;
    // Re-reads the extremes of the values; true when the automatic axis moved.
    bool Rescale();
    void Changed();

    [[nodiscard]] Frame MakeFrame(QSize size) const;
    void Draw(QPainter& painter, QSize size) const;
    void DrawWalls(QPainter& painter, const Frame& frame) const;
    void DrawGrid(QPainter& painter, const Frame& frame) const;
    void DrawAxes(QPainter& painter, const Frame& frame) const;
    void DrawTitles(QPainter& painter, const Frame& frame) const;
    void DrawLine2D(QPainter& painter, const Frame& frame) const;
    void DrawBar2D(QPainter& painter, const Frame& frame) const;
    void DrawLine3D(QPainter& painter, const Frame& frame) const;
    void DrawBar3D(QPainter& painter, const Frame& frame) const;

    Type m_type = Type::Line2D;
    static constexpr int kDefaultRows = 60;
    QVector<QString> m_values = QVector<QString>(kDefaultRows);
    // The numeric value of each non-empty row, parsed once when it is set.
    QVector<std::optional<double>> m_numbers = QVector<std::optional<double>>(kDefaultRows);
    int m_row = 1;
    QString m_title;
    QFont m_titleFont;
    std::array<AxisState, 3> m_axes;
    // Extremes of the values held, for the automatic axis.
    std::optional<double> m_largestPositive;
    std::optional<double> m_smallestNegative;
    QColor m_backdropColor{224, 224, 224};
    QColor m_seriesColor{49, 105, 182};
    bool m_backdropFill = true;
};

} // namespace halvik
