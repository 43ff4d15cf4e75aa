/*
 * Builds the bytes of one receipt from top to bottom and returns them without sending anything.
 * createReceip first loads the shop, then takes one of three forms: the kitchen ticket behind a
 * logo, the receipt of a single payment, or the sale receipt. The last two share their layout and
 * differ in the title, the date and the totals. Each order line is read once into a
 * ReceiptTotals::Line, printed as a row, and kept so that the totals are worked out from the same
 * lines.
 */
#include "printing/tickets/receipt_ticket.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/boutique_pressing.h"
#include "orders/client_keys.h"
#include "printing/tickets/kitchen_ticket.h"
#include "printing/tickets/receipt_totals.h"
#include "printing/tickets/storefront_fulfillment.h"
#include "printing/tickets/ticket_header.h"
#include "printing/tickets/ticket_kit.h"
#include "sale/paiement_page_rules.h"
#include "sale/payment_helpers.h"
#include "session/boutique_keys.h"

namespace ReceiptTicket {

using EscPos::Style;
using TicketKit::clean;

// The order, format and options are taken by value because the coroutine suspends at its first
// read, and references to a caller's temporaries could be gone when it resumes. The copy of
// sources still refers to the clock, the guard and the other services, which must outlive the
// task.
QCoro::Task<QByteArray> createReceip(PrintSources sources, Commande c, TicketFormat format, Options options) {
    auto loading = TicketKit::readShopAndDeliveryStatus(sources.db, sources.guard, c.boutiqueMap);
    const TicketKit::ShopAndDeliveryStatus src = co_await loading;
    // A reference into src, which lives in the coroutine until the end.
    const Boutique& shop = src.source.shop;
    EscPos::Generator g(format.paper, format.codePage);

    if (options.cuisineOnly) {
        bool anyKitchen = false;
        for (const docdb::Value& line : c.lignes) anyKitchen = anyKitchen || KitchenTicket::isKitchenLine(line);
        // An empty array is the sign for "nothing to print", and printKitchen tests for it before
        // sending.
        if (!shop.isHospitality() || !anyKitchen) co_return QByteArray();
        auto building = KitchenTicket::generateCuisineTicket(sources, c, format);
        const QByteArray kitchen = co_await building;
        // Checked before the logo is added, since a logo in front of an empty ticket would no
        // longer be empty and would go to the printer.
        if (kitchen.isEmpty()) co_return QByteArray();
        // The logo goes before the kitchen ticket's own reset.
        QByteArray b = g.reset();
        b += TicketKit::appendEscPosImage(g, TicketKit::decodeLogoForPrint(src.source.logo));
        co_return b + kitchen;
    }

    const bool paymentReceipt = options.paiement.has_value();
    // Name, telephone and address come from the shop copy kept in the order, while the merchant
    // code, currency and kind come from the shop loaded above. Only the address may be missing; it
    // then becomes empty text.
    const QString nom = records::requiredText(c.boutiqueMap, BoutiqueKeys::nom);
    const QString telephone = records::requiredText(c.boutiqueMap, BoutiqueKeys::telephone);
    const QString adresse = records::textOr(c.boutiqueMap, BoutiqueKeys::adresse, QString());

    QByteArray b = g.reset();
    if (options.pictures) b += TicketKit::appendEscPosImage(g, TicketKit::decodeLogoForPrint(src.source.logo));
    b += g.text(clean(nom), Style::title());
    b += g.rule(true);
    b += g.text(telephone, Style::centred());
    b += g.text(clean(adresse), Style::centred());
    // A code made only of spaces is empty after trimming and prints no line.
    if (const QString code = shop.codeMarchand.value_or(QString()).trimmed(); !code.isEmpty())
        b += g.text(clean(QStringLiteral("Code marchand: ") + code), Style::centred());
    b += g.rule();
    if (paymentReceipt) {
        b += g.text(clean(AppTranslations::tr(QStringLiteral("payment_receipt_title"))), Style::heading());
        b += g.rule();
        b += g.text(clean(AppTranslations::tr(QStringLiteral("payment_date"))) + QStringLiteral(": ") +
                    TicketKit::dateTime(ReceiptTotals::paymentDate(*options.paiement, sources.clock)));
        b += g.text(clean(AppTranslations::tr(QStringLiteral("number"))) + QStringLiteral(": ") + c.numeroCommande);
    } else {
        b += g.text(QStringLiteral("Date: ") + TicketKit::dateTime(c.dateCommande));
    }
    b += g.text(clean(QStringLiteral("Caissier(e): ") + StorefrontFulfillment::commandeCashierLabel(c)));
    if (StorefrontFulfillment::isStorefrontCommande(c)) b += g.text(clean(AppTranslations::tr(QStringLiteral("online_order"))));
    b += g.rule();
    // The shop's kind, read from its label once for the whole receipt.
    const std::optional<BoutiqueType> kind = shop.boutiqueType();
    // An empty kind compares unequal to every value, so a shop whose kind is not recognised gets
    // the plain retail layout. This flag also selects how prices are read and whether the notes
    // are listed.
    const bool hospitality = kind == BoutiqueType::restauration || kind == BoutiqueType::cafeBar;
    const bool delivery = kind == BoutiqueType::entrepriseLivraison;
    // A delivery company's receipt names the recipient where the others name the client.
    b += TicketHeader::customer(g, c, delivery ? ClientKeys::nomDestinataire : ClientKeys::nom,
                                delivery ? ClientKeys::telephoneDestinataire : ClientKeys::telephone);
    if (c.paysProvenance) {
        b += g.text(clean(QStringLiteral("Provenance: ") + *c.paysProvenance));
        b += g.rule();
    }
    if (src.showDeliveryStatus) {
        b += g.text(clean(QStringLiteral("Statut: ") + (c.status ? QStringLiteral("Livré") : QStringLiteral("Non livré"))));
        b += g.rule();
    }
    b += TicketHeader::serviceBlocks(g, c);
    if (kind == BoutiqueType::pressingBlanchisserie) {
        b += g.text(clean(AppTranslations::tr(QStringLiteral("pressing_update_status")) + QStringLiteral(": ") +
                          BoutiquePressing::statutPressingLabel(c.statutPressing)));
        if (const std::optional<QString> pickUp = BoutiquePressing::formatDateRecuperationPrevue(c))
            b += g.text(clean(AppTranslations::tr(QStringLiteral("pressing_pickup_date")) + QStringLiteral(": ") + *pickUp));
        b += g.rule();
    }

    // The lines, and the notes typed on them.
    b += g.row({{QStringLiteral("Article"), 6, Style::plain()}, {QStringLiteral("Prix"), 6, Style::right()}});
    b += g.rule();
    QList<std::pair<QString, QString>> notes;
    std::vector<ReceiptTotals::Line> lines;
    lines.reserve(c.lignes.size());
    // One row's columns for all the lines, each written straight onto the receipt.
    QList<EscPos::Column> lineRow{{QString(), 8, Style::plain()}, {QString(), 4, Style::right()}};
    // An estimate to avoid regrowing: one row per line plus 16 for the rest, each with 4 bytes
    // over the text width. Ten lines at 48 characters reserve 26 x 52 = 1352 bytes. A low estimate
    // costs a reallocation, not a wrong receipt.
    b.reserve(b.size() + (c.lignes.size() + 16) * (g.charsPerLine() + 4));
    const TicketKit::MoneyText money(shop.devise, g.page());
    static const QString times = QStringLiteral(" x ");
    for (const docdb::Value& lineValue : c.lignes) {
        // An entry that is not a map is left out of both the printed rows and the lines given to
        // the totals, so the two agree.
        if (!lineValue.isMap()) continue;
        const ReceiptTotals::Line& line = lines.emplace_back(ReceiptTotals::readLine(lineValue.toMap(), hospitality, c.commandeEnGros));
        // The cells' texts rewritten in the room of the line before. The label is folded piece
        // by piece: the same as the whole label folded.
        QString& label = lineRow[0].text;
        // Emptied with resize(0) because clear() would give up the buffer that the next label can
        // reuse.
        label.resize(0);
        TicketKit::appendClean(label, line.nom);
        // On 58 mm paper the label is the name alone; wider paper adds the quantity, as in "Savon
        // x 2".
        if (format.paper != PaperSize::mm58) {
            label += times;
            TicketKit::appendClean(label, line.quantiteText);
        }
        QString& amount = lineRow[1].text;
        amount.resize(0);
        money.appendTo(amount, line.montant, false);
        // label and amount refer to the two cells of lineRow, so this writes the texts just set.
        // Adding columns to lineRow inside the loop could leave both references dangling.
        g.appendRow(b, lineRow);
        // The list shares the label's text until the next line changes it; QString then detaches,
        // so the noted label stays as it was.
        if (line.note) notes.append({label, *line.note});
    }
    // Hospitality shops do not get this list, even when lines carry notes.
    if (!notes.isEmpty() && !hospitality) {
        b += g.rule();
        b += g.row({{QStringLiteral("Article"), 6, Style::plain()}, {QStringLiteral("Notes"), 6, Style::right()}});
        b += g.rule();
        for (const auto& [label, note] : notes) b += g.row({{label, 8, Style::plain()}, {note, 4, Style::right()}});
    }
    b += g.rule();
    // Receives the lines read above, because the gross total and the net to pay are summed from
    // them.
    b += ReceiptTotals::totals(g, c, shop, options.paiement, options.paymentIndex, lines);
    b += g.rule(true, 1);
    if (options.pictures) b += TicketKit::appendEscPosImage(g, TicketKit::orderBarcode(c.numeroCommande));
    b += g.text(QStringLiteral("Merci"), Style::centred());
    // The count is of all stored entries, including any skipped above for not being a map.
    if (c.lignes.size() < 3) b += g.rule(true, 3);
    b += TicketKit::footer(g, sources.productWebAddress);
    b += g.cut();
    co_return b;
}

}  // namespace ReceiptTicket
