/*
 * Builds the queries for a shop's users, waiters, clients and orders, and loads shops and sections
 * as typed lists. The query functions only describe a query, which the caller runs; the two
 * coroutines run theirs and turn documents into objects, skipping those that cannot be read.
 */
#include "catalogue/boutique_queries.h"

#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "roles/default_role_permissions.h"
#include "session/section_keys.h"
#include "session/utilisateur_keys.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcShopQueries, "dorvik.catalogue.shop_queries")

// An order's fields the shop's order list filters on: the orders' table sits above the catalogue.
const QString kProFormat = QStringLiteral("pro_format");
const QString kDateCommande = QStringLiteral("date_commande");

// The common filter that ties a collection's documents to one shop; callers may chain further
// conditions on the result.
docdb::Query inShop(const docdb::Database& db, const QString& collection, const QString& boutiqueId) {
    return db.collection(collection).whereEqualTo(records::boutiqueIdPath, boutiqueId);
}
}  // namespace

namespace BoutiqueQueries {

// The database handle is taken by value so that it lives in the coroutine across the wait. The
// store is a reference and must outlive the task.
QCoro::Task<std::vector<Boutique>> getList(docdb::Database db, platform::KeyValueStore& store) {
    const docdb::QuerySnapshot snap = co_await Boutique::get(db, store).get();
    std::vector<Boutique> out;
    for (const docdb::DocumentSnapshot& doc : snap.docs()) {
        // The try sits inside the loop so that one bad document costs its own entry, not the list.
        // Errors of other types still reach the caller.
        try {
            out.push_back(Boutique::fromJson(doc.id(), doc.data()));
        } catch (const records::RecordError& e) {
            qCWarning(lcShopQueries) << "skipped unreadable shop" << doc.id() << "field" << e.field();
        }
    }
    co_return out;
}

docdb::Query getUtilisateurs(const docdb::Database& db, const QString& boutiqueId) {
    return inShop(db, UtilisateurKeys::collection, boutiqueId);
}

// Reads the same collection as getUtilisateurs, narrowed by role.
docdb::Query getServeurs(const docdb::Database& db, const QString& boutiqueId) {
    return db.collection(UtilisateurKeys::collection)
        .whereEqualTo(UtilisateurKeys::role, RoleNames::serveur)
        .whereEqualTo(UtilisateurKeys::boutiqueId, boutiqueId);
}

docdb::Query getClients(const docdb::Database& db, const QString& boutiqueId) {
    return inShop(db, Collections::clients, boutiqueId);
}

// The query asks for no order, so a caller needing one must sort the result.
QCoro::Task<std::vector<Section>> getSections(docdb::Database db, QString boutiqueId) {
    const docdb::QuerySnapshot snap = co_await inShop(db, SectionKeys::collection, boutiqueId).get();
    std::vector<Section> out;
    for (const docdb::DocumentSnapshot& doc : snap.docs()) {
        try {
            out.push_back(Section::fromJson(doc.id(), doc.data()));
        } catch (const records::RecordError& e) {
            qCWarning(lcShopQueries) << "skipped unreadable section" << doc.id() << "field" << e.field();
        }
    }
    co_return out;
}

docdb::Query getCommandes(const docdb::Database& db, const QString& boutiqueId, bool proFormat) {
    // The true given to orderBy asks for descending dates.
    return inShop(db, Collections::commandes, boutiqueId).whereEqualTo(kProFormat, proFormat).orderBy(kDateCommande, true);
}

}  // namespace BoutiqueQueries
