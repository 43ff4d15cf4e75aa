/*
 * Walks the orders of each pending shop, recomputes the two profit figures and updates the orders
 * where they differ. A run is shared by its callers: runOnce() picks the shops that neither the
 * device's list nor the shop document marks as done, migrateBoutique() handles them one after the
 * other, and migrerChampBenefice() pages through the orders and hands each page to processChunk().
 * A shop is marked only after its walk reports success, and the first shop that fails ends the
 * run.
 */
#include "orders/commandes_migration.h"

#include "clock/clock.h"
#include "docdb/database.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"
#include "orders/commande.h"
#include "platform/key_value_store.h"
#include "session/boutique_keys.h"
#include "session/session_user_source.h"

#include <QDebug>

#include <coroutine>
#include <vector>

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace K = CommandeKeys;

namespace {
const QString kNA = QStringLiteral("N/A");

using Sources = CommandesMigration::Sources;

QString textOf(const Value& v) { return records::textForm(v).value_or(QString()); }

QString entrepriseIdOf(const Map& holder) {
    const Value e = holder.value(QStringLiteral("entreprise"));
    return e.isMap() ? textOf(e.toMap().value(QStringLiteral("id"))) : QString();
}

// The signed-in user's enterprise, else the one of the user's shop copy.
QString signedInEntrepriseId(const Sources& s) {
    // A user whose enterprise is absent or has an empty id falls through to the shop copy; an
    // empty result makes runOnce() stop before any query.
    const auto user = s.session.user();
    if (!user) return {};
    if (user->entreprise) {
        const QString id = textOf(user->entreprise->value(QStringLiteral("id")));
        if (!id.isEmpty()) return id;
    }
    return entrepriseIdOf(user->boutique);
}

Map localState(const Sources& s, const QString& entrepriseId) {
    const Value v = s.store.read(LocalKeys::migrationCmdStatsDenorm(entrepriseId));
    return v.isMap() ? v.toMap() : Map();
}

QStringList doneShops(const Map& state) {
    QStringList out;
    const Value list = state.value(LocalKeys::MigrationCmdStatsDenorm::boutiques);
    if (list.isArray())
        for (const Value& e : list.toArray()) out << textOf(e);
    return out;
}

// Reads the state, adds the shop if it is not listed yet and writes everything back, so the other
// keys survive. Without an enterprise id there is no key to store under, and nothing is written.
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

// Replaces the enterprise's whole state instead of merging, so shopIds must name every shop and
// not just those handled in this run.
void writeComplete(const Sources& s, const QString& entrepriseId, const QStringList& shopIds) {
    Array list;
    for (const QString& id : shopIds) list.push_back(id);
    s.store.write(LocalKeys::migrationCmdStatsDenorm(entrepriseId),
                  Map{{LocalKeys::MigrationCmdStatsDenorm::complete, true}, {LocalKeys::MigrationCmdStatsDenorm::boutiques, list}, {LocalKeys::MigrationCmdStatsDenorm::updatedAt, s.clock.nowMs()}});
}

// shopId is taken by value so that the coroutine owns it while the update is awaited.
QCoro::Task<void> markShopDocument(const Sources& s, QString shopId) {
    const Map patch{{BoutiqueKeys::commandeStatsDenormMigration, true}, {BoutiqueKeys::commandeStatsDenormMigrationAt, docdb::FieldValue::serverTimestamp()}};
    co_await s.db.collection(BoutiqueKeys::collection).doc(shopId).update(patch);
}

Map result(bool success, const QString& message, qint64 total = 0, qint64 migrees = 0, qint64 dejaAJour = 0,
           qint64 erreurs = 0, Array details = {}) {
    return Map{{QStringLiteral("success"), success}, {QStringLiteral("message"), message},
               {QStringLiteral("total"), total},     {QStringLiteral("migrees"), migrees},
               {QStringLiteral("deja_a_jour"), dejaAJour}, {QStringLiteral("erreurs"), erreurs},
               {QStringLiteral("details"), details}};
}

// Text for the details list: null reads "N/A", and a timestamp is given in ISO form with
// milliseconds.
QString storedText(const Value& v) {
    if (v.isNull()) return kNA;
    if (v.isTimestamp()) return v.toDateTime().toString(Qt::ISODateWithMs);
    return records::textForm(v).value_or(kNA);
}

struct Counts {
    qint64 migrees = 0;
    qint64 dejaAJour = 0;
    qint64 erreurs = 0;
    Array details;
};

// Written one at a time and awaited, so a shop's walk never floods the write queue.
QCoro::Task<void> processChunk(const Sources& s, std::vector<docdb::DocumentSnapshot> docs, Counts& counts) {
    for (const auto& doc : docs) {
        const Map& data = doc.data();
        // Read before the try block because the error entry below needs these texts too.
        const Value shop = data.value(K::boutique);
        const QString shopName = shop.isMap() ? records::textForm(shop.toMap().value(BoutiqueKeys::nom)).value_or(kNA) : kNA;
        const QString numero = records::textForm(data.value(K::numeroCommande)).value_or(kNA);
        const QString date = storedText(data.value(K::dateCommande));
        std::optional<QString> error;
        try {
            // No shop is passed, so the settings come from the copy embedded in the order, not
            // from the shop's present document.
            const Map stats = Commande::computeDenormalizedStats(data, s.clock);
            const Value benefice = stats.value(K::benefice);
            const Value marge = stats.value(K::margeCaissier);
            const Value* storedBenefice = data.find(K::benefice);
            const Value* storedMarge = data.find(K::margeCaissier);
            // A missing figure counts as different: an order whose profit matches but which has no
            // stored margin is still updated, and the patch carries both figures.
            const bool needed = !storedBenefice || *storedBenefice != benefice || !storedMarge || *storedMarge != marge;
            counts.details.push_back(Map{{QStringLiteral("docId"), doc.id()},
                                         {QStringLiteral("numeroCommande"), numero},
                                         {QStringLiteral("migrationNecessaire"), needed},
                                         {QStringLiteral("valeurActuelle"), storedBenefice ? storedText(*storedBenefice) : kNA},
                                         {QStringLiteral("valeurCalculee"), storedText(benefice)},
                                         {QStringLiteral("margeActuelle"), storedMarge ? storedText(*storedMarge) : kNA},
                                         {QStringLiteral("margeCalculee"), storedText(marge)},
                                         {QStringLiteral("boutique"), shopName},
                                         {QStringLiteral("dateCommande"), date}});
            if (needed) {
                const Map patch{{K::benefice, benefice}, {K::margeCaissier, marge}};
                co_await s.db.collection(K::collection).doc(doc.id()).update(patch);
                ++counts.migrees;
            } else {
                ++counts.dejaAJour;
            }
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // A failed order is recorded and the loop goes on, so one damaged order does not hold up
        // the rest of the page.
        if (error) {
            counts.details.push_back(Map{{QStringLiteral("docId"), doc.id()},
                                         {QStringLiteral("numeroCommande"), numero},
                                         {QStringLiteral("migrationNecessaire"), false},
                                         {QStringLiteral("erreur"), *error},
                                         {QStringLiteral("boutique"), shopName},
                                         {QStringLiteral("dateCommande"), date}});
            ++counts.erreurs;
        }
    }
}

}  // namespace

QCoro::Task<bool> CommandesMigration::migrateBoutique(QString shopId) {
    const Sources& s = sources_;
    // The marks come after the walk. Set earlier, they would make the next run skip a shop whose
    // orders were only partly done.
    const Map r = co_await migrerChampBenefice(shopId);
    if (r.value(QStringLiteral("success")) != Value(true)) co_return false;
    co_await markShopDocument(s, shopId);
    // The shop document tells which enterprise's list on the device the shop belongs to.
    const docdb::DocumentSnapshot again = co_await s.db.collection(BoutiqueKeys::collection).doc(shopId).get();
    markShopLocally(s, entrepriseIdOf(again.data()), shopId);
    co_return true;
}

// State shared by all callers waiting for one run. Each holds it through a shared pointer, so it
// outlives running_ being reset.
struct CommandesMigration::Run {
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;
    void finish() {
        // Set before anyone is resumed, so a caller that arrives from here on finds await_ready()
        // true and does not suspend on a run that is over.
        done = true;
        // Moved out first: a resumed coroutine runs at once and may touch the list, which must not
        // change under the loop.
        auto ws = std::move(waiters);
        for (auto h : ws) h.resume();
    }
    struct Awaiter {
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
        // Stored before the work starts, so a call made while the run is suspended joins it and
        // does not walk the same shops twice.
        auto run = std::make_shared<Run>();
        running_ = run;
        // The lambda captures nothing and takes parameters instead: a coroutine copies its
        // parameters into its frame, while captures would die with the temporary lambda at the
        // first suspension.
        runInBackground([](CommandesMigration* self, std::shared_ptr<Run> run) -> QCoro::Task<void> {
            co_await self->runOnce();
            // Cleared before the waiters are resumed, so one that asks again at once starts a new
            // run and does not join the finished one.
            if (self->running_ == run) self->running_.reset();
            run->finish();
        }(this, run));
    }
    // running_ is already empty when the run ended without suspending, and then there is nothing
    // to wait for.
    if (auto run = running_) co_await Run::Awaiter{run};
}

QCoro::Task<void> CommandesMigration::runOnce() {
    const Sources& s = sources_;
    try {
        if (!s.store.hasData(LocalKeys::user) || !s.store.hasData(LocalKeys::connected)) co_return;
        // Leaves without marking anything, so a later run takes up the same shops.
        if (s.guard.isOffline()) co_return;
        const QString entrepriseId = signedInEntrepriseId(s);
        if (entrepriseId.isEmpty()) co_return;
        const QDateTime now = s.clock.now();
        // After a full pass ending at 10:00, a call at 10:20 for the same enterprise returns
        // before any query, and one at 10:31 looks again. Another enterprise is not held back.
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
            // Either mark is enough to leave a shop out: the device's own list, or the flag on the
            // document, which another device may have set.
            if (!done.contains(shop.id()) && shop.data().value(BoutiqueKeys::commandeStatsDenormMigration) != Value(true)) pending << shop.id();
        }
        for (const QString& shopId : pending)
            if (!co_await migrateBoutique(shopId)) co_return;  // the rest waits for the next run
        writeComplete(s, entrepriseId, all);
        // Reached only when every pending shop succeeded, so a run that stopped early can be
        // repeated without waiting for the gap.
        lastCompleteEntreprise_ = entrepriseId;
        lastCompleteAt_ = s.clock.now();
    } catch (const std::exception& e) {
        qWarning().noquote() << "order statistics back-fill stopped:" << e.what();
    }
}

