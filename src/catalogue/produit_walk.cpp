/*
 * Walks a product query page by page, turning each page's documents into products for the caller's
 * callback. PagedWalk does the paging and calls back here to read a page, to convert it and to
 * wait while the screen is busy.
 */
#include "catalogue/produit_walk.h"

#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/paged_walk.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcProduitWalk, "dorvik.catalogue.walk")
}  // namespace

namespace ProduitWalk {

// stop() is asked before busy(), so a cancelled walk leaves the wait at its next look.
QCoro::Task<void> giveWay(GiveWay way, std::function<bool()> stop) {
    if (!way.busy || !way.clock) co_return;
    while (!(stop && stop()) && way.busy()) co_await platform::sleepFor(GiveWay::kPollMs, *way.clock);
}

QCoro::Task<bool> walk(WriteGuardService& guard, docdb::Query query, std::function<void(const std::vector<Produit>&)> onPage,
                       std::function<bool()> stop, int pageSize, GiveWay way) {
    const auto read = [&guard](docdb::Query page) { return getQueryOfflineSafe(guard, std::move(page)); };
    const auto eachPage = [&onPage](const docdb::QuerySnapshot& snap) {
        std::vector<Produit> produits;
        produits.reserve(snap.docs().size());
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            // Caught per document, so one unreadable product costs only itself and not its page.
            try {
                produits.push_back(Produit::fromJson(doc.id(), doc.data()));
            } catch (const std::exception& e) {
                qCWarning(lcProduitWalk) << "product skipped" << doc.id() << e.what();
            }
        }
        // onPage is not called for a page without a readable product.
        if (!produits.empty()) onPage(produits);
    };
    // The task named first: g++ 12 destroys the temporaries of a co_await's expression twice.
    QCoro::Task<bool> walking =
        PagedWalk::walk(std::move(query), pageSize, read, eachPage, stop, [way, stop] { return giveWay(way, stop); });
    co_return co_await walking;
}

}  // namespace ProduitWalk
