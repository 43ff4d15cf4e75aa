#pragma once

#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "docdb/database.h"
#include "printing/article_print_sheets_state.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {
class HttpClient;
class Clock;
}

// The product list's stock report: the products its filters select as a landscape table (the
// cashier's five columns or all eight), its totals, and what the preview shows beside it.
namespace ProduitStockReport {

struct Request {
    Boutique shop;
    QString search;
    // The search is a code held in this way (see Produit::paginateByBarcode); none: name terms.
    std::optional<Produit::BarcodeHeld> barcode;
    std::optional<QString> filter;
    std::optional<Categorie> categorie;
    bool cashier = false;
    bool pressing = false;
};

// The rows read: the header first, then one row a product, numbered across categories.
struct Rows {
    std::vector<QStringList> rows;
    qint64 count = 0;
    qint64 sale = 0;
    qint64 purchase = 0;
};

QStringList header(bool cashier);
// One product's row after its number; a pressing shop's untracked product is a service row.
QStringList cells(const Produit& p, const Request& r);

// The rows, read in pages: with a category chosen, its products; otherwise the shop's, by
// category in the order the categories are read, leaving out those whose category is not among
// them (deleted since). The filters are the query's alone: under "below_critical_threshold" every
// tracked product with a threshold, whatever its stock. A read failure reaches the caller.
QCoro::Task<Rows> collect(Request r, docdb::Database db, WriteGuardService& guard, const platform::Clock& clock);

struct Built {
    enum class Outcome { ready, empty, tooLarge } outcome = Outcome::empty;
    QByteArray bytes;
    QString fileName;  // "etat_stock_<shop>.pdf"
    QString subtitle;  // the date and time
    QString title;     // the preview's heading
    QList<ArticlePrintSummaryItem> summary;
    qint64 count = 0;
};

// Reads, checks that the report fits its pages, and builds it. Nothing is built past the
// report's page limit.
// The shop's logo, when a web address, is fetched on http.
QCoro::Task<Built> build(Request r, docdb::Database db, WriteGuardService& guard, platform::HttpClient& http,
                         const platform::Clock& clock);

}  // namespace ProduitStockReport
