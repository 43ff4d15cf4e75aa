// Confirmation, rejection and cancellation of a shop transfer: what one confirmation moves and
// creates, what it refuses with nothing written, and the rights it asks.
#include "transfert_fixture.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Runs the transfer service against the fixture's store and reads the documents back, so the
// checks rest on what was written and not only on how a call ended. A test stores products in B1,
// then a pending transfer whose lines are built from those product maps, then calls the service
// and compares stocks, status and the mark under stock_applications. The order matters: the
// transfer keeps the products as they were when its lines were built, and several tests change the
// store afterwards to set the two apart. refusalOf gives the key of a refusal, or an empty text on
// success.
class TransfertServiceTest : public TransfertFixture {
protected:
    // Nothing of a refused confirmation is left: the transfer pending, no mark, no category or
    // product in the destination, the source stock as it was.
    void expectNothingWritten(const QString& id, const QMap<QString, qint64>& stocks) {
        EXPECT_EQ(statusOf(id), "en_attente");
        EXPECT_FALSE(get("stock_applications/transfert_" + id).exists());
        EXPECT_TRUE(inShop("categories", "B2").empty());
        EXPECT_TRUE(inShop("produits", "B2").empty());
        // The map goes from product id to the stock it must still hold. The id is streamed so that
        // a failure among many products names the one that moved.
        for (auto it = stocks.begin(); it != stocks.end(); ++it) EXPECT_EQ(stockOf(it.key()), it.value()) << it.key().toStdString();
    }
    // Returns the first document whose name matches exactly, or null. The pointer leads into docs,
    // so the caller must keep the vector in a variable for as long as it uses the result; with a
    // temporary it would dangle.
    const docdb::DocumentSnapshot* named(const std::vector<docdb::DocumentSnapshot>& docs, const QString& nom) {
        for (const docdb::DocumentSnapshot& d : docs)
            if (d.data().value("nom") == Value(nom)) return &d;
        return nullptr;
    }
};

}  // namespace

