#include "ChartData.h"

#include "common/NumberText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvik {

namespace {

// The text of a row written as a number: whole numbers as the integer text
// the windows have always written, anything else in the fewest digits that
// read back as the same double.
QString NumberRowText(double number)
{
    if (std::nearbyint(number) == number && std::fabs(number) < 1e15)
        return IntegerText(static_cast<std::int64_t>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

} // namespace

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
    if (row.text ? *row.text == text : Text(m_row) == text)
        return Write::Unchanged;
    row.text = text;
    if (text.trimmed().isEmpty())
        row.number.reset();
    else
        row.number = NumericValue(text);
    FindExtremes();
    return Write::Changed;
}

ChartData::Write ChartData::SetNumbers(std::span<const double> values, int firstRow)
{
    bool onGrid = false;
    bool changed = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const qint64 row = qint64(firstRow) + qint64(i);
        if (row < 1 || row > RowCount())
            continue;
        onGrid = true;
        Entry& entry = m_rows[qsizetype(row - 1)];
        // As for a text: an infinity reads as the largest double of its sign.
        std::optional<double> number;
        if (std::isinf(values[i]))
            number = std::copysign(std::numeric_limits<double>::max(), values[i]);
        else if (!std::isnan(values[i]))
            number = values[i];
        if (entry.number == number && !entry.text)
            continue;
        entry.text.reset();
        entry.number = number;
        changed = true;
    }
    if (!onGrid)
        return Write::OutsideGrid;
    if (!changed)
        return Write::Unchanged;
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
    if (!InGrid(row))
        return {};
    const Entry& entry = m_rows[qsizetype(row - 1)];
    if (entry.text)
        return *entry.text;
    return entry.number ? NumberRowText(*entry.number) : QString();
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
