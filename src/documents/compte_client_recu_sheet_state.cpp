/*
 * Runs the actions of a customer-account receipt sheet as coroutines, and supplies the jobs of an
 * order payment's receipt. An action closes the sheet, then hands one job to run, which puts the
 * wait dialog around it and turns an exception into an error toast. The jobs come in as ports,
 * which defaults ties to the PDF and ticket producers. Since work goes on after the sheet has
 * closed, jobs capture copies and the code after a co_await uses locals, not members; keep it so
 * when adding an action.
 */
#include "documents/compte_client_recu_sheet_state.h"

#include "documents/pdf_compte_client_recu_api.h"
#include "documents/pdf_invoice_api.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "printing/printer_config_store.h"
#include "printing/tickets/document_print_entry_points.h"

#include <exception>

namespace {

// Feedback functions may be left unset: calling an empty std::function would throw
// std::bad_function_call. The job ports have no such guard and must be set before their action
// runs.
void call(const std::function<void()>& f) {
    if (f) f();
}
void call(const std::function<void(const QString&, const QString&)>& f, const QString& message, const QString& title) {
    if (f) f(message, title);
}
}  // namespace

namespace ReceiptSheets {
QString errorText(const std::exception& e) {
    // The pointer form of dynamic_cast gives null for other exceptions, which then fall through to
    // their own text, read as UTF-8.
    if (auto* d = dynamic_cast<const dorvik::Error*>(&e)) return AppTranslations::tr(d->translationKey());
    return QString::fromUtf8(e.what());
}
}  // namespace ReceiptSheets

CompteClientRecuPorts CompteClientRecuPorts::defaults(PrintSources sources) {
    CompteClientRecuPorts p;
    // sources is captured by copy in each of these functions, as they are called long after
    // defaults has returned.
    p.hasCaisse = [sources] { return sources.stations().hasCaisse(); };
    p.generateA4 = [sources](Boutique shop, MouvementCompteClient m, bool download) {
        return PdfCompteClientRecuApi::generate(sources, std::move(shop), std::move(m), download);
    };
    p.printRollPdf = [sources](Boutique shop, MouvementCompteClient m) {
        return PdfCompteClientRecuApi::printThermal(sources, std::move(shop), std::move(m));
    };
    p.printTicket = [sources](Boutique shop, MouvementCompteClient m) {
        return DocumentPrintEntryPoints::printCompteClientRecuThermal(sources, std::move(shop), std::move(m));
    };
    return p;
}

CompteClientRecuSheetState::CompteClientRecuSheetState(Boutique shop, MouvementCompteClient mouvement, CompteClientRecuPorts ports,
                                                       ReceiptSheetFeedback feedback, QObject* parent)
    : QObject(parent), shop_(std::move(shop)), mouvement_(std::move(mouvement)), ports_(std::move(ports)),
      feedback_(std::move(feedback)) {}

QString CompteClientRecuSheetState::titleOf(const MouvementCompteClient& m) { return PdfCompteClientRecuApi::title(m); }

QString CompteClientRecuSheetState::messageOf(const Boutique& shop, const MouvementCompteClient& m) {
    return m.clientNom + QStringLiteral(" · ") + Money::moneyFormat(docdb::Value(m.montant), shop.devise);
}

void CompteClientRecuSheetState::close() {
    if (closed_) return;
    // Set before the signal, so a slot that comes back through cancel finds the sheet closed and
    // the request is emitted once.
    closed_ = true;
    emit closeRequested();
}

void CompteClientRecuSheetState::cancel() { close(); }

// job is taken by value so that the coroutine's frame owns it. The ticket job in printThermal is
// itself a coroutine lambda that reads its captures after suspending, and they must live until it
// ends.
QCoro::Task<bool> CompteClientRecuSheetState::run(std::function<QCoro::Task<void>()> job) {
    // The feedback outlives the sheet: the job runs after it has closed.
    const ReceiptSheetFeedback feedback = feedback_;
    call(feedback.showWait);
    try {
        // The call stands inside the try as well, so a port that throws before returning its task
        // is reported like one that fails later.
        auto working = job();
        co_await working;
    } catch (const std::exception& e) {
        // The wait dialog closes before the toast shows; the success path closes it too, so
        // showWait is matched either way.
        call(feedback.closeWait);
        call(feedback.error, ReceiptSheets::errorText(e), T("error"));
        co_return false;
    }
    call(feedback.closeWait);
    co_return true;
}

QCoro::Task<void> CompteClientRecuSheetState::printA4() {
    close();
    auto job = run([p = ports_, s = shop_, m = mouvement_] { return p.generateA4(s, m, false); });
    // The returned bool is dropped, as run has already reported a failure.
    co_await job;
}

QCoro::Task<void> CompteClientRecuSheetState::shareA4() {
    close();
    auto job = run([p = ports_, s = shop_, m = mouvement_] { return p.generateA4(s, m, true); });
    co_await job;
}

QCoro::Task<void> CompteClientRecuSheetState::printThermal() {
    // An unset port counts as having no caisse, which leads to the roll PDF.
    const bool caisse = ports_.hasCaisse && ports_.hasCaisse();
    close();
    if (!caisse) {
        auto job = run([p = ports_, s = shop_, m = mouvement_] { return p.printRollPdf(s, m); });
        co_await job;
        co_return;
    }
    const ReceiptSheetFeedback feedback = feedback_;
    // run passes back only whether the job threw, so the printer's answer travels through this
    // shared value. It starts as failed, so nothing is announced as sent unless the print call
    // says so.
    auto outcome = std::make_shared<PrintOutcome>(PrintOutcome::failed);
    auto job = run([p = ports_, s = shop_, m = mouvement_, outcome]() -> QCoro::Task<void> {
        auto printing = p.printTicket(s, m);
        *outcome = co_await printing;
    });
    const bool ran = co_await job;
    // run has already shown the error toast, and going on would add a second one.
    if (!ran) co_return;
    // Only a ticket that reached the printer is announced as sent.
    if (*outcome == PrintOutcome::sent) call(feedback.success, T("compte_client_receipt_thermal_sent"), T("operation_successful"));
    else call(feedback.error, T("printer_connect_error"), T("error"));
}

PaymentReceiptPorts PaymentReceiptPorts::defaults(PrintSources sources) {
    PaymentReceiptPorts p;
    p.hasCaisse = [sources] { return sources.stations().hasCaisse(); };
    p.generate = [sources](Commande c, bool download, docdb::Map paiement, qsizetype index) {
        return PdfPaymentReceiptApi::generate(sources, std::move(c), download, std::move(paiement), index);
    };
    p.printMiniReceipt = [sources](Commande c, docdb::Map paiement, qsizetype index) {
        return DocumentPrintEntryPoints::printPaymentReceipt(sources, std::move(c), std::move(paiement), index);
    };
    return p;
}

// The order, payment and index are copied into both jobs, so the result depends neither on this
// object nor on the caller's arguments staying alive.
PrintSheetPorts PaymentReceiptPorts::bind(Commande commande, docdb::Map paiement, qsizetype index) const {
    PrintSheetPorts p;
    p.hasCaisse = hasCaisse;
    // The function itself is copied into the capture, not reached through this. The sheet then has
    // just the download choice to supply.
    p.invoice = [generate = generate, commande, paiement, index](bool download) {
        return generate(commande, download, paiement, index);
    };
    p.miniReceipt = [print = printMiniReceipt, commande, paiement, index] { return print(commande, paiement, index); };
    return p;
}
