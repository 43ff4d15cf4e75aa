/*
 * Stores warehouses and decides which of them a shop may use. Creating, changing and removing
 * first check the user's right to manage warehouses, then write through the write guard. The
 * search terms and the list of shop ids are derived from the name and the shops on each write that
 * carries those, because queries filter on the derived list. Reading for a shop tries that list
 * first and falls back to going through all the enterprise's warehouses. Removal only marks a
 * warehouse inactive, so readers have to filter on that flag.
 */
#include "stock/entrepot.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "session/session_user.h"
#include "stock/emplacement_stock.h"
#include "stock/emplacement_stock_keys.h"
#include "stock/entrepot_keys.h"
#include "stock/stock_error.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcEntrepot, "dorvik.stock.entrepot")

void requireManage(const Utilisateur& user, const RolePermissions& roles) {
    if (!user.can(UserAction::gererEntrepot, roles)) throw StockError(StockErrors::accessDenied);
}

docdb::Array searchTerms(const docdb::Value& nom) {
    return StockEmplacement::searchTerms(records::textForm(nom).value_or(QString()));
}

// "boutique_ids" from "boutiques": the id of each map entry, in order.
void deriveBoutiqueIds(docdb::Map& map) {
    const docdb::Value boutiques = map.value(EntrepotKeys::boutiques);
    // Without an array of shops the map is left as it is, including a shop id list the caller put
    // there. Otherwise entries that are not maps or have no id are passed over: {"id": "b1"}, "x",
    // {"id": "b2"} gives "b1", "b2".
    if (!boutiques.isArray()) return;
    docdb::Array ids;
    for (const docdb::Value& b : boutiques.toArray())
        if (b.isMap())
            if (const auto id = records::textForm(b.toMap().value(QStringLiteral("id")))) ids.emplace_back(*id);
    map.insert(EntrepotKeys::boutiqueIds, ids);
}

QString entrepriseIdOf(const Utilisateur& user) {
    // A missing enterprise and one without an id both give an empty string, which fetchForBoutique
    // takes as having nothing to look up.
    if (!user.entreprise) return {};
    return records::textForm(user.entreprise->value(QStringLiteral("id"))).value_or(QString());
}

std::vector<Entrepot> read(const docdb::QuerySnapshot& snap) {
    std::vector<Entrepot> out;
    // Keeps the snapshot's order and includes inactive warehouses; dropping those is left to the
    // caller.
    for (const docdb::DocumentSnapshot& doc : snap.docs()) out.push_back(Entrepot::fromJson(doc.id(), doc.data()));
    return out;
}
}  // namespace

Entrepot Entrepot::fromJson(const QString& id, const docdb::Map& map) {
    Entrepot e;
    e.id = id;
    e.nom = records::textForm(map.value(EntrepotKeys::nom)).value_or(QString());
    e.adresse = records::textForm(map.value(EntrepotKeys::adresse));
    const docdb::Value entreprise = map.value(EntrepotKeys::entreprise);
    if (entreprise.isMap()) e.entreprise = entreprise.toMap();
    const docdb::Value boutiques = map.value(EntrepotKeys::boutiques);
    if (boutiques.isArray())
        for (const docdb::Value& b : boutiques.toArray())
            if (b.isMap()) e.boutiques.push_back(b.toMap());
    const docdb::Value ids = map.value(EntrepotKeys::boutiqueIds);
    // A stored id list is used even when it is empty. Only a record without such an array gets its
    // ids from the shop entries.
    if (ids.isArray()) {
        for (const docdb::Value& v : ids.toArray())
            if (const auto t = records::textForm(v); t && !t->isEmpty()) e.boutiqueIds << *t;
    } else {
        for (const docdb::Map& b : e.boutiques)
            if (const auto t = records::textForm(b.value(QStringLiteral("id")))) e.boutiqueIds << *t;
    }
    const docdb::Value actif = map.value(EntrepotKeys::actif);
    // Only a stored boolean false makes a warehouse inactive; a missing flag, a null or a text
    // counts as active.
    e.actif = !(actif.isBool() && !actif.toBool());
    return e;
}

docdb::Map Entrepot::toJson() const {
    docdb::Array boutiquesArray;
    for (const docdb::Map& b : boutiques) boutiquesArray.emplace_back(b);
    docdb::Array ids;
    for (const QString& id : boutiqueIds) ids.emplace_back(id);
    // A missing address is written as an explicit null. The search terms are not part of this map;
    // create and update add them to the maps they write.
    return docdb::Map{{QStringLiteral("id"), id},   {EntrepotKeys::nom, nom},          {EntrepotKeys::adresse, records::nullable(adresse)},
                      {EntrepotKeys::entreprise, entreprise},    {EntrepotKeys::boutiques, boutiquesArray}, {EntrepotKeys::boutiqueIds, ids},
                      {EntrepotKeys::actif, actif}};
}

