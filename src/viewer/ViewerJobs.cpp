#include "ViewerJobs.h"

#include <new>
#include <utility>

namespace halvik {

namespace {

// A superseded job still runs until it notices; the new one starts beside it.
constexpr int kThreads = 4;

} // namespace

// ------------------------------------------------------------------- a job

ViewerJob::ViewerJob(QObject* parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(kThreads);
}

ViewerJob::~ViewerJob()
{
    Abandon();
    // The work posts its result to this object; nothing is delivered once
    // it is gone, but the posting must be over before it goes.
    WaitForIdle();
}

void ViewerJob::Cancel()
{
    if (m_cancel)
        m_cancel->store(true);
}

void ViewerJob::Abandon()
{
    Cancel();
    m_cancel.reset();
}

void ViewerJob::WaitForIdle()
{
    m_pool.waitForDone();
}

quint64 ViewerJob::Begin(std::shared_ptr<std::atomic<bool>> cancel)
{
    Abandon();
    m_cancel = std::move(cancel);
    return ++m_generation;
}

bool ViewerJob::End(quint64 generation)
{
    if (generation != m_generation || !m_cancel)
        return false;
    m_cancel.reset();
    return true;
}

bool ViewerJob::Wanted(quint64 generation) const
{
    return generation == m_generation && m_cancel && !m_cancel->load();
}

// ------------------------------------------------------------------- load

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
    m_progress = progress;
    m_elapsed.start();
    m_watch.start();
    Pool().start([this, generation, path, hooks = std::move(hooks), progress] {
        auto result = std::make_shared<ViewerData::PreparedLoad>();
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
    if (!IsRunning() || !m_progress) {
        m_watch.stop();
        return;
    }
    if (m_elapsed.elapsed() < kProgressAfterMs)
        return;
    emit Progress(m_progress->bytesRead.load(std::memory_order_relaxed),
                  m_progress->bytesTotal.load(std::memory_order_relaxed));
}

// ----------------------------------------------------------------- export

ExportJob::ExportJob(QObject* parent)
    : ViewerJob(parent)
{
}

quint64 ExportJob::Start(const ViewerData& data, const ViewerDose& dose, const QString& path)
{
    auto rows = std::make_shared<Rows>();
    const quint64 generation = Begin(std::shared_ptr<std::atomic<bool>>(rows, &rows->cancel));
    Pool().start([this, generation, &data, dose, path, rows, pause = m_pause] {
        const CsvExportResult result =
            ExportCsv(data, dose, path, [&](std::int64_t written, std::int64_t inAll) {
                rows->written.store(written);
                rows->inAll.store(inAll);
                // One telling on its way at a time: it tells the rows
                // written by the time it arrives.
                if (rows->told.exchange(false))
                    QMetaObject::invokeMethod(this, [this, generation, rows] { Tell(generation, rows); },
                                              Qt::QueuedConnection);
                if (pause)
                    pause(rows->cancel);
                return !rows->cancel.load();
            });
        QMetaObject::invokeMethod(
            this,
            [this, generation, result] {
                if (End(generation))
                    emit Finished(result, generation);
            },
            Qt::QueuedConnection);
    });
    return generation;
}

void ExportJob::Tell(quint64 generation, const std::shared_ptr<Rows>& rows)
{
    rows->told.store(true);
    if (Wanted(generation))
        emit Progress(rows->written.load(), rows->inAll.load());
}

} // namespace halvik
