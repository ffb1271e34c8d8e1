#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace halvik {

// Everything set on the chart besides its rows: titles, fonts, colours and
// the value scales as set (an automatic axis takes its range from the rows).
struct ChartStyle {
    struct AxisSettings {
        QString title;
        bool titleVisible = true;
        QFont titleFont = ChartStyle::SansFont(10);
        bool automatic = false;
        double minimum = 0.0;
        double maximum = 1.0;
        int divisions = 10;
        QColor gridColor{128, 128, 128};
        QColor lineColor{0, 0, 0};

        [[nodiscard]] bool TitleShown() const { return titleVisible && !title.isEmpty(); }
    };

    QString title;
    QFont titleFont = SansFont(14, QFont::Bold);
    AxisSettings category;
    // The count axis scales itself until told otherwise.
    AxisSettings primary = AutomaticAxis();
    AxisSettings secondary;
    QColor backdropColor{224, 224, 224};
    QColor seriesColor{49, 105, 182};
    bool backdropFill = true;

    // Text stays readable on a dark backdrop.
    [[nodiscard]] QColor TextColor() const;

    // The colour `amount` of the way from `from` to `to`: the lit and shaded
    // faces of the 3-D types and the light plot wall.
    [[nodiscard]] static QColor Blend(const QColor& from, const QColor& to, double amount);

    [[nodiscard]] static AxisSettings AutomaticAxis();

    // "Arial", or a sans face where the machine has none. Without a weight
    // the font leaves the weight to whatever it is drawn with.
    [[nodiscard]] static QFont SansFont(int pointSize, int weight = -1);
};

} // namespace halvik
