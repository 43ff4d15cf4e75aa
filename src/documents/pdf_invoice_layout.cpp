/*
 * Composes the A4 page of an order: an invoice, a pro forma, a credit note, or the receipt of one
 * of its payments. The figures are computed once at the start and shared by the title, the totals
 * column and the amount in words, so that these agree. The helpers each return one block and keep
 * no state; the page is the sequence in which they are added. Whether the page is a receipt is
 * decided by the computed figures, not by the helpers.
 */
#include "catalogue/produit_keys.h"
#include "documents/document_blocks.h"
#include "documents/invoice_figures.h"
#include "documents/pdf_invoice_api.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "session/boutique_signataire.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"

using namespace pdf;

namespace {

const QColor kBand(224, 224, 224);
const QColor kClosingBar(189, 189, 189);

// A payment whose date is not a timestamp is dated with the moment passed in, so a receipt always
// carries a date.
QString paymentDateText(const docdb::Map& paiement, const QDateTime& now) {
    const docdb::Value v = paiement.value(PaiementKeys::datePaiement);
    QDateTime when = now;
    if (v.isTimestamp()) when = v.toDateTime();
    return Dates::formatDateTime(when.toString(Qt::ISODateWithMs));
}

// The order of the tests is the precedence: a receipt keeps its title even for a credit note or a
// pro forma, and a credit note wins over a pro forma. The same key names the document and heads
// the page.
QString titleKey(const Commande& c, bool receipt) {
    if (receipt) return QStringLiteral("payment_receipt_title");
    if (c.historique) return QStringLiteral("credit_note");
    if (c.proFormat) return QStringLiteral("pro_forma_invoice");
    return QStringLiteral("invoice");
}

// In receipt mode the payment is dereferenced without a test, so the figures may only report that
// mode when a payment was handed in.
BlockPtr titleBlock(const Commande& c, const InvoiceSources& s, const InvoiceFigures& f,
                    const std::optional<docdb::Map>& paiement) {
    std::vector<BlockPtr> lines;
    lines.push_back(text(tr(titleKey(c, f.receiptMode)), TextStyle{}.withSize(14), Align::Center));
    if (s.showDeliveryStatus) {
        const QString status = tr(QStringLiteral("status")) + QStringLiteral(": ") +
                               tr(c.status ? QStringLiteral("delivered") : QStringLiteral("not_delivered"));
        lines.push_back(text(status.toUpper(), TextStyle{}.withColor(c.status ? QColor(0x0b, 0x8e, 0x36) : QColor(0xFF, 0, 0)),
                             Align::Center));
    }
    // A receipt is dated by its payment and any other page by its order.
    const QString date = f.receiptMode
                             ? tr(QStringLiteral("payment_date")) + QStringLiteral(" : ") + paymentDateText(*paiement, s.now)
                             : tr(QStringLiteral("date")) + QStringLiteral(" : ") +
                                   Dates::dateFormat(c.dateCommande.toString(Qt::ISODateWithMs), AppTranslations::locale());
    lines.push_back(text(date, TextStyle{}.withSize(10), Align::Center));
    // A plain pro forma leaves out the printed number, but a receipt made for one shows it. The
    // barcode below carries the number in both cases.
    if (!(c.proFormat && !f.receiptMode))
        lines.push_back(text(tr(QStringLiteral("number")) + QStringLiteral(" : ") + c.numeroCommande,
                             TextStyle{}.withSize(10), Align::Center));
    lines.push_back(space(4));
    lines.push_back(barcode128(c.numeroCommande, 200, 20));
    return column(std::move(lines), Align::Center, 2);
}

// The customer is dereferenced at once, so this is called only for an order that has one.
BlockPtr customerBlock(const Commande& c) {
    const docdb::Map& client = *c.client;
    const TextStyle plain{};
    std::vector<BlockPtr> lines{
        text(tr(QStringLiteral("attention")), plain.withSize(12)),
        text(DocumentBlocks::field(client, ClientKeys::nom), plain.withSize(11)),
        text(tr(QStringLiteral("phone_colon")) + QStringLiteral(": ") + DocumentBlocks::field(client, QStringLiteral("telephone")),
             plain.withSize(10)),
        text(tr(QStringLiteral("address_colon")) + QStringLiteral(": ") + DocumentBlocks::field(client, QStringLiteral("adresse")),
             plain.withSize(10)),
    };
    if (c.paysProvenance)
        lines.push_back(text(tr(QStringLiteral("country_of_origin")) + QStringLiteral(": ") + *c.paysProvenance,
                             plain.withSize(11)));
    return aligned(column(std::move(lines), Align::Left, 1), Align::Right);
}

// The row total is the unit price times the quantity, worked out here in whole numbers: 3 at 1500
// gives 4500. The price depends on whether the order is wholesale, so that flag has to go with
// each line.
BlockPtr linesTable(const Commande& c, const QString& currency) {
    std::vector<QStringList> rows;
    for (const docdb::Value& v : c.lignes) {
        const docdb::Map line = v.toMap();
        const qint64 q = InvoiceRules::quantity(line);
        const qint64 price = InvoiceRules::unitPrice(line, c.commandeEnGros);
        rows.push_back({DocumentBlocks::field(line.value(CommandeKeys::produit).toMap(), ProduitKeys::nom),
                        QString::number(q), Money::moneyFormat(price, currency), Money::moneyFormat(price * q, currency)});
    }
    TableStyle style;
    style.header = TextStyle{}.withSize(8).withBold();
    style.cell = TextStyle{}.withSize(8);
    style.headerFill = kBand;
    style.padding = 4;
    return table({{4, Align::Left}, {1, Align::Right}, {2, Align::Right}, {2, Align::Right}},
                 {tr(QStringLiteral("designation")), tr(QStringLiteral("quantity")), tr(QStringLiteral("unit_price")),
                  tr(QStringLiteral("total"))},
                 std::move(rows), style);
}

// Two layouts share this column. When VAT and deduction leave the lines' total unchanged, one
// total row is enough; otherwise the steps from HT to TTC are spelled out. The refund, net and
// payment rows follow in both cases and come from the computed figures.
BlockPtr totalsBlock(const Commande& c, const InvoiceFigures& f, const QString& currency) {
    const TextStyle plain = TextStyle{}.withSize(10);
    std::vector<BlockPtr> rows;
    const auto add = [&](const QString& label, const QString& value) {
        rows.push_back(row({{text(label, plain), 1}, {text(value, plain, Align::Right)}}, VAlign::Top, 6));
    };
    const auto money = [&](qint64 amount) { return Money::moneyFormat(amount, currency); };
    const auto upper = [](const QString& key) { return tr(key).toUpper(); };

    const qint64 ht = c.calculateTotalHT();
    // A coupon's and a voucher's too: the checkout took them off the net.
    const qint64 deducted = c.reductionDeduite();
    const qint64 ttc = ht + c.montantTva - deducted;
    // The discount shows where the net has it taken off, or where the single total adds it back (never
    // a wholesale order's that the net keeps), so that the rows add up.
    const bool discountRow = ht == ttc ? c.reduction >= 1 && (!c.commandeEnGros || deducted >= 1) : deducted >= 1;
    // Equality covers two cases. With neither VAT nor deduction, lines of 9000 and a retail
    // reduction of 1000 held in the prices print as 10000, then -1000. With a VAT of 1800
    // cancelled by a deduction of 1800 on lines of 10000, the single row is labelled TTC and
    // prints 11800, then -1800.
    if (ht == ttc) {
        add(c.montantTva < 1 ? upper(trKey("total_ht")) : upper(trKey("total_ttc")), money(ttc + (discountRow ? c.reduction : 0)));
        if (discountRow) add(upper(trKey("discount")), QStringLiteral("-") + money(c.reduction));
    } else {
        // Prices lowered by hand carry their cut already: the lines' total is what is left of the gross one.
        if (const qint64 inPrices = c.commandeEnGros ? 0 : c.reductionDansLesPrix(); inPrices >= 1) {
            // For retail lines of 9000 whose prices hold a cut of 1000, this prints 10000 and
            // -1000 ahead of the HT of 9000. A wholesale order skips both rows.
            add(upper(trKey("gross_total")), money(ht + inPrices));
            add(upper(trKey("discount")), QStringLiteral("-") + money(inPrices));
        }
        // Top to bottom as a sum: the HT, the discount, the net HT it leaves, the VAT computed on that
        // net, and the TTC they make, which is what is due.
        add(upper(trKey("total_ht")), money(ht));
        if (discountRow) add(upper(trKey("discount")), QStringLiteral("-") + money(c.reduction));
        // For an HT of 10000, a discount of 1000 and a VAT of 1620, the rows are net HT 9000, VAT
        // 1620 and TTC 10620. The net HT row is left out when no discount separates it from the
        // HT.
        if (c.montantTva >= 1) {
            if (discountRow) add(upper(trKey("net_ht")), money(ht - deducted));
            add(tr(QStringLiteral("vat_rate")).replace(QStringLiteral("{rate}"), f.rateText), money(c.montantTva));
            add(upper(trKey("total_ttc")), money(ttc));
        }
    }
    // The refund is printed as a negative amount between the total and the net to pay.
    if (f.refunds > 0) add(upper(trKey("retour_def_refunded_label")), QStringLiteral("-") + money(f.refunds));
    add(upper(trKey("net_to_pay")), money(f.net));
    if (f.receiptMode) {
        add(upper(trKey("payment_amount")), money(f.paymentAmount));
        add(upper(trKey("payment_method")), f.paymentMethod);
        // The cheque number is optional twice over: it may be unset or empty, and neither gives a
        // row.
        if (f.chequeNumber && !f.chequeNumber->isEmpty()) add(upper(trKey("check_number_label")), *f.chequeNumber);
    }
    // A pro forma never shows paid or remaining amounts, whatever the figures hold.
    if (!c.proFormat && f.paid >= 1) add(upper(trKey("paid")), money(f.paid));
    if (f.remaining >= 1) rows.push_back(padded(rule(0.5), QMarginsF(0, 2, 0, 2)));
    // What remains is shown only beneath a paid row; with nothing paid, the net to pay stands
    // alone.
    if (f.remaining >= 1 && !c.proFormat && f.paid >= 1) add(upper(trKey("remaining_to_pay")), money(f.remaining));
    rows.push_back(space(2 * kMm));
    rows.push_back(bar(1, kClosingBar));
    return aligned(column(std::move(rows), Align::Left, 2), Align::Right, 0.4);
}

// The left cell is filled with an empty space when the order has no customer, so the shop's title
// and signature stay on the right.
BlockPtr signatureRow(const Commande& c, const InvoiceSources& s) {
    BlockPtr left;
    if (c.client)
        left = column({text(tr(QStringLiteral("for_client")), TextStyle{}.withSize(12)),
                       text(DocumentBlocks::field(*c.client, ClientKeys::nom), TextStyle{}.withSize(12))});
    std::vector<BlockPtr> right{text(BoutiqueSignataire::titreImprime(s.shop, QString()), TextStyle{}.withSize(12), Align::Center)};
    if (s.signature) right.push_back(image(*s.signature, 100, 100));
    return row({{left ? left : space(0), 1}, {column(std::move(right), Align::Center, 4)}}, VAlign::Top, 10);
}

}  // namespace

