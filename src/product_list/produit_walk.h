#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

// Every product a query selects, read a page at a time so that a large shop is never held
// whole: pages of 500 after a cursor on the last document read, in the query's own order (the
// document id, after the range field when the query has one).
namespace ProduitWalk {

inline constexpr int kPageSize = 500;

// Each page's products (a document that cannot be read as a product is left out) as it comes.
// stop() is asked before each page and after it: true ends the walk, which then returns false.
// A read failure reaches the caller.
QCoro::Task<bool> walk(docdb::Query query, std::function<void(const std::vector<Produit>&)> onPage,
                       std::function<bool()> stop = {}, int pageSize = kPageSize);

}  // namespace ProduitWalk
