/*
 * Recomputes the benefice and marge_caissier figures stored on orders and writes back those that
 * differ, shop after shop. A startup call goes through runStartupStatsDenormalization to runOnce,
 * which lists the enterprise's shops and sends the pending ones through migrateBoutique to
 * walkShop; migrerChampBenefice enters walkShop directly. walkShop reads pages in document id
 * order, lets countPage fill a ledger and commits it together with the cursor. Two records steer
 * the work: the mark on the shop document (true when done, a map while a cursor stands) and a list
 * per enterprise in the device's store. Either one saying done is enough to skip the shop.
 */
#include "order_management/commandes_migration.h"

#include "clock/clock.h"
#include "docdb/database.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"
#include "ledger/ledger_batch.h"
#include "orders/commande.h"
#include "platform/key_value_store.h"
#include "session/boutique_keys.h"
#include "session/session_user_source.h"

#include <QDebug>

#include <algorithm>
#include <coroutine>
#include <vector>

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace K = CommandeKeys;

namespace {
using Sources = CommandesMigration::Sources;

// A value without a text form becomes an empty string, so callers test for empty and never for
// null.
QString storedText(const Value& v) { return records::textForm(v).value_or(QString()); }

QString entrepriseIdOf(const Map& holder) {
    const Value e = holder.value(QStringLiteral("entreprise"));
    return e.isMap() ? storedText(e.toMap().value(QStringLiteral("id"))) : QString();
}

// The signed-in user's enterprise, else the one of the user's shop copy.
QString signedInEntrepriseId(const Sources& s) {
    const auto user = s.session.user();
    if (!user) return {};
    if (user->entreprise) {
        const QString id = storedText(user->entreprise->value(QStringLiteral("id")));
        if (!id.isEmpty()) return id;
    }
    return entrepriseIdOf(user->boutique);
}

// Anything but a map under the key reads as an empty state, which means no shop is done yet.
Map localState(const Sources& s, const QString& entrepriseId) {
    const Value v = s.store.read(LocalKeys::migrationCmdStatsDenorm(entrepriseId));
    return v.isMap() ? v.toMap() : Map();
}

QStringList doneShops(const Map& state) {
    QStringList out;
    const Value list = state.value(LocalKeys::MigrationCmdStatsDenorm::boutiques);
    if (list.isArray())
        for (const Value& e : list.toArray()) out << storedText(e);
    return out;
}

// Reads the record, changes it and writes it back, so its other keys survive. A shop already
// listed is not added twice, but updatedAt still moves. Without an enterprise id there is no key
// to write under, and nothing happens.
void markShopLocally(const Sources& s, const QString& entrepriseId, const QString& shopId) {
    if (entrepriseId.isEmpty()) return;
    Map state = localState(s, entrepriseId);
    const QStringList done = doneShops(state);
    if (!done.contains(shopId)) {
        Array list;
        for (const QString& id : done) list.push_back(id);
        list.push_back(shopId);
        state.insert(LocalKeys::MigrationCmdStatsDenorm::boutiques, list);
    }
    state.insert(LocalKeys::MigrationCmdStatsDenorm::updatedAt, s.clock.nowMs());
    s.store.write(LocalKeys::migrationCmdStatsDenorm(entrepriseId), state);
}

// Replaces the whole record instead of merging into it, unlike markShopLocally: shopIds must
// therefore hold every shop of the enterprise, not just those of this run.
void writeComplete(const Sources& s, const QString& entrepriseId, const QStringList& shopIds) {
    Array list;
    for (const QString& id : shopIds) list.push_back(id);
    s.store.write(LocalKeys::migrationCmdStatsDenorm(entrepriseId),
                  Map{{LocalKeys::MigrationCmdStatsDenorm::complete, true}, {LocalKeys::MigrationCmdStatsDenorm::boutiques, list}, {LocalKeys::MigrationCmdStatsDenorm::updatedAt, s.clock.nowMs()}});
}

const QString kTag = QStringLiteral("commandeStatsBackfill");

// A slice's writes through the ledger, like every write of an order; a refusal within the
// ledger's wait stops the shop's walk, which the next run takes up from its mark.
// Tasks are named before their co_await: g++ 12 destroys a co_await expression's temporaries twice.
QCoro::Task<void> commitSlice(const Sources& s, LedgerBatch ledger) {
    const LedgerCommitter committer(s.guard);
    QCoro::Task<BatchRefusal> committing = ledger.commitTellingWhy(committer);
    const BatchRefusal refused = co_await committing;
    // A refusal comes back as a value; throwing it again takes it to the catch in walkShop, which
    // turns it into a failed result and ends the walk.
    if (refused) std::rethrow_exception(refused.error);
}

QCoro::Task<void> markShopDocument(const Sources& s, QString shopId) {
    LedgerBatch ledger(s.db, kTag);
    ledger.update(s.db.collection(BoutiqueKeys::collection).doc(shopId),
                  Map{{BoutiqueKeys::commandeStatsDenormMigration, true},
                      {BoutiqueKeys::commandeStatsDenormMigrationAt, docdb::FieldValue::serverTimestamp()}});
    QCoro::Task<void> committing = commitSlice(s, std::move(ledger));
    co_await committing;
}

Map result(bool success, const QString& message, qint64 total = 0, qint64 migrees = 0, qint64 dejaAJour = 0,
           qint64 erreurs = 0, Array details = {}) {
    return Map{{QStringLiteral("success"), success}, {QStringLiteral("message"), message},
               {QStringLiteral("total"), total},     {QStringLiteral("migrees"), migrees},
               {QStringLiteral("deja_a_jour"), dejaAJour}, {QStringLiteral("erreurs"), erreurs},
               {QStringLiteral("details"), details}};
}

// Where a shop's walk stopped and what it counted up to there, kept in the shop's mark and
// written in the same commit as the orders of the slice it ends: a stop between slices neither
// counts an order twice nor skips one. The orders go by id, so a page's end is a stable cursor.
struct WalkProgress {
    QString after;  // the id of the last order counted; empty: from the first
    qint64 total = 0;
    qint64 migrees = 0;
    qint64 dejaAJour = 0;
    qint64 erreurs = 0;
    qint64 lots = 0;

