/*
 * Decides what a caller may read, write and query, from one rule per collection path pattern that
 * the application's modules declare. checkRead, checkWrite and scopedQuery find the rule, then
 * compare the owner that its scope points to with the caller and ask for his rights; a refusal is
 * thrown, so a plain return means allowed. checkWrite judges one write by itself, and checkBatch
 * then judges what the writes of a commit mean together. Ownership often hangs on another
 * document, such as the shop a record names, which is fetched through the Reader passed in.
 * enterpriseOf and visibleFields use the same rules to tell whose a document is and which of its
 * fields may be shown.
 */
#include "backend/access_rules.h"

#include "backend/access_rights.h"
#include "backend/coupon_batch_rules.h"
#include "backend/settled_records_rules.h"
#include "backend/hidden_fields.h"
#include "backend/immobilier_rights.h"
#include "backend/public_document_rules.h"
#include "backend/stock_batch_rules.h"
#include "app_indexes/application_modules.h"
#include "customer_display/customer_display_remote_keys.h"
#include "docdb/doc_path.h"
#include "docdb/listeners.h"
#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "session/entreprise.h"
#include "session/utilisateur_keys.h"

#include <QHash>

#include <memory>

namespace backend::access {

// Does not return: the code after a call may rely on the tested condition, and a switch case that
// ends with a call does not fall into the next one.
void denied(const QString& what) { throw docdb::Error(docdb::Code::PermissionDenied, what); }

namespace {

using Scope = CollectionRule::Scope;
using docdb::Code::PermissionDenied;

// The id a document holds at a dotted field: text, or a number written as one.
QString idAt(const docdb::Map& data, const QString& field) {
    const docdb::Value* v = data.findPath(field);
    if (!v) return QString();
    // A value with no text form gives the same empty id as an absent field, so an empty result
    // means that no id is known.
    return records::textForm(*v).value_or(QString());
}

// The shop's own document decides, so a shop that does not exist belongs to nobody. An id with a
// slash is refused before the read, because joined to the collection it would name a document
// deeper than a shop.
bool shopBelongs(const Caller& caller, const QString& shopId, const Reader& read) {
    if (shopId.isEmpty() || shopId.contains(QLatin1Char('/'))) return false;
    const auto shop = read(Collections::boutiques + QLatin1Char('/') + shopId);
    return shop && idAt(*shop, records::entrepriseIdPath) == caller.entrepriseId;
}

// For the checks that cannot go on without a rule: an unknown collection is an invalid argument,
// not a refused permission. Code that tolerates unknown collections calls ruleOf and tests for
// nullptr.
const CollectionRule& ruleFor(const QString& collectionPath) {
    const CollectionRule* rule = ruleOf(collectionPath);
    if (!rule) throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("Unknown collection: %1").arg(collectionPath));
    return *rule;
}

// The parent document of a sub-collection's path, or empty for a top-level collection.
QString parentOf(const QString& collectionPath) {
    const qsizetype cut = collectionPath.lastIndexOf(QLatin1Char('/'));
    // "boutiques/b1/promotions_sociales" gives "boutiques/b1", while "boutiques" has no slash and
    // gives an empty path.
    return cut < 0 ? QString() : collectionPath.left(cut);
}

// Whether the document (at path, with data) is the caller's under its collection's rule.
bool owns(const Caller& caller, const QString& path, const docdb::Map& data, const Reader& read, int depth = 0) {
    const auto p = docdb::paths::parseDocument(path);
    const CollectionRule& rule = ruleFor(p.collection);
    switch (rule.scope) {
    case Scope::Entreprise: return idAt(data, rule.field) == caller.entrepriseId;
    case Scope::Boutique: return shopBelongs(caller, idAt(data, rule.field), read);
    // Any top-level collection whose documents are named after their enterprise, not only "entreprises".
    case Scope::EntrepriseDocument: return !p.collection.contains(QLatin1Char('/')) && p.id == caller.entrepriseId;
    case Scope::BoutiqueDocument: return shopBelongs(caller, p.id, read);
    // The uid test comes first because idAt gives an empty text for an absent field, which would
    // equal the uid of a caller who is not signed in.
    case Scope::Owner: return !caller.uid.isEmpty() && idAt(data, rule.field) == caller.uid;
    case Scope::SignedIn: return true;
    case Scope::BoutiqueOrEntreprise: {
        // Every owner the document names must be the caller's, and it names one at least.
        const QString shopId = idAt(data, rule.field);
        const QString entrepriseId = idAt(data, rule.entrepriseField);
        if (shopId.isEmpty() && entrepriseId.isEmpty()) return false;
        if (!entrepriseId.isEmpty() && entrepriseId != caller.entrepriseId) return false;
        return shopId.isEmpty() || shopBelongs(caller, shopId, read);
    }
    case Scope::ServerOnly: return false;
    case Scope::Parent: {
        const QString parent = parentOf(p.collection);
        // The parent is judged by the rule of its own collection, which may send the question one
        // level further up. Depth starts at 0 and grows by one per level; a document reached at
        // depth 5 that still depends on a parent is refused, which bounds the reads.
        if (parent.isEmpty() || depth > 4) return false;
        const auto parentData = read(parent);
        return parentData && owns(caller, parent, *parentData, read, depth + 1);
    }
    }
    return false;
}

// A field absent on both sides is unchanged, and one present on a single side is changed. The
// types must match as well, so a field that keeps its value but changes its type counts as
// changed.
bool sameValue(const docdb::Map* a, const docdb::Map* b, const QString& field) {
    const docdb::Value* x = a ? a->findPath(field) : nullptr;
    const docdb::Value* y = b ? b->findPath(field) : nullptr;
    if (!x || !y) return !x && !y;
    return x->type() == y->type() && *x == *y;
}

// The enterprise's module switches and the copies of them its shops and users hold.
void protectModuleSwitches(std::vector<CollectionRule>& rules) {
    // Where each kind of document holds the switches. A key "x" becomes "x" on the enterprise,
    // "entreprise.x" on a shop, and both "entreprise.x" and "boutique.entreprise.x" on a user
    // record, which also embeds its shop. A path not listed here gets an empty list of prefixes,
    // so its rule gains no switch field.
    const QHash<QString, QStringList> holders{{QStringLiteral("entreprises"), {QString()}},
                                              {QStringLiteral("boutiques"), {QStringLiteral("entreprise.")}},
                                              {QStringLiteral("utilisateurs"),
                                               {QStringLiteral("entreprise."), QStringLiteral("boutique.entreprise.")}}};
    for (auto& rule : rules)
        for (const QString& prefix : holders.value(rule.path))
            for (const QString& key : EntrepriseKeys::moduleSwitches) rule.switchFields << prefix + key;
}

// An absent document or field reads as off, so creating a document with its switches off, or
// dropping one that was off, is no change to checkSwitches.
bool switchOn(const docdb::Map* data, const QString& field) {
    const docdb::Value* v = data ? data->findPath(field) : nullptr;
    return v && records::parseSwitch(*v);
}

// A stored 7 may stay 7 or become 8; 6, 9 or a value that is not an integer is refused. A counter
// not stored yet may start at any integer from 1 up. Removing the field, or deleting the document
// that holds it, leaves no new value and is refused too.
void checkCounter(const CollectionRule& rule, const QString& path, const docdb::Map* before, const docdb::Map* after) {
    if (rule.counterField.isEmpty() || sameValue(before, after, rule.counterField)) return;
    const docdb::Value* was = before ? before->findPath(rule.counterField) : nullptr;
    const docdb::Value* now = after ? after->findPath(rule.counterField) : nullptr;
    // Lowered, reset or replaced, a counter would hand out again numbers already given.
    const bool countsUp = now && now->isInt() && (was ? was->isInt() && now->toInt() == was->toInt() + 1 : now->toInt() >= 1);
    if (!countsUp) denied(QStringLiteral("The counter %1 only counts up by one").arg(path));
}

// On the enterprise document itself any flip is refused, including one made by creating or
// deleting it with a switch on. On the copies held by shops and users, turning a switch off
// passes, and turning it on passes when the enterprise document has it on.
void checkSwitches(const Caller& caller, const CollectionRule& rule, const QString& path, const docdb::Map* before,
                   const docdb::Map* after, const Reader& read) {
    // The outer optional tells whether the enterprise was read, the inner one whether it exists.
    // The read thus happens once at most, and not at all when no copy is turned on.
    std::optional<std::optional<docdb::Map>> entreprise;
    for (const QString& field : rule.switchFields) {
        const bool on = switchOn(after, field);
        if (on == switchOn(before, field)) continue;
        if (rule.scope != Scope::EntrepriseDocument) {
            if (!on) continue;
            if (!entreprise) entreprise = read(Collections::entreprises + QLatin1Char('/') + caller.entrepriseId);
            // The last segment is the switch's name on the enterprise: "boutique.entreprise.x" is
            // looked up as "x".
            if (switchOn(*entreprise ? &**entreprise : nullptr, field.section(QLatin1Char('.'), -1))) continue;
        }
        denied(QStringLiteral("The module switch %1 of %2 is changed by the back end only").arg(field, path));
    }
}

// A code the back end revoked stays revoked, deleted by no device: a till's state write merges
// "revoked" false onto its own live code, never onto one replaced by a renewal.
void checkPairingCode(const QString& path, const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after) {
    // An absent document reads as not revoked, so deleting a revoked code is refused by the same
    // test as clearing its mark. A value other than the boolean true does not count as revoked.
    const auto revoked = [](const std::optional<docdb::Map>& d) {
        const docdb::Value* v = d ? d->find(CustomerDisplayCodeKeys::revoked) : nullptr;
        return v && v->isBool() && v->toBool();
    };
    if (revoked(before) && !revoked(after)) denied(QStringLiteral("The code %1 was revoked").arg(path));
}

// A display paired with a code is shown the session the code names: a code names a session of
// its own shop, stored before it or in the same batch, as the till writes them.
void checkPairingSession(const QString& path, const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after,
                         const Reader& read) {
    namespace C = CustomerDisplayCodeKeys;
    // A deletion names no session, and a write that leaves the session as it was needs no read.
    if (!after || sameValue(before ? &*before : nullptr, &*after, C::sessionId)) return;
    const QString sessionId = idAt(*after, C::sessionId);
    // A code without the field names no session and passes. A field that is there but yields no
    // usable id gets no session below and is refused.
    if (sessionId.isEmpty() && !after->find(C::sessionId)) return;
    const auto session = sessionId.isEmpty() || sessionId.contains(QLatin1Char('/'))
                             ? std::nullopt
                             : read(Collections::customerDisplaySessions + QLatin1Char('/') + sessionId);
    if (!session || idAt(*session, CustomerDisplaySessionKeys::boutiqueId) != idAt(*after, C::boutiqueId))
        denied(QStringLiteral("The code %1 names a session of another shop").arg(path));
}

// Only the outside storefront's documents are served without a signed-in caller.
void checkSignedIn(const Caller& caller, const CollectionRule& rule, const QString& what) {
    if (caller.uid.isEmpty() && !rule.publicReads) denied(QStringLiteral("Sign in to reach %1").arg(what));
}

// A rule that lists no read rights asks for none here; its scope still limits which documents the
// caller reaches. When it lists some, a caller whose rights are unknown fails.
bool mayReadAll(const Caller& caller, const CollectionRule& rule) {
    return rule.readRights.empty() || (caller.rights && caller.rights->mayAny(rule.readRights));
}

// The employee the caller's user record names; the record's link is a manager's to set.
QString ownEmployeeId(const Caller& caller) {
    // Empty when the caller's rights are unknown or his record names no employee; the callers must
    // take that as no match, not compare it with an absent field.
    return caller.rights ? idAt(caller.rights->record, UtilisateurKeys::employerId) : QString();
}

// Whether a document a user may not read by right is his own (CollectionAccess::ownUserField).
bool ownsPersonally(const Caller& caller, const CollectionRule& rule, const QString& id, const docdb::Map& data) {
    if (!rule.ownUserField.isEmpty() && !caller.uid.isEmpty() && idAt(data, rule.ownUserField) == caller.uid) return true;
    if (rule.ownEmployeeField.isEmpty()) return false;
    const QString employee = ownEmployeeId(caller);
    if (employee.isEmpty()) return false;
    // An ownEmployeeField of "id" means that the document is named after the employee, so its id
    // is compared instead of a field.
    return (rule.ownEmployeeField == QLatin1String("id") ? id : idAt(data, rule.ownEmployeeField)) == employee;
}

// A user without the read right is refused an absent document too, since nothing shows that it
// would be his. He gets the same answer for a missing document as for somebody else's.
void checkReadRights(const Caller& caller, const CollectionRule& rule, const QString& id, const std::optional<docdb::Map>& data) {
    if (mayReadAll(caller, rule)) return;
    if (!data || !ownsPersonally(caller, rule, id, *data))
        denied(QStringLiteral("Your role does not allow reading %1").arg(rule.path));
}

// A query of a user without the read right must name what is his own, so that every document
// it may return is.
void checkQueryReadRights(const Caller& caller, const CollectionRule& rule, const docdb::QuerySpec& q) {
    if (mayReadAll(caller, rule)) return;
    const QString employee = ownEmployeeId(caller);
    for (const auto& f : q.filters) {
        // An equality ties the results to one owner; a range or a list of values could let in
        // documents of others.
        if (f.op != docdb::Filter::Op::Eq) continue;
        const QString value = records::textForm(f.value).value_or(QString());
        if (!rule.ownUserField.isEmpty() && f.field == rule.ownUserField && !caller.uid.isEmpty() && value == caller.uid) return;
        // With "id" the owner is told by the document's name and not by a field, so no filter can
        // prove it, and such a document has to be read by its path.
        if (!rule.ownEmployeeField.isEmpty() && rule.ownEmployeeField != QLatin1String("id") &&
            f.field == rule.ownEmployeeField && !employee.isEmpty() && value == employee)
            return;
    }
    denied(QStringLiteral("Your role does not allow reading %1").arg(rule.path));
}

}  // namespace

