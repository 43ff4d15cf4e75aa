#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

// Every product a query selects, read a page at a time so that a large shop is never held
// whole: pages of 500 after a cursor on the last document read, in the query's own order (the
// document id, after the range field when the query has one).
class WriteGuardService;
namespace platform {
class Clock;
}

namespace ProduitWalk {

inline constexpr int kPageSize = 500;
// The walks behind a screen (its figures and counts) run on the screen's thread: a smaller page
// keeps what a keystroke may wait for short.
inline constexpr int kBackgroundPageSize = 100;

// What a walk behind a screen gives way to: before each read, while busy() holds (the screen's
// list answering a keystroke), it reads nothing and looks again kPollMs later on clock.
struct GiveWay {
    static constexpr int kPollMs = 16;
    std::function<bool()> busy;
    platform::Clock* clock = nullptr;
};

// Completes once way is not busy, or as soon as stop() holds; at once without busy().
QCoro::Task<void> giveWay(GiveWay way, std::function<bool()> stop = {});

// Each page's products (a document that cannot be read as a product is left out) as it comes.
// stop() is asked before each page and after it: true ends the walk, which then returns false.
// Each page waits for way; pages are read through guard. A read failure reaches the caller.
QCoro::Task<bool> walk(WriteGuardService& guard, docdb::Query query, std::function<void(const std::vector<Produit>&)> onPage,
                       std::function<bool()> stop = {}, int pageSize = kPageSize, GiveWay way = {});

}  // namespace ProduitWalk
