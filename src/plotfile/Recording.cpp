#include "Recording.h"

#include "common/DurableFile.h"
#include "plotfile/PlotFile.h"

#include "common/TimeMode.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace halvik {

Recording::Recording(QString path)
    : m_path(std::move(path))
{
}

Outcome Recording::Restart(std::int16_t timeMode)
{
    return WritePlotHeader(m_path, timeMode);
}

Outcome Recording::Append(double value, double dose)
{
    return AppendPlotRecord(m_path, value, dose);
}

Outcome Recording::Continue(std::int16_t timeMode)
{
    const std::optional<TimeMode> wanted = TimeModeByNumber(timeMode);
    if (!wanted)
        return Outcome::Failure(QStringLiteral("%1 is not a time mode").arg(timeMode));
    QFile file(m_path);
    if (!file.exists())
        return Restart(timeMode);
    const QString shown = QDir::toNativeSeparators(m_path);
    if (!file.open(QIODevice::ReadWrite))
        return Outcome::Failure(QStringLiteral("%1: %2").arg(shown, file.errorString()));

    // The header is the mode's number alone on the first line.
    const QByteArray head = file.read(8);
    const qsizetype lineEnd = head.indexOf("\r\n");
    bool isNumber = false;
    const int number = lineEnd > 0 ? head.left(lineEnd).toInt(&isNumber) : 0;
    const std::optional<TimeMode> found = isNumber ? TimeModeByNumber(number) : std::nullopt;
    if (!found)
        return Outcome::Failure(QStringLiteral("%1 is not a plot file (a %2 recording was asked for)")
                                    .arg(shown, QLatin1String(wanted->name)));
    if (found->number != wanted->number)
        return Outcome::Failure(QStringLiteral("%1 records the %2 mode, not the %3 mode")
                                    .arg(shown, QLatin1String(found->name), QLatin1String(wanted->name)));

    // A record cut short would join the next one on its line and shift every
    // later pair of fields: it goes, back to the end of the last whole line.
    const qint64 size = file.size();
    const qint64 tailStart = std::max<qint64>(0, size - 4096);
    if (!file.seek(tailStart))
        return Outcome::Failure(QStringLiteral("%1: %2").arg(shown, file.errorString()));
    const QByteArray tail = file.read(size - tailStart);
    if (!tail.endsWith('\n')) {
        const qsizetype lastLineEnd = tail.lastIndexOf('\n');
        if (lastLineEnd < 0)
            return Outcome::Failure(QStringLiteral("%1 ends in a line too long for a record").arg(shown));
        if (!file.resize(tailStart + lastLineEnd + 1))
            return Outcome::Failure(QStringLiteral("%1: %2").arg(shown, file.errorString()));
    }
    return Outcome::Done();
}

Outcome Recording::CopyTo(const QString& target) const
{
    QFile source(m_path);
    if (!source.open(QIODevice::ReadOnly))
        return Outcome::Failure(source.errorString());
    return SafeCopy(source, target);
}

Outcome Recording::SafeCopy(QIODevice& source, const QString& target)
{
    return DurableFile::Copy(source, target);
}

} // namespace halvik
