#include "documents/free_invoice_args.h"

namespace R = FreeInvoiceRoutes;
using docdb::Map;
using docdb::Value;

namespace {
const QString kId = QStringLiteral("id");
}

Map FreeInvoiceArgs::toMap() const {
    Map m{{R::argBoutique, boutique.toJson()}, {R::argFromBottom, fromBottom}};
    if (commande) m.insert(R::argCommande, commande->toJson());
    m.insert(R::argProFormat, proFormat);
    return m;
}

FreeInvoiceArgs FreeInvoiceArgs::fromMap(const Map& args) {
    FreeInvoiceArgs a;
    const Map shop = args.value(R::argBoutique).toMap();
    a.boutique = Boutique::fromJson(shop.value(kId).toString(), shop);
    a.fromBottom = args.value(R::argFromBottom).toBool();
    a.proFormat = args.value(R::argProFormat).toBool();
    const Value c = args.value(R::argCommande);
    if (c.isMap()) a.commande = Commande::fromJson(c.toMap().value(kId).toString(), c.toMap());
    return a;
}
