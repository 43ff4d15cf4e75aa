// Shop-to-shop transfers on the shared server: read and written by the devices of the sending
// shop's enterprise only, between two of its shops, with the right to move stock, on both
// engines.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

class TransfertBoutiqueSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        seed("transferts_boutiques/ta", transfer("A", "sa", "sa2", "en_attente"));
        seed("transferts_boutiques/tb", transfer("B", "sb", "sb2", "en_attente"));
    }
    static Map transfer(const QString& entreprise, const QString& src, const QString& dest, const QString& status) {
        return Map{{"boutiqueSrc", Map{{"id", src}, {"entreprise", entrepriseOf(entreprise)}}},
                   {"boutiqueDest", Map{{"id", dest}}},
                   {"status", status},
                   {"date", Value(QDateTime(QDate(2026, 1, 15), QTime(9, 0)))}};
    }
    // The product list's indicator query of the receiving side.
    static QuerySpec pending(const QString& entreprise, const QString& dest) {
        QuerySpec q;
        q.collectionPath = "transferts_boutiques";
        q.filters.push_back(Filter{"boutiqueSrc.entreprise.id", Filter::Op::Eq, Value(entreprise)});
        q.filters.push_back(Filter{"boutiqueDest.id", Filter::Op::Eq, Value(dest)});
        q.filters.push_back(Filter{"status", Filter::Op::Eq, Value("en_attente")});
        q.orderBy.push_back(OrderBy{"date", true});
        return q;
    }
};

}  // namespace

TEST_P(TransfertBoutiqueSharedTest, AnEnterpriseReadsItsOwnPendingTransfersOnly) {
    EXPECT_EQ(paths(query(pending("A", "sa2"), tokenA)), QStringList{"transferts_boutiques/ta"});
    EXPECT_EQ(get("transferts_boutiques/ta", tokenA).status, 200);
    // Another enterprise's device is refused both the query naming A and the document.
    EXPECT_EQ(query(pending("A", "sa2"), tokenB).status, 403);
    EXPECT_EQ(get("transferts_boutiques/ta", tokenB).status, 403);
    EXPECT_EQ(paths(query(pending("B", "sb2"), tokenB)), QStringList{"transferts_boutiques/tb"});
}

TEST_P(TransfertBoutiqueSharedTest, ItsEnterpriseWritesTransfersBetweenItsOwnShopsWithTheRight) {
    seed("boutiques/sa2", Map{{"nom", "Boutique A2"}, {"entreprise", entrepriseOf("A")}});
    const Answer created =
        commit({Write{Write::Kind::Set, "transferts_boutiques/tn", transfer("A", "sa", "sa2", "en_attente"), {}}}, tokenA);
    ASSERT_EQ(created.status, 200) << created.body.value("message").toString().toStdString();
    const Answer confirmed = merge("transferts_boutiques/tn", Map{{"status", "confirme"}, {"stock_applied", true}}, tokenA);
    EXPECT_EQ(confirmed.status, 200) << confirmed.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("transferts_boutiques/tn").value("status"), Value("confirme"));

    // To a shop of another enterprise, or to none, refused.
    for (const QString& dest : {QStringLiteral("sb"), QStringLiteral("nowhere")})
        EXPECT_EQ(commit({Write{Write::Kind::Set, "transferts_boutiques/tx", transfer("A", "sa", dest, "en_attente"), {}}}, tokenA).status,
                  403)
            << dest.toStdString();
    EXPECT_EQ(merge("transferts_boutiques/ta", Map{{"boutiqueDest", Map{{"id", "sb"}}}}, tokenA).status, 403);
    // Another enterprise's device writes none of A's; and no transfer is ever deleted.
    EXPECT_EQ(merge("transferts_boutiques/ta", Map{{"status", "annule"}}, tokenB).status, 403);
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "transferts_boutiques/ta", {}, {}}}, tokenA).status, 403);
    EXPECT_EQ(stored("transferts_boutiques/ta").value("status"), Value("en_attente"));

    // A user of A without the right to move stock between places.
    seed("roles/vendeur", Map{{"nom", "Vendeur"}, {"permissions", names({"voirInventaire"})}, {"entreprise", entrepriseOf("A")}});
    const platform::AuthUser seller = makeUser("seller@dorvik.test", "secret-s", "A", Map{{"code", "5555"}, {"role", "Vendeur"}, {"status", true}});
    const QString token = tokenFor(seller);
    EXPECT_EQ(merge("transferts_boutiques/ta", Map{{"status", "rejete"}}, token).status, 403);
    EXPECT_EQ(commit({Write{Write::Kind::Set, "transferts_boutiques/ty", transfer("A", "sa", "sa2", "en_attente"), {}}}, token).status,
              403);
    EXPECT_EQ(stored("transferts_boutiques/ta").value("status"), Value("en_attente"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TransfertBoutiqueSharedTest, ::testing::ValuesIn(testEngines()), engineName);