// Five lines over four products. Fanta: 2 + 1 = 3 leave p1 (10 to 7) and reach d1 (1 to 4). Riz: 3
// leave p2 (8 to 5) and 2 leave p3 (6 to 4), and both reach one new product of stock 5. Huile has
// a line of 0, so its stock stays at 5 and no product is created for it.
TEST_F(TransfertServiceTest, OneConfirmationMovesTheSumsAndCreatesWhatTheDestinationLacks) {
    const Map p1 = sourceProduct("p1", "Fanta", 10, "Boissons");
    const Map p2 = sourceProduct("p2", "Riz 25kg", 8, "Riz");
    const Map p3 = sourceProduct("p3", "Riz 25kg", 6, "Riz");  // another product, same name
    const Map p4 = sourceProduct("p4", "Huile", 5, "Huiles");
    // B2 already sells Fanta, under a category of its own.
    set("produits/d1", Map{{"nom", "Fanta"}, {"stock", 1}, {"categorie", Map{{"id", "c-b2"}, {"nom", "Sodas"}, {"boutique", shopMap("B2")}}}});
    // The second line holds its quantity as the text "1". It has to count as a number: if it were
    // ignored, p1 would end at 8 and d1 at 3.
    const TransfertBoutique t =
        storeTransfer("t1", Array{ligne(p1, 2), ligne(p1, Value("1")), ligne(p2, 3), ligne(p3, 2), ligne(p4, 0)});
    ASSERT_EQ(refusalOf(service().confirmer(t)), "");

    EXPECT_EQ(stockOf("p1"), 7) << "two lines of one product, one change of their sum";
    EXPECT_EQ(stockOf("p2"), 5);
    EXPECT_EQ(stockOf("p3"), 4);
    EXPECT_EQ(stockOf("p4"), 5) << "a line of 0 moves nothing";
    EXPECT_EQ(stockOf("d1"), 4);
    // The line's own category is Boissons, yet the product found in B2 keeps Sodas: a match by
    // name receives stock and is not recategorised.
    EXPECT_EQ(field("produits/d1", "categorie").toMap().value("nom"), Value("Sodas"));

    const std::vector<docdb::DocumentSnapshot> cats = inShop("categories", "B2");
    QStringList catNoms;
    for (const auto& c : cats) catNoms << c.data().value("nom").toString();
    // Sorted so that the comparison does not depend on the order in which the query returns the
    // categories.
    catNoms.sort();
    // Sodas is not in the list because it exists only inside d1; no document was stored for it
    // under categories.
    EXPECT_EQ(catNoms, (QStringList{"Boissons", "Huiles", "Riz"})) << "every line's category, the line of 0 and Fanta's included";
    const docdb::DocumentSnapshot* riz = named(cats, "Riz");
    ASSERT_TRUE(riz);
    // A created document repeats its own id as a field, and the two must agree. The same is
    // checked for the new product below.
    EXPECT_EQ(riz->data().value("id"), Value(riz->id()));
    EXPECT_EQ(riz->data().value("description"), Value("Rayon Riz"));
    EXPECT_EQ(riz->data().value("boutique").toMap().value("id"), Value("B2"));

    const std::vector<docdb::DocumentSnapshot> produits = inShop("produits", "B2");
    ASSERT_EQ(produits.size(), 2u) << "Fanta found, one Riz for both source products, no Huile";
    const docdb::DocumentSnapshot* created = named(produits, "Riz 25kg");
    ASSERT_TRUE(created);
    const Map n = created->data();
    EXPECT_EQ(n.value("id"), Value(created->id()));
    // Source and destination products share the collection produits, so reusing the id p2 would
    // overwrite the source product instead of adding one for B2.
    EXPECT_NE(created->id(), "p2");
    // 3 from p2 and 2 from p3: the stock is what was transferred, not the 8 or 6 that the source
    // products held.
    EXPECT_EQ(n.value("stock"), Value(5));
    // stock_defaut starts at 0 and prochaine_peremption is absent, while the price, image, bar
    // code and sale units checked next are carried over.
    EXPECT_EQ(n.value("stock_defaut"), Value(0));
    EXPECT_FALSE(n.contains("prochaine_peremption"));
    EXPECT_EQ(n.value("prix_vente"), Value(2500));
    // Two source products share this name. The image shows that p2, whose line comes first, is the
    // one copied.
    EXPECT_EQ(n.value("image"), Value("https://img/p2.jpg"));
    EXPECT_EQ(n.value("code_barres"), p2.value("code_barres"));
    EXPECT_EQ(n.value("conditionnements"), p2.value("conditionnements")) << "sale units with their ids";
    // The new product must point to the category created by the same confirmation, under its id in
    // B2.
    EXPECT_EQ(n.value("categorie").toMap().value("id"), Value(riz->id()));
    EXPECT_FALSE(n.value("search_terme").toArray().empty());

    const Map stored = get("transferts_boutiques/t1").data();
    EXPECT_EQ(stored.value("status"), Value("confirme"));
    EXPECT_EQ(stored.value("stock_applied"), Value(true));
    EXPECT_TRUE(stored.value("stock_applied_at").isTimestamp());
    // The mark's id is derived from the transfer's, so every confirmation of t1 addresses the same
    // document. That is what lets a second one be recognised.
    const Map mark = get("stock_applications/transfert_t1").data();
    EXPECT_EQ(mark.value("document"), Value("transferts_boutiques/t1"));
    EXPECT_EQ(mark.value("boutique_id"), Value("B2"));
}

TEST_F(TransfertServiceTest, ARefusedConfirmationWritesNothing) {
    struct Case {
        const char* what;
        qint64 stock;        // of p1 at confirmation; -1: deleted
        const char* stored;  // the stored status
        bool commitRefused;
        const char* key;
    };
    // p1 and t1 are stored afresh in each round, so a case does not start from the state the
    // previous one left. Where the source is not the cause of the refusal, its stock of 10 covers
    // the 5 asked, so that only the status or the commit can explain the key.
    for (const Case c : {Case{"source short", 3, "en_attente", false, "insufficient_stock"},
                         Case{"source deleted", -1, "en_attente", false, "insufficient_stock"},
                         Case{"cancelled by the source", 10, "annule", false, "transfer_not_pending"},
                         Case{"confirmed elsewhere", 10, "confirme", false, "transfer_already_applied"},
                         Case{"commit refused", 10, "en_attente", true, "stock_batch_failed"}}) {
        SCOPED_TRACE(c.what);
        const Map p1 = sourceProduct("p1", "Fanta", 10, "Boissons");
        const TransfertBoutique t = storeTransfer("t1", Array{ligne(p1, 5)});
        // Changed after the transfer is stored: the line's copy was made at stock 10 while the
        // product now holds 3 or is gone. The refusal therefore has to come from the stock read at
        // confirmation.
        if (c.stock < 0) await(world.db().doc("produits/p1").remove());
        else set("produits/p1", [&] { Map m = p1; m.insert("stock", c.stock); return m; }());
        // t was loaded as pending and does not see this update, as when another device acts in
        // between. For the cases that stay en_attente it rewrites the same value.
        await(world.db().doc("transferts_boutiques/t1").update(Map{{"status", c.stored}}));
        std::optional<LedgerCommitter> committer;
        // This committer drops the batch and answers false. The confirmation must report that as
        // stock_batch_failed and not as a success.
        if (c.commitRefused) committer = LedgerCommitter([](docdb::WriteBatch, QString) -> QCoro::Task<bool> { co_return false; });
        EXPECT_EQ(refusalOf(service(committer).confirmer(t)), c.key);
        // Compared with the case's own status, which is not always en_attente;
        // expectNothingWritten would be wrong here for that reason.
        EXPECT_EQ(statusOf("t1"), c.stored);
        EXPECT_FALSE(get("stock_applications/transfert_t1").exists());
        EXPECT_TRUE(inShop("categories", "B2").empty());
        EXPECT_TRUE(inShop("produits", "B2").empty());
        if (c.stock >= 0) EXPECT_EQ(stockOf("p1"), c.stock);
    }
}