namespace PdfInvoiceApi {

// A payment and its index are passed only to the figures, which turn the page into a receipt; the
// payment itself is needed again for the date in the title block.
pdf::Document generateDocument(const Commande& commande, const InvoiceSources& sources,
                               const std::optional<docdb::Map>& paiement, std::optional<qsizetype> paymentIndex) {
    const InvoiceFigures f = InvoiceFigures::compute(commande, sources.shop, paiement, paymentIndex);
    const QString currency = sources.shop.devise.isEmpty() ? Money::defaultCurrency : sources.shop.devise;
    // Only the English locale gives English words; every other locale falls back to French. This
    // choice follows the sources, whereas the labels and the date follow the application's
    // language.
    const QString language = sources.wordsLocale == AppTranslations::englishLocale ? QStringLiteral("en") : QStringLiteral("fr");
    // The words spell the same net that the totals column prints as net to pay, so changing one
    // source means changing the other.
    const QString words = InvoiceRules::amountInWords(f.net, currency, language);

    Document doc(PageFormat::a4());
    doc.setTitle(tr(titleKey(commande, f.receiptMode)) + QLatin1Char(' ') + commande.numeroCommande);
    doc.add(DocumentBlocks::shopHeader(commande.boutiqueMap, sources.logo));
    doc.add(space(12));
    doc.add(titleBlock(commande, sources, f, paiement));
    if (commande.client) {
        doc.add(space(10));
        doc.add(customerBlock(commande));
    }
    doc.add(space(10));
    doc.add(rule(0.5));
    doc.add(space(4));
    doc.add(linesTable(commande, currency));
    doc.add(space(4));
    doc.add(rule(0.5));
    doc.add(space(8));
    doc.add(totalsBlock(commande, f, currency));
    doc.add(space(20));
    doc.add(text(tr(QStringLiteral("stop_invoice_amount")) + QLatin1Char(' ') + words, TextStyle{}.withSize(10).withBold()));
    // A footer of blanks only counts as none. The trimming serves the test alone: a real footer is
    // printed as it was entered.
    if (sources.shop.piedFacture && !sources.shop.piedFacture->trimmed().isEmpty()) {
        doc.add(space(20));
        doc.add(text(*sources.shop.piedFacture, TextStyle{}.withSize(9)));
    }
    doc.add(space(20));
    doc.add(signatureRow(commande, sources));
    return doc;
}

}  // namespace PdfInvoiceApi
