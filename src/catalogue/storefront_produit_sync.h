#pragma once

#include "docdb/database.h"
#include "foundation/collections.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class Produit;
class WriteGuardService;

// Keeps a product's public storefront copy ("produits_vitrine/<id>") in step with the product.
// The public copy is only ever built field by field from the product (buildDocument), never the
// product map itself: that map holds the purchase price.
namespace StorefrontProduitSync {

inline const QString& collection = Collections::produitsVitrine;

// Product fields whose change reaches the storefront; a patch holding none is ignored.
QStringList triggerKeys();
bool touchesStorefront(const docdb::Map& patch);
// The product's toJson() with the patch merged over it: a database sentinel (a field deletion,
// an array union or removal, a server timestamp, an increment) removes the key, since its
// outcome is the server's; a "categorie" map replaces the category.
docdb::Map mergedWithPatch(const docdb::Map& productJson, const docdb::Map& patch);

docdb::DocumentReference publicCopy(const docdb::Database& db, const QString& productId);

// What the product's embedded category says of where it is sold; each none when absent.
struct CategorieInfo {
    std::optional<QString> boutiqueId;
    std::optional<QString> categorieId;
    std::optional<QString> categorieImage;
    std::optional<QString> categorieNom;
    std::optional<QString> entrepriseId;
};
CategorieInfo categorieInfo(const docdb::Map& product);

struct PromoVitrine {
    std::optional<qint64> prixBarre;  // the online price, crossed out while a promotion applies
    qint64 prixAffiche = 0;
    bool applies = false;
    std::optional<QDateTime> fin;
};
// The online price: "prix_vente_en_ligne" when it holds a whole number above 0, else
// "prix_vente" (0 when unreadable).
qint64 resolvePrixVitrine(const docdb::Map& product);
// A promotion applies when switched on with a price strictly between 0 and the online price,
// and an end that is none or later than now.
PromoVitrine resolvePromoVitrine(const docdb::Map& product, const QDateTime& now);
// The digital files of the product that are complete enough to deliver.
int digitalAssetCount(const docdb::Map& product);
// "cle", "formation", or the first file's format ("PDF", "EPUB", "ZIP", else its name); none
// for a product not stored as digital.
std::optional<QString> digitalFormatLabel(const docdb::Map& product);

// The public document of a published product judged at now; none when its category names no
// shop (then nothing is written). Throws records::RecordError when "include_price" or
// "suivre_stock" holds another kind than a boolean.
std::optional<docdb::Map> buildDocument(const QString& productId, const docdb::Map& product, const QDateTime& now);

// Publishes the product (its public document replaced whole) when "publie_en_ligne" is the
// boolean true and its category names a shop, else removes the public copy. The promotion is
// judged on the guard's clock. Writes are guarded: started, not awaited.
QCoro::Task<void> syncFromMap(WriteGuardService& guard, docdb::Database db, QString productId, docdb::Map productMap);
// Nothing for a product without id or a patch without a trigger key; else syncFromMap of the
// merged map. product is the record held before the update.
QCoro::Task<void> applyProductPatch(WriteGuardService& guard, docdb::Database db, docdb::Map patch, Produit product);
// The guarded delete of the public copy.
QCoro::Task<void> remove(WriteGuardService& guard, docdb::Database db, QString productId);
// Republishes the shop's published products one after the other, from one query; nothing when
// either id is empty. Never raises: a failure ends the walk.
QCoro::Task<void> syncAllPublishedForBoutique(WriteGuardService& guard, docdb::Database db, QString boutiqueId, QString entrepriseId);
// Every public copy of the shop's products deleted (the shop's sync does it as it unpublishes).
QCoro::Task<void> removeAllForBoutique(docdb::Database db, WriteGuardService& guard, QString boutiqueId);

}  // namespace StorefrontProduitSync
