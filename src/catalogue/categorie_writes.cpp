/*
 * Writes categories and keeps the copies embedded in their products in step. A change is first
 * issued on the category document, then propagateToProducts reads that document back and writes
 * its toJson form into the products, syncing the storefront for published ones. update and
 * updateImage leave that run in the background, while removeImage awaits it. Overlapping runs for
 * one category are told apart by a shared table of run numbers.
 */
#include "catalogue/categorie.h"

#include "catalogue/catalogue_creation.h"
#include "catalogue/catalogue_rights.h"
#include "catalogue/catalogue_storage.h"
#include "catalogue/produit.h"
#include "catalogue/produit_removal.h"
#include "catalogue/storefront_produit_sync.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "platform/file_storage.h"

#include <QHash>
#include <QLoggingCategory>

namespace CatK = CategorieKeys;

namespace {
Q_LOGGING_CATEGORY(lcCategories, "dorvik.catalogue.categories")

docdb::CollectionReference categories(const docdb::Database& db) { return db.collection(CatK::collection); }
docdb::CollectionReference produits(const docdb::Database& db) { return db.collection(ProduitKeys::collection); }

docdb::Array searchTerms(const QString& nom) {
    docdb::Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(docdb::Value(t));
    return terms;
}

// The latest propagation started per category; an older one stops at its next product.
QHash<QString, quint64>& propagations() {
    static QHash<QString, quint64> latest;
    return latest;
}
// Shared by all categories and incremented before use, so run numbers start at 1 and 0 can stand
// for "no entry".
quint64 propagationCounter = 0;

QString imagePath(const QString& categoryId) { return QStringLiteral("images/categories/") + categoryId + QStringLiteral(".jpg"); }

// A missing or non-boolean flag counts as not published.
bool isPublished(const docdb::Map& data) {
    const docdb::Value p = data.value(ProduitKeys::publieEnLigne);
    return p.isBool() && p.toBool();
}
}  // namespace

QCoro::Task<docdb::DocumentSnapshot> Categorie::find(docdb::Database db, QString id) {
    co_return co_await categories(db).doc(id).get();
}

docdb::Map CatalogueCreation::categorieData(docdb::Map data) {
    // requiredText throws before the insert, so a map without a name never gets search terms.
    data.insert(CatK::searchTerme, searchTerms(records::requiredText(data, CatK::nom)));
    return data;
}

docdb::DocumentReference Categorie::create(const SessionUserSource& session, WriteGuardService& guard, const docdb::Database& db, docdb::Map data) {
    CatalogueRights::require(session, UserAction::ajouterModifierCategorie);
    return guardedAdd(guard, categories(db), CatalogueCreation::categorieData(std::move(data)));
}

QCoro::Task<void> Categorie::update(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, docdb::Map patch) const {
    // In a coroutine the refusal reaches the caller through the awaited task, whereas create
    // throws it directly.
    CatalogueRights::require(session, UserAction::ajouterModifierCategorie);
    // The search terms are derived from the name, so a patch that renames must carry both; a patch
    // without a text name leaves the stored terms alone.
    if (const docdb::Value nom = patch.value(CatK::nom); nom.isString()) patch.insert(CatK::searchTerme, searchTerms(nom.toString()));
    guardedUpdate(guard, categories(db).doc(id), patch);
    // Started after the patch is issued, because the propagation reads the category document again
    // instead of using this object's fields.
    runInBackground(propagateToProducts(guard, db), logBackgroundFailure(QStringLiteral("category propagation")));
    co_return;
}

QCoro::Task<void> Categorie::propagateToProducts(WriteGuardService& guard, docdb::Database db) const {
    // Copied before the first co_await: a background run can outlive this object, which in
    // updateImage is a temporary. Nothing below may touch a member, and guard, held by reference,
    // must outlive the run.
    const QString categoryId = id;
    if (categoryId.isEmpty()) co_return;
    const quint64 mine = ++propagationCounter;
    propagations().insert(categoryId, mine);
    // With runs 1 and 2 on one category, the table holds 2 and run 1 stops. Once run 2 has
    // finished and removed its entry, the lookup gives 0, which still differs from 1, so a late
    // run 1 stops as well.
    const auto superseded = [categoryId, mine] { return propagations().value(categoryId) != mine; };

    const docdb::DocumentSnapshot fresh = co_await getDocOfflineSafe(guard, categories(db).doc(categoryId));
    if (!fresh.exists() || fresh.data().isEmpty() || superseded()) co_return;
    const docdb::Map embedded = Categorie::fromJson(categoryId, fresh.data()).toJson();
    const docdb::QuerySnapshot products =
        co_await getQueryOfflineSafe(guard, produits(db).whereEqualTo(ProduitKeys::categorieId, categoryId));
    for (const docdb::DocumentSnapshot& product : products.docs()) {
        // Checked before each product, so an older run does not go on writing its older copy over
        // a newer one.
        if (superseded()) co_return;
        guardedUpdate(guard, produits(db).doc(product.id()), docdb::Map{{ProduitKeys::categorie, embedded}});
        if (isPublished(product.data())) {
            // The query result predates the update above, so the new category is put into the copy
            // before it goes to the storefront.
            docdb::Map copy = product.data();
            copy.insert(ProduitKeys::categorie, embedded);
            runInBackground(StorefrontProduitSync::syncFromMap(guard, db, product.id(), copy),
                            logBackgroundFailure(QStringLiteral("storefront sync of a renamed category")));
        }
    }
    // Only the latest run clears the entry; an older one would erase the number of the run that
    // replaced it.
    if (!superseded()) propagations().remove(categoryId);
}

