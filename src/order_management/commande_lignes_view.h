#pragma once

#include "order_management/commande_detail_view.h"
#include "orders/commande.h"

#include <QString>

#include <optional>
#include <vector>

// The "articles" step of the detail sheet: one entry per line and the totals. A line's unit
// price and amount are those the totals add up (wholesale price, packaging, quantity), so the
// lines of a wholesale order or of a carton sum to the subtotal. Pure.
namespace CommandeLignesView {

// The line key the paid-quantity control writes beside CommandeKeys' "quantite_entierement_payee"
// and "entierement_paye": the paid figure can no longer be changed.
inline const QString entierementPayeVerrouille = QStringLiteral("entierement_paye_verrouille");

// What the paid-quantity control of a line reads.
struct PaidState {
    std::optional<qint64> paid;  // "quantite_entierement_payee"
    qint64 quantity = 0;         // whole-number reading of "quantite"
    bool markedPaid() const { return paid && *paid >= 1; }
    bool locked = false;
    // "line_qty_paid_unlocked", "line_entirely_paid_locked" or "line_entirely_paid".
    QString textKey() const;
};
PaidState paidState(const docdb::Map& line);

struct Entry {
    QString name;
    QString category;
    QString image;
    QString unitPrice;
    QString quantity;  // as stored
    QString amount;
    qint64 amountValue = 0;
    qint64 returned = 0;
    std::optional<QString> profit;  // shown only above 0, to who may see profits
    std::optional<PaidState> control;
};

// A line's whole-number quantity: 0 when absent or not a whole number.
qint64 wholeQuantity(const docdb::Value& value);
// A stored quantity as it reads: "2", "1.5".
QString quantityText(const docdb::Value& value);

// The paid-quantity controls stand on a credit order of a shop that counts profit on credit
// sales only once paid, for a user who takes payments, outside an archive.
bool showsPaidControl(const Commande& order, const Boutique& screenShop, bool mayPay, bool archiveMode);

Entry entry(const Commande& order, const docdb::Map& line, const Boutique& screenShop, const QString& devise,
            bool canSeeProfit, bool showControl);
std::vector<Entry> entries(const Commande& order, const Boutique& screenShop, const QString& devise, bool canSeeProfit,
                           bool showControl);

struct TotalRow {
    QString labelKey;
    QString value;
    CommandeDetailView::Tone tone = CommandeDetailView::Tone::neutral;
    bool main = false;
};
std::vector<TotalRow> totals(const Commande& order, const Boutique& screenShop, const QString& devise, bool cargo,
                             bool canSeeProfit);

// The paid-quantity dialog's rules: its start value and what "confirm" accepts.
namespace QuantitePayee {
qint64 startValue(std::optional<qint64> current, qint64 quantity);
// The number typed when it lies between 1 and quantity; none shows "quantity_paid_error".
std::optional<qint64> accept(const QString& text, qint64 quantity);
}  // namespace QuantitePayee

}  // namespace CommandeLignesView
