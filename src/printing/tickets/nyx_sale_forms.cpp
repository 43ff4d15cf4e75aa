/*
 * Prints the sale receipt, kitchen ticket and payment receipt on a Nyx terminal, and holds the
 * text, blank line and logo helpers that the other Nyx documents share. printWithNyx chooses
 * between receipt and kitchen ticket; the forms then send their content in awaited calls, so the
 * order of the awaits is the order on paper. Errors in the receipt and the kitchen ticket are
 * caught and logged, and printNyxCuisineTicket also reports them as false; the payment receipt
 * lets them through. The kitchen ticket reads the ledger but records nothing in it.
 */
#include "printing/tickets/nyx_forms.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/percent_text.h"
#include "foundation/record_fields.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "orders/panier_keys.h"
#include "printing/printer_devices.h"
#include "printing/tickets/kitchen_ledger.h"
#include "printing/tickets/kitchen_ticket.h"
#include "printing/tickets/receipt_totals.h"
#include "printing/tickets/storefront_fulfillment.h"
#include "printing/tickets/ticket_header.h"
#include "printing/tickets/ticket_kit.h"
#include "sale/paiement_page_rules.h"
#include "sale/payment_helpers.h"
#include "session/boutique_keys.h"
#include "session/section_keys.h"
#include "session/utilisateur_keys.h"

#include <QBuffer>
#include <QDebug>

