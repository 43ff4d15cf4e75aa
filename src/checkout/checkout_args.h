#pragma once

#include "docdb/value.h"
#include "orders/commande.h"
#include "session/boutique.h"

#include <QString>

#include <optional>

// What the checkout page is opened with and what it answers after a saved sale. The selling
// screen fills the one and reads the other.

// "number", "sms", "commande" (the stored order with its id under "id"), "brouillon",
// "brouillon_id".
using CheckoutResult = docdb::Map;

namespace CheckoutResultKeys {
inline const QString number = QStringLiteral("number");
inline const QString sms = QStringLiteral("sms");
inline const QString commande = QStringLiteral("commande");
inline const QString brouillon = QStringLiteral("brouillon");
inline const QString brouillonId = QStringLiteral("brouillon_id");
}  // namespace CheckoutResultKeys

// Fixed for the page's life. The drafts list passes only the shop.
struct CheckoutArgs {
    Boutique boutique;
    bool proformat = false;
    std::optional<Commande> historique;   // the order being edited
    std::optional<docdb::Map> brouillon;  // the resumed draft's stored map, with its "id"
    bool commandeEnGros = false;
    std::optional<qint64> reduction;
    std::optional<QString> reductionSource;
    std::optional<bool> affecterStock;
};

// The checkout as a screen that answers: nav.open<CheckoutScreen>(args) through the caller's
// navigator gives the saved sale's result, or none (closed, or a draft saved).
struct CheckoutScreen {
    using Args = CheckoutArgs;
    using Result = CheckoutResult;
    static inline const QString name = QStringLiteral("paiement");
};
