/*
 * Reads a query page by page and hands the products of each page to a callback, until a short page
 * ends it or the caller stops it. Before each read it yields to the event loop through NextTurn,
 * and a cursor on the last document carries it to the next page.
 */
#include "product_list/produit_walk.h"

#include "foundation/offline_safe.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <coroutine>

namespace {
Q_LOGGING_CATEGORY(lcProduitWalk, "dorvik.product_list.walk")

// Resumes on the next turn of the event loop: the embedded engine answers a page at once, and
// the window paints and takes input between two pages.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        // Needs a running application event loop; the coroutine resumes on the application
        // object's thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};
}  // namespace

namespace ProduitWalk {

QCoro::Task<bool> walk(docdb::Query query, std::function<void(const std::vector<Produit>&)> onPage, std::function<bool()> stop,
                       int pageSize) {
    std::optional<docdb::DocumentSnapshot> last;
    while (true) {
        co_await NextTurn{};
        if (stop && stop()) co_return false;
        const docdb::Query page = last ? query.startAfter(*last).limit(pageSize) : query.limit(pageSize);
        const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(page);
        // Asked again because the caller may have moved on during the read.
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
        // With pages of 500, 1000 documents take a third, empty read to end. pageSize must be at
        // least 1.
        if (snap.size() < pageSize) co_return true;
        // The cursor is the last document read, even if it was skipped as unreadable.
        last = snap.docs().back();
    }
}

}  // namespace ProduitWalk
