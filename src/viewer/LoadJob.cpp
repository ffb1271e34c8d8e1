/*
 * Runs ViewerData::Prepare on a pool thread while a timer on this object's thread polls the shared
 * LoadProgress and emits its byte counts. The worker's cancel flag reaches Begin through an
 * aliasing pointer into that progress. The result comes back by a queued call, and only a
 * generation End accepts stops the timer, drops the progress and emits Finished.
 */
#include "LoadJob.h"

#include <new>

namespace halvik {

LoadJob::LoadJob(QObject* parent)
    : ViewerJob(parent)
{
    m_watch.setInterval(kProgressEveryMs);
    connect(&m_watch, &QTimer::timeout, this, &LoadJob::Watch);
}

quint64 LoadJob::Start(const QString& path, ViewerData::LoadHooks hooks)
{
    // The reading thread gets its own copies and a recording of its own;
    // the progress it shares lives as long as either side needs it.
    auto progress = std::make_shared<ViewerData::LoadProgress>();
    const quint64 generation = Begin(std::shared_ptr<std::atomic<bool>>(progress, &progress->cancel));
    // A newer Start replaces the progress, so the timer reports only the newest load.
    m_progress = progress;
    m_elapsed.start();
    m_watch.start();
    Pool().start([this, generation, path, hooks = std::move(hooks), progress] {
        auto result = std::make_shared<ViewerData::PreparedLoad>();
        // Running out of memory while reading becomes an ordinary failed load instead of escaping
        // the pool thread.
        try {
            *result = ViewerData::Prepare(path, hooks, progress.get());
        } catch (const std::bad_alloc&) {
            *result = ViewerData::PreparedLoad();
            result->failure = ViewerData::LoadFailure::NotEnoughMemory;
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, result] {
                if (!End(generation))
                    return;
                m_watch.stop();
                m_progress.reset();
                emit Finished(result, generation);
            },
            Qt::QueuedConnection);
    });
    return generation;
}

void LoadJob::Watch()
{
    // Once no load runs or the progress is dropped, the timer stops itself.
    if (!IsRunning() || !m_progress) {
        m_watch.stop();
        return;
    }
    if (m_elapsed.elapsed() < kProgressAfterMs)
        return;
    emit Progress(m_progress->bytesRead.load(std::memory_order_relaxed),
                  m_progress->bytesTotal.load(std::memory_order_relaxed));
}

} // namespace halvik
