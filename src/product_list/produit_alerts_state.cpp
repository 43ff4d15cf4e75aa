/*
 * Counts a shop's stock and expiry alerts in the background and signals when the figures change.
 * refresh() starts a pass under a new generation number; the pass runs its counts one after
 * another and gives up as soon as a newer pass exists or the object is gone. Results gather in a
 * local Counts and replace the published one together, so a reader never sees half a pass. While
 * shown, a one-shot timer rearms itself to repeat the refresh.
 */
#include "product_list/produit_alerts_state.h"

#include "catalogue/produit_filters.h"
#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "product_list/produit_list_rules.h"
#include "catalogue/produit_walk.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcProduitAlerts, "dorvik.product_list.alerts")

namespace F = ProduitFilters;

// The aggregate's count, else the products walked that pass kept.
QCoro::Task<qint64> countOf(WriteGuardService& guard, docdb::Query query, std::function<bool(const Produit&)> kept,
                            std::function<bool()> stop, ProduitWalk::GiveWay way) {
    // A failure is logged and counted as 0 rather than passed on, so one count that fails does not
    // stop those after it.
    try {
        co_await ProduitWalk::giveWay(way, stop);
        if (!kept) {
            // Without a predicate the query alone decides, so an aggregate is enough. If it yields
            // no value, control falls through to the walk, which then counts every product.
            auto counting = getFirestoreAggregateOnline(guard, query, {docdb::AggregateField{}});
            if (auto a = co_await counting) co_return a->count();
        }
        // The page callback adds to this local by reference, which holds because the walk is
        // awaited before the coroutine returns. A page of three products of which kept passes two
        // adds 2.
        qint64 n = 0;
        auto walking = ProduitWalk::walk(
            guard, query,
            [&](const std::vector<Produit>& page) {
                for (const Produit& p : page)
                    if (!kept || kept(p)) ++n;
            },
            stop, ProduitWalk::kBackgroundPageSize, way);
        co_await walking;
        co_return n;
    } catch (const std::exception& e) {
        qCWarning(lcProduitAlerts) << "alert count unread" << e.what();
        co_return 0;
    }
}
}  // namespace

ProduitAlertsState::ProduitAlertsState(docdb::Database db, WriteGuardService& guard, Boutique shop, platform::Clock& clock,
                                       ProduitWalk::GiveWay way, QObject* parent)
    : QObject(parent), shop_(std::move(shop)), db_(std::move(db)), guard_(guard), clock_(clock), way_(std::move(way)) {}

ProduitAlertsState::~ProduitAlertsState() = default;

docdb::Query ProduitAlertsState::outOfStock(const QString& boutiqueId) const {
    return Produit::paginate(db_, clock_, boutiqueId, {}, std::nullopt, F::outOfStock);
}
docdb::Query ProduitAlertsState::expiringSoon(const QString& boutiqueId) const {
    // The date filter alone would also match products whose own expiry tracking is off; the added
    // condition leaves them out.
    return Produit::paginate(db_, clock_, boutiqueId, {}, std::nullopt, F::expiringSoon).whereEqualTo(ProduitKeys::suivrePeremption, true);
}
docdb::Query ProduitAlertsState::expired(const QString& boutiqueId) const {
    return Produit::paginate(db_, clock_, boutiqueId, {}, std::nullopt, F::expired).whereEqualTo(ProduitKeys::suivrePeremption, true);
}
docdb::Query ProduitAlertsState::withThreshold(const QString& boutiqueId) const {
    return Produit::paginate(db_, clock_, boutiqueId, {}, std::nullopt, F::belowCriticalThreshold);
}

void ProduitAlertsState::refresh() {
    // Raising the number retires the pass under way: with pass 4 running, this starts 5, and 4
    // stops at its next stale() check without publishing.
    runInBackground(countAll(++generation_), logBackgroundFailure(QStringLiteral("product alerts")));
}

QCoro::Task<void> ProduitAlertsState::countAll(quint64 generation) {
    QPointer<ProduitAlertsState> self(this);
    const auto stale = [self, generation] { return !self || self->generation_ != generation; };
    // The page may close between two counts: nothing of this object is read after an await
    // until stale() says it is still there.
    const QString id = shop_.id;
    // Read once before the first await, like the other copies here, so the whole pass works from
    // the same values.
    const bool expiry = tracksExpiry();
    const ProduitWalk::GiveWay way = way_;
    WriteGuardService& guard = guard_;
    Counts c;
    // The query is built from this object before the coroutine suspends, which is why a stale()
    // check must come between one count and the next.
    c.outOfStock = co_await countOf(guard, outOfStock(id), {}, stale, way);
    if (stale()) co_return;
    c.belowThreshold = co_await countOf(guard, withThreshold(id), ProduitListRules::keptBelowThreshold, stale, way);
    if (stale()) co_return;
    // For a shop that does not track expiry, both figures stay 0 and add nothing to the total.
    if (expiry) {
        c.expiringSoon = co_await countOf(guard, expiringSoon(id), {}, stale, way);
        if (stale()) co_return;
        c.expired = co_await countOf(guard, expired(id), {}, stale, way);
    }
    if (stale()) co_return;  // closed, or a newer count runs
    // Unchanged figures emit nothing, so the regular refresh does not make listeners redraw for no
    // reason.
    if (c == counts_) co_return;
    counts_ = c;
    emit changed();
}

void ProduitAlertsState::setShown(bool shown) {
    // A repeated call neither counts again nor restarts the minute.
    if (shown == shown_) return;
    shown_ = shown;
    if (!shown) {
        // Stops future refreshes only: the generation is untouched, so a pass already running may
        // still publish its counts.
        timer_.reset();
        return;
    }
    refresh();
    schedule();
}

void ProduitAlertsState::schedule() {
    QPointer<ProduitAlertsState> self(this);
    // The minute runs from the start of a refresh, not from its end, so a pass lasting longer than
    // that is replaced by the next one.
    timer_ = clock_.singleShot(kRefreshMs, [self] {
        if (!self || !self->shown_) return;
        self->refresh();
        self->schedule();
    });
}