    static WalkProgress of(const Value& mark) {
        WalkProgress p;
        // A true mark never needs a cursor, and a false one means the next walk starts from the
        // first order.
        if (!mark.isMap()) return p;  // absent, false or true: no cursor
        const Map& m = mark.toMap();
        const auto count = [&m](const QString& key) { return m.value(key).isInt() ? m.value(key).toInt() : qint64(0); };
        p.after = storedText(m.value(QStringLiteral("apres")));
        // Without a cursor the stored counts are dropped too: the walk restarts at the first
        // order, and keeping them would count the same orders twice.
        if (p.after.isEmpty()) return WalkProgress();
        p.total = count(QStringLiteral("total"));
        p.migrees = count(QStringLiteral("migrees"));
        p.dejaAJour = count(QStringLiteral("deja_a_jour"));
        p.erreurs = count(QStringLiteral("erreurs"));
        p.lots = count(QStringLiteral("lots"));
        return p;
    }
    // The keys must stay the ones that of() reads, or a resumed walk loses its cursor or its
    // counts.
    Value toMark() const {
        return Map{{QStringLiteral("apres"), after},          {QStringLiteral("total"), total},
                   {QStringLiteral("migrees"), migrees},      {QStringLiteral("deja_a_jour"), dejaAJour},
                   {QStringLiteral("erreurs"), erreurs},      {QStringLiteral("lots"), lots}};
    }
};

// Counts one page into p and queues the orders whose figures are stale into ledger. An order
// that cannot be computed counts as an error and is logged (the first of the page, with the
// page's count), since no per-order record is kept.
void countPage(const Sources& s, const std::vector<docdb::DocumentSnapshot>& docs, WalkProgress& p, LedgerBatch& ledger) {
    qint64 failed = 0;
    QString firstFailure;
    for (const auto& doc : docs) {
        const Map& data = doc.data();
        try {
            const Map stats = Commande::computeDenormalizedStats(data, s.clock);
            const Value benefice = stats.value(K::benefice);
            const Value marge = stats.value(K::margeCaissier);
            const Value* storedBenefice = data.find(K::benefice);
            const Value* storedMarge = data.find(K::margeCaissier);
            // A missing figure counts as stale as well as a different one. Both are then written
            // together, so an order never gets just one of them from here.
            if (!storedBenefice || *storedBenefice != benefice || !storedMarge || *storedMarge != marge) {
                ledger.update(s.db.collection(K::collection).doc(doc.id()), Map{{K::benefice, benefice}, {K::margeCaissier, marge}});
                ++p.migrees;
            } else {
                ++p.dejaAJour;
            }
        } catch (const std::exception& e) {
            if (failed++ == 0) firstFailure = doc.id() + QStringLiteral(": ") + QString::fromUtf8(e.what());
            ++p.erreurs;
        }
    }
    if (failed > 0) qWarning().noquote() << "order statistics back-fill:" << failed << "orders not computed, first" << firstFailure;
    p.total += qint64(docs.size());
    // The cursor also passes the orders that failed, so one unreadable order cannot hold the walk
    // at the same page.
    p.after = docs.back().id();
    ++p.lots;
}

Map doneResult(const WalkProgress& p) {
    Map done = result(true, QStringLiteral("Migration terminée avec succès"), p.total, p.migrees, p.dejaAJour, p.erreurs);
    done.insert(QStringLiteral("lots"), p.lots);
    return done;
}

}  // namespace

