/*
 * Hands a query's results to a callback page by page, each page's last document becoming the
 * cursor for the next read.
 */
#include "foundation/paged_walk.h"

#include "foundation/touch_input.h"

#include <optional>

namespace PagedWalk {

QCoro::Task<bool> walk(docdb::Query query, int pageSize, Read read, std::function<void(const docdb::QuerySnapshot&)> onPage,
                       std::function<bool()> stop, std::function<QCoro::Task<void>()> beforePage) {
    std::optional<docdb::DocumentSnapshot> last;
    while (true) {
        co_await NextTurn{};
        if (beforePage) {
            QCoro::Task<void> waiting = beforePage();
            co_await waiting;
        }
        if (stop && stop()) co_return false;
        // Each named first: g++ 12 destroys the temporaries of a co_await's expression twice.
        docdb::Query page = last ? query.startAfter(*last) : query;
        page = page.limit(pageSize);
        QCoro::Task<docdb::QuerySnapshot> reading = read(std::move(page));
        const docdb::QuerySnapshot snap = co_await reading;
        // A stop during the read drops the page just fetched.
        if (stop && stop()) co_return false;
        onPage(snap);
        // With pageSize 100, 200 documents take a third, empty read, which onPage also gets. For
        // back() below, pageSize must be at least 1.
        if (int(snap.size()) < pageSize) co_return true;
        last = snap.docs().back();
    }
}

}  // namespace PagedWalk
