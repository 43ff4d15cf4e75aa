/*
 * Converts the editor's arguments to the route's map and back, both directions sharing the same
 * keys.
 */
#include "documents/free_invoice_args.h"

#include "orders/commande_keys.h"
#include "session/boutique_keys.h"

namespace R = FreeInvoiceRoutes;
using docdb::Map;
using docdb::Value;

namespace {
}

Map FreeInvoiceArgs::toMap() const {
    Map m{{R::argBoutique, boutique.toJson()}, {R::argFromBottom, fromBottom}};
    // The key is left out when there is no order, and fromMap takes a missing or non-map value as
    // none, so the round trip keeps commande empty.
    if (commande) m.insert(R::argCommande, commande->toJson());
    m.insert(R::argProFormat, proFormat);
    return m;
}

FreeInvoiceArgs FreeInvoiceArgs::fromMap(const Map& args, const platform::Clock& clock) {
    FreeInvoiceArgs a;
    const Map shop = args.value(R::argBoutique).toMap();
    a.boutique = Boutique::fromJson(shop.value(BoutiqueKeys::id).toString(), shop);
    a.fromBottom = args.value(R::argFromBottom).toBool();
    a.proFormat = args.value(R::argProFormat).toBool();
    const Value c = args.value(R::argCommande);
    if (c.isMap()) a.commande = Commande::fromJson(c.toMap().value(CommandeKeys::id).toString(), c.toMap(), clock);
    return a;
}
