#pragma once

// The chart types as the tests walk them, and the switch from one type to the
// next that the main window and the viewer both make.

#include "widgets/chart/Chart.h"

#include <QString>
#include <QTest>

#include <array>

namespace halvik::testing {

inline constexpr std::array kChartTypes{Chart::Type::Line2D, Chart::Type::Bar2D, Chart::Type::Line3D,
                                        Chart::Type::Bar3D};

// A short name of a type, fit for a row name and a file name.
[[nodiscard]] inline const char* ChartTypeName(Chart::Type type)
{
    switch (type) {
    case Chart::Type::Line2D:
        return "line";
    case Chart::Type::Bar2D:
        return "bar";
    case Chart::Type::Line3D:
        return "3dline";
    case Chart::Type::Bar3D:
        return "3dbar";
    }
    return "?";
}

// A window's chart buttons: from the type `before` chose, `button` makes the
// chart `type`, whose title has the point size `titleSize` (the 3-D types
// take a larger one).
inline void AddChartTypeSwitchRows()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("titleSize");
    QTest::newRow("3D bar to line") << "cmd3DBarChart" << "cmdLineChart" << int(Chart::Type::Line2D) << 12;
    QTest::newRow("line to 3D line") << "cmdLineChart" << "cmd3DLineChart" << int(Chart::Type::Line3D) << 16;
    QTest::newRow("3D line to bar") << "cmd3DLineChart" << "cmdBarChart" << int(Chart::Type::Bar2D) << 12;
    QTest::newRow("bar to 3D bar") << "cmdBarChart" << "cmd3DBarChart" << int(Chart::Type::Bar3D) << 16;
}

} // namespace halvik::testing
