/*
 * Tests lots at three levels: the date helpers, the reading and writing of stored maps, and a live
 * watch over the lots collection. The date tests run on a fake clock, so "today" is fixed and the
 * expected limits are exact. The watch test writes lots to a local database, lets the listener
 * refill a shared list of ids, and waits for that list to reach a given size before comparing its
 * order.
 */
#include "stock/lot_record.h"

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "test_util.h"
#include "test_world.h"
#include "wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {
// Listener deliveries are posted events.
template <typename F>
void pumpUntil(F cond, std::source_location at = std::source_location::current()) {
    waitOrFail(cond, "the listener's delivery", at);
}

LotProduit::Lot expiring(const QString& date) {
    LotProduit::Lot lot;
    lot.datePeremption = date;
    return lot;
}
}  // namespace

TEST(LotDates, FormatParseAndBounds) {
    EXPECT_EQ(LotProduit::formatDate(QDate(987, 3, 5)), QStringLiteral("0987-03-05"));
    // Months and days may have one digit, and a date without a time is read as midnight.
    EXPECT_EQ(LotProduit::parseDate(QStringLiteral("2025-3-7")), QDateTime(QDate(2025, 3, 7), QTime(0, 0)));
    EXPECT_EQ(LotProduit::parseDate(QStringLiteral("2025-03-07T10:00:00")), QDateTime(QDate(2025, 3, 7), QTime(10, 0)));
    EXPECT_FALSE(LotProduit::parseDate(QStringLiteral("  ")));
    EXPECT_FALSE(LotProduit::parseDate(QStringLiteral("bientôt")));
    platform::FakeClock clock(QDateTime(QDate(2025, 1, 10), QTime(18, 30)));
    EXPECT_EQ(LotProduit::todayDate(clock), QStringLiteral("2025-01-10"));
    // The limit is 30 days after today: 21 days from 10 January reach the 31st, and 9 more reach 9
    // February.
    EXPECT_EQ(LotProduit::alertLimitDate(clock), QStringLiteral("2025-02-09"));
}

TEST(LotDates, ExpiryGettersAgainstToday) {
    const platform::FakeClock clock(QDateTime(QDate(2025, 1, 10), QTime(18, 30)));
    struct Case {
        const char* date;
        bool expired, soon;
        std::optional<qint64> days;
    };
    // Days are compared, not times: at 18:30 a lot dated today, even at 12:00, has 0 days left and
    // is not expired. Day 30 is the last that counts as soon and day 31 does not. An expired lot
    // is not also "soon", and a missing or unreadable date gives neither flag and no day count.
    const Case cases[] = {
        {"2025-01-10", false, true, 0},  {"2025-01-09", true, false, -1},   {"2025-02-09", false, true, 30},
        {"2025-02-10", false, false, 31}, {"2025-01-10T12:00:00", false, true, 0}, {"", false, false, std::nullopt},
        {"n/a", false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const LotProduit::Lot lot = expiring(QString::fromUtf8(c.date));
        EXPECT_EQ(lot.isExpired(clock), c.expired) << c.date;
        EXPECT_EQ(lot.isExpiringSoon(clock), c.soon) << c.date;
        EXPECT_EQ(lot.daysUntilExpiry(clock), c.days) << c.date;
    }
}

TEST(LotRecord, ReadsLenientlyAndWritesBack) {
    const LotProduit::Lot lot = LotProduit::fromJson(
        QStringLiteral("l1"), Map{{QStringLiteral("boutique_id"), "B1"}, {QStringLiteral("produit_id"), 9},
                                  {QStringLiteral("numero_lot"), "A-12"}, {QStringLiteral("date_peremption"), "2025-06-30"},
                                  {QStringLiteral("quantite"), 5.0}});
    // The numeric id 9 becomes text and the double 5.0 an integer; the map written back below
    // holds these converted values, and the absent product name adds no key.
    EXPECT_EQ(lot.produitId, QStringLiteral("9"));
    EXPECT_EQ(lot.quantite, 5);
    EXPECT_FALSE(lot.produitNom);
    EXPECT_EQ(lot.toJson(), (Map{{QStringLiteral("boutique_id"), "B1"}, {QStringLiteral("produit_id"), "9"},
                                 {QStringLiteral("numero_lot"), "A-12"}, {QStringLiteral("date_peremption"), "2025-06-30"},
                                 {QStringLiteral("quantite"), 5}}));
    // A quantity that is not a number counts as 0, and a missing lot number is empty rather than
    // an error.
    const LotProduit::Lot empty = LotProduit::fromJson(QStringLiteral("l2"), Map{{QStringLiteral("quantite"), "x"}});
    EXPECT_EQ(empty.quantite, 0);
    EXPECT_TRUE(empty.numeroLot.isEmpty());
}

TEST(LotRecord, WatchFollowsTheLotsInStockEarliestFirst) {
    TestWorld world;
    declareApplicationIndexes(*world.local);
    auto lots = world.db().collection(QStringLiteral("lots_produits"));
    const auto put = [&](const QString& id, const QString& produit, qint64 q, const QString& date) {
        await(lots.doc(id).set(Map{{QStringLiteral("boutique_id"), "B1"}, {QStringLiteral("produit_id"), produit},
                                   {QStringLiteral("quantite"), q}, {QStringLiteral("date_peremption"), date}}));
    };
    // Stored with the later date first, so the order checked below has to come from the watch. The
    // empty lot and the one of another product have the earliest date and would lead the list if
    // they were let through.
    put(QStringLiteral("mar"), QStringLiteral("P9"), 4, QStringLiteral("2025-03-01"));
    put(QStringLiteral("jan"), QStringLiteral("P9"), 5, QStringLiteral("2025-01-15"));
    put(QStringLiteral("gone"), QStringLiteral("P9"), 0, QStringLiteral("2025-01-01"));
    put(QStringLiteral("other"), QStringLiteral("P1"), 3, QStringLiteral("2025-01-01"));
    QStringList seen;
    // The callback receives the full list of lots each time, so it clears the ids before filling
    // them again.
    auto reg = LotProduit::watchActiveByProduit(QStringLiteral("B1"), QStringLiteral("P9"), [&](std::vector<LotProduit::Lot> got) {
        seen.clear();
        for (const auto& l : got) seen << l.id;
    }, {}, world.db());
    pumpUntil([&] { return seen.size() == 2; });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("jan"), QStringLiteral("mar")}));
    // 5 - 5 = 0: the lot leaves the watch through its quantity alone, as its document is not
    // deleted.
    await(lots.doc(QStringLiteral("jan")).update(Map{{QStringLiteral("quantite"), docdb::FieldValue::increment(-5)}}));
    pumpUntil([&] { return seen.size() == 1; });
    EXPECT_EQ(seen, QStringList{QStringLiteral("mar")});
    reg.remove();
}
