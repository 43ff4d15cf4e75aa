/*
 * Defines the logging category by which session messages can be filtered.
 */
#include "session/session_log.h"

Q_LOGGING_CATEGORY(lcSession, "dorvik.session")
