#pragma once

#include <QLoggingCategory>

namespace halvik {

// One category an area, so that QT_LOGGING_RULES (or a journal's filter)
// can pick one out: "halvik.publish.info=false" hides the broker's comings
// and goings and keeps the rest.
Q_DECLARE_LOGGING_CATEGORY(lcLogger)      // halvik.logger: the unattended program's own lines
Q_DECLARE_LOGGING_CATEGORY(lcPublish)     // halvik.publish: the broker and what waits for it
Q_DECLARE_LOGGING_CATEGORY(lcWeb)         // halvik.web: the web page and /metrics
Q_DECLARE_LOGGING_CATEGORY(lcApplication) // halvik.application: the desktop program's hand-over

} // namespace halvik
