#pragma once

#include "common/Outcome.h"
#include "common/TimeMode.h"
#include "viewer/ViewerData.h"

#include <QString>

namespace halvik {

// Reads the plot file at `path` into `data` as the viewer loads it, journal
// included, once it is known to be one: a regular file whose first line is a
// time mode's number. Anything else fails at once with a one-line reason and
// `data` unchanged: a missing file, a folder, a FIFO (never opened for
// reading, so nothing waits for a writer), a device, a file of another kind,
// one too large for the memory free. `mode` is the header's, also for a
// recording without records (where the viewer's data keeps no mode).
[[nodiscard]] Outcome LoadRecording(const QString& path, ViewerData& data, TimeMode& mode);

} // namespace halvik
