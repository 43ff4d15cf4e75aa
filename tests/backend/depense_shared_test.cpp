// Expenses, their cash transactions, the expense types and the receipts on the shared server,
// under its access and storage rules, on both engines.
#include "app_indexes/application_indexes.h"
#include "backend/file_api.h"
#include "document_api_fixture.h"
#include "platform/http_client.h"
#include "platform/server_file_storage.h"

using namespace docdb;
using namespace docapi;
using platform::ServerFileStorage;

namespace {

class DepenseSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        files = std::make_shared<platform::EmbeddedFileStorage>(storageDir.path(), backend::kServerFilesBase);
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        // Each enterprise's till has today's session of its own user.
        seed("caisses/ca", Map{{"boutique", Map{{"id", "sa"}}}, {"utilisateur", Map{{"id", ua.uid}}}, {"initialAmount", 0}});
        seed("caisses/cb", Map{{"boutique", Map{{"id", "sb"}}}, {"utilisateur", Map{{"id", ub.uid}}}, {"initialAmount", 0}});
    }
    std::unique_ptr<ServerFileStorage> device(const QString& token) {
        auto idToken = [token]() -> QCoro::Task<QString> { co_return token; };
        return std::make_unique<ServerFileStorage>(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())), idToken, &http);
    }
    // An expense of 25,000 from the till with its transaction, as the expense writer batches it.
    std::vector<Write> expenseBatch(const QString& id, const QString& shop, const QString& session) const {
        const QDateTime at(QDate(2026, 1, 15), QTime(9, 0));
        const Map expense{{"numero_depense", "42"},
                          {"montant", 25000},
                          {"date_depense", Value(at)},
                          {"date_only", 20260115},
                          {"source", "Caisse"},
                          {"type_mouvement_cash", Map{{"id", shop + "_autre"}, {"nom", "Autre"}, {"boutique", Map{{"id", shop}}}}},
                          {"boutique", Map{{"id", shop}}},
                          {"annulee", false}};
        const Map transaction{{"transactionId", "depense_" + id}, {"amount", -25000}, {"type", "Sortie d'argent (Caisse): "},
                              {"timestamp", Value(at)}};
        return {Write{Write::Kind::Set, "depenses/" + id, expense, {}},
                Write{Write::Kind::Set, "caisses/" + session + "/transactions/depense_" + id, transaction, {}},
                Write{Write::Kind::Update, "caisses/" + session,
                      Map{{"total_transactions", Value(FieldValue::increment(qint64(-25000)))},
                          {"nombre_transactions", Value(FieldValue::increment(qint64(1)))}},
                      {}}};
    }
    static QuerySpec shopQuery(const QString& collection, const QString& shop) {
        QuerySpec q;
        q.collectionPath = collection;
        q.filters.push_back(Filter{"boutique.id", Filter::Op::Eq, Value(shop)});
        return q;
    }

    QTemporaryDir storageDir;
    platform::NetworkHttpClient http;
};

}  // namespace

TEST_P(DepenseSharedTest, AShopsTillRecordsAndReadsItsExpensesAndAnotherEnterpriseIsRefused) {
    const Answer recorded = commit(expenseBatch("d1", "sa", "ca"), tokenA);
    ASSERT_EQ(recorded.status, 200) << recorded.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("caisses/ca").value("total_transactions"), Value(-25000));
    EXPECT_EQ(get("depenses/d1", tokenA).status, 200);
    EXPECT_EQ(paths(query(shopQuery("depenses", "sa"), tokenA)), QStringList{"depenses/d1"});
    // A cancellation is the shop's own till's too.
    EXPECT_EQ(merge("depenses/d1", Map{{"annulee", true}}, tokenA).status, 200);

    // Another enterprise's till neither reads, lists, changes nor writes under the shop.
    EXPECT_EQ(get("depenses/d1", tokenB).status, 403);
    EXPECT_EQ(query(shopQuery("depenses", "sa"), tokenB).status, 403);
    EXPECT_EQ(merge("depenses/d1", Map{{"annulee", false}}, tokenB).status, 403);
    EXPECT_EQ(commit(expenseBatch("d2", "sa", "cb"), tokenB).status, 403);
    EXPECT_FALSE(await(Database(db).doc("depenses/d2").get()).exists());
    EXPECT_TRUE(stored("depenses/d1").value("annulee").toBool());
    // Its own shop's expenses are its own.
    EXPECT_EQ(commit(expenseBatch("d3", "sb", "cb"), tokenB).status, 200);
    EXPECT_EQ(paths(query(shopQuery("depenses", "sb"), tokenB)), QStringList{"depenses/d3"});
}

