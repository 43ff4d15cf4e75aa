/*
 * Decides who may write an order that is a rent invoice, by comparing the document before and
 * after the write. The origin field picks these orders out, and the kind of change then picks the
 * right that is needed.
 */
#include "backend/immobilier_rights.h"

#include "backend/access_rules.h"
#include "orders/commande_keys.h"

namespace backend::access {

namespace {

bool rentInvoice(const std::optional<docdb::Map>& order) {
    return order && order->value(CommandeKeys::origine) == docdb::Value(CommandeKeys::origineImmobilier);
}

// A status that is missing or not a boolean counts as unpaid, so creating such an invoice asks for
// the right to issue documents.
bool paidInvoice(const docdb::Map& order) {
    const docdb::Value v = order.value(CommandeKeys::status);
    return v.isBool() && v.toBool();
}

}  // namespace

bool checkImmobilierCommande(const Rights& rights, const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after) {
    const bool was = rentInvoice(before);
    const bool is = rentInvoice(after);
    if (!was && !is) return false;
    // A missing side is a creation or a removal and passes; only a side that exists with another
    // origin is refused.
    if ((before && !was) || (after && !is)) denied(QStringLiteral("An order does not become a rent invoice, nor a rent invoice another order"));
    // A tenant's anonymisation rewrites the customer copy of his invoices, and nothing else.
    if (before && after) {
        const QStringList changed = changedFields(&*before, &*after);
        // The list must hold this one field. With a second field changed, or without either right,
        // the write is judged below like any other update, by the payment right.
        if (changed == QStringList{CommandeKeys::client} && rights.mayAny({UserAction::ajouterModifierActeurs, UserAction::gererActeurs}))
            return true;
    }
    // Issued unpaid from a due date; paid, settled or removed with its payment.
    const UserAction needed = !before && after && !paidInvoice(*after) ? UserAction::genererDocumentsImmobiliers
                                                                      : UserAction::ajouterPaiementsImmobiliers;
    if (!rights.may(needed)) denied(QStringLiteral("Your role does not allow writing rent invoices"));
    return true;
}

}  // namespace backend::access
