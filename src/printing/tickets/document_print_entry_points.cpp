/*
 * Takes a document from its data to a printer, choosing the way out by the kind of device: a Nyx
 * terminal prints its own form, a Sunmi terminal takes ESC/POS bytes, and a plain device takes
 * such bytes over a connection. The document tickets share printDocument, which handles the wait
 * dialog and the toasts. The receipts share receiptRoute, which settles paper and reachability
 * first; their own code then builds the bytes and answers with a PrintOutcome. Stations are
 * migrated before they are read.
 */
#include "printing/tickets/document_print_entry_points.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "printing/printer_config_store.h"
#include "printing/printer_devices.h"
#include "printing/terminal_printer.h"
#include "printing/tickets/account_receipt_ticket.h"
#include "printing/tickets/document_tickets.h"
#include "printing/tickets/nyx_forms.h"
#include "printing/tickets/print_feedback.h"
#include "printing/tickets/receipt_ticket.h"

#include <QDebug>

// The title is dropped: the log gets the message alone, as information for a success and as a
// warning for an error.
void LogPrintFeedback::success(const QString& message, const QString&) { qInfo().noquote() << message; }
void LogPrintFeedback::error(const QString& message, const QString&) { qWarning().noquote() << message; }

namespace DocumentPrintEntryPoints {

namespace {

using Kind = TerminalPrinters::Kind;
const QString errorTitle = QStringLiteral("Erreur");

// The cast finds a dorvik::Error behind the base reference; one with an empty key, like an
// exception of another type, falls back to what(), read as UTF-8.
QString errorText(const std::exception& e) {
    if (const auto* d = dynamic_cast<const dorvik::Error*>(&e); d && !d->translationKey().isEmpty())
        return AppTranslations::tr(d->translationKey());
    return QString::fromUtf8(e.what());
}

using Build = std::function<QCoro::Task<QByteArray>(TicketFormat)>;
using Terminal = std::function<QCoro::Task<void>()>;

// The three document tickets: a terminal's printer at 58 mm, else the caisse station's device at
// its width, behind the wait dialog, with a toast either way.
QCoro::Task<void> printDocument(const PrinterDevices& printers, PrinterConfigStore stations, PrintFeedback& feedback,
                                Build build, Terminal nyx, QString successMessage) {
    // Asked before the stations are touched, because a terminal prints without a configured
    // station: it skips the whole block below and keeps the default TicketFormat.
    auto asking = TerminalPrinters::deviceKind();
    const Kind kind = co_await asking;
    TicketFormat format;
    std::optional<PrinterDevice> device;
    if (kind == Kind::none) {
        stations.ensureMigrated();
        if (!PrinterIo::getCurrentPrinter(stations)) {
            feedback.error(noPrinterMessage, errorTitle);
            co_return;
        }
        // An exception is logged and leaves device empty, so it ends in the same message as an
        // empty answer.
        try {
            auto connecting = PrinterIo::connectDefaultPrinter(printers, stations);
            device = co_await connecting;
        } catch (const std::exception& e) {
            qWarning().noquote() << "document ticket: connection failed" << e.what();
        }
        // A printer is set up, so an empty answer is a connection that failed.
        if (!device) {
            feedback.error(cannotConnectMessage, errorTitle);
            co_return;
        }
        // The station's own settings win; the paper size of the connected device is used when
        // there is no caisse station.
        const std::optional<PrinterStation> caisse = stations.caisseStation();
        format = caisse ? ticketFormatFromStation(*caisse) : TicketFormat(paperSizeFromPrinter(*device));
    }
    // Shown once a device is in hand, so the early exits above have no dialog to close. From here
    // on, success and failure both pass through closeWait before their toast.
    feedback.showWait();
    try {
        // The Nyx form is printed by its own callback, so build is not called and no bytes exist
        // on this branch.
        if (kind == Kind::nyx) {
            auto printing = nyx();
            co_await printing;
        } else {
            auto building = build(format);
            const QByteArray bytes = co_await building;
            if (kind == Kind::sunmi) {
                auto sending = PrinterIo::sendToSunmi(printers, bytes);
                co_await sending;
            } else {
                // Queued behind the device's other tickets, so that a receipt printing at the
                // same moment is never cut into.
                auto sending = PrinterIo::sendEscPosQueued(printers, *device, bytes);
                co_await sending;
            }
        }
    } catch (const std::exception& e) {
        feedback.closeWait();
        feedback.error(failureText(e), errorTitle);
        co_return;
    }
    feedback.closeWait();
    feedback.success(successMessage, QStringLiteral("Succes"));
}

// Where a receipt goes: the paper and code page, and on a plain device the caisse station reached.
struct ReceiptRoute {
    Kind kind = Kind::none;
    TicketFormat format;
    std::optional<PrinterStation> caisse;
    bool reachable = false;
};

// Leaves reachable false when no device answers, with caisse still filled in if there is one. The
// receipts rely on that pair: no device and no station gives noStation, a station without a device
// gives notConnected.
QCoro::Task<ReceiptRoute> receiptRoute(const PrinterDevices& printers, PrinterConfigStore stations) {
    ReceiptRoute r;
    stations.ensureMigrated();
    auto asking = TerminalPrinters::deviceKind();
    r.kind = co_await asking;
    r.caisse = stations.caisseStation();
    // A terminal counts as reachable without a connection attempt; a caisse station, if set, still
    // decides the paper and code page.
    if (r.kind != Kind::none) {
        r.format = r.caisse ? ticketFormatFromStation(*r.caisse) : TicketFormat();
        r.reachable = true;
        co_return r;
    }
    std::optional<PrinterDevice> device;
    try {
        auto connecting = PrinterIo::connectDefaultPrinter(printers, stations);
        device = co_await connecting;
    } catch (const std::exception& e) {
        qWarning().noquote() << "receipt: connection failed" << e.what();
    }
    if (!device) co_return r;
    r.reachable = true;
    r.format = r.caisse ? ticketFormatFromStation(*r.caisse) : TicketFormat(paperSizeFromPrinter(*device));
    co_return r;
}

// Prefers the shop's stored document, read by the id in the order's map, over the copy carried by
// the order, which serves when that document does not exist. An exception from the read goes on to
// the caller.
QCoro::Task<Boutique> orderShop(docdb::Database db, WriteGuardService& guard, Commande c) {
    const QString id = records::textForm(c.boutiqueMap.value(QStringLiteral("id"))).value_or(QString());
    auto reading = getDocOfflineSafe(guard, Boutique::find(db, id));
    const docdb::DocumentSnapshot snap = co_await reading;
    if (snap.exists()) co_return Boutique::fromJson(id, snap.data());
    co_return c.boutique;
}

}  // namespace

QString failureText(const std::exception& e) { return printErrorPrefix + errorText(e); }

QCoro::Task<void> printBonCommandeThermal(PrintSources sources, PrintFeedback& feedback, PurchaseOrderTicket bc) {
    // Both callbacks capture copies, so the order's data stays alive while printDocument is
    // suspended; at most one of the two runs, according to the device kind.
    auto printing = printDocument(sources.printers, sources.stations(), feedback,
                                  [sources, bc](TicketFormat p) { return DocumentTickets::createBonCommandeReceip(sources, bc, p); },
                                  [sources, bc] { return NyxForms::printBonCommandeWithNyx(sources, bc); },
                                  QStringLiteral("Bon de commande imprime avec succes"));
    co_await printing;
}

QCoro::Task<void> printBonLivraisonThermal(PrintSources sources, PrintFeedback& feedback, Commande c) {
    auto printing = printDocument(sources.printers, sources.stations(), feedback,
                                  [sources, c](TicketFormat p) { return DocumentTickets::createBonLivraisonReceip(sources, c, p); },
                                  [sources, c] { return NyxForms::printBonLivraisonWithNyx(sources, c); },
                                  QStringLiteral("Bon de livraison imprime avec succes"));
    co_await printing;
}

QCoro::Task<void> printBonExpeditionCargo(PrintSources sources, PrintFeedback& feedback, Commande c) {
    // All that a Nyx terminal prints of this document: for order number 42, "Bon expedition cargo
    // - 42". Other devices get the full ticket.
    const QString line = QStringLiteral("Bon expedition cargo - ") + c.numeroCommande;
    auto printing = printDocument(sources.printers, sources.stations(), feedback,
                                  [c, db = sources.db, &guard = sources.guard](TicketFormat p) { return DocumentTickets::createBonExpeditionReceip(db, guard, c, p); },
                                  [line, &nyx = sources.printers.nyx()] { return NyxPrinter::printText(nyx, line); },
                                  QStringLiteral("Bon d'expedition imprime avec succes"));
    co_await printing;
}

QCoro::Task<PrintOutcome> printPaymentReceipt(PrintSources sources, Commande c, docdb::Map paiement, qsizetype paymentIndex) {
    auto routing = receiptRoute(sources.printers, sources.stations());
    const ReceiptRoute r = co_await routing;
    if (!r.reachable) co_return r.caisse ? PrintOutcome::notConnected : PrintOutcome::noStation;
    auto shopReading = orderShop(sources.db, sources.guard, c);
    const Boutique shop = co_await shopReading;
    ReceiptTicket::Options o;
    o.paiement = paiement;
    o.paymentIndex = paymentIndex;
    // Built before the branches, so a failed build is thrown before anything is sent, on a Nyx
    // terminal too.
    auto building = ReceiptTicket::createReceip(sources, c, r.format, o);
    const QByteArray bytes = co_await building;
    // A plain device's outcome is passed on as it comes. For a terminal the code below derives it:
    // an exception gives failed, a normal end gives sent.
    if (r.kind == Kind::none) {
        auto sending = PrinterIo::printEscPosBytes(sources.printers, sources.stations(), bytes, r.caisse);
        co_return co_await sending;
    }
    try {
        if (r.kind == Kind::nyx) {
            auto printing = NyxForms::printPaymentReceiptNyx(sources, shop, c, paiement, paymentIndex);
            co_await printing;
        } else {
            auto sending = PrinterIo::sendToSunmi(sources.printers, bytes);
            co_await sending;
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "payment receipt not printed" << c.numeroCommande << e.what();
        co_return PrintOutcome::failed;
    }
    co_return PrintOutcome::sent;
}

QCoro::Task<PrintOutcome> printCompteClientRecuThermal(PrintSources sources, Boutique boutique, MouvementCompteClient m) {
    auto routing = receiptRoute(sources.printers, sources.stations());
    const ReceiptRoute r = co_await routing;
    if (!r.reachable) co_return r.caisse ? PrintOutcome::notConnected : PrintOutcome::noStation;
    auto building = AccountReceiptTicket::createCompteClientRecuBytes(sources, boutique, m, r.format);
    const QByteArray bytes = co_await building;
    // Unlike in printPaymentReceipt, the terminal prints are not wrapped, so their exceptions
    // reach the caller and getting to the last line means sent.
    if (r.kind == Kind::nyx) {
        auto printing = NyxForms::printCompteClientRecuNyx(sources.printers.nyx(), boutique, m);
        co_await printing;
    } else if (r.kind == Kind::sunmi) {
        auto sending = PrinterIo::sendToSunmi(sources.printers, bytes);
        co_await sending;
    } else {
        auto sending = PrinterIo::printEscPosBytes(sources.printers, sources.stations(), bytes, r.caisse);
        co_return co_await sending;
    }
    co_return PrintOutcome::sent;
}

}  // namespace DocumentPrintEntryPoints
