#pragma once

#include "session/boutique.h"
#include "stock/entrepot.h"

#include <QString>

#include <optional>

// The pages the warehouses screen opens, by route name, with their arguments: the shop
// ("boutique") and the warehouse ("entrepot", absent for a transfer from the app bar).
namespace EntrepotRoutes {
inline const QString stock = QStringLiteral("entrepot_stock");
inline const QString transfert = QStringLiteral("transfert_emplacement");
inline const QString ajoutStock = QStringLiteral("ajout_stock_entrepot");
inline const QString boutiqueArg = QStringLiteral("boutique");
inline const QString entrepotArg = QStringLiteral("entrepot");

docdb::Map args(const Boutique& shop, const std::optional<Entrepot>& entrepot);
std::optional<Boutique> shopOf(const docdb::Map& args);
std::optional<Entrepot> entrepotOf(const docdb::Map& args);
}  // namespace EntrepotRoutes
