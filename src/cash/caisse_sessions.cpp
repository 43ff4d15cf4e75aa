/*
 * Opens, finds and closes the signed-in user's cash session in a shop, keeping the database and
 * the local mirror in step. Opening tries the cheapest source first: the mirror, then a query for
 * today's open session, then the day's base document, and it writes a new session only when none
 * of them gives an open one. Batches are committed in the background, so callers get their answer
 * without waiting for the commit, and the mirror is changed right after the batch is handed over.
 * A read that misses the cache while opening counts as nothing found, while other errors end the
 * opening with no id.
 */
#include "cash/caisse.h"

#include "clock/clock.h"
#include "foundation/dates.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QDebug>

namespace K = CaisseKeys;
using docdb::Map;
using docdb::Value;

namespace {

// The batch and the tag are owned by the coroutine, since the caller returns before the commit is
// done; the guard is held by reference and must outlive it.
QCoro::Task<void> commitInBackground(WriteGuardService& guard, docdb::WriteBatch batch, QString tag) {
    co_await commitBatchOfflineSafe(guard, std::move(batch), std::move(tag));
}

// Turns an empty opening time into an absent one, so that updateLocalStorage leaves the mirrored
// value alone instead of writing an empty text.
std::optional<QString> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

// Opening never replaces a stored session: the new one is written with a merge whose
// transactions are a union of nothing, so a document that appeared meanwhile (the same user's
// other till) keeps its sales; when the day's base document cannot be read the new session
// takes a suffixed id rather than risk reopening one closed elsewhere.
QCoro::Task<std::optional<QString>> Caisse::openDailyCashRegister(Boutique shop, qint64 amount, CashDevice device) {
    try {
        const QDateTime now = device.now();
        const int today = Dates::dateTimeToInt(now);
        const QString nowText = isoText(now);
        const auto user = device.user ? device.user() : std::nullopt;
        // Thrown inside the try, so the caller sees no id and the reason goes to the log.
        if (!user) throw dorvik::Error(QString::fromLatin1(dorvik::Code::FailedPrecondition), dorvik::kUnknownErrorKey,
                                       QStringLiteral("no signed-in user"));

        // A valid mirror answers at once, without any database read.
        if (haveOpenCashRegister(shop.id, device)) co_return device.store->read(LocalKeys::caisse).toString();

        const docdb::CollectionReference sessions = device.db.collection(K::collection);
        const docdb::Query mine = sessions.whereEqualTo(K::utilisateurId, user->id).whereEqualTo(K::boutiqueId, shop.id);

        // Sessions of earlier days that were never closed. They are gathered here but closed
        // further down, in the batch that opens the new session; the returns in between leave them
        // as they are.
        std::vector<docdb::DocumentSnapshot> earlier;  // a cache miss leaves them open
        try {
            const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(device.guard,
                mine.whereEqualTo(K::closedAt, Value()).whereLessThan(K::dateOnly, today));
            earlier = snap.docs();
        } catch (const std::exception& e) {
            if (!isFirestoreCacheMiss(e)) throw;
        }

        try {
            const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(device.guard,
                mine.whereEqualTo(K::dateOnly, today).whereEqualTo(K::closedAt, Value()).limit(1));
            if (!snap.empty()) {
                const docdb::DocumentSnapshot& doc = snap.docs().front();
                const Caisse found = fromJson(doc.id(), doc.data(), device.clock);
                // The amount and opening time come from the stored session, not from the amount
                // passed in, because this till joins a session that is already open.
                updateLocalStorage(device, doc.id(), today, shop, found.initialAmount, nonEmpty(found.openedAt));
                co_return doc.id();
            }
        } catch (const std::exception& e) {
            if (!isFirestoreCacheMiss(e)) throw;
        }

        // closedAt is written as an explicit null because the queries for open sessions filter on
        // a closedAt equal to null.
        const Map session{{K::openedAt, nowText},
                          {K::dateOnly, today},
                          {K::closedAt, Value()},
                          {K::initialAmount, amount},
                          {K::boutique, shop.toJson()},
                          {K::utilisateur, user->toJson(false)},
                          {K::closingAmount, Value()},
                          {K::transactions, docdb::FieldValue::arrayUnion({})}};

        const QString baseId = dailySessionDocId(shop.id, today, user->id);
        QString newId = baseId;
        bool baseUnread = false;
        try {
            const docdb::DocumentSnapshot base = co_await getDocOfflineSafe(device.guard, sessions.doc(baseId));
            if (base.exists()) {
                const Value closed = base.data().value(K::closedAt);
                // A base document with no closing time is still open: it is adopted by pointing
                // the mirror at it, and no batch is written.
                if (base.data().isEmpty() || closed.isNull()) {
                    updateLocalStorage(device, baseId, today, shop, amount, nowText);
                    co_return baseId;
                }
                // The day's base session was already closed, so reopening on the same day starts a
                // separate document and leaves the closed one and its figures intact.
                newId = dailySessionDocId(shop.id, today, user->id, newReopenSuffix());
            }
        } catch (const std::exception& e) {
            if (!isFirestoreCacheMiss(e)) throw;
            baseUnread = true;
        }
        if (baseUnread) newId = dailySessionDocId(shop.id, today, user->id, newReopenSuffix());

        // The closing of the earlier sessions and the new opening share one batch, so they are
        // applied together or not at all.
        docdb::WriteBatch batch = device.db.batch();
        // Nobody counted these drawers: no closing amount rather than a fictitious 0.
        for (const auto& doc : earlier)
            batch.update(device.db.doc(doc.path()),
                         Map{{K::closedAt, nowText}, {K::closingAmount, Value()}, {K::autoClosed, true}});
        docdb::SetOptions merge;
        merge.merge = true;
        batch.set(sessions.doc(newId), session, merge);
        // A failed commit goes to the background log and not to the caller, who already has the
        // id.
        runInBackground(commitInBackground(device.guard, std::move(batch), CaisseTags::openDaily),
                        logBackgroundFailure(CaisseTags::openDaily));

        updateLocalStorage(device, newId, today, shop, amount, nowText);
        co_return newId;
    } catch (const std::exception& e) {
        qWarning().noquote() << "opening the cash session failed:" << e.what();
        co_return std::nullopt;
    }
}

// Gives the open session with as much detail as the device has. The cached document is preferred
// and refreshes the mirror; the mirror alone serves when the cache yields no open document. If the
// mirror does not hold for this shop, the id is looked up by query.
QCoro::Task<std::optional<Caisse>> Caisse::loadOpenSession(Boutique shop, CashDevice device) {
    auto remember = [&](const Caisse& c) {
        // The session's own day is mirrored, not today's. getOpenCashRegisterId does not filter by
        // day, so a session left open earlier can be returned here while haveOpenCashRegister
        // still answers no for it.
        updateLocalStorage(device, c.id, c.dateOnly, shop, c.initialAmount, c.openedAt);
    };
    if (haveOpenCashRegister(shop.id, device)) {
        const QString id = device.store->read(LocalKeys::caisse).toString();
        if (!id.isEmpty()) {
            if (auto c = co_await tryLoadCachedOpenCaisse(id, device)) {
                remember(*c);
                co_return c;
            }
        }
        co_return caisseFromLocalStorage(shop, device);
    }
    if (const auto id = co_await getOpenCashRegisterId(shop, device)) {
        if (auto c = co_await tryLoadCachedOpenCaisse(*id, device)) {
            remember(*c);
            co_return c;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> Caisse::getOpenCashRegisterId(Boutique shop, CashDevice device) {
    const auto user = device.user ? device.user() : std::nullopt;
    if (!user) co_return std::nullopt;
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(device.guard, device.db.collection(K::collection)
                                                                       .whereEqualTo(K::closedAt, Value())
                                                                       .whereEqualTo(K::boutiqueId, shop.id)
                                                                       .whereEqualTo(K::utilisateurId, user->id));
    if (snap.empty()) co_return std::nullopt;
    co_return snap.docs().front().id();
}

// Reads the cache and never waits for the server. A missing document, a closed one and a failed
// read all give the same empty result, so callers cannot tell them apart.
QCoro::Task<std::optional<Caisse>> Caisse::tryLoadCachedOpenCaisse(QString id, CashDevice device) {
    try {
        const docdb::DocumentSnapshot snap = co_await find(id, device).get(docdb::Source::Cache);
        if (!snap.exists() || !snap.data().value(K::closedAt).isNull()) co_return std::nullopt;
        co_return fromJson(id, snap.data(), device.clock);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> Caisse::closeSession(qint64 closingAmount, CashDevice device) {
    const Value id = device.store->read(LocalKeys::caisse);
    // False means that there was no mirrored session to close; it says nothing about the commit.
    if (id.isNull() || id.toString().isEmpty()) co_return false;
    docdb::WriteBatch batch = device.db.batch();
    // An update, unlike a merge, does not create the document if it is absent.
    batch.update(find(id.toString(), device),
                 Map{{K::closingAmount, closingAmount}, {K::closedAt, isoText(device.now())}});
    runInBackground(commitInBackground(device.guard, std::move(batch), CaisseTags::closeSession),
                    logBackgroundFailure(CaisseTags::closeSession));
    // Cleared without waiting for the commit, so the next sale check already finds no open
    // session. The id was read into the batch beforehand.
    clearLocalSession(device);
    co_return true;
}
