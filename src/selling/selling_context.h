#pragma once

#include "cash/cash_device.h"
#include "docdb/database.h"
#include "sale/sale_write.h"

#include <functional>

class CountryDetector;
class ProduitImageLoader;
class SessionUserSource;
namespace platform {
class HttpClient;
class Clock;
class KeyValueStore;
}  // namespace platform

// The application's pieces the selling screen's states act on, handed down by the wiring (a
// test gives its world's). Each referenced piece outlives every screen.
struct SellingContext {
    docdb::Database db;
    platform::KeyValueStore& store;
    platform::Clock& clock;
    const SessionUserSource& session;
    CashDevice cash;  // the till the screen sells on
    // The sale writer over the committer given (the restaurant's commit seam).
    std::function<SaleWrite(SaleWrite::Committer)> saleWrite;
    ProduitImageLoader& images;  // the products' and cart lines' pictures
    CountryDetector& country;    // the customer registration's phone field
    platform::HttpClient& http;  // the shop's logo on a draft's printed form
};
