#pragma once

#include "common/Outcome.h"

#include <QString>

#include <cstdint>

class QIODevice;

namespace halvik {

// The working recording: the plot file that every completed period is
// appended to, restarted with a header at start-up, on Clear and on a mode
// change, and copied out by Save and Save As. Every operation opens, writes
// and closes the file within the call; each says whether it failed, and why.
class Recording {
public:
    explicit Recording(QString path);

    [[nodiscard]] const QString& Path() const { return m_path; }

    // The file now holds the header alone.
    [[nodiscard]] Outcome Restart(std::int16_t timeMode);
    [[nodiscard]] Outcome Append(double value, double dose);

    // Copies the recording to `target` so that a copy that fails at any point
    // leaves whatever was at `target` before untouched.
    [[nodiscard]] Outcome CopyTo(const QString& target) const;

    // The copy itself, from any source: written beside the target and renamed
    // over it only when complete.
    [[nodiscard]] static Outcome SafeCopy(QIODevice& source, const QString& target);

private:
    QString m_path;
};

} // namespace halvik
