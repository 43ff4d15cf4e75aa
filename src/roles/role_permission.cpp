/*
 * Converts a role between its record, its database document and its local cache form. Both readers
 * share common() for the fields the two forms have alike and differ in the id and the update time.
 * The document's id comes from outside its map and its time from the server, while the cache
 * carries both inside the map. The remaining methods build the enterprise's query and delete a
 * stored role.
 */
#include "roles/role_permission.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "roles/default_role_permissions.h"

namespace K = RolePermissionKeys;

namespace {
// A missing or null list reads as no permissions. Any other kind, or a single element that is no
// text, refuses the whole role instead of loading it with part of its rights.
QStringList names(const docdb::Map& map) {
    const docdb::Value v = map.value(K::permissions);
    if (v.isNull()) return {};
    if (!v.isArray()) throw records::RecordError(records::ErrorKeys::invalidField, K::permissions);
    QStringList out;
    for (const docdb::Value& e : v.toArray()) {
        if (!e.isString()) throw records::RecordError(records::ErrorKeys::invalidField, K::permissions);
        out << e.toString();
    }
    return out;
}

// A text without offset is local time; unparsable reads as absent.
std::optional<QDateTime> parseIso(const QString& text) {
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) return std::nullopt;
    return dt.toLocalTime();
}

// Writes no offset, which parseIso() reads back as local time.
QString isoText(const QDateTime& local) {
    return local.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

docdb::Array toArray(const QStringList& list) {
    docdb::Array a;
    a.reserve(size_t(list.size()));
    for (const QString& s : list) a.emplace_back(s);
    return a;
}

RolePermission common(const docdb::Map& map) {
    RolePermission r;
    r.nom = records::textOr(map, K::nom, QString());
    r.permissions = names(map);
    // A role without an enterprise gets an empty map, so later code needs no null check.
    r.entreprise = records::optionalMap(map, K::entreprise).value_or(docdb::Map());
    r.isSystem = records::boolOr(map, K::isSystem, false);
    return r;
}
}  // namespace

RolePermission RolePermission::fromJson(const QString& id, const docdb::Map& map) {
    RolePermission r = common(map);
    r.id = id;
    const docdb::Value at = map.value(K::updatedAt);
    // The time may be a timestamp or ISO text. Any other kind leaves updatedAt empty and does not
    // refuse the role.
    if (at.isTimestamp()) r.updatedAt = at.toTimestamp().toDateTime().toLocalTime();
    else if (at.isString()) r.updatedAt = parseIso(at.toString());
    return r;
}

// The id is left out because the document reference carries it. The search terms are rebuilt from
// nom on each write, so a renamed role is found by its new name, and the record's own updatedAt is
// ignored.
docdb::Map RolePermission::toJson() const {
    docdb::Map m;
    m.insert(K::nom, nom);
    m.insert(K::permissions, toArray(permissions));
    m.insert(K::entreprise, entreprise);
    m.insert(K::isSystem, isSystem);
    m.insert(K::searchTerme, toArray(SearchTerms::setSearchParam(nom)));
    m.insert(K::updatedAt, docdb::FieldValue::serverTimestamp());
    return m;
}

RolePermission RolePermission::fromCacheJson(const docdb::Map& map) {
    RolePermission r = common(map);
    const docdb::Value id = map.value(K::id);
    if (id.isString()) r.id = id.toString();
    const docdb::Value at = map.value(K::updatedAt);
    if (at.isString()) r.updatedAt = parseIso(at.toString());
    return r;
}

docdb::Map RolePermission::toCacheJson() const {
    docdb::Map m;
    // A role without an id is cached with an empty value, which fromCacheJson() reads as no id
    // because it is no text.
    m.insert(K::id, id ? docdb::Value(*id) : docdb::Value());
    m.insert(K::nom, nom);
    m.insert(K::permissions, toArray(permissions));
    m.insert(K::entreprise, entreprise);
    m.insert(K::isSystem, isSystem);
    m.insert(K::updatedAt, updatedAt ? docdb::Value(isoText(*updatedAt)) : docdb::Value());
    return m;
}

std::vector<UserAction> RolePermission::userActions() const {
    return DefaultRolePermissions::namesToPermissions(permissions);
}

docdb::CollectionReference RolePermission::collection(const docdb::Database& db) { return db.collection(K::collection); }

docdb::Query RolePermission::forEntreprise(const docdb::Database& db, const QString& entrepriseId) {
    return collection(db).whereEqualTo(K::entrepriseIdPath, entrepriseId);
}

void RolePermission::remove(const docdb::Database& db, WriteGuardService& guard) const {
    // Roles built from the built-in set have no id, hence no document to delete.
    if (!id || id->isEmpty()) return;
    guardedDelete(guard, collection(db).doc(*id));
}
