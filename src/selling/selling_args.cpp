/*
 * Turns the selling screen's arguments into the route's map and back under the same keys, so a
 * screen opened by name gets its shop, flags, order and draft.
 */
#include "selling/selling_args.h"

#include "orders/commande_keys.h"
#include "selling/selling_routes.h"
#include "shell/shell_routes.h"

namespace R = SellingRoutes;

docdb::Map SellingArgs::toMap() const {
    docdb::Map m{{R::argBoutique, boutique.toJson()}, {R::argFromBottom, fromBottom}};
    // With no order the key is left out, and fromMap then leaves the optional empty.
    if (commande) m.insert(R::argCommande, commande->toJson());
    m.insert(R::argRemboursement, remboursement);
    if (commandeBrouillon) m.insert(R::argBrouillon, commandeBrouillon->toJson());
    return m;
}

SellingArgs SellingArgs::fromMap(const docdb::Map& a, const platform::Clock& clock) {
    SellingArgs out;
    if (const auto shop = ModuleArgs::shopOf(a)) out.boutique = *shop;
    out.fromBottom = a.value(R::argFromBottom).toBool();
    // Only a map is decoded. An absent value or one of another type means that there is no order
    // to edit.
    if (a.value(R::argCommande).isMap()) {
        const docdb::Map m = a.value(R::argCommande).toMap();
        out.commande = Commande::fromJson(m.value(CommandeKeys::id).toString(), m, clock);
    }
    out.remboursement = a.value(R::argRemboursement).toBool();
    if (a.value(R::argBrouillon).isMap()) {
        const docdb::Map m = a.value(R::argBrouillon).toMap();
        out.commandeBrouillon = CommandeBrouillon::fromJson(m.value(CommandeKeys::id).toString(), m, clock);
    }
    return out;
}
