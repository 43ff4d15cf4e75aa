#pragma once

#include "docdb/database.h"
#include "foundation/collections.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

class Produit;
class WriteGuardService;

// Keeps a product's public storefront copy ("produits_vitrine/<id>") in step with the product.
// The public copy is never the raw product map: that map holds the purchase price. Until the
// public form of a product is settled, syncFromMap publishes nothing.
namespace StorefrontProduitSync {

inline const QString& collection = Collections::produitsVitrine;

// Product fields whose change reaches the storefront; a patch holding none is ignored.
QStringList triggerKeys();
bool touchesStorefront(const docdb::Map& patch);
// The product's toJson() with the patch merged over it: a field deletion removes the key, a
// "categorie" map replaces the category.
docdb::Map mergedWithPatch(const docdb::Map& productJson, const docdb::Map& patch);

docdb::DocumentReference publicCopy(const docdb::Database& db, const QString& productId);

// Publishes nothing yet (see above); never raises.
QCoro::Task<void> syncFromMap(QString productId, docdb::Map productMap);
// Nothing for a product without id or a patch without a trigger key; else syncFromMap of the
// merged map.
QCoro::Task<void> applyProductPatch(docdb::Map patch, Produit product);
// The guarded delete of the public copy.
QCoro::Task<void> remove(WriteGuardService& guard, docdb::Database db, QString productId);
// Every public copy of the shop's products deleted (the shop's sync does it as it unpublishes).
QCoro::Task<void> removeAllForBoutique(docdb::Database db, WriteGuardService& guard, QString boutiqueId);

}  // namespace StorefrontProduitSync