// Wraps a reader so that one path is fetched once, however many checks ask for it. The cache sits
// behind a shared pointer, so copies of the returned function share it. Absent documents are
// remembered as well. A document that changes later is still given as first read, so the wrapper
// should not outlive the state it is meant to show.
Reader readingOnce(Reader read) {
    auto seen = std::make_shared<QHash<QString, std::optional<docdb::Map>>>();
    return [read = std::move(read), seen](const QString& path) -> std::optional<docdb::Map> {
        auto it = seen->constFind(path);
        if (it != seen->constEnd()) return *it;
        std::optional<docdb::Map> doc = read(path);
        seen->insert(path, doc);
        return doc;
    };
}

// Built at the first call and constant afterwards. ruleOf keeps pointers into this vector, so
// nothing may add to it or reorder it later.
const std::vector<CollectionRule>& collectionRules() {
    static const std::vector<CollectionRule> rules = [] {
        std::vector<CollectionRule> r;
        for (const Module& module : applicationModules())
            for (const ModuleCollection& c : module.collections) r.push_back(CollectionRule{c.access, {}, c.ownRule});
        // Runs once the rules of the modules are gathered, because it finds the switch holders by
        // their path, whichever module declares them.
        protectModuleSwitches(r);
        return r;
    }();
    return rules;
}

