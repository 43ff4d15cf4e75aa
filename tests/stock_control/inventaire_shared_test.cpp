// Inventories as a till of the shop sends them to the shared server, on both engines: a count
// saved, an offline entry replayed once and a count deleted with its reversal, each one commit;
// refused to another enterprise, deleted by a user who may only delete counts, and a scan that
// makes a product refused to a counter without the product right on the device and the server.
#include "../backend/document_api_fixture.h"
#include "app_indexes/application_indexes.h"
#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"
#include "stock/stock_error.h"
#include "stock_control/inventaire_scan_service.h"
#include "stock_control/inventaire_service.h"
#include "stock_control/inventaire_sync_service.h"

#include <QSet>

using namespace docdb;
using namespace docapi;

namespace {

// Answers from a fixed set of actions and ignores the other arguments, so a test decides exactly
// what the device's user may do.
class InventaireRights : public RolePermissions {
public:
    explicit InventaireRights(QSet<UserAction> actions) : actions_(std::move(actions)) {}
    bool can(UserAction action, const QString&, bool, const std::optional<QString>&) const override { return actions_.contains(action); }

private:
    QSet<UserAction> actions_;
};

// Each test has two halves. The service runs as it would on the till, with capture() keeping its
// writes, and commit() then sends those writes to the server under a chosen token. The same writes
// can so be sent by several users, and nothing reaches the store until the server accepts them.
class InventaireSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        seed("produits/p1", Map{{"nom", "Riz"}, {"stock", 10}, {"categorie", Map{{"id", "c1"}, {"nom", "Céréales"}, {"boutique", shopA()}}}});
        seed("categories/c1", Map{{"nom", "Céréales"}, {"boutique", shopA()}});
        // This user has no role, and the services let it count, delete and make products. When a
        // test using this session gets a 403, the refusal therefore comes from the server and the
        // token.
        session.setUser(Utilisateur::fromJson(ua.uid, Map{{"nom", "Awa"}, {"entreprise", entrepriseOf("A")}}));
    }
    static Map shopA() { return Map{{"id", "sa"}, {"nom", "Boutique A"}, {"entreprise", entrepriseOf("A")}}; }
    static Boutique boutiqueA() { return Boutique::fromJson("sa", shopA()); }
    // The services read the same database the server writes to, so a deletion or a replay built
    // after an accepted commit sees its result.
    StockControlSources sources() { return StockControlSources{Database(db), TestWorld::kv(), world.clock, session, world.guard()}; }
    // What the till's service would send, captured instead of committed.
    LedgerCommitter capture(std::vector<Write>& sent) {
        // The lambda keeps a reference to the caller's vector, which must outlive the service.
        // Each call replaces the content, so only the last batch is kept. Returning true makes the
        // service go on as if the batch had been written.
        return LedgerCommitter([&sent](WriteBatch batch, QString) -> QCoro::Task<bool> {
            sent = batch.writes();
            co_return true;
        });
    }
    // A user of enterprise A whose role holds only these rights.
    QString tokenWith(const QString& role, std::initializer_list<const char*> rights) {
        // The role's name is also its document id and the start of the user's address. A test that
        // needs two users of this kind must therefore give two names, such as Compteur and
        // Compteur2.
        seed("roles/" + role, Map{{"nom", role}, {"permissions", names(rights)}, {"entreprise", entrepriseOf("A")}});
        const platform::AuthUser u = makeUser(role.toLower() + "@dorvik.test", "secret-" + role, "A",
                                              Map{{"code", "4444"}, {"role", role}, {"status", true}});
        return tokenFor(u);
    }
    static Value countLine(qint64 ancien, qint64 nouveau) {
        return Value(Map{{"produit", Map{{"id", "p1"}, {"nom", "Riz"}}}, {"ancien_stock", ancien}, {"nouveau_stock", nouveau}});
    }
    // Reads the stored product and not a captured write, so it shows only what the server has
    // accepted.
    qint64 stockP1() { return stored("produits/p1").value("stock").toInt(); }

    FixedSessionUserSource session;
};

}  // namespace