QCoro::Task<std::optional<QString>> Categorie::updateImage(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, platform::FileStorage* files,
                                                           QString categoryId, std::optional<QString> localFile) {
    CatalogueRights::require(session, UserAction::ajouterModifierCategorie);
    if (!localFile) co_return std::nullopt;
    // The path depends only on the category id, so a new picture goes to the same place as the
    // previous one.
    const QString path = imagePath(categoryId);
    QString url;
    // Upload and address come before the document write: if either fails, "image" keeps its former
    // value. A null storage takes the same path, since require throws a StorageError.
    try {
        platform::FileStorage& storage = CatalogueStorage::require(files);
        co_await storage.putFile(path, *localFile, QStringLiteral("image/jpeg"));
        url = co_await storage.downloadUrl(path);
    } catch (const platform::StorageError& e) {
        qCWarning(lcCategories) << "category picture not stored:" << e.what();
        co_return std::nullopt;  // the caller shows its own message
    }
    const docdb::DocumentReference ref = categories(db).doc(categoryId);
    guardedUpdate(guard, ref, docdb::Map{{CatK::image, url}});
    const docdb::DocumentSnapshot fresh = co_await getDocOfflineSafe(guard, ref);
    if (fresh.exists() && !fresh.data().isEmpty())
        runInBackground(Categorie::fromJson(categoryId, fresh.data()).propagateToProducts(guard, db),
                        logBackgroundFailure(QStringLiteral("category propagation")));
    co_return url;
}

QCoro::Task<void> Categorie::removeImage(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, platform::FileStorage* files,
                                         QString categoryId) {
    CatalogueRights::require(session, UserAction::ajouterModifierCategorie);
    const QString path = imagePath(categoryId);
    const docdb::DocumentReference ref = categories(db).doc(categoryId);
    // The field goes first, so a failed file removal leaves an unused file and not a category
    // pointing at a deleted picture.
    guardedUpdate(guard, ref, docdb::Map{{CatK::image, docdb::FieldValue::deleteField()}});
    try {
        co_await CatalogueStorage::require(files).remove(path);
    } catch (const platform::StorageError& e) {
        qCWarning(lcCategories) << "category picture file kept:" << e.what();
    }
    const docdb::DocumentSnapshot fresh = co_await getDocOfflineSafe(guard, ref);
    if (fresh.exists() && !fresh.data().isEmpty())
        co_await Categorie::fromJson(categoryId, fresh.data()).propagateToProducts(guard, db);
}

QCoro::Task<std::optional<Categorie>> Categorie::findByNameInBoutique(docdb::Database db, QString boutiqueId, QString name,
                                                                      std::optional<QString> excludeCategoryId) {
    // Spares reading the shop's categories for a blank name, which could match nothing.
    if (name.trimmed().isEmpty()) co_return std::nullopt;
    const docdb::QuerySnapshot snap = co_await get(db, boutiqueId).get();
    co_return CatalogueCreation::categorieByName(snap, name, excludeCategoryId);
}

std::optional<Categorie> CatalogueCreation::categorieByName(const docdb::QuerySnapshot& shopCategories, const QString& name,
                                               const std::optional<QString>& excludeCategoryId) {
    // Both sides are trimmed and upper-cased: " Boissons " matches "BOISSONS". Accents are kept,
    // so "Café" and "Cafe" stay different names.
    const QString wanted = name.trimmed().toUpper();
    if (wanted.isEmpty()) return std::nullopt;
    for (const docdb::DocumentSnapshot& doc : shopCategories.docs()) {
        // Lets a category being edited keep its own name without being reported as its own
        // duplicate.
        if (excludeCategoryId && doc.id() == *excludeCategoryId) continue;
        const auto nom = records::textForm(doc.data().value(CatK::nom));
        if (!nom || nom->trimmed().toUpper() != wanted) continue;
        // A match that cannot be read, for instance one without a shop map, is passed over and the
        // search goes on to the next category of that name.
        try {
            return Categorie::fromJson(doc.id(), doc.data());
        } catch (const records::RecordError& e) {
            qCWarning(lcCategories) << "skipped unreadable category" << doc.id() << "field" << e.field();
        }
    }
    return std::nullopt;
}

// id is read again after the suspensions, so the object must stay alive until the task ends.
QCoro::Task<Categorie::Removal> Categorie::remove(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db) const {
    CatalogueRights::require(session, UserAction::supprimerCategorie);
    Removal outcome;
    const docdb::QuerySnapshot products = co_await getQueryOfflineSafe(guard, getProduits(db));
    for (const docdb::DocumentSnapshot& product : products.docs()) {
        bool deleted = false;
        try {
            // The result is dropped on purpose: the call only tests that the product can be read,
            // and a throw leaves deleted false, which stops the removal below.
            Produit::fromJson(product.id(), product.data());
            deleted = co_await ProduitRemoval::removeCascade(guard, db, product.id());
        } catch (const std::exception& e) {
            qCWarning(lcCategories) << "product" << product.id() << "of category" << id << "not deleted:" << e.what();
        }
        if (!deleted) {
            // Products deleted so far are not restored. If the second of three fails, the outcome
            // has produitsSupprimes 1, the second's id in produitBloquant and removed false.
            outcome.produitBloquant = product.id();
            qCWarning(lcCategories) << "category" << id << "kept: product" << product.id() << "still holds it";
            co_return outcome;
        }
        ++outcome.produitsSupprimes;
    }
    // Reached only when every product found was deleted; a category without products comes
    // straight here with a count of 0.
    guardedDelete(guard, categories(db).doc(id));
    outcome.removed = true;
    co_return outcome;
}
