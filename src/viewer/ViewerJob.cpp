#include "ViewerJob.h"

#include <utility>

namespace halvik {

namespace {

// A superseded job still runs until it notices; the new one starts beside it.
constexpr int kThreads = 4;

} // namespace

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

} // namespace halvik
