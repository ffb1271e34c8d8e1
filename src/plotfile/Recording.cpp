#include "Recording.h"

#include "plotfile/PlotFile.h"

#include <QFile>
#include <QSaveFile>

namespace halvik {

Recording::Recording(QString path)
    : m_path(std::move(path))
{
}

std::optional<QString> Recording::Restart(std::int16_t timeMode)
{
    return WritePlotHeader(m_path, timeMode);
}

std::optional<QString> Recording::Append(double value, double dose)
{
    return AppendPlotRecord(m_path, value, dose);
}

std::optional<QString> Recording::CopyTo(const QString& target) const
{
    QFile source(m_path);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    return SafeCopy(source, target);
}

std::optional<QString> Recording::SafeCopy(QIODevice& source, const QString& target)
{
    QSaveFile copy(target);
    // Unbuffered, so a write the disk cuts short is seen here rather than
    // lost in a buffer that commit() would not report.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return copy.errorString();
    constexpr qint64 kBlock = qint64(1) << 20;
    for (;;) {
        const QByteArray block = source.read(kBlock);
        // A read error and the end of the source both give nothing; only the
        // end may commit, which is checked below.
        if (block.isEmpty())
            break;
        if (copy.write(block) != block.size()) {
            const QString reason = copy.errorString();
            copy.cancelWriting();
            return reason;
        }
    }
    if (!source.atEnd()) {
        const QString reason = source.errorString();
        copy.cancelWriting();
        return reason.isEmpty() ? QStringLiteral("the recording could not be read to its end") : reason;
    }
    if (!copy.commit())
        return copy.errorString();
    return std::nullopt;
}

} // namespace halvik
