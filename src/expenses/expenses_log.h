#pragma once

#include <QLoggingCategory>

// The expenses area's log: what a screen or a report went on without.
Q_DECLARE_LOGGING_CATEGORY(lcExpenses)
