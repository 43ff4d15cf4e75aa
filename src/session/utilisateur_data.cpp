/*
 * Builds the references, queries and guarded writes for user records. The signed-in lookup and the
 * three writes all take their reference from find, so they address the same collection. The write
 * coroutines contain no co_await and hand their change to the WriteGuardService; dayCommandes is
 * the one that waits for an answer, a count.
 */
#include "session/utilisateur.h"

#include "clock/clock.h"
#include "foundation/collections.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "foundation/record_fields.h"
#include "platform/auth_service.h"
#include "session/boutique.h"

namespace UK = UtilisateurKeys;

namespace {
// An order's fields the user's queries filter on: the orders' table sits above the session.
const QString kCaissierId = QStringLiteral("caissier.id");
const QString kDateOnly = QStringLiteral("date_only");
}  // namespace

docdb::DocumentReference Utilisateur::find(const docdb::Database& db, const QString& id) {
    return db.collection(UK::collection).doc(id);
}

docdb::DocumentReference Utilisateur::getCurrentUser(const docdb::Database& db, const platform::AuthService& auth) {
    const std::optional<platform::AuthUser> current = auth.currentUser();
    // Without an account there is no uid to build a path from, so callers must expect an exception
    // here, not an empty reference.
    if (!current) throw docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("Nobody is signed in"));
    return find(db, current->uid);
}

QCoro::Task<void> Utilisateur::create(docdb::Database db, WriteGuardService& guard, docdb::Map map, QString id) {
    guardedSet(guard, find(db, id), map);
    co_return;
}

QCoro::Task<void> Utilisateur::update(docdb::Database db, WriteGuardService& guard, docdb::Map patch) const {
    guardedUpdate(guard, find(db, id), patch);
    co_return;
}

QCoro::Task<void> Utilisateur::remove(docdb::Database db, WriteGuardService& guard) const {
    guardedDelete(guard, find(db, id));
    co_return;
}

docdb::Query Utilisateur::paginate(const docdb::Database& db, const Boutique& shop, const QString& terme) {
    docdb::Query q = db.collection(UK::collection);
    // The lowered term has to equal one whole array element: "Awa" finds a record holding "awa",
    // but not one holding only "awatif". An empty term drops this filter and leaves the whole
    // shop.
    if (!terme.isEmpty()) q = q.whereArrayContains(UK::searchTerme, terme.toLower());
    return q.whereEqualTo(UK::boutiqueId, shop.id);
}

docdb::Query Utilisateur::getCommandes(const docdb::Database& db) const {
    // No shop filter here: the orders follow the cashier across shops.
    return db.collection(Collections::commandes).whereEqualTo(kCaissierId, id);
}

QCoro::Task<qint64> Utilisateur::dayCommandes(docdb::Database db, const platform::Clock& clock, Boutique shop) {
    // The filter compares integers, so 30 July 2024 must be stored as 20240730, not as text.
    const int today = Dates::dayKey(clock.now().date());
    const docdb::AggregateSnapshot counted = co_await db
                                                 .collection(Collections::commandes)
                                                 .whereEqualTo(records::boutiqueIdPath, shop.id)
                                                 .whereEqualTo(kDateOnly, today)
                                                 .count();
    co_return counted.count();
}
