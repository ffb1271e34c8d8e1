#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace halvik {

// The viewer's long work, a load or an export, each a job on a thread of its
// own while the windows go on. Every job started has a generation, larger
// than any before it. A job started while another runs supersedes it: the
// older one is told to stop and whatever it comes to is dropped when it
// arrives. Only the newest job's result arrives, on the thread this object
// lives on, as the job's Finished(result, generation).
class ViewerJob : public QObject {
    Q_OBJECT

public:
    // Tells the running job to stop and drops it, then waits for every job
    // started to end: as long as a cancel takes.
    ~ViewerJob() override;
    ViewerJob(const ViewerJob&) = delete;
    ViewerJob& operator=(const ViewerJob&) = delete;

    // A job was started and its result has neither arrived nor been dropped.
    [[nodiscard]] bool IsRunning() const { return m_cancel != nullptr; }
    // The newest job's; 0 before the first.
    [[nodiscard]] quint64 Generation() const { return m_generation; }

    // Tells the running job to stop. Its result still arrives: cancelled,
    // or whole when the work had ended already.
    void Cancel();
    // Tells the running job to stop and drops it: nothing arrives.
    void Abandon();
    // Waits until no job started is still at work, which after Cancel or
    // Abandon takes as long as the work takes to notice.
    void WaitForIdle();

protected:
    explicit ViewerJob(QObject* parent);
    // A new generation, whose work stops when `cancel` is set; the job
    // running is abandoned.
    [[nodiscard]] quint64 Begin(std::shared_ptr<std::atomic<bool>> cancel);
    // The job of `generation` came to an end: true when its result is
    // wanted (it is the newest and was not dropped), and then it is over.
    [[nodiscard]] bool End(quint64 generation);
    // The newest job is running and has not been told to stop.
    [[nodiscard]] bool Wanted(quint64 generation) const;
    QThreadPool& Pool() { return m_pool; }

private:
    QThreadPool m_pool;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel; // the running job's; null when none
};

} // namespace halvik