// With the product deleted, the stock is told as 0 and the name is still given, which only the
// transfer's own copy of the product can supply. The same t is confirmed twice because a refusal
// leaves it pending.
TEST_F(TransfertServiceTest, AShortSourceIsNamedWithWhatItHolds) {
    const Map p1 = sourceProduct("p1", "Fanta", 3, "Boissons");
    const TransfertBoutique t = storeTransfer("t1", Array{ligne(p1, 5)});
    EXPECT_EQ(messageOf(service().confirmer(t)), "Stock insuffisant pour Fanta. Stock disponible : 3, quantité demandée : 5.");
    await(world.db().doc("produits/p1").remove());
    EXPECT_EQ(messageOf(service().confirmer(t)), "Stock insuffisant pour Fanta. Stock disponible : 0, quantité demandée : 5.");
}

TEST_F(TransfertServiceTest, RejectionAndCancellationEndOnlyAPendingTransfer) {
    const Map p1 = sourceProduct("p1", "Fanta", 10, "Boissons");
    const TransfertBoutique a = storeTransfer("ta", Array{ligne(p1, 2)});
    const TransfertBoutique b = storeTransfer("tb", Array{ligne(p1, 2)});
    ASSERT_EQ(refusalOf(service().rejeter(a)), "");
    ASSERT_EQ(refusalOf(service().annuler(b)), "");
    // Waits for both statuses to be readable instead of expecting them at once when the calls
    // return.
    pumpUntil([&] { return statusOf("ta") == "rejete" && statusOf("tb") == "annule"; });
    // Neither ending moves stock: both transfers asked for 2 and p1 still holds 10.
    EXPECT_EQ(stockOf("p1"), 10);

    // Confirmed on another device since this one loaded it: neither rejected nor cancelled.
    const TransfertBoutique c = storeTransfer("tc", Array{ligne(p1, 2)});
    ASSERT_EQ(refusalOf(service().confirmer(c)), "");
    // c is const and still reads pending in memory, so these refusals can come only from what is
    // stored. A further confirmation gets a key of its own, transfer_already_applied, while
    // rejection and cancellation get transfer_not_pending.
    EXPECT_EQ(refusalOf(service().rejeter(c)), "transfer_not_pending");
    EXPECT_EQ(refusalOf(service().annuler(c)), "transfer_not_pending");
    EXPECT_EQ(refusalOf(service().confirmer(c)), "transfer_already_applied");
    EXPECT_EQ(refusalOf(service().annuler(b)), "transfer_not_pending");
    EXPECT_EQ(statusOf("tc"), "confirme");
    // 10 - 2: only tc moved stock, and its refused second confirmation did not take another 2.
    EXPECT_EQ(stockOf("p1"), 8);
}

