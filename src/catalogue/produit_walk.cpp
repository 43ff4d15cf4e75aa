#include "product_list/produit_walk.h"

#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/touch_input.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcProduitWalk, "dorvik.product_list.walk")
}  // namespace

namespace ProduitWalk {

QCoro::Task<void> giveWay(GiveWay way, std::function<bool()> stop) {
    if (!way.busy || !way.clock) co_return;
    while (!(stop && stop()) && way.busy()) co_await platform::sleepFor(GiveWay::kPollMs, *way.clock);
}

QCoro::Task<bool> walk(WriteGuardService& guard, docdb::Query query, std::function<void(const std::vector<Produit>&)> onPage,
                       std::function<bool()> stop, int pageSize, GiveWay way) {
    std::optional<docdb::DocumentSnapshot> last;
    while (true) {
        // The embedded engine answers a page at once: the window paints and takes input
        // between two pages.
        co_await NextTurn{};
        co_await giveWay(way, stop);
        if (stop && stop()) co_return false;
        const docdb::Query page = last ? query.startAfter(*last).limit(pageSize) : query.limit(pageSize);
        const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(guard, page);
        if (stop && stop()) co_return false;
        std::vector<Produit> produits;
        produits.reserve(snap.docs().size());
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            try {
                produits.push_back(Produit::fromJson(doc.id(), doc.data()));
            } catch (const std::exception& e) {
                qCWarning(lcProduitWalk) << "product skipped" << doc.id() << e.what();
            }
        }
        if (!produits.empty()) onPage(produits);
        if (snap.size() < pageSize) co_return true;
        last = snap.docs().back();
    }
}

}  // namespace ProduitWalk