const CollectionRule* ruleOf(const QString& collectionPath) {
    // Should two modules declare the same path pattern, the later one wins, as insert replaces the
    // earlier entry.
    static const QHash<QString, const CollectionRule*> byPath = [] {
        QHash<QString, const CollectionRule*> h;
        for (const auto& r : collectionRules()) h.insert(r.path, &r);
        return h;
    }();
    // Every other segment names a document: "boutiques/b1/promotions_sociales" is the rule
    // "boutiques/*/promotions_sociales", never the top-level collection of the same id.
    QStringList segments = collectionPath.split(QLatin1Char('/'));
    for (qsizetype i = 1; i < segments.size(); i += 2) segments[i] = QStringLiteral("*");
    // nullptr for a path that no module declares; the caller chooses whether that is an error
    // (ruleFor) or simply no rule.
    return byPath.value(segments.join(QLatin1Char('/')), nullptr);
}

void checkRead(const Caller& caller, const QString& path, const std::optional<docdb::Map>& data, const Reader& read) {
    const auto p = docdb::paths::parseDocument(path);
    const CollectionRule& rule = ruleFor(p.collection);
    if (rule.scope == Scope::ServerOnly) denied(QStringLiteral("The collection %1 is the server's").arg(p.collection));
    checkSignedIn(caller, rule, path);
    // Publicly read documents pass here before the read rights and the ownership are looked at. A
    // caller that needs them to be its own enterprise's also asks checkFeedRead.
    if (rule.publicReads) return;
    checkReadRights(caller, rule, p.id, data);
    // An absent document says nothing about anyone, but a sub-collection's parent must be ours.
    if (!data) {
        if (rule.scope == Scope::Parent) {
            const QString parent = parentOf(p.collection);
            const auto parentData = parent.isEmpty() ? std::nullopt : read(parent);
            if (!parentData || !owns(caller, parent, *parentData, read)) denied(QStringLiteral("Not a document of yours: %1").arg(path));
        }
        // In these two scopes the document's id names its owner, so an absent document can be
        // judged just as a stored one.
        if (rule.scope == Scope::EntrepriseDocument && p.id != caller.entrepriseId)
            denied(QStringLiteral("Not a document of yours: %1").arg(path));
        if (rule.scope == Scope::BoutiqueDocument && !shopBelongs(caller, p.id, read))
            denied(QStringLiteral("Not a document of yours: %1").arg(path));
        return;
    }
    if (!owns(caller, path, *data, read)) denied(QStringLiteral("Not a document of yours: %1").arg(path));
}

