/*
 * Keeps the roles of one enterprise in memory and answers permission questions from them.
 * initialize() empties the table, fills it from the local cache, then from the database, and
 * finally starts a live query whose snapshots replace the table and the cache. Each load carries a
 * generation number, and a load that finds a newer number after waiting drops its result. Saving
 * and deleting go to the database only, and the table follows through a later snapshot or
 * refresh().
 */
#include "roles/role_permission_service.h"

#include "foundation/record_fields.h"

#include "roles/permission_decision.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "platform/auth_service.h"
#include "platform/key_value_store.h"
#include "platform/wait_latch.h"
#include "roles/default_role_permissions.h"

#include <QCoro/QCoroSignal>
#include <QDebug>

#include <algorithm>

namespace K = RolePermissionKeys;

namespace {
// A numeric id becomes text, so 42 gives "42". Null and other kinds give no id, and initialize()
// then stops.
std::optional<QString> idText(const docdb::Value& v) {
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    if (v.isDouble()) return QString::number(v.toDouble());
    return std::nullopt;
}

docdb::Array textArray(const QStringList& list) {
    docdb::Array a;
    for (const QString& s : list) a.emplace_back(s);
    return a;
}
}  // namespace

RolePermissionService::RolePermissionService(docdb::Database db, platform::KeyValueStore& store, platform::Clock& clock,
                                             WriteGuardService& guard, const platform::AuthService& auth, QObject* parent)
    : QObject(parent), db_(std::move(db)), store_(store), clock_(clock), guard_(guard), auth_(auth) {}

bool RolePermissionService::signedIn() const { return auth_.currentUser().has_value(); }

// The name is copied before the record is moved away. A known name is overwritten in its place, so
// the positions in index stay right: putting A, B and a second A leaves two records, the new A at
// 0 and B at 1. A readable record also clears the unreadable mark of its name.
void RolePermissionService::Table::put(RolePermission r) {
    const QString name = r.nom;
    unreadable.remove(name);
    auto it = index.constFind(name);
    if (it != index.constEnd()) {
        records[size_t(*it)] = std::move(r);
        return;
    }
    index.insert(name, qsizetype(records.size()));
    records.push_back(std::move(r));
}

// Every change of table_ passes through here, and the signal comes after the swap, so its
// receivers already see the new roles.
void RolePermissionService::setTable(Table table) {
    table_ = std::move(table);
    emit rolesChanged();
}

// ---- Decisions ----------------------------------------------------------------------------

bool RolePermissionService::can(UserAction action, const QString& code, bool isRoot,
                                const std::optional<QString>& role) const {
    using PermissionDecision::Stored;
    // Without a role name there is nothing to look up, and the shared rule decides on root and the
    // code alone.
    if (role && !role->isEmpty()) {
        // Asked while screens are built: no set allocation, one lookup of the role's name.
        const auto it = table_.index.constFind(*role);
        if (it != table_.index.constEnd())
            return PermissionDecision::allows(action, code, isRoot, role, Stored::Readable, &table_.records[size_t(*it)]);
        if (table_.unreadable.contains(*role)) return PermissionDecision::allows(action, code, isRoot, role, Stored::Unreadable);
    }
    return PermissionDecision::allows(action, code, isRoot, role, Stored::None);
}

// Follows the same order as can(), stored role, unreadable mark, built-in set, but knows nothing
// of root or the personal code. Duplicate actions collapse in the set.
std::set<UserAction> RolePermissionService::getPermissionsForRole(const QString& role) const {
    const auto it = table_.index.constFind(role);
    if (it != table_.index.constEnd()) {
        const auto actions = table_.records[size_t(*it)].userActions();
        return {actions.begin(), actions.end()};
    }
    // A stored role that could not be read grants nothing rather than the built-in set.
    if (table_.unreadable.contains(role)) return {};
    if (const DefaultRole* builtIn = DefaultRolePermissions::find(role))
        return {builtIn->actions.begin(), builtIn->actions.end()};
    return {};
}

std::vector<RolePermission> RolePermissionService::roles() const {
    // Sorts a copy, because index holds positions in table_.records and sorting those in place
    // would point names at the wrong roles.
    std::vector<RolePermission> out = table_.records;
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.nom < b.nom; });
    return out;
}

