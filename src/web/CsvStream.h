#pragma once

#include "viewer/CsvExport.h"
#include "viewer/ViewerStatistics.h"
#include "web/WebHistory.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

namespace halvik {

// The recording's CSV as the viewer exports it at 1X, made from the records
// the logger already holds for the page (WebHistory), a part at a time as the
// client takes it: the recording is never read a second time, and no more
// than one part of the CSV is in memory. The records there when the request
// came are the rows; those written meanwhile wait for the next download.
class CsvStream {
public:
    CsvStream(const WebHistory& history, const QString& unitSystem);

    // Whole rows, the header first, at least `bytes` of them while any are
    // left; empty at the end.
    [[nodiscard]] QByteArray Next(std::size_t bytes);
    [[nodiscard]] bool AtEnd() const { return m_maker.AtEnd(); }
    // The history was read afresh under the download (another recording):
    // what is left cannot be made.
    [[nodiscard]] bool Failed() const { return m_failed; }

private:
    class Entries final : public CsvEntries {
    public:
        explicit Entries(const WebHistory& history)
            : m_history(history)
            , m_count(history.Records())
        {
        }
        [[nodiscard]] std::int64_t Count() const override { return m_count; }
        [[nodiscard]] std::int32_t RecordsPerEntry() const override { return 1; }
        [[nodiscard]] bool HasTimes() const override { return m_history.HasTimes(); }
        [[nodiscard]] double At(std::int64_t entry) const override { return m_history.At(entry); }
        [[nodiscard]] std::optional<std::int64_t> StartOf(std::int64_t record) const override
        {
            return m_history.StartOf(record);
        }

    private:
        const WebHistory& m_history;
        std::int64_t m_count = 0;
    };

    const WebHistory& m_history;
    std::uint64_t m_generation = 0;
    Entries m_entries;
    CsvRowMaker m_maker;
    std::string m_part;
    bool m_failed = false;
};

} // namespace halvik
