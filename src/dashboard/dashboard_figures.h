#pragma once

#include "docdb/database.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>

#include <map>

class WriteGuardService;

// The day's sales of a shop: what its counted orders paid, left on credit and were discounted,
// and how many they are; whole numbers in the shop's stored unit.
struct SalesSummary {
    qint64 totalVentes = 0;
    qint64 totalCredits = 0;
    qint64 totalRemises = 0;
    qint64 total = 0;
    friend bool operator==(const SalesSummary&, const SalesSummary&) = default;
};

// A count of orders per day key (yyyymmdd) or month key (yyyymm), in the keys' order.
using DashboardCounts = std::map<int, qint64>;

// The dashboard's three figures. Each is read from the index rows when the database answers
// the aggregates, else from the orders' documents; each throws when the reading fails.
namespace DashboardFigures {

enum class Path { aggregates, documents };

QCoro::Task<SalesSummary> summary(docdb::Database db, WriteGuardService& guard, Boutique shop, QDate day, Path path = Path::aggregates);
// Always the seven days given (Monday first), each 0 without orders.
QCoro::Task<DashboardCounts> week(docdb::Database db, WriteGuardService& guard, Boutique shop, QList<QDate> days, Path path = Path::aggregates);
// Always the twelve months of the year.
QCoro::Task<DashboardCounts> year(docdb::Database db, WriteGuardService& guard, Boutique shop, int year, Path path = Path::aggregates);

}  // namespace DashboardFigures
