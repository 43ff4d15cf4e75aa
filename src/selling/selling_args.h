#pragma once

#include "docdb/value.h"
#include "orders/commande.h"
#include "orders/commande_brouillon.h"
#include "session/boutique.h"

#include <optional>

// The arguments the selling screen is opened with. The screen is reached by name (the drawer,
// the cash-register flow), so they have one map form.
struct SellingArgs {
    Boutique boutique;
    bool fromBottom = false;
    std::optional<Commande> commande;  // an order to edit
    bool remboursement = false;
    std::optional<CommandeBrouillon> commandeBrouillon;  // a draft to resume

    // The route's map: "boutique", "from_bottom", "commande", "remboursement", "commande_brouillon".
    docdb::Map toMap() const;
    // What is absent or unreadable stays at its default; a stored order or draft that does not
    // read throws as its record does.
    static SellingArgs fromMap(const docdb::Map& map, const platform::Clock& clock);
};