TEST_P(InventaireSharedTest, ATillSavesACountAndReplaysAnOfflineEntryOnce) {
    std::vector<Write> saved;
    const Produit riz = Produit::fromJson("p1", stored("produits/p1"));
    // Counting 7 where 10 are recorded makes a correction of -3. It is only captured here, and the
    // stock is still 10 until a commit is accepted.
    await(InventaireService(sources(), capture(saved)).save(boutiqueA(), EmplacementStock::rayon(), std::nullopt, {riz}, {{"p1", "7"}}));
    // The two refused sends come first and leave the stock alone. The accepted one then gives 10 -
    // 3 = 7, which would be lower if a refused send had been partly applied.
    EXPECT_EQ(commit(saved, tokenB).status, 403) << "another enterprise";
    EXPECT_EQ(commit(saved, tokenWith("Vendeur", {"vendreDesProduits"})).status, 403) << "a seller does not count";
    const Answer ok = commit(saved, tokenWith("Compteur", {"creerInventaire"}));
    ASSERT_EQ(ok.status, 200) << ok.body.value("message").toString().toStdString();
    EXPECT_EQ(stockP1(), 7);

    const Map entry{{"date", "2026-03-05T18:00:00"}, {"lignes", Array{countLine(7, 5)}}, {"boutique", shopA()},
                    {"utilisateur", Map{{"id", ua.uid}}}, {"offline_timestamp", 1741197600000}};
    // The queue is a list of texts, each one an entry written as JSON, and not a list of maps.
    TestWorld::kv().write(LocalKeys::pendingInventaires, Value(Array{Value(QString::fromUtf8(json::write(Value(entry))))}));
    std::vector<Write> replayed;
    await(InventaireSyncService(sources(), capture(replayed)).syncPendingInventaires());
    EXPECT_EQ(commit(replayed, tokenB).status, 403);
    // The entry goes from 7 to 5, so its correction of -2 fits the stock left by the count saved
    // above.
    const Answer once = commit(replayed, tokenA);
    ASSERT_EQ(once.status, 200) << once.body.value("message").toString().toStdString();
    EXPECT_EQ(stockP1(), 5);
    // The same replay sent again (its removal was lost before the device read the new document).
    EXPECT_EQ(commit(replayed, tokenA).status, 409);
    EXPECT_EQ(stockP1(), 5) << "corrected once";
}

TEST_P(InventaireSharedTest, AUserWhoMayOnlyDeleteCountsDeletesOneOnce) {
    seed("inventaires/i1", Map{{"date", Value(QDateTime(QDate(2026, 3, 5), QTime(9, 0)))}, {"date_only", 20260305}, {"note", Value()},
                               {"lignes", Array{countLine(10, 4)}}, {"boutique", shopA()}, {"utilisateur", Map{{"id", ua.uid}}},
                               {"status", "synced"}, {"stock_applied", true}, {"emplacement", EmplacementStock::rayon().toJson()}});
    // Replaces the product seeded in SetUp, whose stock was 10. The stored count has already been
    // applied, so the stock must stand at 4 for its reversal to bring back 10.
    seed("produits/p1", Map{{"nom", "Riz"}, {"stock", 4}, {"categorie", Map{{"id", "c1"}, {"boutique", shopA()}}}});
    std::vector<Write> deletion;
    // The deletion is built once from the stored count and sent four times below. Only the token
    // and the state of the store change between the sends.
    await(InventaireService(sources(), capture(deletion)).remove(Inventaire::fromJson("i1", stored("inventaires/i1"))));
    EXPECT_EQ(commit(deletion, tokenB).status, 403);
    EXPECT_EQ(commit(deletion, tokenWith("Compteur", {"creerInventaire"})).status, 403) << "counting is not deleting";
    const QString deleter = tokenWith("Controleur", {"supprimerInventaire"});
    const Answer ok = commit(deletion, deleter);
    ASSERT_EQ(ok.status, 200) << ok.body.value("message").toString().toStdString();
    EXPECT_EQ(stockP1(), 10);
    EXPECT_TRUE(stored("inventaires/i1").isEmpty());
    // A second device that read the count before the first deletion landed.
    EXPECT_NE(commit(deletion, deleter).status, 200);
    EXPECT_EQ(stockP1(), 10) << "reversed once";
}

TEST_P(InventaireSharedTest, AScanMakingAProductNeedsTheProductRightOnTheDeviceAndTheServer) {
    // A scanned line for a product that is not in the store yet. isNew is what makes the service
    // write the product along with the count, and so ask for one more right.
    InventaireScanLine made;
    made.produit = Produit::fromJson("n1", Map{{"nom", "Savon"}, {"stock", 0}, {"code_barres", Array{Value("6130000000017")}},
                                              {"categorie", Map{{"id", "c1"}, {"nom", "Céréales"}, {"boutique", shopA()}}}});
    made.quantite = 3;
    made.isNew = true;
    InventaireScanLine counted;
    counted.produit = Produit::fromJson("p1", stored("produits/p1"));
    counted.quantite = 8;

    const InventaireRights counter({UserAction::creerInventaire});
    // The session source receives the address of the rights, so counter must stay alive as long as
    // the session does.
    FixedSessionUserSource counterSession(Utilisateur::fromJson(ua.uid, Map{{"nom", "Awa"}, {"entreprise", entrepriseOf("A")},
                                                                            {"code", "4444"}, {"role", "Compteur"}}),
                                          &counter);
    const StockControlSources counterSources{Database(db), TestWorld::kv(), world.clock, counterSession, world.guard()};
    std::vector<Write> refused;
    try {
        await(InventaireScanService(counterSources, capture(refused)).commit(boutiqueA(), EmplacementStock::rayon(), {counted, made}, std::nullopt));
        ADD_FAILURE() << "the device should refuse";
    } catch (const StockError& e) {
        EXPECT_EQ(e.translationKey(), "access_denied");
    }
    // The refusal is thrown before the committer is called. Even the line for p1, which this user
    // could have counted alone, is not sent.
    EXPECT_TRUE(refused.empty());

    std::vector<Write> sent;
    // The same scan goes through under the default session, which yields the writes needed to
    // question the server separately from the device.
    await(InventaireScanService(sources(), capture(sent)).commit(boutiqueA(), EmplacementStock::rayon(), {counted, made}, std::nullopt));
    EXPECT_EQ(commit(sent, tokenWith("Compteur", {"creerInventaire"})).status, 403) << "the server refuses the same";
    // The batch is accepted or refused as a whole: p1 keeps its 10 although the user may count,
    // because the new product travels in the same commit.
    EXPECT_EQ(stockP1(), 10);
    EXPECT_TRUE(stored("produits/n1").isEmpty());
    const Answer ok = commit(sent, tokenWith("Gerant", {"creerInventaire", "ajouterModifierDesProduits"}));
    ASSERT_EQ(ok.status, 200) << ok.body.value("message").toString().toStdString();
    EXPECT_EQ(stockP1(), 8);
    // The product was described with a stock of 0, and the 3 units scanned are what it ends up
    // with.
    EXPECT_EQ(stored("produits/n1").value("stock"), Value(3));
}

