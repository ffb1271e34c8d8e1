#pragma once

// Where the dose axis tops out after one period, the same whether the live
// session works it out or the main window asks its chart.

#include <QString>
#include <QTest>

namespace halvik::testing {

// One period of `count` a tick in time mode `mode` (1 second to 4 day) and
// unit system `units`, then the count axis at `countMaximum`: the dose axis
// goes to `doseMaximum`. A test may add rows of its own after these.
inline void AddDoseAxisRows()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("units");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("countMaximum");
    QTest::addColumn<double>("doseMaximum");
    QTest::newRow("second us, no dose") << 1 << "StandardUS" << 0 << 100.0 << 5.2;
    QTest::newRow("second si, no dose") << 1 << "SI" << 0 << 100.0 << 0.052;
    QTest::newRow("second from dose") << 1 << "StandardUS" << 100 << 200.0 << 10.4;
    QTest::newRow("day, no dose") << 4 << "StandardUS" << 0 << 10.0 << 0.01;
    // 600 counts in a minute show 533.333 uR/hr. The period total is already
    // 0 again when the chart reports the point: the shown total (600) is the
    // base (with 0 the axis would take the linear 866.67).
    QTest::newRow("minute from dose") << 2 << "StandardUS" << 10 << 1000.0 << 888.89;
}

} // namespace halvik::testing
