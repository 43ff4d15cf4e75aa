/*
 * Turns an order into the plain values the detail sheet draws: chips, figures, rows, cards and
 * footer flags. The functions share no state and get the shop, the rights and the current time as
 * arguments. Amounts go through one money formatter and dates through dateText, whose empty result
 * tells callers that there is no date to show. An empty optional means the whole card is absent,
 * whereas an empty text inside a row leaves the row standing.
 */
#include "order_management/commande_detail_view.h"

#include "catalogue/produit_keys.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "orders/paiement_entry.h"
#include "orders/paiement_keys.h"
#include "printing/tickets/storefront_fulfillment.h"
#include "sale/payment_helpers.h"
#include "session/boutique_keys.h"
#include "orders/paiement_labels.h"

#include <algorithm>

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace CommandeDetailView {

namespace {
// An absent map and a value without a text form both give an empty string.
QString mapText(const std::optional<Map>& map, const QString& key) {
    if (!map) return {};
    return records::textForm(map->value(key)).value_or(QString());
}
}  // namespace

// The order's own currency is trimmed before the test, so a blank one falls back to the screen's
// shop just as a missing one does.
QString devise(const Commande& order, const Boutique& screenShop, bool archiveMode) {
    if (archiveMode) return screenShop.devise;
    const QString own = records::textForm(order.boutiqueMap.value(BoutiqueKeys::devise)).value_or(QString()).trimmed();
    return own.isEmpty() ? screenShop.devise : own;
}

QString money(qint64 amount, const QString& devise) { return Money::moneyFormat(Value(amount), devise); }

QString dateText(const QDateTime& value) {
    return value.isValid() ? value.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

QString dateText(const Value& value) {
    if (value.isTimestamp()) return dateText(value.toDateTime());
    if (value.isString()) {
        // Stored text that is not a date must not stop the sheet from drawing, so a parse failure
        // counts as no date.
        try {
            return dateText(Dates::parseIsoDateTime(value.toString()));
        } catch (const std::exception&) {
            return {};
        }
    }
    return {};
}

// The push order is the display order. Archive mode returns early with the receipt and perhaps the
// credit chip, so a cargo order from the archive shows no slip or status.
std::vector<Chip> chips(const Commande& order, const ChipFacts& f) {
    std::vector<Chip> out{Chip::receipt};
    if (f.archiveMode) {
        if (order.credit >= 1 && f.mayPay) out.push_back(Chip::credit);
        return out;
    }
    if (f.isPressing) out.push_back(Chip::pressingStatus);
    if (f.isCargo) out.push_back(Chip::cargoSlip);
    if (f.suivreLivraison) out.push_back(Chip::delivery);
    if (f.isCargo) out.push_back(Chip::cargoStatus);
    if (StorefrontFulfillment::isStorefrontCommande(order)) {
        out.push_back(Chip::onlineStatus);
        // The delivery-person chip goes away once the online delivery has reached its delivered
        // status; the online status chip stays.
        if (StorefrontFulfillment::isStorefrontDelivery(order) && order.statutFulfillment.value_or(QString()) != StorefrontFulfillment::livre)
            out.push_back(Chip::livreur);
    }
    if (f.isHospitality && f.mayPrintKitchen) {
        // One line whose product passes through the kitchen is enough, and the break keeps the
        // chip from being added again for the next such line.
        for (const Value& l : order.lignes) {
            const Value produit = l.isMap() ? l.toMap().value(K::produit) : Value();
            if (produit.isMap() && records::parseSwitch(produit.toMap().value(ProduitKeys::passageCuisine))) {
                out.push_back(Chip::kitchenTicket);
                break;
            }
        }
    }
    return out;
}

PaymentTile paymentTile(const docdb::Map& entry, const QString& devise, bool admin, const QDateTime& now) {
    PaymentTile t;
    t.refund = PaiementEntry::refundsDefectiveReturn(entry);
    t.method = PaiementLabels::methodLabel(records::textForm(entry.value(PaiementKeys::methode)).value_or(QString()));
    t.when = dateText(entry.value(PaiementKeys::datePaiement));
    // An unreadable date falls back to the time passed in by the caller.
    if (t.when.isEmpty()) t.when = dateText(now);
    t.cheque = PaymentHelpers::paiementChequeSubtitle(entry);
    const qint64 amount = Commande::parseMoneyField(entry.value(PaiementKeys::montant));
    t.amount = money(amount, devise);
    // The sign is read from the parsed number, not from the formatted text: a stored -500 sets the
    // flag.
    t.negative = amount < 0;
    // A refund line offers no edit or delete, even to an admin.
    t.corrections = admin && !t.refund;
    return t;
}

// An order "A7" with credit 0, 1500 paid and two payments gives "A7_0_1500_2". A change outside
// these four parts, such as a new delivery date, leaves the key alone, and the sheet then stays on
// its step.
QString pagerKey(const Commande& order) {
    return QStringList{order.id, QString::number(order.credit), QString::number(order.montantPayer),
                       QString::number(order.paiements.size())}
        .join(QLatin1Char('_'));
}

// VAT is tested first, so an order with both VAT and a discount is still labelled "total_ttc".
QString totalDueKey(const Commande& order) {
    if (order.montantTva > 0) return QStringLiteral("total_ttc");
    return order.reductionDeduite() > 0 ? QStringLiteral("total") : QStringLiteral("total_ht");
}

std::array<Figure, 3> quickFigures(const Commande& order, const QString& devise) {
    std::array<Figure, 3> f;
    f[0] = {totalDueKey(order), money(order.montantTtcNet(), devise),
            false, Tone::neutral, QStringLiteral("receipt_long")};
    f[1] = {QStringLiteral("paid_label"), money(order.montantPayeNet(), devise), false, Tone::darkGreen,
            QStringLiteral("payments")};
    // The third place is filled either way: the amount still owed, or the "paid" key with
    // valueIsKey set so that it is translated instead of shown as it stands.
    if (order.credit > 0) f[2] = {QStringLiteral("credit"), money(order.credit, devise), false, Tone::red, QStringLiteral("warning")};
    else f[2] = {QStringLiteral("payment_status"), QStringLiteral("paid"), true, Tone::green, QStringLiteral("check_circle")};
    return f;
}

PaymentStep paymentStep(const Commande& order, const QString& devise) {
    PaymentStep s;
    s.paid = order.credit < 1;
    s.rows.push_back({QStringLiteral("payment_methods"), PaiementLabels::methodLabels(order.methodes)});
    s.rows.push_back({QStringLiteral("amount_paid"), money(order.montantPayeNet(), devise)});
    // The refunded and remaining rows appear only for amounts above zero, so a settled order
    // without refunds has just the methods and the amount paid.
    const qint64 refunded = order.montantRembourseSav();
    if (refunded > 0) s.rows.push_back({QStringLiteral("retour_def_refunded_label"), money(refunded, devise), Tone::orange});
    if (order.credit > 0) s.rows.push_back({QStringLiteral("remaining_amount"), money(order.credit, devise), Tone::red});
    s.history = !order.paiements.empty();
    return s;
}

std::optional<LivreurCard> livreurCard(const Commande& order) {
    if (!StorefrontFulfillment::isStorefrontDelivery(order)) return std::nullopt;
    // A known person wins over the waiting text. A delivery with neither a person nor a waiting
    // state has no card.
    if (const std::optional<QString> who = StorefrontFulfillment::commandeLivreurDisplay(order)) return LivreurCard{true, *who};
    if (StorefrontFulfillment::commandeAwaitingLivreur(order)) return LivreurCard{false, QStringLiteral("storefront_livraison_awaiting_driver")};
    return std::nullopt;
}

std::optional<std::vector<Row>> clientRows(const Commande& order) {
    if (!order.client) return std::nullopt;
    std::vector<Row> rows{{QStringLiteral("name"), mapText(order.client, K::nom)},
                          {QStringLiteral("phone"), mapText(order.client, QStringLiteral("telephone"))}};
    const QString address = mapText(order.client, QStringLiteral("adresse"));
    // Only the address gets a placeholder; a missing name or phone stays an empty value in its
    // row.
    rows.push_back({QStringLiteral("address"), address.isEmpty() ? QStringLiteral("N/A") : address});
    if (order.paysProvenance && !order.paysProvenance->isEmpty())
        rows.push_back({QStringLiteral("country"), *order.paysProvenance});
    return rows;
}

std::vector<Row> detailsRows(const Commande& order) {
    std::vector<Row> rows{{QStringLiteral("order_date"), dateText(order.dateCommande)},
                          {QStringLiteral("cashier"), StorefrontFulfillment::commandeCashierLabel(order)}};
    if (StorefrontFulfillment::isStorefrontCommande(order))
        rows.push_back({QStringLiteral("filter_by_storefront"), QStringLiteral("online_order")});
    if (const QString d = dateText(order.dateLivraison); !d.isEmpty())
        rows.push_back({QStringLiteral("delivery_date"), d, Tone::green});
    if (order.table) {
        QString t = mapText(order.table, K::tableNom);
        const Value section = order.table->value(K::tableSection);
        // A table "T4" in a section "Patio" reads "T4, Patio"; without a section map the name
        // stands alone.
        if (section.isMap()) t += QStringLiteral(", ") + records::textForm(section.toMap().value(K::nom)).value_or(QString());
        rows.push_back({QStringLiteral("table"), t});
    }
    if (order.serveur) rows.push_back({QStringLiteral("server"), mapText(order.serveur, K::nom)});
    return rows;
}

// Either reason is enough for the card. With a reminder but no delivery tracking it stands without
// the badge, though the delivered flag is still filled in.
std::optional<StatusCard> statusCard(const Commande& order, bool followsDelivery) {
    const QString reminder = dateText(order.dateRappel);
    if (!followsDelivery && reminder.isEmpty()) return std::nullopt;
    StatusCard c;
    c.delivered = order.status;
    c.deliveryBadge = followsDelivery;
    if (!reminder.isEmpty()) c.reminder = reminder;
    return c;
}

// The cases are tested from the strictest down. A rent invoice ends with its note alone, in
// archive mode too; an archived order can offer only the credit button; a current one gets each
// button by its own rule.
Footer footer(const Commande& order, const FooterFacts& facts) {
    Footer f;
    if (order.isImmobilier()) {
        f.noteKey = QStringLiteral("order_rent_paid_from_lease");
        return f;
    }
    const QString creditKey = facts.hospitality ? QStringLiteral("pay_credit") : QStringLiteral("settle_credit");
    if (facts.archiveMode) {
        if (order.credit > 0 && facts.mayPay) f.creditKey = creditKey;
        return f;
    }
    if (order.credit >= 1 && facts.mayPay) f.creditKey = creditKey;
    // A return needs a live, unreplaced order with at least one line, outside hospitality and the
    // pro format, as well as the user's right.
    f.retourDef = !facts.hospitality && !order.proFormat && !order.historique && !order.trashed && !order.lignes.empty() &&
                  facts.mayReturn;
    f.editDelete = facts.mayEditOrDelete;
    return f;
}

std::optional<OriginalCard> originalCard(const Commande& order, const Boutique& screenShop) {
    // The number and total come from the copy kept in historique, not from the order's present
    // fields.
    if (!order.historique) return std::nullopt;
    return OriginalCard{order.historique->numeroCommande, money(order.historique->montantTotal, screenShop.devise)};
}

}  // namespace CommandeDetailView
