#pragma once

#include "purchase_orders/reception_expense_choices.h"
#include "session/boutique.h"
#include "suppliers/bon_commande.h"

#include <QString>

#include <memory>

// The reception sheet of one validated purchase order, opened through the caller's navigator:
// it answers true once the order was received (the caller renews its list), nothing when
// closed without receiving.
struct BonCommandeReceptionScreen {
    struct Args {
        BonCommande order;
        Boutique shop;
        // The opening screen's expense choices, kept across its receptions; none: the sheet's own.
        std::shared_ptr<ReceptionExpenseChoices> expense;
    };
    using Result = bool;
    static inline const QString name = QStringLiteral("bon_commande_reception");
};
