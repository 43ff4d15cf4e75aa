/*
 * Runs the actions of a print sheet, closing the sheet before the job starts and reporting a
 * failure afterwards. Closing may destroy this object, so each job first copies the ports and the
 * toast into its own frame and touches no member from then on.
 */
#include "documents/print_sheet_state.h"

#include "documents/compte_client_recu_sheet_state.h"
#include "foundation/app_translations.h"

#include <exception>

PrintSheetState::PrintSheetState(PrintSheetPorts ports, ErrorToast error, QObject* parent)
    : QObject(parent), ports_(std::move(ports)), error_(std::move(error)) {}

// The flag is set before the signal, so a listener that closes again finds it done and the signal
// goes out once.
void PrintSheetState::close() {
    if (closed_) return;
    closed_ = true;
    emit closeRequested();
}

void PrintSheetState::cancel() { close(); }

// The copy must precede the close. After it only the local job is used.
PrintSheetState::Job PrintSheetState::takeJob() {
    Job job{ports_, error_};
    close();
    return job;
}

QCoro::Task<void> PrintSheetState::invoice(bool download) {
    const Job job = takeJob();
    if (!job.error) {
        auto producing = job.ports.invoice(download);
        co_await producing;
        co_return;
    }
    // The sheet is gone by now: the failure is told in a toast of its own.
    try {
        auto producing = job.ports.invoice(download);
        co_await producing;
    } catch (const std::exception& e) {
        job.error(ReceiptSheets::errorText(e), T("error"));
    }
}

QCoro::Task<void> PrintSheetState::printInvoice() {
    auto job = invoice(false);
    co_await job;
}

QCoro::Task<void> PrintSheetState::downloadInvoice() {
    auto job = invoice(true);
    co_await job;
}

QCoro::Task<void> PrintSheetState::miniReceipt() {
    // This test comes before the job is taken, because without a printer the sheet must stay open
    // behind the message.
    if (!(ports_.hasCaisse && ports_.hasCaisse())) {
        noPrinter_ = true;
        emit noPrinterMessageRequested();
        co_return;
    }
    const Job job = takeJob();
    if (!job.error) {
        auto printing = job.ports.miniReceipt();
        co_await printing;
        co_return;
    }
    try {
        auto printing = job.ports.miniReceipt();
        const PrintOutcome outcome = co_await printing;
        if (outcome != PrintOutcome::sent) job.error(T("printer_connect_error"), T("error"));
    } catch (const std::exception& e) {
        job.error(ReceiptSheets::errorText(e), T("error"));
    }
}

void PrintSheetState::acknowledgeNoPrinter() {
    noPrinter_ = false;
    close();
}
