/*
 * Runs an import coroutine under a progress bar and then tells the user how it ended. runFromSheet
 * awaits run, which drives the bar and returns the outcome; on success it closes the enclosing
 * sheet, and in both cases it hands over to report. Widgets may die while the rows are being
 * saved, so those used after a co_await are held by QPointer.
 */
#include "spreadsheet/ui/import_runner.h"

#include "foundation/app_translations.h"
#include "ui/bottom_sheet.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/progress_overlay.h"

#include <QPointer>

namespace ImportRunner {

QString progressText(int done, int total) {
    return ::tr(QStringLiteral("import_progress"))
        .replace(QStringLiteral("{done}"), QString::number(done))
        .replace(QStringLiteral("{total}"), QString::number(total));
}

QCoro::Task<ImportOutcome> run(QWidget* host, int total, Start start) {
    QPointer<ProgressOverlay> bar = new ProgressOverlay(host);
    bar->setProgress(0, total, progressText(0, total));
    bar->open();
    // Made apart from the co_await: a lambda built inside its expression is destroyed twice by
    // this compiler.
    ExcelImportProgress progress = [bar](int done, int all) {
        // A progress call can come after the host and its bar are gone; it is then ignored.
        if (bar) bar->setProgress(done, all, progressText(done, all));
    };
    QCoro::Task<ImportOutcome> task = start(std::move(progress));
    ImportOutcome outcome = co_await std::move(task);
    if (bar) bar->close();
    co_return outcome;
}

void report(ToastCenter& toasts, const ImportOutcome& outcome, QWidget* host) {
    if (!outcome.done()) {
        MakeForm::errorMessage(toasts, outcome.message, outcome.title);
        return;
    }
    MakeForm::successMessage(toasts, outcome.message, outcome.title);
    // An import can be done and still have failed rows: the toast then comes with a box.
    if (!outcome.summary.failed.empty())
        MessageBox::info(ImportOutcome::summaryText(outcome.summary), outcome.title, {}, host);
}

QCoro::Task<void> runFromSheet(QPointer<QWidget> content, ToastCenter& toasts, int total, Start start, std::function<void()> ended,
                               std::function<void()> imported) {
    QCoro::Task<ImportOutcome> running = run(content, total, std::move(start));
    const ImportOutcome outcome = co_await std::move(running);
    // Without its content the import ends silently: neither callback runs, which lets them capture
    // the sheet.
    if (!content) co_return;
    if (ended) ended();
    // Taken before the close below, since the report needs a window that outlasts the sheet.
    QWidget* host = content->window();
    if (outcome.done()) {
        for (QWidget* w = content; w; w = w->parentWidget())
            if (auto* sheet = qobject_cast<BottomSheet*>(w)) {
                sheet->close();
                break;
            }
        if (imported) imported();
    }
    report(toasts, outcome, host);
}

}  // namespace ImportRunner