QStringList RolePermissionService::getAssignableRoleNames(bool addCook, bool addPartner, bool addRoot,
                                                          bool addWaiter) const {
    // Stored names come first and sorted. The extra names follow in the fixed order below, each
    // only if not yet listed: stored "Serveur" and "Chef" with addWaiter give "Chef", "Serveur",
    // "Autres".
    QStringList names;
    for (const RolePermission& r : table_.records) names << r.nom;
    std::sort(names.begin(), names.end());  // code-unit order: capitals first
    auto add = [&](bool when, const QString& name) {
        if (when && !names.contains(name)) names << name;
    };
    add(addRoot, RoleNames::root);
    add(addPartner, RoleNames::partenaire);
    add(addWaiter, RoleNames::serveur);
    add(addCook, RoleNames::cuisinier);
    add(true, RoleNames::autres);
    return names;
}

// ---- Loading --------------------------------------------------------------------------------

QCoro::Task<void> RolePermissionService::initialize(docdb::Map entreprise, std::optional<QString> entrepriseId) {
    if (!signedIn()) co_return;
    // A given id wins over the one in the map, even an empty one, which ends the call on the next
    // line.
    const std::optional<QString> id = entrepriseId ? entrepriseId : idText(entreprise.value(K::id));
    if (!id || id->isEmpty()) co_return;
    if (entrepriseId_ == id && isLive()) co_return;
    // The start-up and a page may both ask for the same enterprise: the later one joins.
    if (loadingId_ == id && loadingDone_ && !loadingDone_->done) {
        // The local copy keeps the latch alive while waiting, since finishLoading() lets go of the
        // member right after firing it.
        auto latch = loadingDone_;
        // The latch also fires when the load is replaced or disposed, so waking up does not prove
        // that the roles are loaded.
        co_await qCoro(latch.get(), &platform::WaitLatch::fired);
        co_return;
    }
    // Wakes those still waiting for a load of another enterprise. That load returns early once its
    // generation is outdated and would not wake them itself.
    finishLoading();
    const quint64 generation = ++generation_;
    loadingId_ = id;
    loadingDone_ = std::make_shared<platform::WaitLatch>();

    // The old live query stops and the table is emptied before anything is awaited, so no stored
    // role of the previous enterprise answers for the new one. The cache then serves until the
    // database replies.
    stopLive();
    entrepriseId_ = id;
    setTable(Table{});
    loadCache(*id);
    try {
        co_await fetch(*id, true, entreprise, generation);
    } catch (const std::exception& e) {
        if (generation == generation_) {
            qWarning() << "roles: loading the roles of" << *id << "failed:" << e.what();
            // Roles from the cache outlive a failed load. The built-in ones step in only when the
            // table holds nothing.
            if (table_.empty()) applyDefaults(entreprise);
        }
    }
    if (generation != generation_) co_return;  // disposed, or another enterprise took over
    // Reached after a failed load too, so a later snapshot can still bring the stored roles.
    startLive(*id, entreprise);
    finishLoading();
}

// The latch reports true whatever the outcome, as it only means that the waiting is over. With no
// load running this does nothing.
void RolePermissionService::finishLoading() {
    loadingId_.reset();
    if (loadingDone_) loadingDone_->finish(true);
    loadingDone_.reset();
}

QCoro::Task<void> RolePermissionService::fetch(QString id, bool seedingAllowed, docdb::Map entreprise,
                                               quint64 generation) {
    const docdb::Source source =
        guard_.isOnline() ? docdb::Source::Default : docdb::Source::Cache;
    docdb::QuerySnapshot snapshot = co_await RolePermission::forEntreprise(db_, id).get(source);
    // Seeds only for a load that is still current. refresh() passes false and so never creates
    // roles.
    if (snapshot.empty() && seedingAllowed && generation == generation_) {
        // Without an enterprise map the seeded documents would not carry the id of their
        // enterprise.
        if (entreprise.isEmpty()) entreprise.insert(K::id, id);
        co_await seedDefaultRoles(id, entreprise);
        // Reads the roles back, so that the table gets them with their document ids.
        snapshot = co_await RolePermission::forEntreprise(db_, id).get(firestoreReadOptions(guard_));
    }
    // The wait may have outlasted a change of enterprise, whose table must not be overwritten. The
    // cache is written from table_, so the snapshot has to be applied first.
    if (generation != generation_) co_return;
    applySnapshot(snapshot);
    writeCache(id);
}