TEST_P(DepenseSharedTest, ExpenseTypesAreTheShopsEnterprises) {
    const Map type = Map{{"nom", "Autre"}, {"boutique", Map{{"id", "sa"}}}, {"search_terme", Array{"a"}}};
    ASSERT_EQ(commit({Write{Write::Kind::Set, "type_mouvement_cash/sa_autre", type, {}}}, tokenA).status, 200);
    EXPECT_EQ(paths(query(shopQuery("type_mouvement_cash", "sa"), tokenA)), QStringList{"type_mouvement_cash/sa_autre"});
    EXPECT_EQ(get("type_mouvement_cash/sa_autre", tokenB).status, 403);
    EXPECT_EQ(query(shopQuery("type_mouvement_cash", "sa"), tokenB).status, 403);
    EXPECT_EQ(merge("type_mouvement_cash/sa_autre", Map{{"nom", "Loyer"}}, tokenB).status, 403);
    EXPECT_EQ(stored("type_mouvement_cash/sa_autre").value("nom"), Value("Autre"));
}

TEST_P(DepenseSharedTest, AReceiptLiesUnderItsShopForItsEnterpriseOnly) {
    const auto a = device(tokenA);
    const auto b = device(tokenB);
    const QByteArray photo("\xff\xd8 receipt", 10);
    await(a->putBytes("depenses/sa/d1.jpg", photo, "image/jpeg"));
    platform::HttpRequest download;
    download.url = QUrl(await(a->downloadUrl("depenses/sa/d1.jpg")));
    EXPECT_EQ(await(http.send(download)).body, photo) << "the address carries the receipt's own token";
    for (const char* theirs : {"depenses/sa/d1.jpg", "depenses/sa/d2.jpg"}) {
        SCOPED_TRACE(theirs);
        EXPECT_EQ(storageCodeOf(b->putBytes(theirs, "B's", "image/jpeg")), "permission-denied");
    }
    EXPECT_EQ(storageCodeOf(b->metadata("depenses/sa/d1.jpg")), "permission-denied");
    EXPECT_EQ(storageCodeOf(b->downloadUrl("depenses/sa/d1.jpg")), "permission-denied");
    EXPECT_EQ(storageCodeOf(b->remove("depenses/sa/d1.jpg")), "permission-denied");
    EXPECT_EQ(await(a->metadata("depenses/sa/d1.jpg")).size, photo.size());
    // "misc" is no shop's folder, and a receipt lies in one.
    for (const char* nowhere : {"depenses/misc/d1.jpg", "depenses/d1.jpg", "depenses/sx/d1.jpg"}) {
        SCOPED_TRACE(nowhere);
        EXPECT_EQ(storageCodeOf(a->putBytes(nowhere, photo, "image/jpeg")), "permission-denied");
    }
    await(b->putBytes("depenses/sb/d3.jpg", photo, "image/jpeg"));
    EXPECT_EQ(storageCodeOf(a->metadata("depenses/sb/d3.jpg")), "permission-denied");
}

INSTANTIATE_TEST_SUITE_P(Engines, DepenseSharedTest, ::testing::ValuesIn(testEngines()), engineName);
