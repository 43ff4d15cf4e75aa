/*
 * Computes the dashboard's sales summary, week counts and year counts by one of two routes. The
 * aggregate route asks the database for counts and sums over the queries of
 * DashboardOrders::aggregateParts() and adds the parts up; when one part goes unanswered it gives
 * up with none and the caller falls through to the documents. The document route fetches the
 * orders, drops those DashboardOrders::counts() refuses, and adds or buckets them here. No figure
 * is kept between calls, so a change to what counts as a sale has to be made on both routes.
 */
#include "dashboard/dashboard_figures.h"

#include "dashboard/dashboard_orders.h"
#include "docdb/aggregates.h"
#include "errors/error.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "orders/commande_keys.h"

#include <array>
#include <functional>
#include <optional>

namespace K = CommandeKeys;
using docdb::AggregateField;
using docdb::Value;

namespace {

// What was paid less what after-sales refunds gave back: a refunded sale is no sale.
const std::array<QString, 4> kSummed{K::montantPayer, K::credit, K::reduction, K::montantRembourseSav};

// A stored amount as the summary adds it: each value rounded on its own, 0 when absent.
qint64 amountOf(const Value& v, const QString& field) {
    // Anything but null, a whole number or a real throws instead of counting as 0, so one
    // malformed amount fails the whole reading.
    if (v.isNull()) return 0;
    if (v.isInt()) return v.toInt();
    if (!v.isNumber())
        throw dorvik::Error(dorvik::Code::InvalidArgument, dorvik::kUnknownErrorKey,
                            QStringLiteral("dashboard: \"%1\" is not a number").arg(field));
    // Rounding is per call: two orders of 0.4 add up to 0 on the document route, while the
    // aggregate route rounds their sum of 0.8 to 1. Whole amounts come out the same on both.
    return Money::roundHalfAwayFromZero(v.toDouble());
}

// The counts of queries, added; none when one of them is not answered by an aggregate.
QCoro::Task<std::optional<qint64>> countOf(WriteGuardService& guard, std::vector<docdb::Query> parts) {
    qint64 n = 0;
    // The parts differ in their pro-forma flag, so no order is counted twice. Parts of 12 and 3
    // give 15; if the second is unanswered the 12 is dropped too, as a partial count would pass
    // for a complete one.
    for (docdb::Query& q : parts) {
        auto counting = getFirestoreAggregateOnline(guard, std::move(q), {AggregateField{}});
        const std::optional<docdb::AggregateSnapshot> snap = co_await counting;
        if (!snap) co_return std::nullopt;
        n += snap->count();
    }
    co_return n;
}

QCoro::Task<std::optional<SalesSummary>> summaryFromRows(docdb::Database db, WriteGuardService& guard, Boutique shop, int day) {
    // Field 0 is the count and the sums follow in the order of kSummed, which the indexes 1 to 4
    // below rely on: reordering kSummed would feed the wrong totals.
    std::vector<AggregateField> fields{AggregateField{}};
    for (const QString& f : kSummed) fields.push_back(AggregateField{AggregateField::Kind::Sum, f, {}});
    SalesSummary s;
    for (docdb::Query& q : DashboardOrders::aggregateParts(db, shop, day, day)) {
        auto reading = getFirestoreAggregateOnline(guard, std::move(q), fields, true);
        const std::optional<docdb::AggregateSnapshot> snap = co_await reading;
        if (!snap) co_return std::nullopt;
        // A sum of whole amounts is exact; one over reals is rounded once.
        const auto sum = [&](const AggregateField& f) { return amountOf(snap->get(docdb::aggregates::aliasOf(f)), f.field); };
        // A refund lowers the amount but not the count: 10000 paid with 2500 given back adds 7500
        // to totalVentes and still one order to total.
        s.totalVentes += sum(fields[1]) - sum(fields[4]);
        s.totalCredits += sum(fields[2]);
        s.totalRemises += sum(fields[3]);
        s.total += snap->count();
    }
    co_return s;
}

// The database and the shop are taken by value because the coroutine may resume after the caller's
// arguments are gone; the guard is a reference and must outlive the task.
QCoro::Task<std::vector<docdb::DocumentSnapshot>> countedDocuments(docdb::Database db, WriteGuardService& guard, Boutique shop, int first,
                                                                   int last) {
    auto reading = getQueryOfflineSafe(guard, DashboardOrders::documents(db, shop, first, last));
    const docdb::QuerySnapshot snap = co_await reading;
    const bool hospitality = shop.isHospitality();
    std::vector<docdb::DocumentSnapshot> out;
    for (const docdb::DocumentSnapshot& doc : snap.docs())
        if (DashboardOrders::counts(doc.data(), hospitality)) out.push_back(doc);
    co_return out;
}

// Enters the asked keys up front, so that a day or month without orders shows 0 and the document
// loops can tell an asked key from a foreign one.
DashboardCounts zeros(const QList<int>& keys) {
    DashboardCounts m;
    for (int k : keys) m[k] = 0;
    return m;
}

// One count per key over its days; none when one of them is not answered by an aggregate.
QCoro::Task<std::optional<DashboardCounts>> countsFromRows(docdb::Database db, WriteGuardService& guard, Boutique shop, QList<int> keys,
                                                           std::function<std::pair<int, int>(int key)> days) {
    DashboardCounts counts;
    // Keys are read one after the other, with one query each, or two in a hospitality shop: a year
    // takes 12 or 24.
    for (int k : keys) {
        const auto [first, last] = days(k);
        auto counting = countOf(guard, DashboardOrders::aggregateParts(db, shop, first, last));
        const std::optional<qint64> n = co_await counting;
        if (!n) co_return std::nullopt;
        counts[k] = *n;
    }
    co_return counts;
}

}  // namespace