// Reports the outcome in its map and does not throw for standard exceptions. Only a shop without
// orders, or one already flagged, gets marked here; after a real walk that is left to
// migrateBoutique().
QCoro::Task<docdb::Map> CommandesMigration::migrerChampBenefice(QString boutiqueId) {
    const Sources& s = sources_;
    try {
        const docdb::DocumentSnapshot shop = co_await s.db.collection(BoutiqueKeys::collection).doc(boutiqueId).get();
        if (shop.exists()) {
            const QString entrepriseId = entrepriseIdOf(shop.data());
            const bool listed = !entrepriseId.isEmpty() && doneShops(localState(s, entrepriseId)).contains(boutiqueId);
            const bool flagged = shop.data().value(BoutiqueKeys::commandeStatsDenormMigration) == Value(true);
            if (listed || flagged) {
                // Copies the document's flag into the device's list, so later runs here can tell
                // from the list alone.
                if (flagged) markShopLocally(s, entrepriseId, boutiqueId);
                Map skipped = result(true, QStringLiteral("Migration benefice/marge déjà effectuée pour cette boutique"));
                skipped.insert(QStringLiteral("skipped"), true);
                skipped.insert(QStringLiteral("boutiqueId"), boutiqueId);
                co_return skipped;
            }
        }

        // Pages by cursor in the order of the document ids: a shop's orders are never held
        // whole in memory.
        const docdb::Query orders = s.db.collection(K::collection)
                                        .whereEqualTo(K::boutiqueId, boutiqueId)
                                        .orderBy(docdb::FieldPath::documentId())
                                        .limit(kChunkSize);
        docdb::QuerySnapshot page = co_await orders.get();
        if (page.empty()) {
            co_await markShopDocument(s, boutiqueId);
            markShopLocally(s, signedInEntrepriseId(s), boutiqueId);
            co_return result(true, QStringLiteral("Aucune commande à migrer"));
        }
        Counts counts;
        qint64 total = 0;
        qint64 lots = 0;
        for (;;) {
            total += page.size();
            ++lots;
            co_await processChunk(s, page.docs(), counts);
            // A short page is the last one. 120 orders make pages of 50, 50 and 20 and stop here;
            // 100 orders make two full pages, and the empty third query ends the loop, with lots
            // at 2.
            if (page.size() < kChunkSize) break;
            docdb::QuerySnapshot next = co_await orders.startAfter(page.docs().back()).get();
            if (next.empty()) break;
            // Pauses only between two pages that both hold orders, never after the last.
            co_await platform::sleepFor(kPauseMs, s.clock);
            page = std::move(next);
        }
        Map done = result(true, QStringLiteral("Migration terminée avec succès"), total, counts.migrees, counts.dejaAJour,
                          counts.erreurs, counts.details);
        done.insert(QStringLiteral("lots"), lots);
        co_return done;
    } catch (const std::exception& e) {
        // The counts of the pages already walked are dropped, but their updates stay. When the
        // shop is walked again, those orders compare equal and are not written a second time.
        co_return result(false, QStringLiteral("Erreur lors de la migration: ") + QString::fromUtf8(e.what()), 0, 0, 0, 1);
    }
}
