#pragma once

#include "viewer/ViewerData.h"
#include "viewer/ViewerJob.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <memory>

namespace halvik {

// A recording read by ViewerData::Prepare, which touches no ViewerData; the
// window makes it the one held with ViewerData::Take once it arrives.
class LoadJob : public ViewerJob {
    Q_OBJECT

public:
    // The progress is worth showing once a load has run this long.
    static constexpr int kProgressAfterMs = 300;
    static constexpr int kProgressEveryMs = 100;

    explicit LoadJob(QObject* parent = nullptr);

    // Reads `path` with `hooks`; returns the load's generation.
    quint64 Start(const QString& path, ViewerData::LoadHooks hooks);

signals:
    // While a load runs, from kProgressAfterMs on and every kProgressEveryMs
    // after: the bytes read so far and the file's size (0 for a file that
    // does not tell it).
    void Progress(qint64 bytesRead, qint64 bytesTotal);
    // The recording read, or why not: the receiver may take it over.
    void Finished(const std::shared_ptr<halvik::ViewerData::PreparedLoad>& result, quint64 generation);

private:
    void Watch();

    QTimer m_watch;
    QElapsedTimer m_elapsed;
    std::shared_ptr<ViewerData::LoadProgress> m_progress; // of the newest load
};

} // namespace halvik
