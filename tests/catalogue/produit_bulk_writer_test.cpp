/*
 * Checks how bulk product changes are split into commits and how the report sorts them into
 * written, refused and pending. BulkWorld seeds products straight into the local engine, gives the
 * writer a client whose faults can be armed, and collects in synced the ids handed to the sync
 * callback. The tests seed first, then arm a fault or change the signed-in user, and only then run
 * the writer, comparing its report with the commit count and the stored prices.
 */
#include "catalogue/catalogue_rights.h"
#include "catalogue/produit_bulk_writer.h"
#include "catalogue_world.h"
#include "foundation/write_guard_service.h"
#include "support/faulty_client.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::FaultyClient;
using docdb::Map;
using docdb::Value;

namespace {
struct BulkWorld : CatalogueWorld {
    BulkWorld() : CatalogueWorld(TestWorld::Options{.faulty = true}) {}

    // n products p0000… priced 100, written straight to the engine.
    std::vector<Produit> seed(int n) {
        docdb::WriteBatch batch(world.local);
        std::vector<Produit> out;
        for (int i = 0; i < n; ++i) {
            const QString id = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'));
            const Map data{{K::nom, id}, {K::prixVente, 100}, {K::categorie, Map{{"id", "c1"}}}};
            batch.set(db().collection(K::collection).doc(id), data);
            // A full batch is committed and replaced by a fresh one: 1000 products go in as 450,
            // 450 and 100, the last of them after the loop.
            if (batch.size() == 450) {
                await(batch.commit());
                batch = docdb::WriteBatch(world.local);
            }
            out.push_back(Produit::fromJson(id, data));
        }
        // Zero products, or an exact multiple of 450, leave an empty batch here, which is not
        // committed.
        if (batch.size()) await(batch.commit());
        // The counters restart after seeding, so commits() tells only what the writer sent.
        world.faulty->resetCalls();
        return out;
    }
    static std::vector<ProduitBulkPatch> priced(const std::vector<Produit>& products, qint64 price) {
        std::vector<ProduitBulkPatch> out;
        for (const Produit& p : products) out.push_back({p, Map{{K::prixVente, price}}});
        return out;
    }
    // The callback captures this world, so a writer must not outlive it. It notes the id and
    // finishes without suspending.
    ProduitBulkWriter writer() {
        return ProduitBulkWriter(TestWorld::current().session(), db(), world.guard(), [this](Map patch, Produit p) -> QCoro::Task<void> {
            synced.append(p.id);
            Q_UNUSED(patch);
            co_return;
        });
    }
    // Drives the fake clock while the writer waits on an unanswered batch.
    ProduitBulkReport run(std::vector<ProduitBulkPatch> changes, ProduitBulkWriter::Progress progress = {}) {
        const ProduitBulkWriter bulk = writer();  // outlives the task, which runs on it
        auto task = bulk.write(std::move(changes), QStringLiteral("produits.test"), std::move(progress));
        waitOrFail(world.clock, 100, [&] { return task.isReady(); }, "the task to finish");
        ProduitBulkReport report = await(std::move(task));
        spin();
        return report;
    }
    int pricedAt(qint64 price) {
        // Read whole: the application declares no index on the price.
        int n = 0;
        const auto all = await(db().collection(K::collection).get());
        for (const auto& d : all.docs())
            if (d.data().value(K::prixVente) == docdb::Value(price)) ++n;
        return n;
    }
    int commits() const { return world.faulty->calls(FaultyClient::Kind::Commit); }
    QStringList synced;
};
}  // namespace

TEST(ProduitBulkWriter, WritesInBatchesOf450AndReportsEachBatch) {
    BulkWorld w;
    const auto products = w.seed(1000);
    std::vector<int> progress;
    const ProduitBulkReport r = w.run(BulkWorld::priced(products, 250), [&](int done, int) { progress.push_back(done); });
    EXPECT_EQ(w.commits(), 3);
    // Progress carries the running total, not the size of the batch: 450, then 450 + 450, then 100
    // more.
    EXPECT_EQ(progress, (std::vector<int>{450, 900, 1000}));
    EXPECT_EQ(r.written.size(), 1000);
    EXPECT_TRUE(r.refused.empty());
    EXPECT_EQ(w.pricedAt(250), 1000);
}