TEST_F(TransfertServiceTest, TheRightsAreAskedBeforeAnythingIsWritten) {
    const Map p1 = sourceProduct("p1", "Fanta", 10, "Boissons");
    const TransfertBoutique t = storeTransfer("t1", Array{ligne(p1, 2)});
    // Both catalogue rights without the transfer right: they must not be enough for any of the
    // four operations.
    signInWith({"ajouterModifierDesProduits", "ajouterModifierCategorie"});
    EXPECT_EQ(refusalOf(service().confirmer(t)), "access_denied");
    EXPECT_EQ(refusalOf(service().rejeter(t)), "access_denied");
    EXPECT_EQ(refusalOf(service().annuler(t)), "access_denied");
    // create returns a reference and not a task, so it throws straight from the call and cannot go
    // through refusalOf.
    EXPECT_THROW(service().create(Map{{"boutiqueSrc", shopMap("B1")}, {"boutiqueDest", shopMap("B2")}, {"lignes", Array{ligne(p1, 1)}}}),
                 StockError);
    // The transfer alone does not let a confirmation create the product B2 lacks.
    signInWith({"transfererEntrepot"});
    EXPECT_EQ(refusalOf(service().confirmer(t)), "access_denied");
    // Has to come before B2 is given its category and product below, since it expects both
    // collections to be empty for B2.
    expectNothingWritten("t1", {{"p1", 10}});
    // Once B2 holds the product and its category, the transfer right is enough.
    set("categories/cb", categorieOf("Boissons", "B2"));
    set("produits/d1", Map{{"nom", "Fanta"}, {"stock", 0}, {"categorie", categorieOf("Boissons", "B2")}});
    // The same transfer goes through after being refused several times, so a refusal must leave
    // nothing that blocks a later attempt. Then 2 units move: d1 from 0 to 2 and p1 from 10 to 8.
    EXPECT_EQ(refusalOf(service().confirmer(t)), "");
    EXPECT_EQ(stockOf("d1"), 2);
    EXPECT_EQ(stockOf("p1"), 8);
}

TEST_F(TransfertServiceTest, TwoDevicesConfirmingAtOnceMoveTheStockOnce) {
    const Map p1 = sourceProduct("p1", "Fanta", 10, "Boissons");
    const TransfertBoutique t = storeTransfer("t1", Array{ligne(p1, 4)});
    set("categories/cb", categorieOf("Boissons", "B2"));
    set("produits/d1", Map{{"nom", "Fanta"}, {"stock", 0}, {"categorie", categorieOf("Boissons", "B2")}});
    // Both read the transfer pending before either batch lands: only the mark tells them apart.
    world.faulty->setLatency(docdb::FaultyClient::Kind::Commit, 300);
    // Two service objects over one store stand for the two devices.
    const TransfertBoutiqueService one = service();
    const TransfertBoutiqueService two = service();
    // Turns a confirmation into a value, the refusal's key or an empty text, so that both outcomes
    // can be compared once both are done. The lambda captures nothing, because captures live in
    // the lambda object and not in the coroutine's frame; the task is taken by value, so the frame
    // owns it.
    const auto outcome = [](QCoro::Task<void> task) -> QCoro::Task<QString> {
        try {
            co_await std::move(task);
        } catch (const dorvik::Error& e) {
            co_return e.translationKey();
        }
        co_return QString();
    };
    // A QCoro task starts running when it is called, so both confirmations are under way before
    // either is awaited. Awaiting the first before starting the second would turn the race into a
    // plain second confirmation.
    auto a = outcome(one.confirmer(t));
    auto b = outcome(two.confirmer(t));
    waitOrFail(world.clock, 100, [&] { return a.isReady() && b.isReady(); }, "both confirmations");
    const QString ka = await(std::move(a));
    const QString kb = await(std::move(b));
    // Which device wins is not fixed, so the refusals are counted over both keys. Together with
    // the next check, this means exactly one success and one transfer_already_applied.
    EXPECT_EQ(QStringList({ka, kb}).filter("transfer_already_applied").size(), 1) << ka.toStdString() << kb.toStdString();
    EXPECT_TRUE(ka.isEmpty() || kb.isEmpty());
    // 10 - 4 and 0 + 4. Stock moved twice would read 2 here and 8 in d1.
    EXPECT_EQ(stockOf("p1"), 6);
    EXPECT_EQ(stockOf("d1"), 4);
}