// before and after are the document's two states: no before is a creation, no after a deletion,
// and neither is the deletion of something absent. The tests go from the collection as a whole to
// ownership, then to single fields, and last to the user's rights, which assume that the document
// is already known to be the caller's.
void checkWrite(const Caller& caller, const docdb::Write& write, const std::optional<docdb::Map>& before,
                const std::optional<docdb::Map>& after, const Reader& read) {
    const auto p = docdb::paths::parseDocument(write.path);
    const CollectionRule& rule = ruleFor(p.collection);
    if (rule.scope == Scope::ServerOnly || rule.readOnly)
        denied(QStringLiteral("The collection %1 is written by the server").arg(p.collection));
    // Open reads open no write: the signed-in owner's alone.
    if (caller.uid.isEmpty()) denied(QStringLiteral("Sign in to write %1").arg(write.path));
    if (rule.scope == Scope::EntrepriseDocument && p.id != caller.entrepriseId)
        denied(QStringLiteral("Not a document of yours: %1").arg(write.path));
    if (rule.scope == Scope::BoutiqueDocument && !shopBelongs(caller, p.id, read))
        denied(QStringLiteral("Not a document of yours: %1").arg(write.path));
    if (rule.createdByServer && !before && after)
        denied(QStringLiteral("The documents of %1 are created by the server").arg(p.collection));
    if (rule.appendOnly && before)
        denied(QStringLiteral("The documents of %1 are never changed or deleted").arg(p.collection));
    // Ownership is asked of both states: before, so that another's document cannot be taken over
    // by rewriting its owner field, and after, so that one's own cannot be handed to another
    // enterprise.
    if (before && !owns(caller, write.path, *before, read))
        denied(QStringLiteral("Not a document of yours: %1").arg(write.path));
    if (after && !owns(caller, write.path, *after, read))
        denied(QStringLiteral("A document must stay yours: %1").arg(write.path));
    // These fields are required: a document that leaves one out gives an empty shop id, which
    // belongs to nobody, and is refused.
    if (after)
        for (const QString& field : rule.shopFields)
            if (!shopBelongs(caller, idAt(*after, field), read))
                denied(QStringLiteral("The field %1 of %2 must name a shop of yours").arg(field, write.path));
    // With neither state there was no data for owns to judge, so the parent document decides
    // whether the caller may touch this path.
    if (!before && !after && rule.scope == Scope::Parent) {
        const QString parent = parentOf(p.collection);
        const auto parentData = read(parent);
        if (!parentData || !owns(caller, parent, *parentData, read))
            denied(QStringLiteral("Not a document of yours: %1").arg(write.path));
    }
    for (const auto& field : rule.protectedFields) {
        // A device may create a document with such a count at 0 or left out, but not at 5. Once it
        // is stored, a change from 0 to 1 is refused like that of other protected fields.
        if (!before && after && rule.protectedCountsFromZero.contains(field)) {
            const docdb::Value* start = after->findPath(field);
            if (!start || (start->isInt() && start->toInt() == 0)) continue;
        }
        // Deleting a document takes its protected fields with it, which is not counted as changing
        // them.
        if (!sameValue(before ? &*before : nullptr, after ? &*after : nullptr, field) && !(before && !after))
            denied(QStringLiteral("The field %1 of %2 is changed by the back end only").arg(field, write.path));
    }
    checkCounter(rule, write.path, before ? &*before : nullptr, after ? &*after : nullptr);
    if (rule.path == Collections::customerDisplayCodes) {
        checkPairingCode(write.path, before, after);
        checkPairingSession(write.path, before, after, read);
    }
    checkSwitches(caller, rule, write.path, before ? &*before : nullptr, after ? &*after : nullptr, read);
    // Must stay ahead of checkRights, which is handed the dereferenced rights, and checkBatch
    // counts on this refusal when it returns early.
    if (!caller.rights) denied(QStringLiteral("The caller's rights are unknown"));
    checkRights(*caller.rights, write, before, after, read);
    checkPublishedFields(rule, write.path, before, after);
}

