#include "backend/notification_writer.h"
#include "docdb/local_client.h"
#include "docdb/database.h"
#include "support/pg_test_cluster.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

class NotificationWriterTest : public ::testing::Test {
protected:
    QString stateFile() const { return QDir(world.folder()).filePath("writer.json"); }
    std::unique_ptr<backend::NotificationWriter> writer() {
        return std::make_unique<backend::NotificationWriter>(world.local, stateFile(), world.clock);
    }
    void order(const QString& id, Map extra = {}, int minutesFromNow = 0) {
        Map m{{"numero_commande", "N" + id},
              {"montant_total", 250000},
              {"boutique", Map{{"id", "b1"}, {"devise", "GNF"}}},
              {"client", Map{{"nom", "Dov Aruvev"}}},
              {"date_commande", Value(world.clock.now().addSecs(60 * minutesFromNow))}};
        for (const QString& k : extra.keys()) m.insert(k, extra.value(k));
        await(world.db().collection("commandes").doc(id).set(m));
    }
    std::vector<docdb::DocumentSnapshot> notifications() {
        return await(world.db().collection("boutique_notifications").get()).docs();
    }
    TestWorld world;
};

TEST_F(NotificationWriterTest, EachNewOrderGetsOneNotificationButPastOrdersNone) {
    order("past", {}, -60);
    auto w = writer();
    await(w->drain());  // the first start: from the log's end
    EXPECT_TRUE(notifications().empty());

    order("c1", {{"client", Map{}}});
    order("c2", {{"vitrine", true}});
    await(w->drain());
    auto docs = notifications();
    ASSERT_EQ(docs.size(), 2u);
    const Map one = docs[0].data();
    EXPECT_EQ(docs[0].id(), "c1");
    EXPECT_EQ(one.value("boutique_id").toString(), "b1");
    EXPECT_EQ(one.value("type").toString(), "new_order");
    EXPECT_EQ(one.value("commande_id").toString(), "c1");
    EXPECT_EQ(one.value("title").toString(), "Nouvelle commande #Nc1");
    EXPECT_EQ(one.value("body").toString(), QString::fromUtf8("Client \u2014 250 000 FG (Caisse)"));
    EXPECT_EQ(one.value("source").toString(), "caisse");
    EXPECT_TRUE(one.value("created_at").isTimestamp());
    EXPECT_TRUE(one.value("read_user_ids").toArray().empty());
    EXPECT_EQ(docs[1].data().value("source").toString(), "storefront");
    EXPECT_TRUE(docs[1].data().value("body").toString().endsWith("(Site web)"));

    // An update, a past order written again and a write elsewhere raise nothing.
    await(world.db().collection("commandes").doc("c1").update(Map{{"status", true}}));
    order("past", {{"status", true}}, -60);
    await(world.db().collection("produits").doc("p1").set(Map{{"nom", "Riz"}}));
    await(w->drain());
    EXPECT_EQ(notifications().size(), 2u);
}

TEST_F(NotificationWriterTest, AnOrderAddedWhileStoppedIsNotifiedAtRestartOnceKeepingReadMarks) {
    {
        auto w = writer();
        await(w->drain());
        order("c1");
        await(w->drain());
    }
    await(world.db().collection("boutique_notifications").doc("c1").update(Map{{"read_user_ids", docdb::Array{"u1"}}}));
    order("c2");  // while stopped
    // A restart that replays from an older position (its last save was lost).
    QFile f(stateFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray state = f.readAll();
    f.close();
    QFile::remove(stateFile());
    QFile out(stateFile());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(state).replace(QByteArray("\"after\":"), QByteArray("\"after\":0,\"old\":")));
    out.close();

    auto again = writer();
    await(again->drain());
    await(again->drain());
    auto docs = notifications();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[1].id(), "c2");
    EXPECT_EQ(docs[0].data().value("read_user_ids").toArray().size(), 1u);
}

// On the shared store, orders go in their enterprise's change log: the writer follows each
// log, one begun after its first start from its start, and resumes each where it stood.
TEST_F(NotificationWriterTest, OrdersOfEachChangeLogAreNotifiedOnceAcrossARestart) {
    if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
    auto store = docdb::LocalClient::openShared(testpg::freshSchema(), world.clock, docdb::LocalClient::OthersCommits::Ignored);
    // The shop stands for the enterprise here; an order of none goes in the shared log.
    store->setLogOf([](const QString&, const std::optional<Map>& doc, const docdb::LocalClient::Reader&) {
        const Value* shop = doc ? doc->findPath("boutique.id") : nullptr;
        return shop ? "E-" + shop->toString() : QString();
    });
    const auto orderIn = [&](const QString& id, const QString& shop) {
        Map m{{"numero_commande", "N" + id}, {"montant_total", 1000}, {"date_commande", Value(world.clock.now())}};
        if (!shop.isEmpty()) m.insert("boutique", Map{{"id", shop}});
        await(docdb::Database(store).collection("commandes").doc(id).set(m));
    };
    const auto notified = [&] {
        QStringList ids;
        const docdb::QuerySnapshot all = await(docdb::Database(store).collection("boutique_notifications").get());
        for (const auto& d : all.docs()) ids << d.id();
        ids.sort();
        return ids;
    };
    orderIn("past", "b1");
    {
        backend::NotificationWriter w(store, stateFile(), world.clock);
        await(w.drain());  // the first start: from the ends of the logs there are
        EXPECT_TRUE(notified().isEmpty());
        orderIn("c1", "b1");
        orderIn("c2", "b2");  // a log begun since
        orderIn("c3", QString());
        await(w.drain());
        EXPECT_EQ(notified(), (QStringList{"c1", "c2", "c3"}));
    }
    orderIn("c4", "b2");  // while stopped
    orderIn("c5", "b1");
    backend::NotificationWriter again(store, stateFile(), world.clock);
    await(again.drain());
    EXPECT_EQ(notified(), (QStringList{"c1", "c2", "c3", "c4", "c5"}));
    // The enterprises' logs hold orders only: each read to its end.
    for (const QString& log : {QStringLiteral("E-b1"), QStringLiteral("E-b2")})
        EXPECT_EQ(again.position(log), store->lastSequence(log)) << "log '" << log.toStdString() << "'";
}

}  // namespace
