#include "stock/entrepot.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "stock/emplacement_stock.h"
#include "stock/stock_error.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {
const QString kNom = QStringLiteral("nom");
const QString kAdresse = QStringLiteral("adresse");
const QString kEntreprise = QStringLiteral("entreprise");
const QString kBoutiques = QStringLiteral("boutiques");
const QString kBoutiqueIds = QStringLiteral("boutique_ids");
const QString kActif = QStringLiteral("actif");
const QString kSearch = SearchTerms::searchTermeKey;

Q_LOGGING_CATEGORY(lcEntrepot, "dorvik.stock.entrepot")

void requireManage(const Utilisateur& user) {
    if (!user.can(UserAction::gererEntrepot)) throw StockError(StockErrors::accessDenied);
}

docdb::Array searchTerms(const docdb::Value& nom) {
    return StockEmplacement::searchTerms(records::textForm(nom).value_or(QString()));
}

// "boutique_ids" from "boutiques": the id of each map entry, in order.
void deriveBoutiqueIds(docdb::Map& map) {
    const docdb::Value boutiques = map.value(kBoutiques);
    if (!boutiques.isArray()) return;
    docdb::Array ids;
    for (const docdb::Value& b : boutiques.toArray())
        if (b.isMap())
            if (const auto id = records::textForm(b.toMap().value(QStringLiteral("id")))) ids.emplace_back(*id);
    map.insert(kBoutiqueIds, ids);
}

QString entrepriseIdOf(const Utilisateur& user) {
    if (!user.entreprise) return {};
    return records::textForm(user.entreprise->value(QStringLiteral("id"))).value_or(QString());
}

std::vector<Entrepot> read(const docdb::QuerySnapshot& snap) {
    std::vector<Entrepot> out;
    for (const docdb::DocumentSnapshot& doc : snap.docs()) out.push_back(Entrepot::fromJson(doc.id(), doc.data()));
    return out;
}
}  // namespace

Entrepot Entrepot::fromJson(const QString& id, const docdb::Map& map) {
    Entrepot e;
    e.id = id;
    e.nom = records::textForm(map.value(kNom)).value_or(QString());
    e.adresse = records::textForm(map.value(kAdresse));
    const docdb::Value entreprise = map.value(kEntreprise);
    if (entreprise.isMap()) e.entreprise = entreprise.toMap();
    const docdb::Value boutiques = map.value(kBoutiques);
    if (boutiques.isArray())
        for (const docdb::Value& b : boutiques.toArray())
            if (b.isMap()) e.boutiques.push_back(b.toMap());
    const docdb::Value ids = map.value(kBoutiqueIds);
    if (ids.isArray()) {
        for (const docdb::Value& v : ids.toArray())
            if (const auto t = records::textForm(v); t && !t->isEmpty()) e.boutiqueIds << *t;
    } else {
        for (const docdb::Map& b : e.boutiques)
            if (const auto t = records::textForm(b.value(QStringLiteral("id")))) e.boutiqueIds << *t;
    }
    const docdb::Value actif = map.value(kActif);
    e.actif = !(actif.isBool() && !actif.toBool());
    return e;
}

docdb::Map Entrepot::toJson() const {
    docdb::Array boutiquesArray;
    for (const docdb::Map& b : boutiques) boutiquesArray.emplace_back(b);
    docdb::Array ids;
    for (const QString& id : boutiqueIds) ids.emplace_back(id);
    return docdb::Map{{QStringLiteral("id"), id},   {kNom, nom},          {kAdresse, records::nullable(adresse)},
                      {kEntreprise, entreprise},    {kBoutiques, boutiquesArray}, {kBoutiqueIds, ids},
                      {kActif, actif}};
}

docdb::DocumentReference Entrepot::create(const Utilisateur& user, docdb::Map fields, docdb::Database db) {
    requireManage(user);
    if (!user.entreprise)
        throw dorvik::Error(dorvik::Code::FailedPrecondition, dorvik::kUnknownErrorKey,
                            QStringLiteral("warehouse: the user has no enterprise"));
    fields.insert(kEntreprise, *user.entreprise);
    fields.insert(kSearch, searchTerms(fields.value(kNom)));
    if (!fields.contains(kActif)) fields.insert(kActif, true);
    deriveBoutiqueIds(fields);
    return guardedAdd(db.collection(collection), fields);
}

void Entrepot::update(const Utilisateur& user, docdb::Map patch, docdb::Database db) const {
    requireManage(user);
    if (patch.contains(kNom)) patch.insert(kSearch, searchTerms(patch.value(kNom)));
    if (patch.contains(kBoutiques)) deriveBoutiqueIds(patch);
    guardedUpdate(db.collection(collection).doc(id), patch);
}

QCoro::Task<void> Entrepot::remove(Utilisateur user, docdb::Database db) const {
    requireManage(user);
    const QString entrepotId = id;
    const docdb::QuerySnapshot held = co_await getQueryOfflineSafe(db.collection(StockEmplacement::collection)
                                                                       .whereEqualTo(QStringLiteral("entrepot_id"), entrepotId)
                                                                       .whereGreaterThan(QStringLiteral("quantite"), 0)
                                                                       .limit(1));
    if (!held.empty()) throw StockError(StockErrors::warehouseNotEmpty);
    guardedUpdate(db.collection(collection).doc(entrepotId), docdb::Map{{kActif, false}});
}

docdb::Query Entrepot::forBoutique(const Utilisateur& user, const QString& boutiqueId, docdb::Database db) {
    if (!user.entreprise)
        throw dorvik::Error(dorvik::Code::FailedPrecondition, dorvik::kUnknownErrorKey,
                            QStringLiteral("warehouses: the user has no enterprise"));
    return db.collection(collection)
        .whereEqualTo(records::entrepriseIdPath, entrepriseIdOf(user))
        .whereArrayContains(kBoutiqueIds, boutiqueId);
}

QCoro::Task<std::vector<Entrepot>> Entrepot::fetchForBoutique(Utilisateur user, QString boutiqueId, docdb::Database db) {
    const QString entrepriseId = entrepriseIdOf(user);
    if (entrepriseId.isEmpty() || boutiqueId.isEmpty()) co_return {};
    const auto enterprise = db.collection(collection).whereEqualTo(records::entrepriseIdPath, entrepriseId);
    std::vector<Entrepot> found;
    try {
        found = read(co_await enterprise.whereArrayContains(kBoutiqueIds, boutiqueId).get());
    } catch (const std::exception& e) {
        qCWarning(lcEntrepot) << "linked warehouses unreadable:" << e.what();
    }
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
    std::stable_sort(found.begin(), found.end(),
                     [](const Entrepot& a, const Entrepot& b) { return a.nom.toLower() < b.nom.toLower(); });
    co_return found;
}

bool Entrepot::availableForBoutique(const QString& boutiqueId) const {
    if (boutiqueIds.isEmpty() && boutiques.empty()) return true;
    return linkedToBoutique(boutiqueId);
}