namespace DashboardFigures {

QCoro::Task<SalesSummary> summary(docdb::Database db, WriteGuardService& guard, Boutique shop, QDate date, Path path) {
    const int day = Dates::dayKey(date);
    if (path == Path::aggregates) {
        auto fromRows = summaryFromRows(db, guard, shop, day);
        // Only an unanswered aggregate falls through to the documents; an exception from it goes
        // straight to the caller.
        if (const std::optional<SalesSummary> s = co_await fromRows) co_return *s;
    }
    auto reading = countedDocuments(db, guard, shop, day, day);
    SalesSummary s;
    for (const docdb::DocumentSnapshot& doc : co_await reading) {
        const docdb::Map& m = doc.data();
        s.totalVentes += amountOf(m.value(K::montantPayer), K::montantPayer) - amountOf(m.value(K::montantRembourseSav), K::montantRembourseSav);
        s.totalCredits += amountOf(m.value(K::credit), K::credit);
        s.totalRemises += amountOf(m.value(K::reduction), K::reduction);
        ++s.total;
    }
    co_return s;
}

QCoro::Task<DashboardCounts> week(docdb::Database db, WriteGuardService& guard, Boutique shop, QList<QDate> days, Path path) {
    QList<int> keys;
    for (const QDate& d : days) keys << Dates::dayKey(d);
    DashboardCounts counts = zeros(keys);
    // Without this, front() and back() below would be called on an empty list.
    if (keys.isEmpty()) co_return counts;
    if (path == Path::aggregates) {
        auto fromRows = countsFromRows(db, guard, shop, keys, [](int k) { return std::pair(k, k); });
        if (auto counted = co_await fromRows) co_return *counted;
    }
    // One query covers the whole span, so the days must be given in ascending order.
    auto reading = countedDocuments(db, guard, shop, keys.front(), keys.back());
    for (const docdb::DocumentSnapshot& doc : co_await reading) {
        // Compared as the text of the stored key, so that a key stored as text counts too.
        const Value v = doc.data().value(K::dateOnly);
        const QString text = v.isInt() ? QString::number(v.toInt()) : v.isString() ? v.toString() : QString();
        bool ok = false;
        const int k = text.toInt(&ok);
        // The text "20240305" and the number 20240305 both count under 20240305; other kinds of
        // value leave the text empty, fail to convert and are skipped.
        if (ok && counts.count(k)) ++counts[k];
    }
    co_return counts;
}

QCoro::Task<DashboardCounts> year(docdb::Database db, WriteGuardService& guard, Boutique shop, int yearNumber, Path path) {
    QList<int> keys;
    for (int m = 1; m <= 12; ++m) keys << Dates::monthKey(QDate(yearNumber, m, 1));
    DashboardCounts counts = zeros(keys);
    if (path == Path::aggregates) {
        // Month 202402 becomes 20240201 to 20240231. The last day need not exist: keys are
        // compared as numbers, and the next month only starts at 20240301.
        auto fromRows = countsFromRows(db, guard, shop, keys, [](int k) { return std::pair(k * 100 + 1, k * 100 + 31); });
        if (auto counted = co_await fromRows) co_return *counted;
    }
    auto reading = countedDocuments(db, guard, shop, keys.front() * 100 + 1, keys.back() * 100 + 31);
    for (const docdb::DocumentSnapshot& doc : co_await reading) {
        const Value v = doc.data().value(K::dateOnly);
        if (v.isNull()) continue;
        // Stricter than week(): a key stored as text throws here, and only an absent one is
        // skipped.
        if (!v.isInt())
            throw dorvik::Error(dorvik::Code::InvalidArgument, dorvik::kUnknownErrorKey,
                                QStringLiteral("dashboard: \"date_only\" is not a whole number"));
        // The first six digits of a day key are its month key: 20240315 counts under 202403.
        const int k = QString::number(v.toInt()).left(6).toInt();
        if (counts.count(k)) ++counts[k];
    }
    co_return counts;
}

}  // namespace DashboardFigures
