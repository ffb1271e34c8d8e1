#include "ChartData.h"

#include "common/NumberText.h"

#include <algorithm>

namespace halvik {

bool ChartData::SetRowCount(int rows)
{
    rows = std::max(rows, 0);
    if (rows == RowCount())
        return false;
    m_rows.resize(rows);
    FindExtremes();
    return true;
}

ChartData::Write ChartData::SetData(const QString& text)
{
    if (!InGrid(m_row))
        return Write::OutsideGrid;
    Entry& row = m_rows[qsizetype(m_row - 1)];
    if (row.text == text)
        return Write::Unchanged;
    row.text = text;
    if (text.trimmed().isEmpty())
        row.number.reset();
    else
        row.number = NumericValue(text);
    FindExtremes();
    return Write::Changed;
}

bool ChartData::SetGapMarks(QVector<int> afterRows)
{
    if (afterRows == m_gapMarks)
        return false;
    m_gapMarks = std::move(afterRows);
    return true;
}

bool ChartData::SetShadedSpans(QVector<RowSpan> spans)
{
    if (spans == m_shadedSpans)
        return false;
    m_shadedSpans = std::move(spans);
    return true;
}

std::optional<ChartData::RowSpan> ChartData::ShadedOnGrid(const RowSpan& span) const
{
    const RowSpan onGrid{std::max(span.first, 1), std::min(span.last, RowCount())};
    if (onGrid.first > onGrid.last)
        return std::nullopt;
    return onGrid;
}

QString ChartData::Text(int row) const
{
    return InGrid(row) ? m_rows[qsizetype(row - 1)].text : QString();
}

std::optional<double> ChartData::Number(int row) const
{
    return InGrid(row) ? m_rows[qsizetype(row - 1)].number : std::nullopt;
}

ChartScale::Range ChartData::AutomaticRange(double setMaximum) const
{
    ChartScale::Range range{0.0, setMaximum};
    if (m_largestPositive)
        range.maximum = ChartScale::NiceCeiling(*m_largestPositive);
    if (m_smallestNegative)
        range.minimum = -ChartScale::NiceCeiling(-*m_smallestNegative);
    return range;
}

// A full pass on every write: a chart holds tens of rows, and a pass is the
// plain way to let the axis shrink when its largest value is overwritten.
void ChartData::FindExtremes()
{
    m_largestPositive.reset();
    m_smallestNegative.reset();
    for (const auto& row : m_rows) {
        if (!row.number)
            continue;
        const double number = *row.number;
        if (number > 0.0 && (!m_largestPositive || number > *m_largestPositive))
            m_largestPositive = number;
        if (number < 0.0 && (!m_smallestNegative || number < *m_smallestNegative))
            m_smallestNegative = number;
    }
}

} // namespace halvik