docdb::DocumentReference Entrepot::create(const Utilisateur& user, const RolePermissions& roles, docdb::Map fields,
                                           docdb::Database db, WriteGuardService& guard) {
    requireManage(user, roles);
    if (!user.entreprise)
        throw dorvik::Error(dorvik::Code::FailedPrecondition, dorvik::kUnknownErrorKey,
                            QStringLiteral("warehouse: the user has no enterprise"));
    // The enterprise comes from the user's own record, which ties the new warehouse to the
    // enterprise whose id the shop queries filter on.
    fields.insert(EntrepotKeys::entreprise, *user.entreprise);
    fields.insert(EntrepotKeys::searchTerme, searchTerms(fields.value(EntrepotKeys::nom)));
    // Set only when absent, so a caller can create a warehouse that starts out inactive.
    if (!fields.contains(EntrepotKeys::actif)) fields.insert(EntrepotKeys::actif, true);
    deriveBoutiqueIds(fields);
    return guardedAdd(guard, db.collection(collection), fields);
}

void Entrepot::update(const Utilisateur& user, const RolePermissions& roles, docdb::Map patch, docdb::Database db,
                      WriteGuardService& guard) const {
    requireManage(user, roles);
    // Derived fields are renewed only when their source is in the patch. A patch with just an
    // address would otherwise store the search terms of an empty name.
    if (patch.contains(EntrepotKeys::nom)) patch.insert(EntrepotKeys::searchTerme, searchTerms(patch.value(EntrepotKeys::nom)));
    if (patch.contains(EntrepotKeys::boutiques)) deriveBoutiqueIds(patch);
    guardedUpdate(guard, db.collection(collection).doc(id), patch);
}

QCoro::Task<void> Entrepot::remove(Utilisateur user, const RolePermissions& roles, docdb::Database db,
                                   WriteGuardService& guard) const {
    // Inside a coroutine this error is kept in the task and reaches the caller when the task is
    // awaited. The roles are used only here, before the first wait.
    requireManage(user, roles);
    // Copied because the warehouse object may be gone by the time the query answers, while a local
    // lives as long as the coroutine.
    const QString entrepotId = id;
    // One matching row is enough to refuse, hence the limit. The query does not name a shop, so
    // stock held there for any shop blocks the removal.
    const docdb::QuerySnapshot held = co_await getQueryOfflineSafe(guard, db.collection(StockEmplacement::collection)
                                                                       .whereEqualTo(EmplacementStockKeys::entrepotId, entrepotId)
                                                                       .whereGreaterThan(EmplacementStockKeys::quantite, 0)
                                                                       .limit(1));
    if (!held.empty()) throw StockError(StockErrors::warehouseNotEmpty);
    guardedUpdate(guard, db.collection(collection).doc(entrepotId), docdb::Map{{EntrepotKeys::actif, false}});
}

docdb::Query Entrepot::forBoutique(const Utilisateur& user, const QString& boutiqueId, docdb::Database db) {
    if (!user.entreprise)
        throw dorvik::Error(dorvik::Code::FailedPrecondition, dorvik::kUnknownErrorKey,
                            QStringLiteral("warehouses: the user has no enterprise"));
    // Matches explicit links only: a warehouse without shops is not found here, although
    // availableForBoutique accepts it. Inactive warehouses are not filtered out.
    return db.collection(collection)
        .whereEqualTo(records::entrepriseIdPath, entrepriseIdOf(user))
        .whereArrayContains(EntrepotKeys::boutiqueIds, boutiqueId);
}

QCoro::Task<std::vector<Entrepot>> Entrepot::fetchForBoutique(Utilisateur user, QString boutiqueId, docdb::Database db) {
    const QString entrepriseId = entrepriseIdOf(user);
    if (entrepriseId.isEmpty() || boutiqueId.isEmpty()) co_return {};
    const auto enterprise = db.collection(collection).whereEqualTo(records::entrepriseIdPath, entrepriseId);
    std::vector<Entrepot> found;
    // A failure here is logged and leaves the list empty, which leads into the wider search below.
    // That search cannot sit in the handler, as C++ does not allow co_await inside a catch block.
    try {
        found = read(co_await enterprise.whereArrayContains(EntrepotKeys::boutiqueIds, boutiqueId).get());
    } catch (const std::exception& e) {
        qCWarning(lcEntrepot) << "linked warehouses unreadable:" << e.what();
    }
    // Also reached when the first query worked but found no link. Warehouses tied to no shop can
    // therefore appear only when the linked query returned nothing. If this read fails too, the
    // caller gets an empty list and no exception.
    if (found.empty()) {
        try {
            for (Entrepot& e : read(co_await enterprise.get()))
                if (e.availableForBoutique(boutiqueId)) found.push_back(std::move(e));
        } catch (const std::exception& e) {
            qCWarning(lcEntrepot) << "warehouses unreadable:" << e.what();
            co_return {};
        }
    }
    std::erase_if(found, [](const Entrepot& e) { return !e.actif; });
    // Lower case on both sides puts "annexe" before "Depot", which a plain comparison would
    // reverse. Names that differ only in case keep the order they were read in.
    std::stable_sort(found.begin(), found.end(),
                     [](const Entrepot& a, const Entrepot& b) { return a.nom.toLower() < b.nom.toLower(); });
    co_return found;
}

bool Entrepot::availableForBoutique(const QString& boutiqueId) const {
    // A warehouse with neither ids nor shop entries is open to every shop. Both lists must be
    // empty, because a stored id list can be empty while shop entries exist.
    if (boutiqueIds.isEmpty() && boutiques.empty()) return true;
    return linkedToBoutique(boutiqueId);
}
