// A currency archive's credit rows on the shared server: a payment on an archived order is its
// shop's enterprise's, and no other's, on both engines; so are its customers' rows.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

class CurrencyArchiveSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        seed("currency_change_archives/xa", Map{{"boutique_id", "sa"}, {"ancienne_devise", "GNF"}, {"nouvelle_devise", "XOF"}});
        seed("currency_change_archives/xa/ventes_credit/o1",
             Map{{"commande_id", "o1"}, {"credit", 5000}, {"montant_payer", 0}, {"snapshot", Map{{"credit", 5000}}}});
        seed("currency_change_archives/xa/clients_credit/c1",
             Map{{"client_id", "c1"}, {"bon_achat", 1500}, {"solde_compte", 0}, {"snapshot", Map{{"nom", "Awa"}}}});
    }
    // The archive payment's merge-set of its row.
    Answer pay(const QString& archive, const QString& token) {
        const Map row{{"commande_id", "o1"}, {"credit", 3000}, {"montant_payer", 2000}, {"snapshot", Map{{"credit", 3000}}}};
        return commit({Write{Write::Kind::Set, "currency_change_archives/" + archive + "/ventes_credit/o1", row,
                             SetOptions{true, std::nullopt}}},
                      token);
    }
};

}  // namespace

TEST_P(CurrencyArchiveSharedTest, AnArchivedPaymentIsAcceptedForItsEnterpriseAndRefusedForAnother) {
    EXPECT_EQ(pay("xa", tokenB).status, 403);
    EXPECT_EQ(get("currency_change_archives/xa/ventes_credit/o1", tokenB).status, 403);
    EXPECT_EQ(stored("currency_change_archives/xa/ventes_credit/o1").value("credit"), Value(5000));

    const Answer paid = pay("xa", tokenA);
    ASSERT_EQ(paid.status, 200) << paid.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("currency_change_archives/xa/ventes_credit/o1").value("credit"), Value(3000));
    EXPECT_EQ(get("currency_change_archives/xa/ventes_credit/o1", tokenA).status, 200);
    // An archive that does not exist is nobody's.
    EXPECT_EQ(pay("nowhere", tokenA).status, 403);
}

TEST_P(CurrencyArchiveSharedTest, AnArchivesCustomersAreReadByItsEnterpriseOnly) {
    // The customer page reads the whole subcollection.
    QuerySpec q;
    q.collectionPath = "currency_change_archives/xa/clients_credit";
    const Answer mine = query(q, tokenA);
    ASSERT_EQ(mine.status, 200) << mine.error().toStdString();
    EXPECT_EQ(paths(mine), QStringList{"currency_change_archives/xa/clients_credit/c1"});
    EXPECT_EQ(query(q, tokenB).status, 403);
    EXPECT_EQ(get("currency_change_archives/xa/clients_credit/c1", tokenB).status, 403);
}

INSTANTIATE_TEST_SUITE_P(Engines, CurrencyArchiveSharedTest, ::testing::ValuesIn(testEngines()), engineName);
