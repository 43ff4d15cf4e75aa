// Customers' account movements on the shared server, under its access rules, on both engines.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

// Gives each enterprise one till session and one customer: ca and ka sit under shop sa, cb and kb
// under shop sb. The helpers are static and only build writes or queries, so a test can send the
// same data with either token and see the caller alone change the answer.
class CompteClientSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        seed("caisses/ca", Map{{"boutique", Map{{"id", "sa"}}}, {"utilisateur", Map{{"id", ua.uid}}}, {"initialAmount", 0}});
        seed("caisses/cb", Map{{"boutique", Map{{"id", "sb"}}}, {"utilisateur", Map{{"id", ub.uid}}}, {"initialAmount", 0}});
        // The opening balance of 5000 is chosen to fit the deposit: 5000 + 10000 gives the 15000
        // that the movement states as solde_apres.
        seed("clients/ka", Map{{"nom", "Awa"}, {"boutique", Map{{"id", "sa"}}}, {"solde_compte", 5000}});
        seed("clients/kb", Map{{"nom", "Binta"}, {"boutique", Map{{"id", "sb"}}}, {"solde_compte", 0}});
    }
    // A deposit of 10,000 as the ledger writes it: the balance, the movement, the cash transaction.
    static std::vector<Write> deposit(const QString& id, const QString& client, const QString& shop, const QString& session) {
        const QDateTime at(QDate(2026, 3, 20), QTime(9, 30));
        const Map movement{{"type", "depot"},
                           {"montant", 10000},
                           {"solde_apres", 15000},
                           {"client", Map{{"id", client}, {"nom", "Awa"}}},
                           {"boutique", Map{{"id", shop}}},
                           {"date", Value(at)}};
        const Map transaction{{"transactionId", "compte_" + id}, {"amount", 10000}, {"type", "Dépôt: Awa"}, {"timestamp", Value(at)}};
        // The four writes travel in one commit, so a refusal of one must leave none of them
        // behind. Balance and session totals are increments, not absolute values: the result
        // depends on what is stored, and sending an accepted deposit twice would count it twice.
        return {Write{Write::Kind::Update, "clients/" + client, Map{{"solde_compte", Value(FieldValue::increment(qint64(10000)))}}, {}},
                Write{Write::Kind::Set, "mouvements_compte_client/" + id, movement, {}},
                Write{Write::Kind::Set, "caisses/" + session + "/transactions/compte_" + id, transaction, {}},
                Write{Write::Kind::Update, "caisses/" + session,
                      Map{{"total_transactions", Value(FieldValue::increment(qint64(10000)))},
                          {"nombre_transactions", Value(FieldValue::increment(qint64(1)))}},
                      {}}};
    }
    static QuerySpec movementsOf(const QString& shop, const QString& client) {
        QuerySpec q;
        q.collectionPath = "mouvements_compte_client";
        q.filters.push_back(Filter{"boutique.id", Filter::Op::Eq, Value(shop)});
        q.filters.push_back(Filter{"client.id", Filter::Op::Eq, Value(client)});
        q.orderBy.push_back(OrderBy{"date", true});
        return q;
    }
};

}  // namespace

TEST_P(CompteClientSharedTest, AShopsTillRecordsItsMovementsAndAnotherEnterpriseIsRefused) {
    const Answer recorded = commit(deposit("m1", "ka", "sa", "ca"), tokenA);
    ASSERT_EQ(recorded.status, 200) << recorded.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("clients/ka").value("solde_compte"), Value(15000));
    EXPECT_EQ(stored("caisses/ca").value("total_transactions"), Value(10000));
    // The listing goes through the API under A's token, so it checks both the query's filters and
    // the right to read what they match.
    EXPECT_EQ(paths(query(movementsOf("sa", "ka"), tokenA)), QStringList{"mouvements_compte_client/m1"});
    // A movement is never changed afterwards, not even by its own shop.
    EXPECT_EQ(merge("mouvements_compte_client/m1", Map{{"montant", 1}}, tokenA).status, 403);

    // Another enterprise neither reads, lists nor records under the shop.
    EXPECT_EQ(get("mouvements_compte_client/m1", tokenB).status, 403);
    // The whole query is refused; an empty list with status 200 would not satisfy this.
    EXPECT_EQ(query(movementsOf("sa", "ka"), tokenB).status, 403);
    // B sends its own session cb here, so what is foreign in the batch is the customer and the
    // shop.
    EXPECT_EQ(commit(deposit("m2", "ka", "sa", "cb"), tokenB).status, 403);
    // Read from the database directly, so that an absent document cannot be confused with one the
    // rules hide.
    EXPECT_FALSE(await(Database(db).doc("mouvements_compte_client/m2").get()).exists());
    // The refused batch began with an increment on ka; had it been applied, the balance would be
    // 25000.
    EXPECT_EQ(stored("clients/ka").value("solde_compte"), Value(15000));
    // Its own shop's customers are its own.
    EXPECT_EQ(commit(deposit("m3", "kb", "sb", "cb"), tokenB).status, 200);
    EXPECT_EQ(paths(query(movementsOf("sb", "kb"), tokenB)), QStringList{"mouvements_compte_client/m3"});
}

INSTANTIATE_TEST_SUITE_P(Engines, CompteClientSharedTest, ::testing::ValuesIn(testEngines()), engineName);