TEST_P(InventaireSharedTest, ACountTooLargeForOneDocumentIsSavedAndDeletedWithItsFurtherLines) {
    // Long names, so that a few hundred lines pass what one document takes.
    std::vector<Produit> produits;
    QHash<QString, QString> champs;
    std::vector<WriteBatch> seeding;
    for (int i = 0; i < 1500; ++i) {
        // A new batch starts at 0, 400, 800 and 1200, which keeps each one to 400 writes at most.
        // They are committed after the loop.
        if (i % 400 == 0) seeding.push_back(Database(db).batch());
        const QString id = QStringLiteral("q%1").arg(i, 4, 10, QLatin1Char('0'));
        const Map p{{"nom", id + QString(400, QLatin1Char('n'))}, {"stock", 3}, {"categorie", Map{{"id", "c1"}, {"boutique", shopA()}}}};
        seeding.back().set(Database(db).doc("produits/" + id), p);
        produits.push_back(Produit::fromJson(id, p));
        // Only q0000 differs from its stock, 5 against 3. The save then holds a single correction,
        // and its size comes from the lines: 1500 names of 405 characters are already more than
        // 600,000 characters.
        champs.insert(id, i == 0 ? "5" : "3");
    }
    for (WriteBatch& b : seeding) await(b.commit());
    std::vector<Write> saved;
    await(InventaireService(sources(), capture(saved)).save(boutiqueA(), EmplacementStock::rayon(), std::nullopt, produits, champs));
    QStringList parts;
    for (const Write& w : saved)
        if (w.path.contains("/inventaire_lignes/")) parts << w.path;
    // Stops the test if the lines were not split, since parts.front() is used from here on and
    // would be undefined on an empty list.
    ASSERT_FALSE(parts.isEmpty());
    EXPECT_EQ(commit(saved, tokenB).status, 403) << "another enterprise";
    const Answer ok = commit(saved, tokenWith("Compteur", {"creerInventaire"}));
    ASSERT_EQ(ok.status, 200) << ok.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("produits/q0000").value("stock"), Value(5));
    EXPECT_FALSE(stored(parts.front()).isEmpty());
    // The further lines are documents with paths of their own, so access to them is checked on
    // them directly and not only on the count.
    EXPECT_EQ(get(parts.front(), tokenB).status, 403) << "another enterprise reads none of its lines";
    EXPECT_EQ(get(parts.front(), tokenA).status, 200);

    // The first two sections of a part's path are the count's own path: inventaires, then the id
    // the service gave it. The id is taken from there because save does not hand it back here.
    const QString countPath = parts.front().section('/', 0, 1);
    const Map kept = stored(countPath);
    std::vector<Write> deletion;
    // Built from the count's own document, without the lines stored beside it. The deletion must
    // still cover each part, as the last check shows.
    await(InventaireService(sources(), capture(deletion)).remove(Inventaire::fromJson(countPath.section('/', 1), kept)));
    EXPECT_EQ(commit(deletion, tokenWith("Compteur2", {"creerInventaire"})).status, 403) << "counting is not deleting";
    const Answer gone = commit(deletion, tokenWith("Controleur", {"supprimerInventaire"}));
    ASSERT_EQ(gone.status, 200) << gone.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("produits/q0000").value("stock"), Value(3));
    EXPECT_TRUE(stored(countPath).isEmpty());
    for (const QString& part : parts) EXPECT_TRUE(stored(part).isEmpty()) << part.toStdString();
}

// Runs each test above once for every engine listed by testEngines(), with engineName naming the
// runs.
INSTANTIATE_TEST_SUITE_P(Engines, InventaireSharedTest, ::testing::ValuesIn(testEngines()), engineName);
