/*
 * Carries out the working recording's file operations. Writing a header or a record is handed to
 * the plot-file writers. Continue checks an existing file's header against the wanted time mode
 * and trims a half-written last line. KeepCopy and CopyTo copy the plot file and then its journal.
 * Each call opens its own QFile, which closes when the call returns, so nothing stays open between
 * calls. KeepCopy reads the whole file through ReadPlotFile only to learn whether it holds any
 * record before copying it.
 */
#include "Recording.h"

#include "common/DurableFile.h"
#include "plotfile/PlotFile.h"

#include "common/TimeMode.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <algorithm>

namespace halvik {

Recording::Recording(QString path)
    : m_path(std::move(path))
    , m_journal(m_path)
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

Outcome Recording::Continue(std::int16_t timeMode, std::int64_t* records)
{
    // Set first, so every early return, failing or not, leaves the count at 0.
    if (records)
        *records = 0;
    const std::optional<TimeMode> wanted = TimeModeByNumber(timeMode);
    if (!wanted)
        return Outcome::Failure(QStringLiteral("%1 is not a time mode").arg(timeMode));
    QFile file(m_path);
    // A missing file is not an error: it gets a fresh header and holds no record.
    if (!file.exists())
        return Restart(timeMode);
    const QString shown = QDir::toNativeSeparators(m_path);
    if (!file.open(QIODevice::ReadWrite))
        return Outcome::Failure(QStringLiteral("%1: %2").arg(shown, file.errorString()));

    // The header is the mode's number alone on the first line.
    const QByteArray head = file.read(8);
    // The number must end with CR LF within the first 8 bytes and be at least one character long.
    // An empty or too short file, a longer first line or a bare LF all end as "not a plot file".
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
    // Only the last 4096 bytes are searched, so a cut line longer than that is refused rather than
    // trimmed; for a 10000-byte file the search starts at byte 5904.
    const qint64 tailStart = std::max<qint64>(0, size - 4096);
    if (!file.seek(tailStart))
        return Outcome::Failure(QStringLiteral("%1: %2").arg(shown, file.errorString()));
    const QByteArray tail = file.read(size - tailStart);
    // The header line ends in a line feed, so a file holding only the header is never shortened.
    if (!tail.endsWith('\n')) {
        const qsizetype lastLineEnd = tail.lastIndexOf('\n');
        if (lastLineEnd < 0)
            return Outcome::Failure(QStringLiteral("%1 ends in a line too long for a record").arg(shown));
        // Cuts just after the last line feed, keeping every whole line.
        if (!file.resize(tailStart + lastLineEnd + 1))
            return Outcome::Failure(QStringLiteral("%1: %2").arg(shown, file.errorString()));
    }
    if (records) {
        // Every record is a line of its own after the header's.
        if (!file.seek(0))
            return Outcome::Failure(QStringLiteral("%1: %2").arg(shown, file.errorString()));
        // Line feeds are counted in 1 MiB reads, so memory stays flat for long files. The header's
        // line is then taken off, so a header and three records give 4 - 1 = 3.
        std::int64_t lines = 0;
        QByteArray block;
        while (!(block = file.read(qint64(1) << 20)).isEmpty())
            lines += block.count('\n');
        *records = std::max<std::int64_t>(lines - 1, 0);
    }
    return Outcome::Done();
}

Outcome Recording::KeepCopy(const QString& folder, const QDateTime& at, int keepNewest, Kept& kept) const
{
    // Cleared first, so a missing, unreadable or record-less file reports no copy.
    kept = {};
    if (!QFileInfo::exists(m_path))
        return Outcome::Done();
    const std::optional<PlotData> data = ReadPlotFile(m_path);
    if (!data)
        return Outcome::Failure(QStringLiteral("%1 could not be read").arg(QDir::toNativeSeparators(m_path)));
    if (data->recordCount < 1)
        return Outcome::Done();

    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return Outcome::Failure(QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(folder)));
    const QString stamp = at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A name already taken gets -2, -3 and so on after the stamp, until a free one is found.
    QString name = QStringLiteral("Temp-%1.Rdx").arg(stamp);
    // Two starts within a second keep both.
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = QStringLiteral("Temp-%1-%2.Rdx").arg(stamp, QString::number(n));
    if (Outcome copied = CopyTo(dir.filePath(name)); copied.Failed())
        return copied;
    kept.records = data->recordCount;
    kept.path = dir.filePath(name);

    // The names sort by time: the oldest go first.
    QStringList copies = dir.entryList({QStringLiteral("Temp-*.Rdx")}, QDir::Files, QDir::Name);
    // Runs after the new copy is written, so the new copy is counted among the kept ones; each
    // removed copy takes its journal with it.
    while (copies.size() > keepNewest) {
        const QString oldest = dir.filePath(copies.takeFirst());
        QFile::remove(oldest);
        QFile::remove(JournalPath(oldest));
    }
    return Outcome::Done();
}

Outcome Recording::CopyTo(const QString& target) const
{
    QFile source(m_path);
    if (!source.open(QIODevice::ReadOnly))
        return Outcome::Failure(source.errorString());
    // The plot file goes first and its journal after; a failure while copying the journal leaves
    // the new plot file at target.
    if (Outcome copied = SafeCopy(source, target); copied.Failed())
        return copied;
    const QString journalTarget = JournalPath(target);
    QFile journal(m_journal.Path());
    if (!journal.exists()) {
        // An older copy's journal would give these records its times.
        if (QFileInfo::exists(journalTarget) && !QFile::remove(journalTarget))
            return Outcome::Failure(QStringLiteral("cannot remove %1").arg(QDir::toNativeSeparators(journalTarget)));
        return Outcome::Done();
    }
    if (!journal.open(QIODevice::ReadOnly))
        return Outcome::Failure(journal.errorString());
    return SafeCopy(journal, journalTarget);
}

Outcome Recording::SafeCopy(QIODevice& source, const QString& target)
{
    return DurableFile::Copy(source, target);
}

} // namespace halvik