// True also when walkShop skipped the shop as already done. A false result makes runOnce stop
// before it records the enterprise as complete.
QCoro::Task<bool> CommandesMigration::migrateBoutique(QString shopId) {
    const Sources& s = sources_;
    const Map r = co_await walkShop(shopId, true);
    if (r.value(QStringLiteral("success")) != Value(true)) co_return false;
    // The device's list is kept per enterprise, so the id is taken from the shop document itself,
    // not from the signed-in user.
    const docdb::DocumentSnapshot again = co_await s.db.collection(BoutiqueKeys::collection).doc(shopId).get();
    markShopLocally(s, entrepriseIdOf(again.data()), shopId);
    co_return true;
}

struct CommandesMigration::Run {
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;
    // done is set before anyone resumes, so a late awaiter does not suspend on a run that will not
    // wake it. The handles are moved out first because resumed code may reach this run again while
    // the loop is going.
    void finish() {
        done = true;
        auto ws = std::move(waiters);
        for (auto h : ws) h.resume();
    }
    struct Awaiter {
        // Shared ownership keeps the run alive while a caller waits, even after running_ has let
        // go of it.
        std::shared_ptr<Run> run;
        bool await_ready() const { return run->done; }
        void await_suspend(std::coroutine_handle<> h) { run->waiters.push_back(h); }
        void await_resume() const {}
    };
};

CommandesMigration::CommandesMigration(Sources sources) : sources_(std::move(sources)) {}

void CommandesMigration::scheduleStartupStatsDenormalization() {
    runInBackground(runStartupStatsDenormalization(), logBackgroundFailure(QStringLiteral("order statistics back-fill")));
}

QCoro::Task<void> CommandesMigration::runStartupStatsDenormalization() {
    if (!running_) {
        auto run = std::make_shared<Run>();
        // Must be set before the task starts: a run that ends without suspending clears it at
        // once. Set afterwards, a finished run would stay here and keep later calls from starting
        // a new one.
        running_ = run;
        // The lambda captures nothing and takes self and run as parameters, because parameters are
        // kept in the coroutine's frame while captures would die with the temporary lambda. self
        // is a plain pointer, so this object must outlive the run.
        runInBackground([](CommandesMigration* self, std::shared_ptr<Run> run) -> QCoro::Task<void> {
            co_await self->runOnce();
            // Cleared before the waiters resume, so that one of them asking for another run starts
            // a fresh one instead of joining this one.
            if (self->running_ == run) self->running_.reset();
            run->finish();
        }(this, run));
    }
    // Empty when the run has already ended without suspending; there is nothing left to wait for
    // then.
    if (auto run = running_) {
        Run::Awaiter finished{run};
        co_await finished;
    }
}

