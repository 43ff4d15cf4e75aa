/*
 * Keeps the last figures loaded and decides when to load them again. refresh waits through a timer
 * and loadIfNeeded starts at once; both end in start, which launches run in the background. Each
 * step raises generation_, and a run whose number is no longer current drops its result.
 */
#include "product_list/produit_stats_state.h"

#include "clock/clock.h"
#include "foundation/offline_safe.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcProduitStats, "dorvik.product_list.stats")
}

ProduitStatsState::ProduitStatsState(platform::Clock& clock, WriteGuardService& guard, RequestOf request, QObject* parent)
    : QObject(parent), clock_(clock), guard_(guard), request_(std::move(request)), lastLoad_(clock.now()) {}

ProduitStatsState::~ProduitStatsState() = default;

// Exactly 300 seconds is still fresh; 301 is stale.
bool ProduitStatsState::shouldRefresh() const { return lastLoad_.secsTo(clock_.now()) > kStaleSeconds; }

void ProduitStatsState::loadIfNeeded() {
    if (loaded_ && !shouldRefresh()) return;
    // Drops a waiting refresh, which would otherwise start a second load and abandon this one.
    settle_.reset();
    start();
}

void ProduitStatsState::refresh() {
    ++generation_;  // whatever runs now is abandoned
    if (!loading_) {
        loading_ = true;
        emit changed();
    }
    QPointer<ProduitStatsState> self(this);
    // Replaces the timer of an earlier change, so the wait begins again.
    settle_ = clock_.singleShot(kSettleMs, [self] {
        if (self) self->start();
    });
}

void ProduitStatsState::start() {
    const quint64 generation = ++generation_;
    if (!loading_) {
        loading_ = true;
        emit changed();
    }
    runInBackground(run(generation, request_()), logBackgroundFailure(QStringLiteral("product figures")));
}

QCoro::Task<void> ProduitStatsState::run(quint64 generation, ProduitStatistiques::Request request) {
    QPointer<ProduitStatsState> self(this);
    // self is tested first, since generation_ is read through it.
    const auto superseded = [self, generation] { return !self || self->generation_ != generation; };
    std::optional<std::vector<ProduitFigure>> figures;
    bool failed = false;
    try {
        auto loading = ProduitStatistiques::load(guard_, std::move(request), superseded);
        figures = co_await loading;
    } catch (const std::exception& e) {
        qCWarning(lcProduitStats) << "figures unread" << e.what();
        failed = true;
    }
    // Leaves loading_ alone, as it belongs to the newer load.
    if (superseded()) co_return;  // closed, or a newer load runs
    loading_ = false;
    // A failure keeps the previous figures and their time.
    if (!failed && figures) {
        figures_ = std::move(*figures);
        loaded_ = true;
        lastLoad_ = clock_.now();
    }
    emit changed();
}
