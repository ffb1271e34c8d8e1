#pragma once

#include "common/Outcome.h"

#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace halvik {

// Writes that are either whole on the disk or did not happen, for the files a
// user cannot afford to lose: the settings file, a saved recording, the
// working recording's header.
//
// Replace and Copy write the new bytes to a temporary file beside the target,
// flush and sync it, and only then rename it over the target (and sync the
// directory, so the rename itself survives a power cut). A failure at any
// point leaves the previous target as it was and no temporary file behind.
// A symbolic link is followed: the file it names is replaced, the link stays.
// A target that exists but is not a regular file (a device such as /dev/null)
// cannot be renamed over and takes the bytes directly.
//
// Failures name the target and the cause in the same words whatever the
// user's language ("No space left on the device"), and a write the disk cuts
// short says how much of it went out.
class DurableFile {
public:
    // Creates or replaces `target` with `bytes`.
    [[nodiscard]] static Outcome Replace(const QString& target, QByteArrayView bytes);

    // Creates or replaces `target` with everything `source` gives from where
    // it stands to its end. A source that fails or stops before its end is a
    // failure with the source's reason.
    [[nodiscard]] static Outcome Copy(QIODevice& source, const QString& target);

    // Appends `bytes` to `path` in one write to a file opened for appending
    // (created, empty, when missing) and has them on the disk before it
    // answers Done, so an acknowledged append survives a crash. The file is
    // never rewritten; a write cut short is taken back off its end where the
    // system allows, so the file still ends where it ended before.
    [[nodiscard]] static Outcome Append(const QString& path, QByteArrayView bytes);
};

} // namespace halvik
