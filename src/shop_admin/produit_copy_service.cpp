/*
 * Copies chosen categories and products of one shop into another shop of the same enterprise. The
 * query methods supply the sheet's lists, and copy() uses the category and product queries again,
 * so it works from the records as they are at that moment. For each category it writes the new
 * category first, then its products with that category embedded in them. Refusals and failures
 * come back as an error key in the Outcome, beside the counts of what was copied.
 */
#include "shop_admin/produit_copy_service.h"

#include "catalogue/catalogue_rights.h"
#include "catalogue/categorie.h"
#include "catalogue/produit_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProduitCopy, "dorvik.shop_admin.copy")

namespace P = ProduitKeys;
namespace CatK = CategorieKeys;
namespace B = BoutiqueKeys;

namespace {
QString entrepriseOf(const docdb::Map& shopData) {
    const docdb::Value* v = shopData.findPath(records::entrepriseIdPath);
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

// A new document under a client-made id that the document also holds as its own "id", as every
// category and product does; written like any offline-safe add.
docdb::DocumentReference addWithOwnId(WriteGuardService& guard, const docdb::CollectionReference& collection, docdb::Map data) {
    // doc() only makes the reference, so the id is known before the write and can go into the
    // data.
    const docdb::DocumentReference ref = collection.doc();
    data.insert(P::id, ref.id());
    guardedSet(guard, ref, data);
    return ref;
}
}  // namespace

ProduitCopyService::ProduitCopyService(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard)
    : session_(session), db_(std::move(db)), guard_(guard) {}

// The source shop belongs to the same enterprise and so matches as well; isDestination is what
// rules it out.
docdb::Query ProduitCopyService::destinations(const Boutique& source) const {
    return db_.collection(B::collection).whereEqualTo(records::entrepriseIdPath, source.entreprise.value(B::id));
}

bool ProduitCopyService::isDestination(const Boutique& source, const QString& shopId, const docdb::Map& shopData) {
    // Both ids are compared in text form. A source without an enterprise id is refused, since
    // otherwise two shops that both lack one would pass as belonging together.
    const QString mine = records::textForm(source.entreprise.value(B::id)).value_or(QString());
    return shopId != source.id && !mine.isEmpty() && entrepriseOf(shopData) == mine;
}

docdb::Query ProduitCopyService::categories(const Boutique& source) const {
    return db_.collection(CatK::collection).whereEqualTo(CatK::boutiqueId, source.id);
}

docdb::Query ProduitCopyService::produits(const Boutique& source, const QString& categorieId) const {
    return db_.collection(P::collection).whereEqualTo(P::categorieId, categorieId).whereEqualTo(P::categorieBoutiqueId, source.id);
}

// The arguments are copies because the coroutine goes on after its caller has moved on; the
// service itself must live until the task ends, as its members are used after each wait.
QCoro::Task<ProduitCopyService::Outcome> ProduitCopyService::copy(Boutique source, QString destinationId,
                                                                  ProduitCopySelection selection) const {
    Outcome out;
    // Both rights are needed, even for a selection of products alone, because each copy also
    // creates a category.
    if (!session_.can(UserAction::ajouterModifierCategorie) || !session_.can(UserAction::ajouterModifierDesProduits)) {
        out.errorKey = CatalogueRights::refusedKey;
        co_return out;
    }
    if (selection.isEmpty()) {
        out.errorKey = QStringLiteral("select_at_least_one_item");
        co_return out;
    }
    try {
        // The drop-down's filter is not a check: the destination is read again here.
        QCoro::Task<docdb::DocumentSnapshot> readDestination = getDocOfflineSafe(guard_, db_.collection(B::collection).doc(destinationId));
        const docdb::DocumentSnapshot dest = co_await readDestination;
        if (!dest.exists() || !isDestination(source, destinationId, dest.data())) {
            out.errorKey = CatalogueRights::refusedKey;
            co_return out;
        }
        // Goes through Boutique so that the categories embed the shop in the form its toJson
        // gives, not the raw document.
        const docdb::Map destinationShop = Boutique::fromJson(destinationId, dest.data()).toJson();
        QCoro::Task<docdb::QuerySnapshot> readCategories = getQueryOfflineSafe(guard_, categories(source));
        const docdb::QuerySnapshot cats = co_await readCategories;
        // Runs over the categories just read, not over the selection, so a ticked category that no
        // longer exists is passed over without an error.
        for (const docdb::DocumentSnapshot& cat : cats.docs()) {
            const bool whole = selection.isWhole(cat.id());
            const QSet<QString> chosen = selection.chosen(cat.id());
            // Skips the product read for a category with nothing ticked.
            if (!whole && chosen.isEmpty()) continue;
            QCoro::Task<docdb::QuerySnapshot> readProduits = getQueryOfflineSafe(guard_, produits(source, cat.id()));
            const docdb::QuerySnapshot prods = co_await readProduits;

            docdb::Map categoryCopy = cat.data();
            categoryCopy.insert(CatK::boutique, destinationShop);
            const docdb::DocumentReference newCat = addWithOwnId(guard_, db_.collection(CatK::collection), categoryCopy);
            // addWithOwnId put the new id into its own copy of the map, so this one still carries
            // the source category's data. Without this line the products would embed that old id.
            categoryCopy.insert(CatK::id, newCat.id());
            const docdb::Map embedded = Categorie::fromJson(newCat.id(), categoryCopy).toJson();
            ++out.categories;
            for (const docdb::DocumentSnapshot& p : prods.docs()) {
                // In a category ticked whole each product read is copied, even one the sheet never
                // showed. One whole category of 3 products and another with 1 of 5 ticked give 2
                // categories and 4 products.
                if (!whole && !chosen.contains(p.id())) continue;
                docdb::Map productCopy = p.data();
                productCopy.insert(P::categorie, embedded);
                // Both counts are goods held in the source shop; the destination has received none.
                productCopy.insert(P::stock, 0);
                productCopy.insert(P::stockDefaut, 0);
                addWithOwnId(guard_, db_.collection(P::collection), productCopy);
                ++out.produits;
            }
        }
        // Reached only when the loop has run to its end. After an exception ok is not set, the
        // copies already written stay, and the counts tell how many there were.
        out.ok = true;
    } catch (const std::exception& e) {
        qCWarning(lcProduitCopy) << "copy from shop" << source.id << "stopped:" << e.what();
        out.errorKey = QStringLiteral("copy_error");
    }
    co_return out;
}
