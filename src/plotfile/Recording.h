#pragma once

#include "common/Outcome.h"
#include "plotfile/Journal.h"

#include <QString>

#include <cstdint>

class QDateTime;

class QIODevice;

namespace halvik {

// The working recording: the plot file that every completed period is
// appended to, restarted with a header at start-up, on Clear and on a mode
// change, and copied out by Save and Save As. Every operation opens, writes
// and closes the file within the call; each says whether it failed, and why.
//
// The journal beside it (NAME.Rdx.jsonl, see Journal.h) goes wherever the
// recording goes: every copy takes it along. Writing it is the session's, so
// a journal that cannot be written never keeps a record from the file.
class Recording {
public:
    explicit Recording(QString path);

    [[nodiscard]] const QString& Path() const { return m_path; }

    // The file now holds the header alone.
    [[nodiscard]] Outcome Restart(std::int16_t timeMode);
    [[nodiscard]] Outcome Append(double value, double dose);

    // Goes on with the file as a program restarted after a power cut would:
    // a missing file starts with its header, a plot file of the same time
    // mode is kept to be appended to, and anything else is refused with a
    // reason that names the file and both modes. Only the end of a record
    // that the power cut left half-written is taken off; nothing else of the
    // file is ever shortened.
    // `records` is told how many records the file holds.
    [[nodiscard]] Outcome Continue(std::int16_t timeMode, std::int64_t* records = nullptr);

    [[nodiscard]] JournalWriter& Journal() { return m_journal; }

    // A recording left by an earlier run (a crash, a power cut, a quit
    // without saving), copied byte for byte and durably into `folder` as
    // Temp-YYYYMMDD-HHMMSS.Rdx (the time `at`) before it is started afresh;
    // only the newest `keepNewest` such copies stay. A file without a record
    // is not copied (records stays 0).
    struct Kept {
        std::int64_t records = 0;
        QString path;
    };
    [[nodiscard]] Outcome KeepCopy(const QString& folder, const QDateTime& at, int keepNewest, Kept& kept) const;

    // Copies the recording to `target` so that a copy that fails at any point
    // leaves whatever was at `target` before untouched, and its journal beside
    // it (a journal already beside `target` that belongs to no copy goes).
    [[nodiscard]] Outcome CopyTo(const QString& target) const;

    // The copy itself, from any source: written beside the target and renamed
    // over it only when complete.
    [[nodiscard]] static Outcome SafeCopy(QIODevice& source, const QString& target);

private:
    QString m_path;
    JournalWriter m_journal;
};

} // namespace halvik