// Passes the current generation, so a dispose() or a new load in the meantime discards the result.
// Unlike in initialize(), a failure reaches the caller. An empty result leaves the table empty,
// and can() then answers from the built-in roles.
QCoro::Task<void> RolePermissionService::refresh() {
    if (!entrepriseId_) co_return;
    co_await fetch(*entrepriseId_, false, docdb::Map(), generation_);
}

void RolePermissionService::applySnapshot(const docdb::QuerySnapshot& snapshot) {
    // Built aside and swapped in whole: one unreadable document is skipped instead of
    // leaving every role after it out of the table.
    Table next;
    for (const docdb::DocumentSnapshot& doc : snapshot.docs()) {
        try {
            RolePermission r = RolePermission::fromJson(doc.id(), doc.data());
            if (!r.nom.isEmpty()) next.put(std::move(r));
        } catch (const records::RecordError& e) {
            qWarning() << "roles: skipping unreadable role document" << doc.id() << "field" << e.field();
            // The name is taken from the raw document because no record could be built. Its mark
            // makes can() refuse the role instead of falling back to a built-in one of that name.
            // A readable role of the same name wins in either order: the index test covers an
            // earlier one, put() a later one.
            const docdb::Value nom = doc.data().value(K::nom);
            if (nom.isString() && !nom.toString().isEmpty() && !next.index.contains(nom.toString()))
                next.unreadable.insert(nom.toString());
        }
    }
    setTable(std::move(next));
}

// Fills the table in memory only. These roles have no id, by which saveRole() tells them from
// stored ones.
void RolePermissionService::applyDefaults(const docdb::Map& entreprise) {
    Table next;
    for (const DefaultRole& builtIn : DefaultRolePermissions::all()) {
        RolePermission r;
        r.nom = builtIn.name;
        r.permissions = DefaultRolePermissions::permissionsToNames(builtIn.actions);
        r.entreprise = entreprise;
        r.isSystem = true;
        next.put(std::move(r));
    }
    setTable(std::move(next));
}

// The only search term is the whole name in lower case, so "Caissier" gives "caissier", whereas
// toJson() takes its terms from SearchTerms.
docdb::Map RolePermissionService::seededDocument(const QString& roleName, const QStringList& permissions,
                                                 const docdb::Map& entreprise) {
    docdb::Map m;
    m.insert(K::nom, roleName);
    m.insert(K::permissions, textArray(permissions));
    m.insert(K::entreprise, entreprise);
    m.insert(K::isSystem, true);
    m.insert(K::searchTerme, textArray(QStringList{roleName.toLower()}));
    m.insert(K::updatedAt, docdb::FieldValue::serverTimestamp());
    return m;
}

QCoro::Task<void> RolePermissionService::seedDefaultRoles(QString entrepriseId, docdb::Map entreprise) {
    // Looks again just before writing, since roles may have appeared since the caller's query. One
    // document is enough to tell.
    const docdb::QuerySnapshot existing = co_await getQueryOfflineSafe(guard_, RolePermission::forEntreprise(db_, entrepriseId).limit(1));
    if (!existing.empty()) co_return;
    // One batch carries all the built-in roles, so they are committed together and not one by one.
    docdb::WriteBatch batch = db_.batch();
    const docdb::CollectionReference roles = RolePermission::collection(db_);
    for (const DefaultRole& builtIn : DefaultRolePermissions::all())
        batch.set(roles.doc(), seededDocument(builtIn.name, DefaultRolePermissions::permissionsToNames(builtIn.actions),
                                              entreprise));
    co_await commitBatchOfflineSafe(guard_, std::move(batch), QString());
}

// ---- Local cache ----------------------------------------------------------------------------

void RolePermissionService::loadCache(const QString& id) {
    auto& store = store_;
    if (!store.isOpen()) return;
    docdb::Value cached = store.read(LocalKeys::rolesPermissionsCache(id));
    if (cached.isNull()) return;
    // Cached roles are merged into a copy through put(), so the table changes once, at the end.
    Table next = table_;
    try {
        // writeCache() stores JSON text, but a value that already is an array is taken as well.
        if (cached.isString()) cached = docdb::json::read(cached.toString().toUtf8());
        if (!cached.isArray()) return;
        for (const docdb::Value& element : cached.toArray()) {
            if (!element.isMap()) continue;
            RolePermission r = RolePermission::fromCacheJson(element.toMap());
            if (!r.nom.isEmpty()) next.put(std::move(r));
        }
    } catch (const std::exception& e) {
        // Roles read before the failure are already in next and still reach the table.
        qWarning() << "roles: cached roles of" << id << "partly unreadable:" << e.what();
    }
    setTable(std::move(next));
}