TEST_F(TransfertServiceTest, CreationStoresAPendingTransferWithoutTheShopsCredentials) {
    const Map p1 = sourceProduct("p1", "Fanta", 10, "Boissons");
    // The source shop is passed in with three credentials added, so their absence from the stored
    // copy shows that create removes them.
    Map src = shopMap("B1");
    src.insert("sid", "twilio-sid");
    src.insert("djomy_client_id", "dj-id");
    src.insert("token", "sms-secret");
    const docdb::DocumentReference ref =
        service().create(Map{{"boutiqueSrc", src}, {"boutiqueDest", shopMap("B2")}, {"lignes", Array{ligne(p1, 3)}}, {"note", ""}});
    // create hands back the reference before the document can be counted on to be readable, hence
    // the wait.
    pumpUntil([&] { return get(ref.path()).exists(); });
    const Map stored = get(ref.path()).data();
    EXPECT_EQ(stored.value("status"), Value("en_attente"));
    // Only a truly empty note becomes null; the blanks stored further down are not trimmed.
    EXPECT_TRUE(stored.value("note").isNull());
    // The text goes down to the millisecond, so this holds only while the test clock has not moved
    // since create.
    EXPECT_EQ(stored.value("date"), Value(TransfertBoutique::dateText(world.clock.now())));
    const Map shop = stored.value("boutiqueSrc").toMap();
    for (const char* secret : {"sid", "djomy_client_id", "token"}) EXPECT_FALSE(shop.contains(secret)) << secret;
    // The flag is absent until a confirmation sets it, and the record reads its absence as false.
    EXPECT_FALSE(stored.contains("stock_applied"));
    const docdb::DocumentReference blanks =
        service().create(Map{{"boutiqueSrc", src}, {"boutiqueDest", shopMap("B2")}, {"lignes", Array{ligne(p1, 1)}}, {"note", "   "}});
    pumpUntil([&] { return get(blanks.path()).exists(); });
    EXPECT_EQ(field(blanks.path(), "note"), Value("   ")) << "a note of blanks is kept as typed";

    Array many;
    // All 81 lines name the same p1, so the limit of 80 counts lines and not distinct products.
    for (int i = 0; i < 81; ++i) many.push_back(ligne(p1, 1));
    // A try block instead of EXPECT_THROW because the key is checked too; ADD_FAILURE covers the
    // case where nothing is thrown.
    try {
        service().create(Map{{"boutiqueSrc", src}, {"boutiqueDest", shopMap("B2")}, {"lignes", many}});
        ADD_FAILURE() << "the 81st product was taken";
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.translationKey(), "transfer_too_many_products");
    }
}

TEST_F(TransfertServiceTest, AConfirmationPastOneBatchIsRefusedBeforeAnythingIsWritten) {
    // 170 products: their 340 stock writes with the storefront mirrors and 170 creations pass 500.
    Array lignes;
    QMap<QString, qint64> stocks;
    for (int i = 0; i < 170; ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        // Each name is different, so no two lines can share a created product, while the single
        // category Divers adds just one category.
        lignes.push_back(ligne(sourceProduct(id, "Article " + id, 5, "Divers"), 1));
        stocks.insert(id, 5);
    }
    // storeTransfer puts the document in the store directly. create would refuse so many lines, so
    // a transfer this large cannot come from it.
    const TransfertBoutique t = storeTransfer("t1", lignes);
    // 340 + 170 = 510, already over 500 before the category, the transfer and the mark are
    // counted.
    EXPECT_EQ(refusalOf(service().confirmer(t)), "transfer_batch_too_large");
    expectNothingWritten("t1", stocks);
}

TEST_F(TransfertServiceTest, OfflineTheDestinationsUnknownCatalogueIsCreatedAnewAndSuccessFollowsTheWait) {
    const Map p1 = sourceProduct("p1", "Fanta", 10, "Boissons");
    const TransfertBoutique t = storeTransfer("t1", Array{ligne(p1, 4)});
    // The destination already holds the category, but this device never read it.
    set("categories/cat-dest", categorieOf("Boissons", "B2"));
    world.faulty->setCacheRule(docdb::FaultyClient::CacheRule::ReadWhileReachable);
    world.faulty->setCached("categories/cat-dest", false);
    world.faulty->setCached("categories", false);
    // The two collections are marked as not cached, then p1 and the transfer as cached: the device
    // knows what it sends but nothing of what B2 sells.
    world.faulty->setCached("produits", false);
    world.faulty->setCached("produits/p1", true);
    world.faulty->setCached("transferts_boutiques/t1", true);
    world.faulty->setReachable(false);
    auto confirming = service().confirmer(t);
    waitOrFail(world.clock, 500, [&] { return confirming.isReady(); }, "the bounded wait");
    EXPECT_EQ(refusalOf(std::move(confirming)), "") << "a commit still waiting for the network counts as done";
    world.faulty->setReachable(true);
    // The results are read only once no commit is pending, since the confirmation above ended
    // before its batch had reached the server.
    waitOrFail([&] { return world.faulty->pendingCommits() == 0; }, "the commit to reach the server");
    EXPECT_EQ(stockOf("p1"), 6);
    EXPECT_EQ(statusOf("t1"), "confirme");
    // cat-dest and the new one. A category the device cannot read counts as missing, so being
    // offline can leave two of the same name.
    EXPECT_EQ(inShop("categories", "B2").size(), 2u) << "the unread category is created again";
    ASSERT_EQ(inShop("produits", "B2").size(), 1u);
}