QCoro::Task<void> CommandesMigration::runOnce() {
    const Sources& s = sources_;
    try {
        if (!s.store.hasData(LocalKeys::user) || !s.store.hasData(LocalKeys::connected)) co_return;
        if (s.guard.isOffline()) co_return;
        const QString entrepriseId = signedInEntrepriseId(s);
        if (entrepriseId.isEmpty()) co_return;
        const QDateTime now = s.clock.now();
        // Spares the shop query for half an hour after a full run for the same enterprise. A run
        // completed at 10:00 makes a call at 10:29 return here, while one at 10:30 goes on. The
        // time is held in memory alone, so a restart of the application forgets it.
        if (lastCompleteEntreprise_ == entrepriseId && lastCompleteAt_.isValid() &&
            lastCompleteAt_.msecsTo(now) < kCompleteGapMs)
            co_return;

        const docdb::QuerySnapshot shops =
            co_await s.db.collection(BoutiqueKeys::collection).whereEqualTo(records::entrepriseIdPath, entrepriseId).get();
        if (shops.empty()) {
            writeComplete(s, entrepriseId, {});
            co_return;
        }
        QStringList all;
        QStringList pending;
        const QStringList done = doneShops(localState(s, entrepriseId));
        for (const auto& shop : shops.docs()) {
            all << shop.id();
            // A shop is pending only if neither record says done. A cursor map or false differs
            // from true, so a walk that was interrupted is taken up again.
            if (!done.contains(shop.id()) && shop.data().value(BoutiqueKeys::commandeStatsDenormMigration) != Value(true)) pending << shop.id();
        }
        // One shop at a time, so two walks of the same run never compete for the event loop.
        for (const QString& shopId : pending)
            if (!co_await migrateBoutique(shopId)) co_return;  // the rest waits for the next run
        writeComplete(s, entrepriseId, all);
        // Reached only when no pending shop failed; a run cut short leaves the gap unset, and the
        // next call tries again at once.
        lastCompleteEntreprise_ = entrepriseId;
        lastCompleteAt_ = s.clock.now();
    } catch (const std::exception& e) {
        qWarning().noquote() << "order statistics back-fill stopped:" << e.what();
    }
}

QCoro::Task<docdb::Map> CommandesMigration::migrerChampBenefice(QString boutiqueId) {
    return walkShop(std::move(boutiqueId), false);
}

