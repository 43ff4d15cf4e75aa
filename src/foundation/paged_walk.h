#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>

#include <functional>

// Every document a query selects, read a page at a time after a cursor on the last one read,
// in the query's own order, a turn of the event loop before each page: the embedded engine
// answers inside the call, and a large shop read at once would hold the window.
namespace PagedWalk {

using Read = std::function<QCoro::Task<docdb::QuerySnapshot>(docdb::Query)>;

// read: how a page is asked for (the guard's offline-safe read, or the query's own get).
// beforePage runs after the turn, before stop() is asked. stop() is asked before each page
// and after it: true ends the walk, which then returns false. A read failure reaches the caller.
QCoro::Task<bool> walk(docdb::Query query, int pageSize, Read read, std::function<void(const docdb::QuerySnapshot&)> onPage,
                       std::function<bool()> stop = {}, std::function<QCoro::Task<void>()> beforePage = {});

}  // namespace PagedWalk
