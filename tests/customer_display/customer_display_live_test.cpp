/*
 * Checks the state that the till and the customer display share through two files, a snapshot of
 * what to show and a heartbeat. apply takes a snapshot and writes it out, while refreshFromDisk
 * and ingest take one in from outside; current gives the one in force, and changed is emitted when
 * a new one is taken. After a thank-you, apply refuses idle snapshots for a time, so its answer
 * depends on the order and moment of the calls. The fake clock sets both that time and the age of
 * a heartbeat.
 */
#include "customer_display/customer_display_live.h"

#include "clock/clock.h"
#include "customer_display/customer_display_snapshot_keys.h"
#include "docdb/json.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;

namespace {

// Everything but the mode and the lines keeps its idle value, so the total does not follow from
// the lines added here.
CustomerDisplaySnapshot snap(const QString& mode, int lines = 0) {
    CustomerDisplaySnapshot s = CustomerDisplaySnapshot::idle(0);
    s.mode = mode;
    for (int i = 0; i < lines; ++i) s.items.push_back(CustomerDisplayLine{QStringLiteral("Riz"), 1, 1000, 1000, std::nullopt});
    return s;
}

// The order of the members matters: storage needs the folder, live needs storage and clock, and
// destruction runs backwards, so the folder is removed last.
struct Live : ::testing::Test {
    QTemporaryDir dir;
    platform::FakeClock clock;
    platform::DorvikSharedStorage storage{dir.path()};
    CustomerDisplayLive live{storage, clock};

    // Writes raw bytes without going through storage, so a test can supply text such as JSON that
    // is cut short. A failed ASSERT leaves only this helper, not the test that called it.
    void writeFile(const QString& name, const QByteArray& text) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    Map liveFile() { return storage.readJson(CustomerDisplaySnapshotKeys::file).object; }
};

}  // namespace

// apply answers whether the snapshot was taken. A refused one leaves both the current snapshot and
// the file as they were.
TEST_F(Live, AThankYouHoldsOffIdleAndEmptyCartsUntilForcedALinedCartOrItsTimeIsUp) {
    ASSERT_TRUE(live.apply(snap("thank_you")));
    clock.advance(1000);
    EXPECT_TRUE(live.thankYouLatched());
    EXPECT_FALSE(live.apply(snap("idle")));
    EXPECT_FALSE(live.apply(snap("cart")));  // a cart without lines is idle
    EXPECT_TRUE(live.current().isThankYou());
    EXPECT_EQ(liveFile().value("mode").toString(), "thank_you");
    EXPECT_TRUE(live.apply(snap("idle"), true));
    EXPECT_FALSE(live.thankYouLatched());
    EXPECT_EQ(liveFile().value("mode").toString(), "idle");

    ASSERT_TRUE(live.apply(snap("thank_you")));
    clock.advance(2000);
    EXPECT_TRUE(live.apply(snap("cart", 2)));
    EXPECT_TRUE(live.current().isCart());
    EXPECT_TRUE(live.apply(snap("cart")));  // the lined cart ended the latch
    EXPECT_FALSE(live.current().isCart());

    // The third argument sets the length of the hold: idle is refused at 4999 ms and taken at 4999
    // + 1001 = 6000 ms.
    ASSERT_TRUE(live.apply(snap("thank_you"), false, 5000));
    clock.advance(4999);
    EXPECT_FALSE(live.apply(snap("idle")));
    clock.advance(1001);
    EXPECT_TRUE(live.apply(snap("idle")));
}

TEST_F(Live, TheLiveFileIsTheSnapshotInItsOrderWithItsVersionLast) {
    CustomerDisplaySnapshot s = snap("cart", 1);
    s.boutiqueNom = "Chez Vuz";
    s.numeroCommande = "N-1";
    s.updatedAt = 42;
    QSignalSpy spy(&live, &CustomerDisplayLive::changed);
    ASSERT_TRUE(live.apply(s));
    EXPECT_EQ(spy.count(), 1);
    const Map m = liveFile();
    // Compared as ordered lists, so a field that is moved, added or dropped in the writer fails
    // here, in the snapshot and in its lines.
    EXPECT_EQ(m.keys(), (QStringList{"mode", "boutique_nom", "boutique_logo", "devise", "welcome_message", "show_prices", "items",
                                     "total", "remise", "numero_commande", "montant_total", "message", "locale", "updated_at",
                                     "schema_version"}));
    EXPECT_EQ(m.value("items").toArray().front().toMap().keys(),
              (QStringList{"nom", "quantite", "prix_unitaire", "total_ligne", "note"}));
    // Equality also shows that apply stores updatedAt as given, 42, and does not replace it with
    // the clock's time.
    EXPECT_EQ(CustomerDisplaySnapshot::fromJson(m), s);
}

