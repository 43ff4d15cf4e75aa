#pragma once

#include "spreadsheet/import_outcome.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <functional>

class ToastCenter;

// What the two import sheets do around an import: the progress bar over the window while the
// rows are saved, then the toast and, when rows failed, the summary naming them.
namespace ImportRunner {

using Start = std::function<QCoro::Task<ImportOutcome>(ExcelImportProgress)>;
// The bar's text, "{done} / {total}" filled in.
QString progressText(int done, int total);
QCoro::Task<ImportOutcome> run(QWidget* host, int total, Start start);
// The toast of the outcome, then the summary box when some rows failed.
void report(ToastCenter& toasts, const ImportOutcome& outcome, QWidget* host);
// An import from a sheet's content: run over it, then ended called, and when the import was
// done the enclosing sheet closed and imported called; the report goes over the window.
QCoro::Task<void> runFromSheet(QPointer<QWidget> content, ToastCenter& toasts, int total, Start start, std::function<void()> ended,
                               std::function<void()> imported);

}  // namespace ImportRunner