// Returns a skipped result for a shop already done, otherwise walks from the stored cursor to the
// last order. Exceptions do not leave it: they become a result with success false.
QCoro::Task<docdb::Map> CommandesMigration::walkShop(QString boutiqueId, bool finish) {
    const Sources& s = sources_;
    try {
        const docdb::DocumentReference shopRef = s.db.collection(BoutiqueKeys::collection).doc(boutiqueId);
        const docdb::DocumentSnapshot shop = co_await shopRef.get();
        if (shop.exists()) {
            const QString entrepriseId = entrepriseIdOf(shop.data());
            const bool listed = !entrepriseId.isEmpty() && doneShops(localState(s, entrepriseId)).contains(boutiqueId);
            const bool flagged = shop.data().value(BoutiqueKeys::commandeStatsDenormMigration) == Value(true);
            if (listed || flagged) {
                // The document may have been marked from another device; copying that to the local
                // list keeps both records in step.
                if (flagged) markShopLocally(s, entrepriseId, boutiqueId);
                Map skipped = result(true, QStringLiteral("Migration benefice/marge déjà effectuée pour cette boutique"));
                skipped.insert(QStringLiteral("skipped"), true);
                skipped.insert(QStringLiteral("boutiqueId"), boutiqueId);
                co_return skipped;
            }
        }
        const Value mark = shop.exists() ? shop.data().value(BoutiqueKeys::commandeStatsDenormMigration) : Value();
        WalkProgress progress = WalkProgress::of(mark);
        // A cursor of this walk or an earlier one stands in the mark: the end puts it back.
        bool cursorStands = mark.isMap();

        // One page at a time after the cursor: never more than a page of orders in memory.
        const docdb::Query orders = s.db.collection(K::collection)
                                        .whereEqualTo(K::boutiqueId, boutiqueId)
                                        .orderBy(docdb::FieldPath::documentId())
                                        .limit(kPageSize);
        const auto pageAfter = [&orders](const QString& after) {
            // The cursor is stored as a bare id, but the query is given the collection's path in
            // front of it.
            return after.isEmpty() ? orders.get()
                                   : orders.startAfter(std::vector<Value>{Value(K::collection + QLatin1Char('/') + after)}).get();
        };
        docdb::QuerySnapshot page = co_await pageAfter(progress.after);
        // Empty without a cursor means the shop has no orders, and it is marked done whatever
        // finish says. Empty after a cursor means an earlier walk stopped right at the end; that
        // case goes on to the loop, which writes the end mark.
        if (page.empty() && progress.after.isEmpty()) {
            co_await markShopDocument(s, boutiqueId);
            markShopLocally(s, signedInEntrepriseId(s), boutiqueId);
            co_return result(true, QStringLiteral("Aucune commande à migrer"));
        }
        const Map endMark = finish ? Map{{BoutiqueKeys::commandeStatsDenormMigration, true},
                                         {BoutiqueKeys::commandeStatsDenormMigrationAt, docdb::FieldValue::serverTimestamp()}}
                                   : Map{{BoutiqueKeys::commandeStatsDenormMigration, false}};
        int pagesSinceMark = 0;
        for (;;) {
            // Taken once the page is there, so the pause is measured on computing and committing,
            // not on the read.
            const qint64 started = s.clock.nowMs();
            LedgerBatch ledger(s.db, kTag);
            // A page that is not full is the last. With 120 orders the pages hold 50, 50 and 20;
            // with 100 they hold 50, 50 and 0, and the empty one is not counted in lots.
            const bool last = page.size() < kPageSize;
            if (!page.empty()) {
                countPage(s, page.docs(), progress, ledger);
                ++pagesSinceMark;
            }
            if (shop.exists()) {
                if (last) {
                    // With finish false and no cursor standing, the mark has nothing to put back
                    // and the write is spared.
                    if (finish || cursorStands) ledger.update(shopRef, endMark);
                } else if (ledger.size() > 0 || pagesSinceMark >= kMarkEveryPages) {
                    // Joins the batch of the orders it covers, so both are stored or neither.
                    // Pages without stale orders are marked every tenth time, so a stop costs
                    // reading at most 500 orders again.
                    ledger.update(shopRef, Map{{BoutiqueKeys::commandeStatsDenormMigration, progress.toMark()}});
                    cursorStands = true;
                    pagesSinceMark = 0;
                }
            }
            // A page with nothing stale and no mark due leaves the ledger empty, and no commit is
            // made.
            if (ledger.size() > 0) {
                QCoro::Task<void> committing = commitSlice(s, std::move(ledger));
                co_await committing;
            }
            if (last) break;
            page = docdb::QuerySnapshot();  // the slice's documents go before the pause
            const qint64 took = s.clock.nowMs() - started;
            // A slice of 15 ms is followed by a pause of 30 ms; one of 2 ms would give 4 and gets
            // the minimum of 10.
            co_await platform::sleepFor(int(std::max<qint64>(kPauseMs, kPauseTimesSlice * took)), s.clock);
            page = co_await pageAfter(progress.after);
        }
        co_return doneResult(progress);
    } catch (const std::exception& e) {
        // The counts here are fixed at zero with one error and do not tell what was done: slices
        // committed before the failure stay, and the next walk continues from their mark.
        co_return result(false, QStringLiteral("Erreur lors de la migration: ") + QString::fromUtf8(e.what()), 0, 0, 0, 1);
    }
}
