#pragma once

#include "session/boutique.h"
#include "suppliers/bon_commande.h"

#include <QString>

// The payment form of one purchase order, opened by the purchase-order list (its payments
// button and the detail sheet) through its navigator with the order as the list read it. It
// answers true once a payment is recorded, nothing when closed without one.
struct BonCommandePaiementScreen {
    struct Args {
        BonCommande order;
        Boutique shop;
    };
    using Result = bool;
    static inline const QString name = QStringLiteral("bon_commande_paiement_form");
};
