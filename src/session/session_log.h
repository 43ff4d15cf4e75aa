#pragma once

#include <QLoggingCategory>

// The session area's log: signing in and registering, what failed behind a person's message.
Q_DECLARE_LOGGING_CATEGORY(lcSession)
