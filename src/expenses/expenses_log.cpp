/*
 * Defines the logging category that the expenses code writes its warnings to.
 */
#include "expenses/expenses_log.h"

Q_LOGGING_CATEGORY(lcExpenses, "dorvik.expenses")
