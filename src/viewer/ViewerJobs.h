#pragma once

#include "viewer/CsvExport.h"
#include "viewer/ViewerData.h"
#include "viewer/ViewerStatistics.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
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

// The series in force written as a CSV file by ExportCsv: the target is
// whole when it succeeds and as it was when it fails or is cancelled.
class ExportJob : public ViewerJob {
    Q_OBJECT

public:
    // Called on the export's thread after each part written, before the
    // export asks whether to go on, with the flag that tells it to stop:
    // tests hold an export there.
    using Pause = std::function<void(const std::atomic<bool>& cancelled)>;

    explicit ExportJob(QObject* parent = nullptr);

    // Writes `data` to `path`; returns the export's generation. The data
    // must not change until the result has arrived or the export has been
    // abandoned and waited for.
    quint64 Start(const ViewerData& data, const ViewerDose& dose, const QString& path);
    void SetPause(Pause pause) { m_pause = std::move(pause); }

signals:
    // After a part written, the rows written so far and in all; parts
    // written faster than they are shown are told as one, and nothing is
    // told once the export was told to stop.
    void Progress(qint64 rowsWritten, qint64 rowsInAll);
    void Finished(const halvik::CsvExportResult& result, quint64 generation);

private:
    struct Rows {
        std::atomic<bool> cancel{false};
        std::atomic<std::int64_t> written{0};
        std::atomic<std::int64_t> inAll{0};
        std::atomic<bool> told{true}; // the last rows written have been told
    };
    void Tell(quint64 generation, const std::shared_ptr<Rows>& rows);

    Pause m_pause;
};

} // namespace halvik
