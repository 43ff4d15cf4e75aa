#pragma once

#include "docdb/database.h"
#include "docdb/local_client.h"
#include "docdb/value.h"
#include "orders/panier.h"
#include "sale/sale_draft.h"
#include "sale/sale_write.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A shop at closing time, as the benchmarks of a sale or a screen start from: 200 categories,
// 50,000 products with barcodes and distinct names (a third sold by the piece and by the
// carton), 20,000 customers, 100,000 orders over a year, each day's sales in that day's cash
// session and today's still open with 5,000 transactions. Everything is written by the
// application's own writers (the catalogue's product and category data, the sale core's writer
// for every sale) with the time of each sale on a clock of its own.
//
// Writing it takes minutes, so it is made once into a template file in the build folder, named
// after its version and made again when missing or of another version; each BusyShop is a copy
// of it in a folder of its own beside the template, removed with it.
class BusyShop {
public:
    // Raise it whenever what the template holds changes, so that every bench makes it again.
    static constexpr int kVersion = 5;

    static constexpr int kCategories = 200;
    static constexpr int kProducts = 50000;
    static constexpr int kCustomers = 20000;
    static constexpr int kOrders = 100000;
    static constexpr int kDays = 365;
    static constexpr int kTodaysTransactions = 5000;

    static const QString shopId;        // "B1", of enterprise "E1"
    static const QString cashierId;     // "U1", who sold every order and holds today's session
    static QDate today();               // the day of the open session, the year's last
    static QString productId(int i);    // i in [0, kProducts)
    static QString categoryId(int c);   // c in [0, kCategories); product i is in category i % kCategories
    static QString barcode(int i);      // product i's EAN-13
    static QString productName(int i);  // no two alike
    static QString customerName(int i); // customer "C00000" + i, no two alike
    static Utilisateur cashier();
    static docdb::Map shopDocument();

    // The template's file, made first when missing or of another version (concurrent benches
    // wait for the one making it). Throws when it cannot be made.
    static QString templateFile();

    // A copy of the template in a new folder beside it.
    BusyShop();
    ~BusyShop();
    BusyShop(const BusyShop&) = delete;
    BusyShop& operator=(const BusyShop&) = delete;

    QString folder() const { return dir_.path(); }
    QString databaseFile() const;
    // The copy opened with the application's indexes declared.
    std::shared_ptr<docdb::LocalClient> open() const;

    // A cart of products spread over the catalogue, read as stored, as the selling screen
    // leaves it: 1 to 7 units each, every fourth line by the carton where the product has one.
    static QList<Panier> cart(const docdb::Database& db, int lines);
    // A paid checkout sale of the given lines at the given time, as the payment page leaves it
    // for the writer: cash, stock moved, the transaction in the open session. number: the
    // order's number in the shop.
    static SaleDraft checkoutSale(const QList<Panier>& lines, const QDateTime& at, int number);
    // A checkout sale of a cart of the given lines (cart()) written into db by the sale core's
    // writer, now on the shop's last day, in today's session; the order as written.
    static SaleWrite::Saved sell(const docdb::Database& db, int lines);

private:
    QTemporaryDir dir_;
};
