/*
 * Reports the user's open session in a shop as it changes, from three sources: the local mirror, a
 * live query for the day's open session and a listener on the followed session's document. The
 * start emits the local value if there is one, then attaches the query; its results refresh the
 * mirror and choose the document to follow. All of them share one State, whose alive flag stops
 * emissions after a cancel or an error. The background coroutines hold the State strongly and the
 * listeners weakly, so a listener does not keep alive the State that owns it.
 */
#include "cash/caisse_watch.h"

#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "session/boutique.h"

namespace K = CaisseKeys;
using docdb::Value;

struct CaisseWatch::State {
    explicit State(CashDevice d) : device(std::move(d)) {}
    CashDevice device;
    Boutique shop;
    // Set once when the watch is created and not recomputed while it runs.
    int today = 0;
    Caisse::WatchCallback onNext;
    Caisse::WatchErrorCallback onError;
    docdb::ListenerRegistration query;
    docdb::ListenerRegistration document;
    QString followed;  // the session document followed
    bool alive = true;

    // The flag drops first, so a callback already on its way finds the watch stopped. This can run
    // twice, by cancel and again by the destructor.
    void stop() {
        alive = false;
        query.remove();
        document.remove();
    }
    // An empty value tells the subscriber that no session is open.
    void send(const std::optional<Caisse>& c) {
        if (alive && onNext) onNext(c);
    }
    // An error ends the watch: it is stopped before onError is called, so at most one error is
    // reported and no value follows it.
    void fail(std::exception_ptr error) {
        if (!alive) return;
        stop();
        if (onError) onError(error);
    }
};

namespace {

using StatePtr = std::shared_ptr<CaisseWatch::State>;

QString mirroredId(const CashDevice& device) {
    const Value v = device.store->read(LocalKeys::caisse);
    return v.isString() ? v.toString() : QString();
}

// The session the device holds for the shop; none when the mirror names a session that is
// closed in the store (the mirror is then cleared).
QCoro::Task<std::optional<Caisse>> localValue(StatePtr s) {
    if (!Caisse::haveOpenCashRegister(s->shop.id, s->device)) co_return std::nullopt;
    const QString id = mirroredId(s->device);
    if (!id.isEmpty()) {
        bool closed = false;
        std::optional<Caisse> cached;
        // A cache miss or an unreadable document is not taken as a closing; the mirror then
        // answers below.
        try {
            const docdb::DocumentSnapshot snap = co_await Caisse::find(id, s->device).get(docdb::Source::Cache);
            if (snap.exists()) {
                closed = !snap.data().value(K::closedAt).isNull();
                if (!closed) cached = Caisse::fromJson(id, snap.data(), s->device.clock);
            }
        } catch (const std::exception&) {
        }
        if (closed) {
            // The mirror may have moved to another session during the cache read; it is cleared
            // only if it still names the closed one.
            if (mirroredId(s->device) == id) Caisse::clearLocalSession(s->device);
            co_return std::nullopt;
        }
        if (cached) co_return cached;
    }
    co_return Caisse::caisseFromLocalStorage(s->shop, s->device);
}

// The shared pointer is taken by value, so the State survives the wait even if the watch is
// destroyed meanwhile; send then emits nothing.
QCoro::Task<void> emitLocalValue(StatePtr s) {
    const auto value = co_await localValue(s);
    s->send(value);
}

void follow(const StatePtr& s, const QString& id) {
    // Repeated query results for the same session keep the listener already attached.
    if (!s->alive || id == s->followed) return;
    s->document.remove();
    s->followed = id;
    if (id.isEmpty()) return;
    std::weak_ptr<CaisseWatch::State> weak = s;
    s->document = Caisse::find(id, s->device)
                      .addSnapshotListener(
                          [weak, id](const docdb::DocumentSnapshot& snap) {
                              auto s = weak.lock();
                              // A document that does not exist is ignored; only a closing time
                              // counts as a closing.
                              if (!s || !s->alive || !snap.exists()) return;
                              if (snap.data().value(K::closedAt).isNull()) return;
                              // Another session may have been opened since, and its mirror must
                              // stay.
                              if (mirroredId(s->device) == id) Caisse::clearLocalSession(s->device);
                              s->send(std::nullopt);
                          },
                          [weak](const docdb::Error& e) {
                              if (auto s = weak.lock()) s->fail(std::make_exception_ptr(e));
                          });
}

void onQuery(const StatePtr& s, const docdb::QuerySnapshot& snap) {
    if (!s->alive) return;
    // An empty result does not prove that no session is open, as the mirror may still hold one, so
    // the local value decides what is emitted.
    if (snap.empty()) {
        runInBackground(emitLocalValue(s), logBackgroundFailure(QStringLiteral("cash session watch")));
        return;
    }
    const docdb::DocumentSnapshot& doc = snap.docs().front();
    try {
        const Caisse c = Caisse::fromJson(doc.id(), doc.data(), s->device.clock);
        // The mirror is written before the value is sent, so a subscriber that checks it in the
        // callback finds the same session.
        Caisse::updateLocalStorage(s->device, c.id, s->today, s->shop, c.initialAmount, c.openedAt);
        follow(s, c.id);
        s->send(c);
    } catch (...) {
        // Covers both a document that cannot be parsed and an exception thrown by the subscriber's
        // callback; either one ends the watch.
        s->fail(std::current_exception());
    }
}

QCoro::Task<void> start(StatePtr s) {
    const auto first = co_await localValue(s);
    // The watch may have been cancelled during the wait, in which case no query is attached.
    if (!s->alive) co_return;
    if (first) {
        s->send(first);
        follow(s, first->id);
    }
    const auto user = s->device.user ? s->device.user() : std::nullopt;
    const docdb::Query today = s->device.db.collection(K::collection)
                                   .whereEqualTo(K::boutiqueId, s->shop.id)
                                   .whereEqualTo(K::utilisateurId, user ? user->id : QString())
                                   .whereEqualTo(K::dateOnly, s->today)
                                   .whereEqualTo(K::closedAt, Value())
                                   .limit(1);
    std::weak_ptr<CaisseWatch::State> weak = s;
    s->query = today.addSnapshotListener(
        [weak](const docdb::QuerySnapshot& snap) {
            if (auto s = weak.lock()) onQuery(s, snap);
        },
        [weak](const docdb::Error& e) {
            if (auto s = weak.lock()) s->fail(std::make_exception_ptr(e));
        });
}

}  // namespace

// The caller must keep the returned object, since destroying it stops the watch. Errors thrown
// while starting reach onError through fail.
std::unique_ptr<CaisseWatch> Caisse::watchOpenSession(const Boutique& shop, WatchCallback onNext,
                                                      WatchErrorCallback onError, CashDevice device) {
    auto state = std::make_shared<CaisseWatch::State>(std::move(device));
    state->shop = shop;
    state->today = todayDateInt(state->device.clock);
    state->onNext = std::move(onNext);
    state->onError = std::move(onError);
    runInBackground(start(state), [weak = std::weak_ptr<CaisseWatch::State>(state)](std::exception_ptr e) {
        if (auto s = weak.lock()) s->fail(e);
    });
    return std::unique_ptr<CaisseWatch>(new CaisseWatch(state));
}

CaisseWatch::~CaisseWatch() { cancel(); }

void CaisseWatch::cancel() {
    if (state_) state_->stop();
}
