#pragma once

#include "session/boutique.h"
#include "suppliers/fournisseur.h"

#include <QString>

#include <optional>

// The supplier payment form, opened by the supplier screens through their navigator: for one
// document (its id, type "livraison" or "bon_commande", number and remaining, all four) or,
// without them, for the supplier as a whole, spread over his unpaid documents from the
// oldest. It answers true once a payment is recorded, nothing when closed without one.
struct FournisseurPaiementScreen {
    struct Args {
        Boutique shop;
        Fournisseur fournisseur;
        std::optional<QString> documentId;
        std::optional<QString> documentType;
        std::optional<QString> documentNumero;
        std::optional<qint64> montantMax;  // the document's remaining, shop currency stored units
    };
    using Result = bool;
    static inline const QString name = QStringLiteral("fournisseur_paiement_form");
};
