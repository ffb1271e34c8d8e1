#pragma once

#include "ChartScale.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <span>
#include <utility>

namespace halvik {

// The chart's rows: one series of values over rows numbered from 1. A row is
// written either as a text ("" being an empty point), read as a number once
// when it is set, or as a number, whose text is made only when it is asked
// for. The extremes of the numbers give the automatic axis its range.
class ChartData {
public:
    static constexpr int kDefaultRows = 60;

    enum class Write {
        OutsideGrid, // the current row is not a row of the grid; nothing was written
        Unchanged,   // the row already held that text
        Changed,
    };

    [[nodiscard]] int RowCount() const { return int(m_rows.size()); }
    // Fewer rows drop the values beyond them, more rows come empty; false
    // when the count stays as it was. A negative count is no rows.
    bool SetRowCount(int rows);

    // Kept as given: a row outside the grid reads "" and ignores writes, so a
    // stray row number never overwrites a real point.
    void SetRow(int row) { m_row = row; }
    [[nodiscard]] int Row() const { return m_row; }

    // The value operations act on the current row.
    Write SetData(const QString& text);
    [[nodiscard]] QString Data() const { return Text(m_row); }

    // Rows firstRow, firstRow + 1, ... take `values` in one write; NaN is an
    // empty point. Values that fall outside the grid are left out, and the
    // rows not named keep theirs. What a row then reads as text is the plain
    // decimal of its number ("37", "0.5"). OutsideGrid when no value lands on
    // the grid; Changed when any row's value (or text) is not what it was.
    Write SetNumbers(std::span<const double> values, int firstRow = 1);

    // Any row by number; "" and no number outside the grid.
    [[nodiscard]] QString Text(int row) const;
    // The numeric value of a row; none for an empty point. A text that does
    // not begin with a number is a point at 0, as everywhere in the program.
    [[nodiscard]] std::optional<double> Number(int row) const;

    // Where the series breaks in time: a mark after row r stands between rows
    // r and r + 1. Marks that do not fall between two rows of the grid are
    // kept but not drawn. False when the marks stay as they were.
    bool SetGapMarks(QVector<int> afterRows);
    [[nodiscard]] const QVector<int>& GapMarks() const { return m_gapMarks; }
    [[nodiscard]] bool GapMarkShown(int afterRow) const { return afterRow >= 1 && afterRow < RowCount(); }

    // Runs of rows shaded behind the series (an alarm's span): rows first to
    // last, both counted. A run is drawn as far as it lies on the grid.
    struct RowSpan {
        int first = 0;
        int last = 0;
        friend bool operator==(const RowSpan&, const RowSpan&) = default;
    };
    // False when the runs stay as they were.
    bool SetShadedSpans(QVector<RowSpan> spans);
    [[nodiscard]] const QVector<RowSpan>& ShadedSpans() const { return m_shadedSpans; }
    // A run's rows as far as they lie on the grid; nullopt for none.
    [[nodiscard]] std::optional<RowSpan> ShadedOnGrid(const RowSpan& span) const;

    // What each row's point stands for, row 1 first: its tooltip. A row
    // beyond the texts given has none.
    void SetDescriptions(QStringList texts) { m_descriptions = std::move(texts); }
    [[nodiscard]] QString Description(int row) const { return InGrid(row) ? m_descriptions.value(row - 1) : QString(); }

    // The largest value above zero and the smallest below it; zeros count
    // for neither.
    [[nodiscard]] std::optional<double> LargestPositive() const { return m_largestPositive; }
    [[nodiscard]] std::optional<double> SmallestNegative() const { return m_smallestNegative; }

    // The range an automatic axis takes for these values: round ends (see
    // ChartScale::NiceCeiling) around the extremes, the bottom at 0 when no
    // value is negative. With no positive value there is nothing to round up
    // to, and the top is `setMaximum`, the maximum last set on the axis.
    [[nodiscard]] ChartScale::Range AutomaticRange(double setMaximum) const;

private:
    struct Entry {
        std::optional<QString> text; // none for a row written as a number
        std::optional<double> number;
    };

    [[nodiscard]] bool InGrid(int row) const { return row >= 1 && row <= RowCount(); }
    void FindExtremes();

    QVector<Entry> m_rows = QVector<Entry>(kDefaultRows);
    int m_row = 1;
    QVector<int> m_gapMarks;
    QVector<RowSpan> m_shadedSpans;
    QStringList m_descriptions;
    std::optional<double> m_largestPositive;
    std::optional<double> m_smallestNegative;
};

} // namespace halvik
