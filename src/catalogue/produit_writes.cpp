/*
 * Builds the catalogue's product queries and carries out its writes: creation, update, picture
 * change and removal. Each write first checks the user's right, then goes through the write guard,
 * and creation, update and picture change finally start a background sync of the storefront copy.
 * Search terms are derived from the name at creation and again whenever a patch renames the
 * product, because the text search looks only at those stored terms. Removal collects the
 * dependent documents and deletes them in batches, the product last.
 */
#include "catalogue/produit.h"

#include "catalogue/catalogue_creation.h"
#include "catalogue/catalogue_rights.h"
#include "catalogue/catalogue_storage.h"
#include "catalogue/conditionnement_keys.h"
#include "catalogue/lot_produit.h"
#include "catalogue/produit_filters.h"
#include "catalogue/produit_removal.h"
#include "catalogue/storefront_produit_sync.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "platform/file_storage.h"

#include <QUuid>

namespace K = ProduitKeys;
namespace F = ProduitFilters;

namespace {
docdb::CollectionReference produits(const docdb::Database& db) { return db.collection(K::collection); }

// Every term becomes one element of a stored array, which paginate later looks up by equality.
docdb::Array searchTerms(const QString& nom) {
    docdb::Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(docdb::Value(t));
    return terms;
}

// Accents and case are dropped from the typed text before the look-up, so "Café" is searched as
// "cafe".
QString folded(const QString& text) { return SearchTerms::replaceAccentedCharacters(text).toLower(); }

// The unit given to a product created without any: one elementary unit, sold at the product's own
// prices. A product at 2500 without wholesale data gets a unit at 2500 with null wholesale price
// and threshold; a missing sale price becomes 0 instead of null.
docdb::Map defaultUnit(const docdb::Map& data) {
    const auto orNull = [&](const QString& key) { return data.contains(key) ? data.value(key) : docdb::Value(); };
    return docdb::Map{{ConditionnementKeys::nom, ProduitDefaults::uniteNom},
                      {ConditionnementKeys::quantite, 1},
                      {ConditionnementKeys::id, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                      {ConditionnementKeys::uniteBase, docdb::Value()},
                      {ConditionnementKeys::totalUnite, 1},
                      {ConditionnementKeys::prixVente, data.contains(K::prixVente) ? data.value(K::prixVente) : docdb::Value(0)},
                      {ConditionnementKeys::prixGros, orNull(K::prixGros)},
                      {ConditionnementKeys::seuilGros, orNull(K::seuilGros)}};
}
}  // namespace

namespace {
// The shop, then the list's filter and the category on a query already narrowed by its search.
docdb::Query narrowed(docdb::Query q, const platform::Clock& clock, const QString& boutiqueId, const std::optional<QString>& categorieId, const QString& filter) {
    // Equality conditions come on top of at most one ranged field per filter, so whatever the
    // filter, the ranges stay on a single field. A filter text that none of the cases knows adds
    // no condition, and the whole shop is listed.
    q = q.whereEqualTo(K::categorieBoutiqueId, boutiqueId);
    const auto tracked = [](const docdb::Query& base) { return base.whereEqualTo(K::suivreStock, true); };
    if (filter == F::outOfStock) {
        q = tracked(q.whereEqualTo(K::stock, 0));
    } else if (filter == F::stockAlert) {
        // Above 0 as well as within the limit, so products at exactly 0 stay with the out-of-stock
        // filter.
        q = tracked(q.whereLessThanOrEqualTo(K::stock, F::stockAlertLimit).whereGreaterThan(K::stock, 0));
    } else if (filter == F::belowCriticalThreshold) {
        // Selects the tracked products that have a threshold set. The stock itself is not compared
        // with it here, so the result can hold products still above their threshold.
        q = tracked(q.whereGreaterThan(K::seuilCritique, 0));
    } else if (filter == F::inStock) {
        q = tracked(q.whereGreaterThan(K::stock, 0));
    } else if (filter == F::expiringSoon) {
        // Both ends are included: a lot expiring today is still expiring soon, and counts as
        // expired from tomorrow, since the expired case takes only dates before today.
        q = tracked(q.whereGreaterThanOrEqualTo(K::prochainePeremption, LotProduit::todayDate(clock))
                        .whereLessThanOrEqualTo(K::prochainePeremption, LotProduit::alertLimitDate(clock)));
    } else if (filter == F::expired) {
        q = tracked(q.whereLessThan(K::prochainePeremption, LotProduit::todayDate(clock)));
    } else if (filter == F::stockSav) {
        // The one filter that does not require stock tracking.
        q = q.whereGreaterThan(K::stockDefaut, 0);
    }
    if (categorieId) q = q.whereEqualTo(K::categorieId, *categorieId);
    return q;
}
}  // namespace

// The search text is matched as one whole element of the stored terms, so it finds a product only
// when that exact folded text is among them. An empty search skips the condition and lists
// everything the other conditions allow.
docdb::Query Produit::paginate(const docdb::Database& db, const platform::Clock& clock, const QString& boutiqueId,
                               const QString& search,
                               const std::optional<QString>& categorieId, const QString& filter) {
    docdb::Query q = produits(db);
    if (!search.isEmpty()) q = q.whereArrayContains(K::searchTerme, folded(search));
    return narrowed(std::move(q), clock, boutiqueId, categorieId, filter);
}

// The stored barcode field has two shapes, an array of codes or a single value, and each needs its
// own operator. The caller picks one with held; one query does not find products stored in the
// other shape.
docdb::Query Produit::paginateByBarcode(const docdb::Database& db, const platform::Clock& clock, const QString& boutiqueId, const QString& code, BarcodeHeld held,
                                        const std::optional<QString>& categorieId, const QString& filter) {
    const docdb::Array forms = barcodeForms(code);
    docdb::Query q = produits(db);
    q = held == BarcodeHeld::element ? q.whereArrayContainsAny(K::codeBarres, forms) : q.whereIn(K::codeBarres, forms);
    return narrowed(std::move(q), clock, boutiqueId, categorieId, filter);
}

docdb::Query Produit::getPublishedByBoutique(const docdb::Database& db, const QString& boutiqueId, const QString& entrepriseId) {
    return produits(db)
        .whereEqualTo(K::categorieEntrepriseId, entrepriseId)
        .whereEqualTo(K::categorieBoutiqueId, boutiqueId)
        .whereEqualTo(K::publieEnLigne, true);
}

// The path depends on the product id alone, so a new picture is stored over the previous one.
QString CatalogueCreation::produitImagePath(const QString& productId) {
    return QStringLiteral("images/produits/") + productId + QStringLiteral(".jpg");
}

// Completes a new product's fields in place. The order matters for the last step: the default unit
// copies its prices from the same map.
docdb::Map CatalogueCreation::produitData(docdb::Map data) {
    const QString nom = records::requiredText(data, K::nom);
    // The chosen picture comes after, through updateImage.
    data.insert(K::image, ProduitDefaults::placeholderImage);
    data.insert(K::searchTerme, searchTerms(nom));
    const docdb::Value stock = data.value(K::stock);
    // An absent, null or blank stock counts as not given and is stored as 0 without being parsed.
    const bool given = data.contains(K::stock) && !records::textForm(stock).value_or(QString()).trimmed().isEmpty();
    data.insert(K::stock, given ? Produit::parseStock(stock) : 0);
    // Only a missing field gets the default unit; a list that is present, even empty, is left as
    // given.
    if (!data.contains(K::conditionnements)) data.insert(K::conditionnements, docdb::Array{defaultUnit(data)});
    return data;
}

// The document id is made locally, so the reference is returned at once, without waiting for the
// storefront sync. That sync starts only when the published field is a real boolean true; a text
// or a number does not start it.
docdb::DocumentReference Produit::create(const SessionUserSource& session, WriteGuardService& guard, const docdb::Database& db, docdb::Map data) {
    CatalogueRights::require(session, UserAction::ajouterModifierDesProduits);
    data = CatalogueCreation::produitData(std::move(data));
    const docdb::DocumentReference ref = produits(db).doc();
    guardedSet(guard, ref, data);
    if (const docdb::Value p = data.value(K::publieEnLigne); p.isBool() && p.toBool())
        runInBackground(StorefrontProduitSync::syncFromMap(guard, db, ref.id(), data),
                        logBackgroundFailure(QStringLiteral("storefront sync of a new product")));
    return ref;
}

void Produit::update(const SessionUserSource& session, WriteGuardService& guard, const docdb::Database& db, docdb::Map patch) const {
    CatalogueRights::require(session, UserAction::ajouterModifierDesProduits);
    // Without this a renamed product would still be found under its old name only. A patch without
    // a textual name leaves the stored terms alone.
    if (const docdb::Value nomValue = patch.value(K::nom); nomValue.isString())
        patch.insert(K::searchTerme, searchTerms(nomValue.toString()));
    guardedUpdate(guard, produits(db).doc(id), patch);
    // Receives the product as it was loaded, before the patch, together with the patch itself.
    runInBackground(StorefrontProduitSync::applyProductPatch(guard, db, patch, *this),
                    logBackgroundFailure(QStringLiteral("storefront sync of a product patch")));
}

QCoro::Task<bool> Produit::remove(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db) const {
    CatalogueRights::require(session, UserAction::supprimerDesProduits);
    // The id and the database are passed by value, so the cascade keeps its own copies while it
    // waits.
    co_return co_await ProduitRemoval::removeCascade(guard, db, id);
}

QCoro::Task<std::optional<QString>> Produit::updateImage(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, platform::FileStorage* files,
                                                         QString productId, std::optional<QString> localFile) {
    CatalogueRights::require(session, UserAction::ajouterModifierDesProduits);
    // No chosen file means nothing to do, and file storage is not even required then.
    if (!localFile) co_return std::nullopt;
    platform::FileStorage& storage = CatalogueStorage::require(files);
    const QString path = CatalogueCreation::produitImagePath(productId);
    // Upload, then address, then product: if either storage step throws, the product still points
    // to its former picture.
    co_await storage.putFile(path, *localFile, CatalogueCreation::imageContentType);
    const QString url = co_await storage.downloadUrl(path);
    const docdb::DocumentReference ref = produits(db).doc(productId);
    guardedUpdate(guard, ref, docdb::Map{{K::image, url}});
    // The patch holds only the picture, while the sync wants the product's full data, so the
    // document is read back first.
    const docdb::DocumentSnapshot fresh = co_await getDocOfflineSafe(guard, ref);
    if (fresh.exists() && !fresh.data().isEmpty())
        runInBackground(StorefrontProduitSync::syncFromMap(guard, db, productId, fresh.data()),
                        logBackgroundFailure(QStringLiteral("storefront sync of a product picture")));
    co_return url;
}

namespace ProduitRemoval {

QCoro::Task<bool> removeCascade(WriteGuardService& guard, docdb::Database db, QString productId) {
    // Cart lines naming the product go with it, or they would point to a product that no longer
    // exists.
    const docdb::QuerySnapshot carts =
        co_await getQueryOfflineSafe(guard, db.collection(panierCollection).whereEqualTo(panierProduitId, productId));
    std::vector<docdb::DocumentReference> doomed;
    // Two more than the carts: the public copy and the product. With 2 cart lines the list holds 4
    // references.
    doomed.reserve(carts.docs().size() + 2);
    for (const docdb::DocumentSnapshot& cart : carts.docs()) doomed.push_back(db.doc(cart.path()));
    doomed.push_back(StorefrontProduitSync::publicCopy(db, productId));
    // Last on purpose: if an earlier batch fails, the product is still there and the removal can
    // be run again.
    doomed.push_back(produits(db).doc(productId));
    for (size_t start = 0; start < doomed.size(); start += kChunk) {
        docdb::WriteBatch batch = db.batch();
        for (size_t i = start; i < std::min(doomed.size(), start + size_t(kChunk)); ++i) batch.remove(doomed[i]);
        // Stops at the first failed batch; batches already committed stay committed.
        if (!co_await commitBatchOfflineSafe(guard, std::move(batch), {})) co_return false;
    }
    co_return true;
}

}  // namespace ProduitRemoval
