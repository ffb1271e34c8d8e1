/*
 * Turns UTC millisecond instants into fixed English date and time text with its UTC offset, in
 * either a chosen time zone or the machine's local time. ClockZone::At converts the instant to a
 * QDateTime. TimeText and SpanText then build the text from the date, clock and offset helpers.
 * SpanText compares the offsets and dates of its two ends to decide how much of the end it
 * repeats.
 */
#include "ClockText.h"

#include "common/NumberText.h"

#include <QDate>
#include <QTime>

#include <array>
#include <cstdlib>

namespace halvik {

namespace {

constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString TwoDigits(int value)
{
    // Pads to two digits with zeros, so 7 gives "07".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString DateText(const QDate& date)
{
    return IntegerText(date.day()) + QLatin1Char(' ') + QLatin1String(kMonths[std::size_t(date.month() - 1)])
           + QLatin1Char(' ') + IntegerText(date.year());
}

QString ClockText(const QTime& time)
{
    return TwoDigits(time.hour()) + QLatin1Char(':') + TwoDigits(time.minute()) + QLatin1Char(':')
           + TwoDigits(time.second());
}

// "UTC+01:00", "UTC-03:30"; the seconds of a historical local mean time
// are left out.
QString OffsetText(int offsetSeconds)
{
    // Integer division drops the seconds: -12600 gives 210 minutes, shown as "-03:30".
    const int minutes = std::abs(offsetSeconds) / 60;
    return QStringLiteral("UTC") + QLatin1Char(offsetSeconds < 0 ? '-' : '+') + TwoDigits(minutes / 60)
           + QLatin1Char(':') + TwoDigits(minutes % 60);
}

QString DateTimeText(const QDateTime& at)
{
    return DateText(at.date()) + QLatin1Char(' ') + ClockText(at.time());
}

} // namespace

QDateTime ClockZone::At(std::int64_t utcMs) const
{
    return zone ? QDateTime::fromMSecsSinceEpoch(utcMs, *zone) : QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime);
}

QString TimeText(std::int64_t utcMs, const ClockZone& clock)
{
    const QDateTime at = clock.At(utcMs);
    return DateTimeText(at) + QStringLiteral(" (") + OffsetText(at.offsetFromUtc()) + QLatin1Char(')');
}

QString SpanText(std::int64_t fromMs, std::int64_t toMs, const ClockZone& clock)
{
    const QDateTime from = clock.At(fromMs);
    const QDateTime to = clock.At(toMs);
    if (from == to)
        return TimeText(fromMs, clock);
    const QString dash = QStringLiteral(" – ");
    // Ends with different offsets, such as either side of a summer time change, each get their own
    // offset.
    if (from.offsetFromUtc() != to.offsetFromUtc())
        return TimeText(fromMs, clock) + dash + TimeText(toMs, clock);
    // On the same day only the end's clock is repeated, as in "08:40:02 – 08:41:01".
    const QString end = from.date() == to.date() ? ClockText(to.time()) : DateTimeText(to);
    return DateTimeText(from) + dash + end + QStringLiteral(" (") + OffsetText(from.offsetFromUtc())
           + QLatin1Char(')');
}

} // namespace halvik
