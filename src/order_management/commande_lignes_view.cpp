/*
 * Turns an order into the texts and figures of the articles step, without reading or writing any
 * stored data. entries() passes each line through entry(), which attaches a PaidState only when
 * the caller asks for the control. totals() builds the rows under the lines in display order,
 * adding the optional ones according to the order's figures and the viewer's rights. The
 * paid-quantity functions read the same line keys that CommandeLignePaiement::markPaid writes, so
 * a change to those keys or their meaning concerns both.
 */
#include "order_management/commande_lignes_view.h"

#include "catalogue/wholesale_prices.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"

namespace K = CommandeKeys;
using CommandeDetailView::money;
using CommandeDetailView::Tone;
using docdb::Map;
using docdb::Value;

namespace CommandeLignesView {

namespace {
// A missing or wrongly typed nested value becomes an empty map, so lookups can be chained without
// a check at each level.
Map mapOf(const Value& v) { return v.isMap() ? v.toMap() : Map(); }
bool hasProductId(const Map& line) { return mapOf(line.value(K::produit)).has(K::id); }
}  // namespace

qint64 wholeQuantity(const Value& value) { return WholesalePrices::parseGrosInt(value).value_or(0); }

QString quantityText(const Value& value) {
    if (value.isInt()) return QString::number(value.toInt());
    if (value.isDouble()) return Money::shortestDoubleText(value.toDouble());
    return records::textForm(value).value_or(QStringLiteral("0"));
}

QString PaidState::textKey() const {
    // The order of the tests matters. With a quantity of 5, paid 3 stops here as partly paid, and
    // paid 5 with the lock goes to the next test. Paid 5 without the lock, paid 0 and no figure at
    // all end on the plain text.
    if (markedPaid() && quantity > 1 && *paid < quantity) return QStringLiteral("line_qty_paid_unlocked");
    if (markedPaid() && locked) return QStringLiteral("line_entirely_paid_locked");
    return QStringLiteral("line_entirely_paid");
}

PaidState paidState(const Map& line) {
    PaidState s;
    s.quantity = wholeQuantity(line.value(K::quantite));
    s.paid = WholesalePrices::parseGrosInt(line.value(K::quantiteEntierementPayee));
    // The stored flag does not lock by itself: if 3 units were paid and locked and the quantity
    // then grows to 5, 3 >= 5 fails and the line is open again.
    s.locked = line.value(CommandeLignesView::entierementPayeVerrouille).isBool() && line.value(CommandeLignesView::entierementPayeVerrouille).toBool() &&
               s.paid && *s.paid >= s.quantity;
    return s;
}

bool showsPaidControl(const Commande& order, const Boutique& screenShop, bool mayPay, bool archiveMode) {
    return order.credit >= 1 && screenShop.beneficeSurCredit && mayPay && !archiveMode;
}

Entry entry(const Commande& order, const Map& line, const Boutique& screenShop, const QString& devise, bool canSeeProfit,
            bool showControl) {
    Entry e;
    const Map produit = mapOf(line.value(K::produit));
    e.name = records::textForm(produit.value(K::nom)).value_or(QString());
    e.category = records::textForm(mapOf(produit.value(QStringLiteral("categorie"))).value(K::nom)).value_or(QString());
    e.image = records::textForm(produit.value(QStringLiteral("image"))).value_or(QString());
    // The prices the totals use, not the product's base price.
    const qint64 unit = hasProductId(line) ? WholesalePrices::getPrixUnitaireLigne(order.commandeEnGros, line) : 0;
    e.unitPrice = money(unit, devise);
    e.quantity = quantityText(line.value(K::quantite));
    e.amountValue = Commande::calculMontantLigne(line, order.commandeEnGros);
    e.amount = money(e.amountValue, devise);
    e.returned = wholeQuantity(line.value(K::quantiteRetournee));
    if (canSeeProfit) {
        const qint64 profit = order.getLigneBenefice(line, &screenShop);
        if (profit > 0) e.profit = money(profit, devise);
    }
    if (showControl) e.control = paidState(line);
    return e;
}

std::vector<Entry> entries(const Commande& order, const Boutique& screenShop, const QString& devise, bool canSeeProfit,
                           bool showControl) {
    std::vector<Entry> out;
    out.reserve(size_t(order.lignes.size()));
    // A line that is not a map still gives an entry, made from an empty map, so an entry's
    // position remains its index in order.lignes.
    for (const Value& l : order.lignes) out.push_back(entry(order, mapOf(l), screenShop, devise, canSeeProfit, showControl));
    return out;
}

std::vector<TotalRow> totals(const Commande& order, const Boutique& screenShop, const QString& devise, bool cargo,
                             bool canSeeProfit) {
    std::vector<TotalRow> rows;
    // Top to bottom as a sum: the HT, the discount taken off it, the net HT, the VAT computed on
    // that net, and the total they make, which is what is due.
    const bool vat = order.montantTva > 0;
    const qint64 deducted = order.reductionDeduite();
    // With an HT of 10000, 1000 deducted, a VAT of 1800 and a montantTtcNet() of 10800, the rows
    // are subtotal 10000, reduction -1000, net_ht 9000, tax 1800 and total_ttc 10800. With neither
    // VAT nor deduction this row is skipped and the final one carries the "subtotal" label alone.
    if (vat || deducted > 0) rows.push_back({QStringLiteral("subtotal"), money(order.calculateTotalHT(), devise)});
    if (deducted > 0) rows.push_back({QStringLiteral("reduction"), QStringLiteral("-") + money(deducted, devise), Tone::red});
    else if (order.reduction > 0)  // already inside the line prices: told, not taken off again
        rows.push_back({QStringLiteral("reduction"), money(order.reduction, devise), Tone::red});
    if (vat) {
        if (deducted > 0) rows.push_back({QStringLiteral("net_ht"), money(order.calculateNetHT(), devise)});
        rows.push_back({QStringLiteral("tax"), money(order.montantTva, devise)});
    }
    // Without VAT a discount taken off leaves a total, not a second "subtotal" beside the first.
    const QString totalKey = vat ? QStringLiteral("total_ttc") : deducted > 0 ? QStringLiteral("total") : QStringLiteral("subtotal");
    rows.push_back({totalKey, money(order.montantTtcNet(), devise), Tone::green, true});
    const qint64 refunded = order.montantRembourseSav();
    // The condition reads montantPayer while the value comes from montantPayeNet(), so the row
    // stays once a payment is recorded, whatever the second figure has become.
    if (order.montantPayer > 0) rows.push_back({QStringLiteral("amount_paid"), money(order.montantPayeNet(), devise), Tone::darkGreen});
    if (refunded > 0) rows.push_back({QStringLiteral("retour_def_refunded_label"), QStringLiteral("-") + money(refunded, devise), Tone::orange});
    if (order.credit > 0) rows.push_back({QStringLiteral("remaining_to_pay"), money(order.credit, devise), Tone::red});
    // A cargo order gets no profit row whatever the viewer's rights, and a profit of zero or below
    // is left out as well.
    if (!cargo && canSeeProfit) {
        const qint64 profit = order.getBenefice(&screenShop);
        if (profit > 0) rows.push_back({QStringLiteral("profit"), money(profit, devise), Tone::green});
    }
    return rows;
}

namespace QuantitePayee {
qint64 startValue(std::optional<qint64> current, qint64 quantity) {
    // With a quantity of 5, a current figure of 3 starts at 3, while none, 0 or 7 starts at 5.
    return current && *current >= 1 && *current <= quantity ? *current : quantity;
}

std::optional<qint64> accept(const QString& text, qint64 quantity) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // Text such as "4.5" or a number too large for 64 bits fails the conversion. With a quantity
    // of 0 no number passes, so nothing can be confirmed.
    if (!ok || n < 1 || n > quantity) return std::nullopt;
    return n;
}
}  // namespace QuantitePayee

}  // namespace CommandeLignesView
