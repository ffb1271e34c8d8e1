/*
 * Defines the four logging categories declared in the header, under the names that logging rules
 * match.
 */
#include "LogCategories.h"

namespace halvik {

Q_LOGGING_CATEGORY(lcLogger, "halvik.logger")
Q_LOGGING_CATEGORY(lcPublish, "halvik.publish")
Q_LOGGING_CATEGORY(lcWeb, "halvik.web")
Q_LOGGING_CATEGORY(lcApplication, "halvik.application")

} // namespace halvik