namespace NyxForms {

using TicketKit::clean;

namespace {

QString saleMoney(qint64 amount, const QString& devise) { return Money::moneyFormat(docdb::Value(amount), devise, true); }

QCoro::Task<void> feeds(NyxPrinterPlatform& nyx, int n) {
    auto t = NyxPrinter::printText(nyx, QString(n, QLatin1Char('\n')));
    co_await t;
}

// Two views of the shop are used: name, telephone, address, VAT rate and currency come from the
// copy kept in the order, while the merchant code and the hospitality test come from the shop
// passed in.
QCoro::Task<void> saleReceipt(PrintSources sources, Boutique shop, Commande c) {
    NyxPrinterPlatform& nyx = sources.printers.nyx();
    // shopLogo deals with its own errors, so a shop that cannot be read costs the receipt its logo
    // and nothing else.
    auto logo = shopLogo(nyx, sources.db, sources.guard, c.boutiqueMap);
    co_await logo;
    const QString devise = c.boutique.devise;
    const QString nom = TicketHeader::field(c.boutiqueMap, BoutiqueKeys::nom);
    const QString telephone = TicketHeader::field(c.boutiqueMap, BoutiqueKeys::telephone);
    const QString adresse = TicketHeader::field(c.boutiqueMap, BoutiqueKeys::adresse);
    QList<std::tuple<QString, int, NyxAlign>> head{
        {clean(nom), 32, NyxAlign::center},
        {telephone, 24, NyxAlign::center},
        {clean(adresse), 24, NyxAlign::center}};
    // A merchant code that is missing or made only of spaces adds no row.
    if (const QString code = shop.codeMarchand.value_or(QString()).trimmed(); !code.isEmpty())
        head.append({clean(QStringLiteral("Code marchand: ") + code), 24, NyxAlign::center});
    head.append({QStringLiteral("Date: ") + TicketKit::dateTime(c.dateCommande), 24, NyxAlign::left});
    head.append({clean(QStringLiteral("Caissier(e): ") + StorefrontFulfillment::commandeCashierLabel(c)), 24, NyxAlign::left});
    if (c.client) {
        head.append({clean(QStringLiteral("Client: ") + TicketHeader::field(c.client, ClientKeys::nom)), 24, NyxAlign::left});
        head.append({QStringLiteral("Telephone: ") + TicketHeader::field(c.client, ClientKeys::telephone), 24, NyxAlign::left});
        head.append({clean(QStringLiteral("Adresse: ") + TicketHeader::field(c.client, ClientKeys::adresse)), 24, NyxAlign::left});
    }
    for (const auto& [text, size, align] : head) {
        auto t = say(nyx, text, size, align);
        co_await t;
    }
    auto gap = blank(nyx);
    co_await gap;
    auto articles = say(nyx, QStringLiteral("Articles"));
    co_await articles;

    // Notes are set aside while the articles are printed, because they come out together below the
    // last article.
    QList<std::pair<QString, QString>> notes;
    std::vector<ReceiptTotals::Line> lines;
    for (const docdb::Value& value : c.lignes) {
        // A value that is not a map is neither printed nor added to lines, so retailRows does not
        // get it either.
        if (!value.isMap()) continue;
        const ReceiptTotals::Line line = ReceiptTotals::readLine(value.toMap(), shop.isHospitality(), c.commandeEnGros);
        lines.push_back(line);
        const QString label = clean(line.nom + QStringLiteral(" x ") + line.quantiteText);
        auto t = say(nyx, label + QStringLiteral(": ") + saleMoney(line.montant, devise));
        co_await t;
        if (line.note) notes.append({label, *line.note});
    }
    // A hospitality shop's receipt leaves the notes out, though they were gathered above; its
    // kitchen ticket prints them with the dishes.
    if (!notes.isEmpty() && !shop.isHospitality()) {
        auto g2 = blank(nyx);
        co_await g2;
        auto title = say(nyx, QStringLiteral("Notes des articles"), 24, NyxAlign::center);
        co_await title;
        for (const auto& [label, note] : notes) {
            auto l = say(nyx, label + QLatin1Char(':'));
            co_await l;
            auto n = say(nyx, note);
            co_await n;
        }
    }
    auto lf = NyxPrinter::printText(nyx, QStringLiteral("\n"));
    co_await lf;

    // Every shop gets the full totals here, hospitality included.
    QStringList totals;
    // The rate only fills in the percentage shown in the label. The tax amount itself comes with
    // the row from retailRows, and a rate that is not a number is shown as 0.
    const docdb::Value tva = c.boutiqueMap.value(BoutiqueKeys::tva);
    // retailRows decides which rows appear and in what order; the switch only gives them their
    // wording. A new kind of row needs a case here, or it is left off the receipt.
    for (const ReceiptTotals::Row& r : ReceiptTotals::retailRows(c, lines)) {
        using Row = ReceiptTotals::Row;
        switch (r.kind) {
        case Row::brut: totals << clean(QStringLiteral("Total brut (prix originaux)")) + QStringLiteral("\t\t\t") + saleMoney(r.amount, devise); break;
        case Row::ht: totals << QStringLiteral("Total HT: ") + saleMoney(r.amount, devise); break;
        case Row::tva:
            totals << QStringLiteral("TVA (") + Money::formatPercent(PaiementPageRules::tauxPercent(tva.isNumber() ? tva.toDouble() : 0.0), 2) +
                          QStringLiteral("): ") + saleMoney(r.amount, devise);
            break;
        case Row::ttc: totals << QStringLiteral("Total TTC: ") + saleMoney(r.amount, devise); break;
        case Row::remise: totals << QStringLiteral("Remise: -") + saleMoney(r.amount, devise); break;
        case Row::netHt: totals << QStringLiteral("Net HT: ") + saleMoney(r.amount, devise); break;
        case Row::rembourse: totals << clean(tr("retour_def_refunded_label")) + QStringLiteral(": -") + saleMoney(r.amount, devise); break;
        case Row::net: totals << QStringLiteral("Net a payer: ") + saleMoney(r.amount, devise); break;
        }
    }
    const qint64 refunded = c.montantRembourseSav();
    // What was paid is shown less the after-sales refunds, and not below 0: 10000 paid with 3000
    // refunded shows 7000, while 12000 refunded would show 0 and not -2000.
    totals << QStringLiteral("Payé: ") + saleMoney(std::max<qint64>(0, c.montantPayer - refunded), devise);
    if (c.credit > 0) totals << QStringLiteral("Reste à payer: ") + saleMoney(c.credit, devise);
    for (const QString& line : totals) {
        auto t = say(nyx, line, 26);
        co_await t;
    }
    auto code = NyxPrinter::printBarcode(nyx, c.numeroCommande, 50);
    co_await code;
    auto merci = say(nyx, QStringLiteral("Merci"), 24, NyxAlign::center);
    co_await merci;
    auto foot = say(nyx, TicketKit::footerText(sources.productWebAddress), 24, NyxAlign::center);
    co_await foot;
    auto end = feeds(nyx, 5);
    co_await end;
}

// The quantity as text read as a whole number: "2" is 2, "1.5" or "2.0" is 0.
qint64 wholeQuantity(const docdb::Map& line) {
    bool ok = false;
    const qint64 q = records::textForm(line.value(CommandeKeys::quantite)).value_or(QString()).toLongLong(&ok);
    // toLongLong also fails on a missing quantity, which reads as empty text, and on a number
    // beyond 64 bits; both count as 0 as well.
    return ok ? q : 0;
}

// The ledger is asked about the whole order before the first printer call. A reading that throws
// therefore leaves no half ticket, and an order with nothing new does not touch the printer.
QCoro::Task<void> kitchenTicket(PrintSources sources, Commande c) {
    NyxPrinterPlatform& nyx = sources.printers.nyx();
    struct Row {
        QString label;
        QString note;
    };
    QList<Row> rows;
    // The index counts the order's lines including those not meant for the kitchen, since it is
    // part of what identifies a line in the ledger. Counting only kitchen lines would look up
    // another line's prints.
    for (int i = 0; i < int(c.lignes.size()); ++i) {
        const docdb::Value& value = c.lignes[size_t(i)];
        if (!KitchenTicket::isKitchenLine(value)) continue;
        const docdb::Map line = value.toMap();
        // With 4 ordered and 3 already sent the row says "x 1". A quantity that wholeQuantity
        // reads as 0 leaves nothing to send, so that line is skipped.
        auto asking = KitchenLedger::quantityToPrint(sources.db, sources.guard, c.boutique.id, c.numeroCommande, i, wholeQuantity(line));
        const qint64 q = co_await asking;
        if (q <= 0) continue;
        const docdb::Value produit = line.value(CommandeKeys::produit);
        // isKitchenLine has already made sure that the product is a map, so the optional is filled
        // here; it is the form in which TicketHeader::field is given the other records too.
        const std::optional<docdb::Map> p = produit.isMap() ? std::optional<docdb::Map>(produit.toMap()) : std::nullopt;
        rows.append({clean(TicketHeader::field(p, ProduitKeys::nom) + QStringLiteral(" x ") + QString::number(q)),
                     TicketHeader::field(p, PanierKeys::note)});
    }
    // This is a normal return, so printNyxCuisineTicket answers true: having nothing new to send
    // counts as success.
    if (rows.isEmpty()) co_return;
    QList<std::tuple<QString, int, NyxAlign>> head{
        {clean(TicketHeader::field(c.boutiqueMap, BoutiqueKeys::nom)), 32, NyxAlign::center},
        {QStringLiteral("TICKET DE CUISINE"), 26, NyxAlign::center},
        {QStringLiteral("Date: ") + TicketKit::dateTime(c.dateCommande), 24, NyxAlign::left},
        {clean(QStringLiteral("Caissier(e): ") + StorefrontFulfillment::commandeCashierLabel(c)), 24, NyxAlign::left}};
    if (c.client) {
        head.append({clean(QStringLiteral("Client: ") + TicketHeader::field(c.client, ClientKeys::nom)), 24, NyxAlign::left});
        head.append({QStringLiteral("Telephone: ") + TicketHeader::field(c.client, ClientKeys::telephone), 24, NyxAlign::left});
        head.append({clean(QStringLiteral("Adresse: ") + TicketHeader::field(c.client, ClientKeys::adresse)), 24, NyxAlign::left});
    }
    if (c.serveur) head.append({clean(QStringLiteral("Serveur: ") + TicketHeader::field(c.serveur, UtilisateurKeys::nom)), 24, NyxAlign::left});
    if (c.table) {
        head.append({clean(QStringLiteral("Table: ") + TicketHeader::field(c.table, CommandeKeys::tableNom)), 24, NyxAlign::left});
        // The section is a map nested in the table's own. When it is missing or of another type
        // the row is still added, with field working from an empty optional.
        const docdb::Value section = c.table->value(CommandeKeys::tableSection);
        const std::optional<docdb::Map> s = section.isMap() ? std::optional<docdb::Map>(section.toMap()) : std::nullopt;
        head.append({clean(QStringLiteral("Section: ") + TicketHeader::field(s, SectionKeys::nom)), 24, NyxAlign::left});
    }
    for (const auto& [text, size, align] : head) {
        auto t = say(nyx, text, size, align);
        co_await t;
    }
    auto gap = blank(nyx);
    co_await gap;
    for (const Row& row : rows) {
        auto t = say(nyx, row.label);
        co_await t;
        // The note follows its own dish directly, unlike on the sale receipt, where notes are
        // grouped at the end.
        if (!row.note.isEmpty()) {
            auto n = say(nyx, clean(QStringLiteral("Note: ") + row.note));
            co_await n;
        }
    }
    auto code = NyxPrinter::printBarcode(nyx, c.numeroCommande, 150);
    co_await code;
    auto foot = say(nyx, TicketKit::footerText(sources.productWebAddress), 24, NyxAlign::center);
    co_await foot;
    auto end = feeds(nyx, 4);
    co_await end;
}

}  // namespace

QCoro::Task<void> say(NyxPrinterPlatform& nyx, QString text, int size, NyxAlign align, NyxFontStyle style) {
    // Only size, alignment and style are set; the rest of the format keeps the defaults of
    // NyxTextFormat.
    NyxTextFormat f;
    f.textSize = size;
    f.align = align;
    f.style = style;
    auto t = NyxPrinter::printText(nyx, std::move(text), f);
    co_await t;
}

QCoro::Task<void> blank(NyxPrinterPlatform& nyx) {
    auto t = say(nyx, QString(26, QLatin1Char(' ')));
    co_await t;
}

// Encodes the logo within the size limit and prints it. An image that is absent, null, impossible
// to encode or still too large is passed over without a word; only a failing printer call is
// logged.
QCoro::Task<void> safeNyxPrintLogo(NyxPrinterPlatform& nyx, std::optional<QImage> image) {
    if (!image || image->isNull()) co_return;
    const auto png = [](const QImage& img) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        return bytes;
    };
    // The picture is forced into a square whatever its shape, so a 300 x 100 logo comes out
    // stretched in height.
    QByteArray bytes = png(image->scaled(150, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // The limit itself is allowed: 65535 bytes go out as they are, 65536 lead to the smaller size.
    // The second attempt scales the original image again, not the 150 x 150 one, so no quality is
    // lost twice.
    if (bytes.size() > maxLogoBytes) bytes = png(image->scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (bytes.isEmpty() || bytes.size() > maxLogoBytes) co_return;
    // Swallowing the error here lets the texts that follow the logo still be printed.
    try {
        auto t = NyxPrinter::printImage(nyx, bytes);
        co_await t;
    } catch (const std::exception& e) {
        qWarning().noquote() << "terminal logo not printed" << e.what();
    }
}

// The catch is for reading the shop and decoding its logo, as safeNyxPrintLogo handles a failing
// print itself. The caller can thus go on to its texts in either case.
QCoro::Task<void> shopLogo(NyxPrinterPlatform& nyx, docdb::Database db, WriteGuardService& guard, docdb::Map shopCopy) {
    try {
        auto reading = TicketKit::readShop(db, guard, shopCopy);
        const TicketKit::ShopSource src = co_await reading;
        auto printing = safeNyxPrintLogo(nyx, TicketKit::decodeLogoForPrint(src.logo));
        co_await printing;
    } catch (const std::exception& e) {
        qWarning().noquote() << "terminal logo not read" << e.what();
    }
}

QCoro::Task<void> printWithNyx(PrintSources sources, Boutique boutique, Commande commande, bool cuisineOnly) {
    if (cuisineOnly) {
        // Looks for a kitchen line before the ledger is involved, so an order without one costs no
        // reading.
        const bool anyKitchen = std::any_of(commande.lignes.begin(), commande.lignes.end(),
                                            [](const docdb::Value& l) { return KitchenTicket::isKitchenLine(l); });
        if (!boutique.isHospitality() || !anyKitchen) co_return;
        // The answer is dropped here. A caller that must know whether the kitchen got its ticket,
        // for example before marking the lines in the ledger, has to call printNyxCuisineTicket
        // itself.
        auto kitchen = printNyxCuisineTicket(sources, commande);
        co_await kitchen;
        co_return;
    }
    try {
        auto receipt = saleReceipt(sources, boutique, commande);
        co_await receipt;
    } catch (const std::exception& e) {
        qWarning().noquote() << "terminal receipt stopped" << commande.numeroCommande << e.what();
    }
}

// False means that some call failed, not that the paper is blank: the first rows may be out
// already. If the lines are then left unmarked in the ledger, the next ticket carries them again
// in full.
QCoro::Task<bool> printNyxCuisineTicket(PrintSources sources, Commande commande) {
    try {
        auto ticket = kitchenTicket(sources, commande);
        co_await ticket;
    } catch (const std::exception& e) {
        qWarning().noquote() << "terminal kitchen ticket stopped" << commande.numeroCommande << e.what();
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> printPaymentReceiptNyx(PrintSources sources, Boutique, Commande c, docdb::Map paiement, qsizetype paymentIndex) {
    NyxPrinterPlatform& nyx = sources.printers.nyx();
    const QString devise = c.boutique.devise;
    // The rest is this sum taken from the order's total and held between 0 and that total. The
    // upper bound is itself kept at 0 or more, because std::clamp requires that it not lie below
    // the lower one.
    const qint64 paid = PaymentHelpers::cumulativePaidAt(c.toJson(), paymentIndex);
    // The rest against the stored total, not the net of after-sales refunds.
    const qint64 rest = std::clamp<qint64>(c.montantTtc - paid, 0, std::max<qint64>(0, c.montantTtc));
    const docdb::Value montant = paiement.value(PaiementKeys::montant);
    // The amount is checked before the first printer call, so a payment without a numeric amount
    // throws with nothing printed.
    if (!montant.isNumber()) throw records::RecordError(records::ErrorKeys::invalidField, QStringLiteral("montant"));
    const auto labelled = [](const char* key, const QString& value) { return tr(key) + QStringLiteral(": ") + value; };

    auto name = say(nyx, clean(TicketHeader::field(c.boutiqueMap, BoutiqueKeys::nom)), 32, NyxAlign::center, NyxFontStyle::bold);
    co_await name;
    auto title = say(nyx, clean(tr("payment_receipt_title")), 28, NyxAlign::center);
    co_await title;
    // The amount is cut to a whole number by the cast, not rounded: 1500.75 is shown as 1500.
    QList<std::tuple<QString, int, NyxFontStyle>> lines{
        {labelled("number", c.numeroCommande), 24, NyxFontStyle::normal},
        {labelled("payment_date", TicketKit::dateTime(ReceiptTotals::paymentDate(paiement, sources.clock))), 24, NyxFontStyle::normal},
        {labelled("payment_amount", saleMoney(qint64(montant.toDouble()), devise)), 28, NyxFontStyle::bold},
        {labelled("payment_method", records::textForm(paiement.value(PaiementKeys::methode)).value_or(QString())), 24,
         NyxFontStyle::normal}};
    // The cheque row appears only when chequeSubtitle has a text for this payment.
    if (const std::optional<QString> cheque = ReceiptTotals::chequeSubtitle(paiement)) lines.append({*cheque, 24, NyxFontStyle::normal});
    lines.append({labelled("paid", saleMoney(paid, devise)), 24, NyxFontStyle::normal});
    // With a total of 10000 and 4000 paid, the row shows 6000. With 12000 paid the difference of
    // -2000 was raised to 0 above, and the row is left out.
    if (rest > 0) lines.append({labelled("remaining_to_pay", saleMoney(rest, devise)), 24, NyxFontStyle::normal});
    for (const auto& [text, size, style] : lines) {
        auto t = say(nyx, text, size, NyxAlign::left, style);
        co_await t;
    }
    auto code = NyxPrinter::printBarcode(nyx, c.numeroCommande, 50);
    co_await code;
    auto end = feeds(nyx, 2);
    co_await end;
}

}  // namespace NyxForms