// Expects that the changes went through checkWrite one by one; what is judged here are the ties
// between them, such as a cash session's totals against its transactions. The checks run in turn,
// and the first to throw refuses the batch as a whole.
void checkBatch(const Caller& caller, const std::vector<docdb::ChangedDocument>& changes, const Reader& read,
                const platform::Clock& clock) {
    if (!caller.rights) return;  // each write was refused already
    checkCashBatch(*caller.rights, changes, read);
    checkCustomerBalances(*caller.rights, changes, clock, read);
    checkOrderPaymentBatch(changes);
    checkSupplierBalances(changes, read);
    checkImmobilierSweepBatch(*caller.rights, changes);
    checkCouponUses(changes);
    checkStockBatch(*caller.rights, changes);
    checkSettledRecords(*caller.rights, changes, read);
}

// Returns the query to run: unchanged when it already names an owner that is the caller's, or with
// a filter added that keeps it to his documents. Callers must run the returned query, not the one
// they passed in. shopsOf is called only when a shop filter has to be built.
docdb::QuerySpec scopedQuery(const Caller& caller, docdb::QuerySpec q, const Reader& read,
                             const std::function<QStringList()>& shopsOf) {
    // A group of sub-collections spans parents of every enterprise.
    if (q.collectionGroup && !ruleOf(q.collectionPath))
        denied(QStringLiteral("The group %1 is read under its parent").arg(q.collectionPath));
    const CollectionRule& rule = ruleFor(q.collectionPath);
    checkSignedIn(caller, rule, q.collectionPath);
    checkQueryReadRights(caller, rule, q);
    // A filter or a sort on a hidden field would tell its value through which documents come back
    // and in what order, even with the field left out of them.
    for (const auto& f : q.filters)
        if (reachesHidden(rule.hiddenFields, f.field)) denied(QStringLiteral("The field %1 cannot be queried").arg(f.field));
    for (const auto& o : q.orderBy)
        if (reachesHidden(rule.hiddenFields, o.field)) denied(QStringLiteral("The field %1 cannot be queried").arg(o.field));
    if (rule.scope == Scope::ServerOnly) denied(QStringLiteral("The collection %1 is the server's").arg(q.collectionPath));
    // Publicly read collections are not narrowed, so the results may span several enterprises.
    if (rule.publicReads) return q;
    switch (rule.scope) {
    case Scope::ServerOnly: denied(QStringLiteral("The collection %1 is the server's").arg(q.collectionPath));
    // The first equality on the shop or enterprise field decides. No filter is added when both are
    // missing: a document may name either owner, so a filter on one field would leave out those
    // that name the other.
    case Scope::BoutiqueOrEntreprise: {
        for (const auto& f : q.filters) {
            if (f.op != docdb::Filter::Op::Eq) continue;
            const QString id = records::textForm(f.value).value_or(QString());
            if (f.field == rule.field) {
                if (!shopBelongs(caller, id, read)) denied(QStringLiteral("The query names a shop of another enterprise"));
                return q;
            }
            if (f.field == rule.entrepriseField) {
                if (id != caller.entrepriseId) denied(QStringLiteral("The query names another enterprise"));
                return q;
            }
        }
        denied(QStringLiteral("The query must name its shop or enterprise (%1)").arg(q.collectionPath));
    }
    case Scope::EntrepriseDocument:
    case Scope::BoutiqueDocument: denied(QStringLiteral("The collection %1 is read by document").arg(q.collectionPath));
    case Scope::SignedIn: return q;
    case Scope::Parent: {
        const QString parent = parentOf(q.collectionPath);
        // A group gathers the sub-collections of many parents, so there is no single parent whose
        // ownership could be checked.
        if (q.collectionGroup || parent.isEmpty()) denied(QStringLiteral("The group %1 is read under its parent").arg(q.collectionPath));
        const auto parentData = read(parent);
        if (!parentData || !owns(caller, parent, *parentData, read))
            denied(QStringLiteral("Not a document of yours: %1").arg(parent));
        // Needs no added filter: the documents lie under this parent, and owns judges them by it.
        return q;
    }
    case Scope::Owner: {
        for (const auto& f : q.filters) {
            // Only an equality settles the owner. Another operator on the same field is left in
            // place and the equality is added beside it.
            if (f.field != rule.field || f.op != docdb::Filter::Op::Eq) continue;
            if (caller.uid.isEmpty() || records::textForm(f.value).value_or(QString()) != caller.uid)
                denied(QStringLiteral("The query names another user"));
            return q;
        }
        if (caller.uid.isEmpty()) denied(QStringLiteral("The query needs a user"));
        q.filters.push_back(docdb::Filter{rule.field, docdb::Filter::Op::Eq, docdb::Value(caller.uid)});
        return q;
    }
    case Scope::Entreprise: {
        for (const auto& f : q.filters) {
            if (f.field != rule.field || f.op != docdb::Filter::Op::Eq) continue;
            // Naming another enterprise is refused outright instead of being narrowed to an empty
            // result.
            if (records::textForm(f.value).value_or(QString()) != caller.entrepriseId)
                denied(QStringLiteral("The query names another enterprise"));
            return q;
        }
        q.filters.push_back(docdb::Filter{rule.field, docdb::Filter::Op::Eq, docdb::Value(caller.entrepriseId)});
        return q;
    }
    case Scope::Boutique: {
        bool disjunction = false;
        for (const auto& f : q.filters) {
            if (f.field == rule.field && f.op == docdb::Filter::Op::Eq) {
                if (!shopBelongs(caller, records::textForm(f.value).value_or(QString()), read))
                    denied(QStringLiteral("The query names a shop of another enterprise"));
                return q;
            }
            if (f.field == rule.field && f.op == docdb::Filter::Op::In && f.value.isArray()) {
                // One shop of another enterprise in the list refuses the whole query.
                for (const auto& v : f.value.toArray())
                    if (!shopBelongs(caller, records::textForm(v).value_or(QString()), read))
                        denied(QStringLiteral("The query names a shop of another enterprise"));
                return q;
            }
            // Remembers that the query already lists alternatives. The loop still goes on, as a
            // later filter may name the shop and settle the matter.
            disjunction = disjunction || f.op == docdb::Filter::Op::In || f.op == docdb::Filter::Op::NotIn ||
                          f.op == docdb::Filter::Op::ArrayContainsAny;
        }
        const QStringList shops = shopsOf();
        if (shops.isEmpty()) denied(QStringLiteral("The enterprise has no shop"));
        // The filter added below is itself an In, so it is not combined with another such
        // operator, nor built for a long list: 30 shops still get it, 31 do not. The query must
        // then name its shop.
        if (disjunction || shops.size() > 30)
            denied(QStringLiteral("The query must name its shop (%1)").arg(rule.field));
        docdb::Array ids;
        for (const auto& s : shops) ids.push_back(docdb::Value(s));
        q.filters.push_back(docdb::Filter{rule.field, docdb::Filter::Op::In, docdb::Value(std::move(ids))});
        return q;
    }
    }
    denied(QStringLiteral("No rule for %1").arg(q.collectionPath));
}

