#include "Recording.h"

#include "common/DurableFile.h"
#include "plotfile/PlotFile.h"

#include <QFile>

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
