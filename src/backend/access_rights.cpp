/*
 * Judges a write from the document before and after it and from the rights of the user who makes
 * it. rightsOf first gathers the user's record and the enterprise's roles; checkRights then hands
 * the write to a rule of the collection's own or to the table of rights built from the modules. A
 * refusal leaves through denied, and a plain return means the write is accepted. The tables are
 * built on first use and kept for the process, which is why pointers into them can be handed out.
 */
#include "backend/access_rights.h"

#include "app_indexes/application_modules.h"
#include "backend/immobilier_rights.h"
#include "backend/pointage_rights.h"
#include "docdb/doc_path.h"
#include "docdb/local_client.h"
#include "foundation/collections.h"
#include "session/utilisateur.h"

#include <QHash>

#include <functional>

#include <algorithm>

namespace backend::access {

namespace {

QString sub(const QString& parent, const QString& child) { return parent + QStringLiteral("/*/") + child; }

// The device flag comes first: without it the answer is no, even for an empty action list, which
// Rights::mayAny alone would accept.
bool mayAny(const Rights& rights, const Who& who) { return who.device && rights.mayAny(who.actions); }

// Drops the last segment, which leaves the document that owns a nested collection: "a/x/b" gives
// "a/x".
QString collectionParentOf(const QString& collectionPath) { return collectionPath.section(QLatin1Char('/'), 0, -2); }

// The collections judged by rules of their own, each called with the write's document path.
using OwnRule = std::function<void(const Rights&, const docdb::Write&, const docdb::paths::DocumentPath&,
                                   const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after,
                                   const Reader& read)>;
// Keyed by the path pattern of the collection's access rule. A collection whose access rule is
// marked ownRule needs an entry here, or checkRights refuses each write to it.
const QHash<QString, OwnRule>& ownRules() {
    static const QHash<QString, OwnRule> rules = {
        {UtilisateurKeys::collection, [](const Rights& r, const auto&, const docdb::paths::DocumentPath& p, const auto& b,
                                         const auto& a, const Reader&) { checkUserRecord(r, p.id, b, a); }},
        {Collections::roles,
         [](const Rights& r, const auto&, const auto&, const auto& b, const auto& a, const Reader&) { checkRole(r, b, a); }},
        {Collections::caisses,
         [](const Rights& r, const auto&, const auto&, const auto& b, const auto& a, const Reader&) { checkCashSession(r, b, a); }},
        {sub(Collections::caisses, Collections::transactions),
         [](const Rights& r, const auto&, const docdb::paths::DocumentPath& p, const auto& b, const auto& a, const Reader& read) {
             // A transaction is judged together with the cash session it lies under; with no
             // reader, the rule is told there is no session.
             checkCashTransaction(r, read ? read(collectionParentOf(p.collection)) : std::nullopt, b, a);
         }},
        {Collections::depenses,
         [](const Rights& r, const docdb::Write& w, const auto&, const auto& b, const auto& a, const Reader&) {
             checkDepense(r, w, b, a, r.at);
         }},
        {Collections::pointages, [](const Rights& r, const docdb::Write& w, const auto&, const auto& b, const auto& a,
                                    const Reader&) { checkPointage(r, w, b, a); }},
        {Collections::mouvementsCompteClient, [](const Rights& r, const auto&, const auto&, const auto& b, const auto& a,
                                                 const Reader&) { checkMouvementCompteClient(r, b, a); }},
        {Collections::camionOperations, [](const Rights& r, const auto&, const auto&, const auto& b, const auto& a,
                                           const Reader&) { checkCamionOperation(r, b, a); }},
        {Collections::biensImmobiliers, [](const Rights& r, const docdb::Write& w, const auto&, const auto& b, const auto& a,
                                           const Reader& read) { checkImmobilier(r, w, Collections::biensImmobiliers, b, a, read); }},
        {Collections::contratsLocation, [](const Rights& r, const docdb::Write& w, const auto&, const auto& b, const auto& a,
                                           const Reader& read) { checkImmobilier(r, w, Collections::contratsLocation, b, a, read); }},
        {Collections::transactionsImmobilieres,
         [](const Rights& r, const docdb::Write& w, const auto&, const auto& b, const auto& a, const Reader& read) {
             checkImmobilier(r, w, Collections::transactionsImmobilieres, b, a, read);
         }},
    };
    return rules;
}

}  // namespace

// An empty list asks for nothing and is open to everyone; otherwise one permitted action is
// enough.
bool Rights::mayAny(const std::vector<UserAction>& actions) const {
    return actions.empty() || std::any_of(actions.begin(), actions.end(), [&](UserAction a) { return may(a); });
}

QCoro::Task<std::shared_ptr<const Rights>> rightsOf(std::shared_ptr<docdb::LocalClient> db, QString uid, QString entrepriseId,
                                                    QDateTime at, std::optional<docdb::Map> record) {
    auto rights = std::make_shared<Rights>();
    rights->uid = uid;
    rights->entrepriseId = entrepriseId;
    rights->at = at;
    // A record passed in spares the read. When none is passed and none is stored, an empty map
    // takes its place.
    rights->record = record ? std::move(*record) : db->readNow(UtilisateurKeys::collection + QLatin1Char('/') + uid).value_or(docdb::Map());
    // Another user's role may be asked of too (a role given, a record edited): all the roles.
    auto task = db->getQuery(EnterpriseRoles::query(entrepriseId), docdb::Source::Server);
    const docdb::QuerySnapshot roles = co_await task;
    rights->roles = EnterpriseRoles(roles.docs());
    co_return rights;
}

const std::vector<WriteRight>& writeRights() {
    static const std::vector<WriteRight> rights = [] {
        std::vector<WriteRight> out;
        for (const Module& module : applicationModules())
            for (const ModuleCollection& c : module.collections) {
                // A collection without rights gets no entry, so checkTableRights refuses device
                // writes to it.
                if (!c.rights) continue;
                WriteRight right{c.access.path, c.rights->create, c.rights->update, c.rights->remove, {}};
                for (const FieldWriters& f : c.rights->fields) {
                    FieldRight field{f.fields, f.actions, {}};
                    // Other fields leave keptEqual empty, and then the actions alone decide.
                    if (f.keptEqual == FieldWriters::KeptEqual::toEntreprise) field.keptEqual = followsEntreprise;
                    right.fields.push_back(std::move(field));
                }
                out.push_back(std::move(right));
            }
        return out;
    }();
    return rights;
}

// Lists the fields added, altered or removed; a missing side counts as an empty document. From {a:
// 1, b: 2} to {b: 3, c: 4}, the first loop gives b and c, the second gives a.
QStringList changedFields(const docdb::Map* before, const docdb::Map* after) {
    QStringList out;
    static const docdb::Map none;
    const docdb::Map& b = before ? *before : none;
    const docdb::Map& a = after ? *after : none;
    for (const auto& [key, value] : a) {
        // The type is compared apart from the value, so a field rewritten in another type counts
        // as changed even if the two values compare equal.
        const docdb::Value* old = b.find(key);
        if (!old || old->type() != value.type() || !(*old == value)) out << key;
    }
    for (const auto& [key, value] : b)
        if (!a.find(key)) out << key;
    return out;
}

// The pointers lead into the list of writeRights, which must not change once built. A path without
// rights gives null.
const WriteRight* writeRightOf(const QString& path) {
    static const QHash<QString, const WriteRight*> byPath = [] {
        QHash<QString, const WriteRight*> h;
        for (const auto& r : writeRights()) h.insert(r.path, &r);
        return h;
    }();
    return byPath.value(path, nullptr);
}

const QStringList& ownRulePaths() {
    static const QStringList paths = ownRules().keys();
    return paths;
}

void checkRights(const Rights& rights, const docdb::Write& write, const std::optional<docdb::Map>& before,
                 const std::optional<docdb::Map>& after, const Reader& read) {
    // Absent before and after: nothing is written that could be judged.
    if (!before && !after) return;
    const auto p = docdb::paths::parseDocument(write.path);
    // By the whole path, as the access rules go: an archive's "caisses" is no cash session.
    const CollectionRule* known = ruleOf(p.collection);
    const QString path = known ? known->path : QString();
    // A rule of its own replaces the table: its verdict is final and the table rights are not
    // consulted.
    if (known && known->ownRule) {
        const auto own = ownRules().constFind(path);
        if (own == ownRules().constEnd()) denied(QStringLiteral("No rule judges %1").arg(write.path));
        return (*own)(rights, write, p, before, after, read);
    }
    // When the first check returns true, the order is settled there. Any other order must pass the
    // payment check and then the table rights as well.
    if (path == Collections::commandes) {
        if (checkImmobilierCommande(rights, before, after)) return;
        checkOrderPayment(rights, before, after);
    }
    checkTableRights(rights, write, path, before, after, read);
}

void checkTableRights(const Rights& rights, const docdb::Write& write, const QString& path, const std::optional<docdb::Map>& before,
                      const std::optional<docdb::Map>& after, const Reader& read) {
    if (!before && !after) return;
    const WriteRight* rule = writeRightOf(path);
    // Relies on denied not returning, since rule is dereferenced below.
    if (!rule) denied(QStringLiteral("No device writes %1").arg(write.path));
    const auto refuse = [&] { denied(QStringLiteral("Your role does not allow this write: %1").arg(write.path)); };
    // A creation is judged as a whole by the create actions, and a deletion likewise by the remove
    // actions; the rights of single fields count only for updates.
    if (!before) {
        if (!mayAny(rights, rule->create)) refuse();
        return;
    }
    if (!after) {
        if (!mayAny(rights, rule->remove)) refuse();
        return;
    }
    // Each changed field must pass by itself: an update touching one ordinary field and one with
    // its own writers needs both rights. An update that changes nothing asks for none.
    for (const QString& field : changedFields(&*before, &*after)) {
        const auto own = std::find_if(rule->fields.begin(), rule->fields.end(),
                                      [&](const FieldRight& f) { return f.fields.contains(field); });
        // A field that no entry names falls under the general update actions. A named one follows
        // the first entry containing it, and the update actions no longer help.
        if (own == rule->fields.end()) {
            if (!mayAny(rights, rule->update)) refuse();
        } else if (!rights.mayAny(own->actions) && !(own->keptEqual && read && own->keptEqual(rights, *after, read))) {
            refuse();
        }
    }
}

}  // namespace backend::access
