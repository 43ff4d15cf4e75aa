#pragma once

#include "docdb/database.h"
#include "real_estate/immo_live_source.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Boutique;

// One building's units in the shop: how many, how many occupied, and the rent of those.
struct ImmeubleOccupancy {
    QString immeubleId;
    qint64 unitCount = 0;
    qint64 occupiedCount = 0;
    qint64 occupiedRent = 0;
    friend bool operator==(const ImmeubleOccupancy&, const ImmeubleOccupancy&) = default;
};

// Per building, in the order the buildings first appear among the units; a building without
// units has no entry.
using ImmeubleOccupancyMap = std::vector<ImmeubleOccupancy>;

// The occupancy of the shop's buildings, followed live from its units.
class ImmobilierOccupancyService {
public:
    explicit ImmobilierOccupancyService(docdb::Database db) : db_(std::move(db)) {}

    // One map per change of the shop's units; a failed query, or a unit whose "loyer_base" is
    // no whole number, reaches the listener as an error.
    ImmoLiveSource<ImmeubleOccupancyMap> watchByImmeuble(const Boutique& shop) const;

    // Units without an "immeuble" map or with an empty building id are left out. Throws
    // records::RecordError for a "loyer_base" that is no whole number.
    static ImmeubleOccupancyMap aggregateFromDocs(const std::vector<docdb::DocumentSnapshot>& docs);

    // Subscribes to both sources at once; emits combine(latest of a, latest of b) on each value
    // of either once both have delivered, passes their errors on, never ends by itself, and
    // stops listening to both when its last listener ends.
    template <typename R, typename A, typename B>
    static ImmoLiveSource<R> combine2(std::function<R(const A&, const B&)> combine, const ImmoLiveSource<A>& a,
                                      const ImmoLiveSource<B>& b);

private:
    docdb::Database db_;
};

template <typename R, typename A, typename B>
ImmoLiveSource<R> ImmobilierOccupancyService::combine2(std::function<R(const A&, const B&)> combine, const ImmoLiveSource<A>& a,
                                                       const ImmoLiveSource<B>& b) {
    struct Listener {
        typename ImmoLiveSource<R>::OnValue onValue;
        typename ImmoLiveSource<R>::OnError onError;
    };
    struct State {
        std::function<R(const A&, const B&)> combine;
        std::optional<A> lastA;
        std::optional<B> lastB;
        std::map<int, Listener> listeners;
        int nextId = 0;
        bool cancelled = false;
        ImmoSubscription subA;
        ImmoSubscription subB;

        void emitLatest() {
            if (cancelled || !lastA || !lastB) return;
            const R value = combine(*lastA, *lastB);
            // A listener may end its listening while it hears the value.
            const auto copy = listeners;
            for (const auto& [id, l] : copy)
                if (listeners.count(id)) l.onValue(value);
        }
        void fail(const std::exception_ptr& e) {
            if (cancelled) return;
            const auto copy = listeners;
            for (const auto& [id, l] : copy)
                if (listeners.count(id)) l.onError(e);
        }
    };
    auto state = std::make_shared<State>();
    state->combine = std::move(combine);
    std::weak_ptr<State> weak = state;
    state->subA = a.listen(
        [weak](const A& v) {
            if (auto s = weak.lock()) {
                s->lastA = v;
                s->emitLatest();
            }
        },
        [weak](const std::exception_ptr& e) {
            if (auto s = weak.lock()) s->fail(e);
        });
    state->subB = b.listen(
        [weak](const B& v) {
            if (auto s = weak.lock()) {
                s->lastB = v;
                s->emitLatest();
            }
        },
        [weak](const std::exception_ptr& e) {
            if (auto s = weak.lock()) s->fail(e);
        });
    // The sources' subscriptions live in the state, which the output's listen keeps alive.
    return ImmoLiveSource<R>([state](typename ImmoLiveSource<R>::OnValue onValue, typename ImmoLiveSource<R>::OnError onError) {
        if (state->cancelled) return ImmoSubscription();
        const int id = state->nextId++;
        state->listeners.emplace(id, Listener{std::move(onValue), std::move(onError)});
        std::weak_ptr<State> w = state;
        return ImmoSubscription([w, id] {
            auto s = w.lock();
            if (!s) return;
            s->listeners.erase(id);
            if (s->listeners.empty() && !s->cancelled) {
                s->cancelled = true;
                s->subA.cancel();
                s->subB.cancel();
            }
        });
    });
}
