#pragma once

#include "foundation/firestore_index_debug.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <exception>
#include <vector>

// Lists the missing indexes among errors, each with buttons to open or copy its link. Completes
// when the dialog closes, or at once when context is gone or nothing is an index error.
QCoro::Task<void> showIndexErrorsDialog(QWidget* context, std::vector<std::exception_ptr> errors,
                                        QString title = FirestoreIndexDebug::kDefaultDialogTitle);