// Adds the ownership test that checkRead skips for publicly read collections. For the others, and
// for unknown ones, it returns at once, so it does not replace checkRead. An absent document is
// refused, since nothing shows whose it is.
void checkFeedRead(const Caller& caller, const QString& path, const std::optional<docdb::Map>& data, const Reader& read) {
    const CollectionRule* rule = ruleOf(docdb::paths::parseDocument(path).collection);
    if (!rule || !rule->publicReads) return;
    // Every tenant's storefront documents are readable, but a till's cache follows its own.
    if (!data || !owns(caller, path, *data, read)) denied(QStringLiteral("Not a document of yours: %1").arg(path));
}

namespace {
// Guards the id as shopBelongs does, but gives the enterprise instead of comparing it; empty when
// the shop is absent or names none.
QString enterpriseOfShop(const QString& shopId, const Reader& read) {
    if (shopId.isEmpty() || shopId.contains(QLatin1Char('/'))) return QString();
    const auto shop = read(Collections::boutiques + QLatin1Char('/') + shopId);
    return shop ? idAt(*shop, records::entrepriseIdPath) : QString();
}

// Follows the same scopes as owns, but answers whose the document is instead of whether it is the
// caller's. An empty text means that no enterprise could be told, as for an unknown collection.
QString enterpriseAt(const QString& path, const std::optional<docdb::Map>& data, const Reader& read, int depth) {
    const auto p = docdb::paths::parseDocument(path);
    const CollectionRule* rule = ruleOf(p.collection);
    if (!rule) return QString();
    const docdb::Map none;
    // An absent document is read as one without fields: scopes that look at a field then give an
    // empty text, while those that go by the id or the parent can still answer.
    const docdb::Map& d = data ? *data : none;
    switch (rule->scope) {
    case Scope::Entreprise: return idAt(d, rule->field);
    case Scope::Boutique: return enterpriseOfShop(idAt(d, rule->field), read);
    case Scope::EntrepriseDocument: return p.collection.contains(QLatin1Char('/')) ? QString() : p.id;
    case Scope::BoutiqueDocument: return enterpriseOfShop(p.id, read);
    case Scope::Owner: {
        // A shop the document must name says it; else its user's enterprise.
        for (const QString& field : rule->shopFields)
            if (QString e = enterpriseOfShop(idAt(d, field), read); !e.isEmpty()) return e;
        const QString uid = idAt(d, rule->field);
        if (uid.isEmpty() || uid.contains(QLatin1Char('/'))) return QString();
        const auto user = read(UtilisateurKeys::collection + QLatin1Char('/') + uid);
        return user ? idAt(*user, records::entrepriseIdPath) : QString();
    }
    case Scope::BoutiqueOrEntreprise: {
        const QString e = idAt(d, rule->entrepriseField);
        // The enterprise named directly is preferred and spares reading the shop.
        return e.isEmpty() ? enterpriseOfShop(idAt(d, rule->field), read) : e;
    }
    case Scope::Parent: {
        const QString parent = parentOf(p.collection);
        // The same bound on the climb as in owns, so both give up at the same depth.
        if (parent.isEmpty() || depth > 4) return QString();
        return enterpriseAt(parent, read(parent), read, depth + 1);
    }
    case Scope::SignedIn:
    case Scope::ServerOnly: return QString();
    }
    return QString();
}
}  // namespace

QString enterpriseOf(const QString& path, const std::optional<docdb::Map>& data, const Reader& read) {
    return enterpriseAt(path, data, read, 0);
}

docdb::Map visibleFields(const QString& path, docdb::Map data) {
    const auto p = docdb::paths::parseDocument(path);
    const CollectionRule* rule = ruleOf(p.collection);
    if (rule) data = publishedOnly(*rule, std::move(data));
    if (!rule || rule->hiddenFields.isEmpty()) return data;
    // The marks must be set before withoutHidden runs, while the values are still there. A marked
    // field "x" holding "ab" yields "x_set" true; absent, blank or without a text form, it yields
    // false. The reader thus learns that a value exists without seeing it. A rule that hides
    // nothing has returned above and gets no marks.
    for (const QString& field : rule->markedFields) {
        const docdb::Value* v = data.find(field);
        const QString text = v ? records::textForm(*v).value_or(QString()) : QString();
        data.insert(field + QStringLiteral("_set"), !text.trimmed().isEmpty());
    }
    return withoutHidden(rule->hiddenFields, std::move(data));
}

}  // namespace backend::access
