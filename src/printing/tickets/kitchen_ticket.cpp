/*
 * Builds the kitchen's ESC/POS ticket as one byte array. It walks the order's lines, asks the
 * ledger how much of a kitchen line is still unsent and lays out a row for a positive remainder;
 * header, barcode, footer and cut follow only when there is a row. The ledger is only read here:
 * until KitchenLedger::markCuisineLinesAsPrinted records the print, another call gives the same
 * quantities again.
 */
#include "printing/tickets/kitchen_ticket.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "orders/panier_keys.h"
#include "printing/tickets/kitchen_ledger.h"
#include "printing/tickets/storefront_fulfillment.h"
#include "printing/tickets/ticket_header.h"
#include "printing/tickets/ticket_kit.h"
#include "session/boutique_keys.h"

namespace KitchenTicket {

using EscPos::Style;

bool isKitchenLine(const docdb::Value& line) {
    if (!line.isMap()) return false;
    const docdb::Value produit = line.toMap().value(CommandeKeys::produit);
    return produit.isMap() && records::isExactlyTrue(produit.toMap(), ProduitKeys::passageCuisine);
}

QCoro::Task<QByteArray> generateCuisineTicket(PrintSources sources, Commande c, TicketFormat format,
                                              std::optional<QSet<int>> lineIndices) {
    EscPos::Generator g(format.paper, format.codePage);
    QByteArray rows;
    int printed = 0;
    for (int i = 0; i < int(c.lignes.size()); ++i) {
        if (lineIndices && !lineIndices->contains(i)) continue;
        if (!isKitchenLine(c.lignes[size_t(i)])) continue;
        const docdb::Map& line = c.lignes[size_t(i)].toMap();
        const docdb::Map produit = line.value(CommandeKeys::produit).toMap();
        const qint64 quantite = records::intOr(line, CommandeKeys::quantite, 0);
        const QString note = records::textOr(produit, PanierKeys::note, QString());
        // With 5 ordered and 3 already in the ledger this gives 2, and the row says "x 2".
        auto counting = KitchenLedger::quantityToPrint(sources.db, sources.guard, c.boutique.id, c.numeroCommande, i, quantite);
        const qint64 toPrint = co_await counting;
        if (toPrint <= 0) continue;
        const QString nom = records::textForm(produit.value(ProduitKeys::nom)).value_or(QString());
        // The widths 8 and 4 add up to 12, as do the 6 and 6 of the heading row below.
        rows += g.row({{TicketKit::clean(nom + QStringLiteral(" x ") + QString::number(toPrint)), 8, Style::plain()},
                       {TicketKit::clean(note), 4, Style::right()}});
        ++printed;
    }
    if (printed == 0) co_return QByteArray();

    // The header is built after the rows but goes before them, so that the reset is the first
    // thing the printer receives.
    EscPos::Generator head(format.paper, format.codePage);
    QByteArray b = head.reset();
    b += head.text(TicketKit::clean(records::textForm(c.boutiqueMap.value(BoutiqueKeys::nom)).value_or(QString())), Style::title());
    b += head.rule(true);
    b += head.text(QStringLiteral("TICKET DE CUISINE"), Style::centred());
    b += head.rule();
    b += head.text(QStringLiteral("Date: ") + TicketKit::dateTime(c.dateCommande));
    b += head.text(TicketKit::clean(QStringLiteral("Caissier(e): ") + StorefrontFulfillment::commandeCashierLabel(c)));
    if (StorefrontFulfillment::isStorefrontCommande(c)) b += head.text(TicketKit::clean(AppTranslations::tr(QStringLiteral("online_order"))));
    b += head.rule();
    b += TicketHeader::customer(head, c, ClientKeys::nom, ClientKeys::telephone);
    b += TicketHeader::serviceBlocks(head, c);
    b += head.row({{QStringLiteral("Article"), 6, Style::plain()}, {QStringLiteral("Note"), 6, Style::right()}});
    b += head.rule();
    // The rows were laid out in plain style, which is where the header leaves the printer.
    b += rows;
    b += head.rule(true, 1);
    b += TicketKit::appendEscPosImage(head, TicketKit::orderBarcode(c.numeroCommande));
    // printed counts rows, not pieces: a single line of 10 pieces counts as 1 and gets this extra
    // rule.
    if (printed < 3) b += head.rule(true, 3);
    b += TicketKit::footer(head, sources.productWebAddress);
    b += head.cut();
    co_return b;
}

}  // namespace KitchenTicket
