#pragma once

#include "viewer/CsvExport.h"
#include "viewer/ViewerData.h"
#include "viewer/ViewerJob.h"
#include "viewer/ViewerStatistics.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace halvik {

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