void RolePermissionService::writeCache(const QString& id) {
    auto& store = store_;
    if (!store.isOpen()) return;
    docdb::Array cache;
    // Only records are cached, in table order. Nameless documents never got into the table.
    for (const RolePermission& r : table_.records) cache.emplace_back(r.toCacheJson());
    store.write(LocalKeys::rolesPermissionsCache(id), QString::fromUtf8(docdb::json::write(docdb::Value(cache))));
    store.write(LocalKeys::rolesPermissionsVersion(id), clock_.nowMs());
}

// ---- Live query -----------------------------------------------------------------------------

void RolePermissionService::startLive(const QString& id, const docdb::Map& entreprise) {
    if (!signedIn()) return;
    stopLive();  // never two live queries, whatever interleaved before
    ++listenerStarts_;
    subscription_ = RolePermission::forEntreprise(db_, id).addSnapshotListener(
        [this, id, entreprise](const docdb::QuerySnapshot& snapshot) {
            // A snapshot can arrive after sign-out or a change of enterprise. The id captured at
            // the start shows whether it still belongs to the current one.
            if (!signedIn() || entrepriseId_ != id) return;
            // No stored roles means the built-in ones fill the table, and the cache written below
            // then holds them too.
            if (snapshot.empty()) applyDefaults(entreprise);
            else applySnapshot(snapshot);
            // The table is already up to date here, so a failed cache write is logged and kept
            // from leaving the callback.
            try {
                writeCache(id);
            } catch (const std::exception& e) {
                qWarning() << "roles: writing the roles cache failed:" << e.what();
            }
        },
        [](const docdb::Error&) {});
}

void RolePermissionService::stopLive() {
    subscription_.remove();
    subscription_ = docdb::ListenerRegistration();
}

// Raising the generation makes loads in flight drop their results, and finishLoading() wakes their
// waiters. Clearing the id makes a late snapshot fail the check in startLive(), and also lets the
// same enterprise be loaded afresh.
QCoro::Task<void> RolePermissionService::dispose() {
    ++generation_;
    finishLoading();
    stopLive();
    entrepriseId_.reset();
    setTable(Table{});
    co_return;
}

// ---- Writes ---------------------------------------------------------------------------------

namespace {
// The editor's right is checked by the same can() as everywhere else, against the roles loaded
// now. Both callers ask before they write, so a refusal leaves the database untouched.
void requireManager(const RolePermissionService& service, const RoleEditor& by) {
    if (!service.can(UserAction::gererLesUtilisateurs, by.code, by.isRoot, by.role))
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::PermissionDenied), QStringLiteral("access_denied"),
                            QStringLiteral("role change without the right to manage users"));
}
}  // namespace

QCoro::Task<void> RolePermissionService::saveRole(RolePermission role, RoleEditor by) {
    requireManager(*this, by);
    // Trimmed before the comparison, so " Chef " collides with a stored "Chef". Case still counts:
    // "chef" is another role.
    role.nom = role.nom.trimmed();
    // The table keeps one record per name: a second stored role of a name would silently
    // replace the first one's rights for everyone who holds it.
    for (const RolePermission& other : table_.records) {
        // Records without an id are built-in ones held only in memory, so saving a role under such
        // a name is allowed.
        if (!other.id || other.id->isEmpty() || other.nom.trimmed() != role.nom) continue;
        // The role being saved may keep its own name.
        if (role.id && *role.id == *other.id) continue;
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::AlreadyExists), QStringLiteral("role_name_exists"),
                            QStringLiteral("a role of that name exists"));
    }
    // An id means the document exists and is updated, otherwise a new one is added. table_ is not
    // touched here, so can() goes by the old rights until a snapshot or refresh() brings the
    // change.
    if (role.id && !role.id->isEmpty()) guardedUpdate(guard_, RolePermission::collection(db_).doc(*role.id), role.toJson());
    else guardedAdd(guard_, RolePermission::collection(db_), role.toJson());
    co_return;
}

QCoro::Task<void> RolePermissionService::deleteRole(RolePermission role, RoleEditor by) {
    requireManager(*this, by);
    // A system role is left in place without an error, so the caller cannot tell from the result
    // that nothing was deleted.
    if (!role.isSystem) role.remove(db_, guard_);
    co_return;
}
