/*
 * Records a share as one event plus one counter step, and turns a shop's summary document into a
 * stream of summaries. The listener queues each snapshot in the watch's shared state; saDrain
 * takes the queue one entry at a time through summaryOf, which reads the totals and awaits
 * weeklyCounts before the result reaches onNext. A running drain keeps that state alive after the
 * watch is gone, so the stopped flag is what ends delivery. The service is held by plain pointer
 * and must outlive its watches and running drains.
 */
#include "social/social_analytics_service.h"

#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "foundation/collections.h"
#include "foundation/offline_safe.h"
#include "social/social_analytics_keys.h"

#include <QPointer>

#include <deque>

namespace {
namespace SaEK = StorefrontAnalyticsEventKeys;
namespace SaSK = StorefrontAnalyticsSummaryKeys;

// Summaries are built in the order their snapshots came, one at a time.
class SaSummaryWatch : public SocialAnalyticsService::Watch {
public:
    // Owned by the watch and by a running drain, while the listener has only a weak reference. An
    // empty entry in pending stands for a document that does not exist.
    struct State {
        const SocialAnalyticsService* service = nullptr;
        QString boutiqueId;
        std::function<void(const SocialAnalyticsSummary&)> onNext;
        std::deque<std::optional<docdb::Map>> pending;
        bool running = false;
        bool stopped = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    docdb::ListenerRegistration listener;
    ~SaSummaryWatch() override {
        state->stopped = true;
        listener.remove();
    }
};

// Takes the state by value so the coroutine keeps it alive across awaits. The running flag goes up
// before the first await, so snapshots arriving meanwhile only join the queue and no second drain
// starts to overtake this one.
QCoro::Task<void> saDrain(std::shared_ptr<SaSummaryWatch::State> state) {
    state->running = true;
    while (!state->stopped && !state->pending.empty()) {
        std::optional<docdb::Map> data = std::move(state->pending.front());
        state->pending.pop_front();
        auto building = state->service->summaryOf(state->boutiqueId, std::move(data));
        const SocialAnalyticsSummary summary = co_await building;
        // The watch may have been destroyed during the await, so the flag is read again.
        if (!state->stopped) state->onNext(summary);
    }
    state->running = false;
}
}  // namespace

SocialAnalyticsService::SocialAnalyticsService(docdb::Database db, WriteGuardService& guard, platform::Clock& clock)
    : db_(std::move(db)), guard_(guard), clock_(clock) {}

// " WhatsApp " becomes "whatsapp" and a blank source becomes "direct", so different spellings of
// one source are stored as one value.
QString SocialAnalyticsService::normalizedSource(const QString& source) {
    const QString s = source.trimmed().toLower();
    return s.isEmpty() ? SaEK::sourceDirect : s;
}

void SocialAnalyticsService::trackShare(const QString& boutiqueId, const QString& entrepriseId, const QString& source,
                                        const QString& productId) const {
    if (boutiqueId.isEmpty()) return;
    try {
        docdb::Map event{{SaEK::boutiqueId, boutiqueId},
                         {SaEK::entrepriseId, entrepriseId},
                         {SaEK::eventType, SaEK::typeShare},
                         {SaEK::source, normalizedSource(source)}};
        if (!productId.isEmpty()) event.insert(SaEK::productId, productId);
        event.insert(SaEK::createdAt, docdb::FieldValue::serverTimestamp());
        guardedAdd(guard_, db_.collection(SaEK::collection), event);
        // Merging leaves the view and click counts of the same document alone, and the increment
        // works on the stored total, so no read is needed first.
        guardedSet(guard_, db_.collection(SaSK::collection).doc(boutiqueId),
                   docdb::Map{{SaSK::boutiqueId, boutiqueId},
                              {SaSK::entrepriseId, entrepriseId},
                              {SaSK::sharesTotal, docdb::FieldValue::increment(1)},
                              {SaSK::lastUpdated, docdb::FieldValue::serverTimestamp()}},
                   docdb::SetOptions{true, std::nullopt});
    } catch (const std::exception&) {
        // A share is never refused for its count: the count is the one thing lost.
    }
}

QCoro::Task<QPair<qint64, qint64>> SocialAnalyticsService::weeklyCounts(QString boutiqueId) const {
    // 604800 seconds are 7 days, a rolling window: at 10:00 on the 15th it opens at 10:00 on the
    // 8th, and an event at exactly that instant is left out.
    const QDateTime since = clock_.now().addSecs(-604800);
    const auto ofType = [&](const QString& type) {
        return db_.collection(SaEK::collection)
            .whereEqualTo(SaEK::boutiqueId, boutiqueId)
            .whereEqualTo(SaEK::eventType, type)
            .whereGreaterThan(SaEK::createdAt, docdb::Value(since));
    };
    QPair<qint64, qint64> counts{0, 0};
    try {
        auto views = getFirestoreAggregateOnline(guard_, ofType(SaEK::typePageView), {docdb::AggregateField{}});
        const std::optional<docdb::AggregateSnapshot> v = co_await views;
        auto clicks = getFirestoreAggregateOnline(guard_, ofType(SaEK::typeWhatsappClick), {docdb::AggregateField{}});
        const std::optional<docdb::AggregateSnapshot> c = co_await clicks;
        // Both counts or neither: 40 views with the clicks unanswered still give 0 and 0.
        if (v && c) counts = {v->count(), c->count()};
    } catch (const std::exception&) {
        counts = {0, 0};
    }
    co_return counts;
}

QCoro::Task<SocialAnalyticsSummary> SocialAnalyticsService::summaryOf(QString boutiqueId, std::optional<docdb::Map> data) const {
    // Returns before the weekly count queries, so a shop without a summary document shows zero
    // weekly figures even if it has events.
    if (boutiqueId.isEmpty() || !data) co_return SocialAnalyticsSummary::zero();
    SocialAnalyticsSummary summary = SocialAnalyticsSummary::fromDocument(*data);
    auto counting = weeklyCounts(boutiqueId);
    const QPair<qint64, qint64> weekly = co_await counting;
    summary.weeklyViews = weekly.first;
    summary.weeklyWhatsappClicks = weekly.second;
    co_return summary;
}

std::unique_ptr<SocialAnalyticsService::Watch> SocialAnalyticsService::watchSummary(
    const QString& boutiqueId, std::function<void(const SocialAnalyticsSummary&)> onNext,
    std::function<void(const QString&)> onError) const {
    auto watch = std::make_unique<SaSummaryWatch>();
    if (boutiqueId.isEmpty()) {
        // Runs before the watch is returned, so the callback must not rely on the caller holding
        // it yet.
        onNext(SocialAnalyticsSummary::zero());
        return watch;
    }
    watch->state->service = this;
    watch->state->boutiqueId = boutiqueId;
    watch->state->onNext = std::move(onNext);
    std::weak_ptr<SaSummaryWatch::State> weak = watch->state;
    watch->listener = db_.collection(SaSK::collection).doc(boutiqueId).addSnapshotListener(
        [weak](const docdb::DocumentSnapshot& snap) {
            const auto state = weak.lock();
            if (!state || state->stopped) return;
            state->pending.push_back(snap.exists() ? std::optional<docdb::Map>(snap.data()) : std::nullopt);
            if (!state->running) runInBackground(saDrain(state));
        },
        [onError](const docdb::Error& e) {
            if (onError) onError(e.message());
        });
    return watch;
}

QCoro::Task<QHash<QString, QString>> SocialAnalyticsService::loadProductNamesForAnalytics(QString boutiqueId,
                                                                                          QStringList ids) const {
    QHash<QString, QString> names;
    if (boutiqueId.isEmpty() || ids.isEmpty()) co_return names;
    // The cut comes before empty ids are skipped: 12 ids with one empty among the first 10 give 9
    // reads.
    const QStringList first = ids.mid(0, 10);
    for (const QString& id : first) {
        if (id.isEmpty()) continue;
        auto reading = getDocOfflineSafe(guard_, db_.collection(Collections::produits).doc(id));
        const docdb::DocumentSnapshot snap = co_await reading;
        if (!snap.exists()) continue;
        const docdb::Value nom = snap.get(ProduitKeys::nom);
        // A name stored as another type, such as a number, is shown in its debug form; null counts
        // as no name and falls back to the id.
        const QString text = nom.isString() ? nom.toString() : (nom.isNull() ? QString() : nom.debugString());
        names.insert(id, text.isEmpty() ? id : text);
    }
    co_return names;
}