TEST(ProduitBulkWriter, ARefusedBatchIsNamedAndASecondRunFinishesIt) {
    BulkWorld w;
    const auto products = w.seed(1000);
    // The refusal is armed once the first batch is in, so the second one meets it.
    const ProduitBulkReport r = w.run(BulkWorld::priced(products, 250), [&](int done, int) {
        // Only the call at 450 arms the fault, and for a single commit, so p0450 to p0899 are
        // refused and the third batch passes.
        if (done == 450)
            w.world.faulty->failWith(FaultyClient::Kind::Commit,
                                     docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("refused")), false, 1);
    });
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refusedCount(), 450);
    EXPECT_EQ(r.refused[0].productIds.front(), "p0450");
    EXPECT_EQ(r.refused[0].productIds.back(), "p0899");
    EXPECT_TRUE(r.refused[0].reason);
    // A refused batch does not end the run: 450 from the first batch and 100 from the third make
    // 550.
    EXPECT_EQ(r.landedCount(), 550);
    EXPECT_EQ(w.pricedAt(250), 550);
    EXPECT_FALSE(w.synced.contains("p0450"));

    // The caller writes again what did not land.
    std::vector<ProduitBulkPatch> rest;
    // The report is asked product by product, which leaves the 450 refused ones; they fit in one
    // batch, hence the single commit below.
    for (const Produit& p : products)
        if (!r.landed(p.id)) rest.push_back({p, Map{{K::prixVente, 250}}});
    w.world.faulty->resetCalls();
    const ProduitBulkReport again = w.run(std::move(rest));
    EXPECT_EQ(w.commits(), 1);
    EXPECT_EQ(again.written.size(), 450);
    EXPECT_EQ(w.pricedAt(250), 1000);
}

TEST(ProduitBulkWriter, UnreachableEverythingIsPendingAndInTheCache) {
    BulkWorld w;
    const auto products = w.seed(600);
    w.world.faulty->setReachable(false);
    const ProduitBulkReport r = w.run(BulkWorld::priced(products, 300));
    EXPECT_TRUE(r.written.isEmpty());
    EXPECT_EQ(r.pending.size(), 600);
    EXPECT_TRUE(r.refused.empty());
    // p0599 is the last product of the second batch, so its new price in the cache shows that this
    // batch too was applied locally.
    const auto cached = await(w.world.faulty->getDocument("produits/p0599", docdb::Source::Cache));
    EXPECT_EQ(cached.data().value(K::prixVente), Value(300));
    // 600 changes make two batches, 450 and 150, both still queued.
    EXPECT_EQ(w.world.faulty->pendingCommits(), 2);
    w.world.faulty->setReachable(true);
    w.spin();
}

TEST(ProduitBulkWriter, OnlyStorefrontFieldsSyncAndEmptyPatchesAreDropped) {
    BulkWorld w;
    const auto products = w.seed(3);
    // The three patches differ on purpose: a price reaches the sync callback, the tva flag is
    // written without it, and an empty patch appears nowhere in the report.
    const ProduitBulkReport r = w.run({{products[0], Map{{K::prixVente, 5}}},
                                       {products[1], Map{{K::tva, true}}},
                                       {products[2], Map{}}});
    EXPECT_EQ(r.written, (QStringList{"p0000", "p0001"}));
    EXPECT_EQ(w.synced, QStringList{"p0000"});
    EXPECT_EQ(w.data("produits/p0001").value(K::tva), Value(true));
}

TEST(ProduitBulkWriter, WithoutTheRightNothingIsWritten) {
    BulkWorld w;
    const auto products = w.seed(2);
    w.signInAs(QStringLiteral("Collaborateur"));
    bool refused = false;
    try {
        // Awaited without the clock, since the refusal comes before any commit. The temporary
        // writer lives to the end of the full expression, so it outlasts the task that runs on it.
        await(w.writer().write(BulkWorld::priced(products, 7), QStringLiteral("produits.test")));
    } catch (...) {
        refused = CatalogueRights::isRefusal(std::current_exception());
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(w.commits(), 0);
    EXPECT_EQ(w.pricedAt(7), 0);
}
