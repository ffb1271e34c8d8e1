/*
 * Runs ExportCsv on a pool thread and reports back on this object's thread through queued calls. A
 * shared Rows holds the cancel flag, handed to Begin through an aliasing pointer, and the latest
 * counts, which the worker writes and Tell reads. Finished is emitted only when End accepts the
 * generation.
 */
#include "ExportJob.h"

namespace halvik {

ExportJob::ExportJob(QObject* parent)
    : ViewerJob(parent)
{
}

quint64 ExportJob::Start(const ViewerData& data, const ViewerDose& dose, const QString& path)
{
    auto rows = std::make_shared<Rows>();
    const quint64 generation = Begin(std::shared_ptr<std::atomic<bool>>(rows, &rows->cancel));
    // data is captured by reference and the pause by copy, so a later SetPause does not reach a
    // running export.
    Pool().start([this, generation, &data, dose, path, rows, pause = m_pause] {
        const CsvExportResult result =
            ExportCsv(data, dose, path, [&](std::int64_t written, std::int64_t inAll) {
                // told starts true; the first part claims it and posts Tell, and later parts only
                // update the counts until Tell sets it true again.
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
