#include "catalogue/storefront_produit_sync.h"

#include "catalogue/produit.h"
#include "foundation/offline_safe.h"
#include "session/storefront_public_sync.h"

namespace K = ProduitKeys;

namespace StorefrontProduitSync {

QStringList triggerKeys() {
    static const QStringList keys = {
        K::publieEnLigne, K::nom, K::prixVente, K::prixVenteEnLigne, K::description, K::image,
        K::includePrice, K::suivreStock, K::stock, K::ordreVitrine, K::categorie, K::optionsVitrine,
        K::variantesVitrine, K::suivreStockVariantesVitrine, K::imagesVitrine, K::delaiLivraison,
        K::paiementTrancheActif, K::acompteType, K::acompteValeur, K::promoVitrineActif,
        K::prixPromoVitrine, K::promoBadgeVitrine, K::promoFinVitrine, K::roleCadeau, K::typeLivraison,
        K::modeLivraisonDigital, K::assetsDigitaux};
    return keys;
}

bool touchesStorefront(const docdb::Map& patch) {
    const QStringList& keys = triggerKeys();
    for (const auto& [key, value] : patch)
        if (keys.contains(key)) return true;
    return false;
}

docdb::Map mergedWithPatch(const docdb::Map& productJson, const docdb::Map& patch) {
    docdb::Map merged = productJson;
    for (const auto& [key, value] : patch) {
        if (value.isTransform() && value.toTransform().kind == docdb::Transform::Kind::Delete)
            merged.remove(key);
        else
            merged.insert(key, value);
    }
    return merged;
}

docdb::DocumentReference publicCopy(const docdb::Database& db, const QString& productId) {
    return db.collection(collection).doc(productId);
}

QCoro::Task<void> syncFromMap(QString productId, docdb::Map productMap) {
    Q_UNUSED(productId);
    Q_UNUSED(productMap);
    co_return;
}

QCoro::Task<void> applyProductPatch(docdb::Map patch, Produit product) {
    if (product.id.isEmpty() || !touchesStorefront(patch)) co_return;
    co_await syncFromMap(product.id, mergedWithPatch(product.toJson(), patch));
}

QCoro::Task<void> remove(WriteGuardService& guard, docdb::Database db, QString productId) {
    if (productId.isEmpty()) co_return;
    guardedDelete(guard, publicCopy(db, productId));
    co_return;
}

QCoro::Task<void> removeAllForBoutique(docdb::Database db, WriteGuardService& guard, QString boutiqueId) {
    return StorefrontPublicSync::removeAllForBoutique(std::move(db), guard, std::move(boutiqueId));
}

}  // namespace StorefrontProduitSync
