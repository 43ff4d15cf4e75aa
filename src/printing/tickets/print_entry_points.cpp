/*
 * Prints a stored order as a sale receipt or as kitchen tickets, picking the printer from the
 * configured stations and the kind of terminal. printPOSReceipt reads the order and its shop
 * again, then either prints the receipt itself or hands over to printKitchen. printKitchen holds a
 * queue lease from choosing the printer until the ledger is marked. printCuisineTicketsRouted only
 * reports which line positions were sent; marking them in the ledger is left to its caller.
 */
#include "printing/tickets/print_entry_points.h"

#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "printing/device_queue.h"
#include "printing/printer_config_store.h"
#include "printing/printer_devices.h"
#include "printing/terminal_printer.h"
#include "printing/tickets/kitchen_ledger.h"
#include "printing/tickets/kitchen_ticket.h"
#include "printing/tickets/nyx_forms.h"
#include "printing/tickets/receipt_ticket.h"

#include <QDebug>

namespace PrintEntryPoints {

namespace {

// Kitchen prints of one order wait for each other, so that two of them never both send the
// lines the ledger does not hold yet.
DeviceQueue& kitchenQueue() {
    // One queue for the whole process, built on first use. Prints can only wait for each other if
    // they all ask the same queue.
    static DeviceQueue q;
    return q;
}

QCoro::Task<Boutique> storedShop(docdb::Database db, WriteGuardService& guard, Commande c) {
    // The shop as stored now is preferred; the copy carried by the order serves when no such
    // document exists. A read that throws passes through to the caller.
    const QString id = records::textForm(c.boutiqueMap.value(QStringLiteral("id"))).value_or(QString());
    auto reading = getDocOfflineSafe(guard, Boutique::find(db, id));
    const docdb::DocumentSnapshot snap = co_await reading;
    if (snap.exists()) co_return Boutique::fromJson(id, snap.data());
    co_return c.boutique;
}

bool hasKitchenLine(const Commande& c) {
    return std::any_of(c.lignes.begin(), c.lignes.end(), [](const docdb::Value& l) { return KitchenTicket::isKitchenLine(l); });
}

// Positions are indices into c.lignes, with the other lines left out: kitchen lines first and
// third of three give {0, 2}. The ledger is marked with these same positions.
QSet<int> kitchenLines(const Commande& c) {
    QSet<int> all;
    for (int i = 0; i < int(c.lignes.size()); ++i)
        if (KitchenTicket::isKitchenLine(c.lignes[size_t(i)])) all.insert(i);
    return all;
}

// Tries one way only, in this order: the kitchen stations, the Nyx form, then the kitchen-only
// receipt on the caisse station or the Sunmi printer. If none applies, sent stays empty and the
// ledger is not touched.
QCoro::Task<void> printKitchen(PrintSources sources, Boutique shop, Commande order, TerminalPrinters::Kind terminal) {
    if (!shop.isHospitality() || !hasKitchenLine(order)) co_return;
    // The key joins shop and order number, as in "kitchen|s1|12", so equal order numbers in two
    // shops stay apart.
    auto leasing = kitchenQueue().acquire(QStringLiteral("kitchen|") + shop.id + QLatin1Char('|') + order.numeroCommande);
    // The lease is a local of the whole coroutine, so it also covers the ledger write at the end.
    // Giving it up after printing would let a waiting print see these lines as still unprinted and
    // send them twice.
    DeviceQueue::Lease lease = co_await leasing;
    const PrinterConfigStore stations = sources.stations();
    QSet<int> sent;
    try {
        if (!stations.kitchenStations().isEmpty()) {
            auto routing = printCuisineTicketsRouted(sources, shop, order);
            sent = (co_await routing).sentLines;
        } else if (terminal == TerminalPrinters::Kind::nyx) {
            auto printing = NyxForms::printNyxCuisineTicket(sources, order);
            // The Nyx form is one ticket, so either every kitchen line counts as sent or none
            // does.
            if (co_await printing) sent = kitchenLines(order);
        } else if (const std::optional<PrinterStation> caisse = stations.caisseStation();
                   caisse || terminal == TerminalPrinters::Kind::sunmi) {
            ReceiptTicket::Options o;
            o.cuisineOnly = true;
            auto building = ReceiptTicket::createReceip(sources, order, caisse ? ticketFormatFromStation(*caisse) : TicketFormat(), o);
            const QByteArray bytes = co_await building;
            // Empty bytes mean there is no kitchen ticket to make: nothing is sent and nothing
            // recorded.
            if (!bytes.isEmpty()) {
                auto printing = PrinterIo::printEscPosBytes(sources.printers, stations, bytes, caisse);
                if (co_await printing == PrintOutcome::sent) sent = kitchenLines(order);
            }
        }
    } catch (const std::exception& e) {
        // A failed build or send records nothing: the next print carries the lines again.
        qWarning().noquote() << "kitchen print failed" << order.numeroCommande << e.what();
        co_return;
    }
    // Only what a printer took is recorded; with no printer nothing is, and the lines go next time.
    if (!sent.isEmpty() && !order.id.isEmpty()) {
        auto recording = KitchenLedger::markCuisineLinesAsPrinted(sources.db, sources.guard, sources.clock, order, sent);
        co_await recording;
    }
}

}  // namespace

QCoro::Task<RoutedOutcome> printCuisineTicketsRouted(PrintSources sources, Boutique boutique, Commande commande) {
    RoutedOutcome out;
    const PrinterConfigStore stations = sources.stations();
    const PrinterConfigStore::LineGroups groups = stations.groupCuisineLineIndices(commande.lignes);
    // Leaves before asking for the device kind: without a line for a station there is nothing to
    // print on a Nyx terminal either.
    if (groups.empty()) co_return out;
    auto asking = TerminalPrinters::deviceKind();
    // A Nyx terminal prints one kitchen ticket of every line, whatever the stations.
    if (co_await asking == TerminalPrinters::Kind::nyx) {
        if (!boutique.isHospitality() || !hasKitchenLine(commande)) co_return out;
        auto printing = NyxForms::printNyxCuisineTicket(sources, commande);
        if (co_await printing) out.sentLines = kitchenLines(commande);
        co_return out;
    }
    for (const auto& [stationId, lines] : groups) {
        const std::optional<PrinterStation> station = stations.getById(stationId);
        // The lines of a station id that no longer resolves are not reported as sent.
        if (!station) continue;
        const QSet<int> positions(lines.begin(), lines.end());
        auto building = KitchenTicket::generateCuisineTicket(sources, commande, ticketFormatFromStation(*station), positions);
        const QByteArray bytes = co_await building;
        if (bytes.isEmpty()) continue;
        auto printing = PrinterIo::printEscPosBytes(sources.printers, stations, bytes, *station);
        if (co_await printing == PrintOutcome::sent) out.sentLines.unite(positions);
    }
    co_return out;
}

QCoro::Task<void> printPOSReceipt(PrintSources sources, Commande commande, bool cuisineOnly) {
    const PrinterConfigStore stations = sources.stations();
    // Must come before the first station read, both the caisse lookup below and the kitchen
    // stations that printKitchen reads from the same store.
    stations.ensureMigrated();
    auto asking = TerminalPrinters::deviceKind();
    const TerminalPrinters::Kind terminal = co_await asking;
    // The order passed in serves only to find the stored one. Everything printed comes from that
    // stored order, and if it is not found nothing is printed.
    auto rereading = Commande::getByCommandNumber(sources.db, sources.clock, commande.boutique, commande.numeroCommande, commande.id);
    const std::optional<Commande> stored = co_await rereading;
    if (!stored) co_return;
    auto shopReading = storedShop(sources.db, sources.guard, *stored);
    const Boutique shop = co_await shopReading;
    if (cuisineOnly) {
        auto kitchen = printKitchen(sources, shop, *stored, terminal);
        co_await kitchen;
        co_return;
    }
    const std::optional<PrinterStation> caisse = stations.caisseStation();
    try {
        // Without a caisse station this default holds only until a connected printer tells its
        // paper size below; a Sunmi terminal keeps it.
        TicketFormat format = caisse ? ticketFormatFromStation(*caisse) : TicketFormat();
        if (terminal == TerminalPrinters::Kind::nyx) {
            auto printing = NyxForms::printWithNyx(sources, shop, *stored, false);
            co_await printing;
            co_return;
        }
        // An ordinary device needs a connected printer before the receipt is worth building;
        // without one the print ends quietly. A configured caisse station's format wins over the
        // paper size of the printer found.
        if (terminal == TerminalPrinters::Kind::none) {
            auto connecting = PrinterIo::connectDefaultPrinter(sources.printers, stations);
            const std::optional<PrinterDevice> device = co_await connecting;
            if (!device) co_return;
            if (!caisse) format = paperSizeFromPrinter(*device);
        }
        auto building = ReceiptTicket::createReceip(sources, *stored, format);
        const QByteArray bytes = co_await building;
        // On a Sunmi terminal its own printer takes them.
        auto printing = PrinterIo::printEscPosBytes(sources.printers, stations, bytes, caisse);
        // The outcome is dropped on purpose of the flow: a receipt has no ledger, so nothing
        // depends on whether it was sent.
        co_await printing;
    } catch (const std::exception& e) {
        qWarning().noquote() << "receipt print failed" << stored->numeroCommande << e.what();
    }
}

}  // namespace PrintEntryPoints
