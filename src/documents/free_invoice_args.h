#pragma once

#include "docdb/value.h"
#include "orders/commande.h"
#include "session/boutique.h"

#include <QString>

#include <optional>

// The route of the free-invoice editor and its arguments' keys.
namespace FreeInvoiceRoutes {
inline const QString route = QStringLiteral("free_invoice");
inline const QString argBoutique = QStringLiteral("boutique");
inline const QString argFromBottom = QStringLiteral("from_bottom");
inline const QString argCommande = QStringLiteral("commande");
inline const QString argProFormat = QStringLiteral("pro_format");
}  // namespace FreeInvoiceRoutes

// What the free-invoice editor is opened with. Its callers push it as it is; the route stays
// reachable by name through the one map form.
struct FreeInvoiceArgs {
    static inline const QString route = FreeInvoiceRoutes::route;

    Boutique boutique;
    bool fromBottom = false;
    std::optional<Commande> commande;  // the free-form order to edit
    bool proFormat = false;

    // The route's map: "boutique", "from_bottom", "commande" (with its "id") when editing,
    // "pro_format".
    docdb::Map toMap() const;
    // Throws records::RecordError for a shop or order that does not read.
    static FreeInvoiceArgs fromMap(const docdb::Map& map, const platform::Clock& clock);
};