TEST_F(Live, TheDisplayReadsWhatTheFileHoldsLenientlyAndKeepsItsSnapshotOnAnUnreadableOne) {
    QSignalSpy spy(&live, &CustomerDisplayLive::changed);
    writeFile("customer_display_live",
              R"({"mode":"cart","total":"1500","remise":12.5,"montant_total":"x",)"
              R"("items":[{"nom":"Riz","quantite":2.5,"prix_unitaire":"700"},3,{"nom":7}]})");
    live.refreshFromDisk();
    live.refreshFromDisk();  // the same text again: nothing new
    ASSERT_EQ(spy.count(), 1);
    const CustomerDisplaySnapshot& s = live.current();
    // Amounts are read from numbers or from digits in a text: "1500" gives 1500, while 12.5 is not
    // whole and gives 0. The optional amount becomes none for "x", and missing fields take their
    // defaults.
    EXPECT_EQ(s.total, 1500);
    EXPECT_EQ(s.remise, 0);
    EXPECT_EQ(s.montantTotal, std::nullopt);
    EXPECT_EQ(s.locale, "fr_FR");
    EXPECT_TRUE(s.showPrices);
    ASSERT_EQ(s.items.size(), 2);  // the element that is no object is skipped
    EXPECT_EQ(s.items[0].quantite, 0);
    EXPECT_EQ(s.items[0].prixUnitaire, 700);
    EXPECT_EQ(s.items[1].nom, "7");

    // Each text fails in its own way: a show_prices that is no boolean, JSON cut short, schema
    // version 2, and an array at the top. The total of 1500 shows that the earlier cart survives
    // them.
    for (const QByteArray& bad : {QByteArray(R"({"mode":"idle","show_prices":"yes"})"), QByteArray(R"({"mode":"idle","ite)"),
                                  QByteArray(R"({"mode":"idle","schema_version":2})"), QByteArray("[]")}) {
        writeFile("customer_display_live", bad);
        live.refreshFromDisk();
        EXPECT_EQ(live.current().total, 1500) << bad.constData();
    }
    EXPECT_EQ(spy.count(), 1);
    // An unreadable text is tried again: once it reads, it is taken.
    writeFile("customer_display_live", R"({"mode":"idle"})");
    live.refreshFromDisk();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(live.current().mode, "idle");
}

TEST_F(Live, IngestTakesATextOrAMapAndIgnoresTheRest) {
    live.ingest(docdb::Value(R"({"mode":"thank_you","numero_commande":17})"));
    EXPECT_TRUE(live.current().isThankYou());
    EXPECT_EQ(live.current().numeroCommande, "17");
    live.ingest(docdb::Value(Map{{"mode", "cart"}, {"items", Array{Map{{"nom", "Riz"}}}}}));
    EXPECT_TRUE(live.current().isCart());
    // An empty text, broken JSON, an empty map, a bare number and a map with a wrongly typed
    // field: none may replace the cart taken just before.
    for (const docdb::Value& ignored :
         {docdb::Value(""), docdb::Value("{not json"), docdb::Value(Map{}), docdb::Value(3), docdb::Value(Map{{"show_prices", 1}})})
        live.ingest(ignored);
    EXPECT_TRUE(live.current().isCart());
}

TEST_F(Live, AHeartbeatIsFreshForThreeSecondsAndNeverFromTheFuture) {
    EXPECT_FALSE(live.heartbeatIsFresh()) << "no file";
    live.writeHeartbeat();
    EXPECT_TRUE(live.heartbeatIsFresh());
    live.clearHeartbeat();
    EXPECT_EQ(storage.read(CustomerDisplayLive::heartbeatFile).text, "0");
    // The fake clock stands still, so the ages are exact: 2999 ms is fresh and 3000 ms is not. A
    // time 10 ms ahead would give a negative age and is refused, as is a text that is no number.
    const qint64 now = clock.nowMs();
    struct Case {
        QByteArray text;
        bool fresh;
    };
    const std::vector<Case> cases{{"0", false},
                                  {QByteArray::number(now - 2999), true},
                                  {QByteArray::number(now - 3000), false},
                                  {QByteArray::number(now + 10), false},
                                  {"soon", false}};
    for (const Case& c : cases) {
        writeFile(CustomerDisplayLive::heartbeatFile, c.text);
        EXPECT_EQ(live.heartbeatIsFresh(), c.fresh) << c.text.constData();
    }
}
