// A currency archive's credit rows on the shared server: a payment on an archived order is its
// shop's enterprise's, and no other's, on both engines; so are its customers' rows.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

// Holds one archive, xa, which names its shop in boutique_id. The rows seeded beneath it carry no
// shop of their own, so the right to read or write them has to come from the archive document
// above them.
class CurrencyArchiveSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        seed("currency_change_archives/xa", Map{{"boutique_id", "sa"}, {"ancienne_devise", "GNF"}, {"nouvelle_devise", "XOF"}});
        seed("currency_change_archives/xa/ventes_credit/o1",
             Map{{"commande_id", "o1"}, {"credit", 5000}, {"montant_payer", 0}, {"snapshot", Map{{"credit", 5000}}}});
        // The id c1 is used again by the test that zeroes balances: its live customer c1 matches
        // this row, while c2 has none.
        seed("currency_change_archives/xa/clients_credit/c1",
             Map{{"client_id", "c1"}, {"bon_achat", 1500}, {"solde_compte", 0}, {"snapshot", Map{{"nom", "Awa"}}}});
    }
    // The archive payment's merge-set of its row.
    Answer pay(const QString& archive, const QString& token) {
        // The payment of 2000 is already worked out in the row: 5000 - 2000 leaves a credit of
        // 3000, repeated in the snapshot. These are absolute values, so paying twice stores the
        // same row.
        const Map row{{"commande_id", "o1"}, {"credit", 3000}, {"montant_payer", 2000}, {"snapshot", Map{{"credit", 3000}}}};
        // The archive id is a parameter so that the same row can be aimed at an archive that was
        // not seeded. The row id stays o1.
        return commit({Write{Write::Kind::Set, "currency_change_archives/" + archive + "/ventes_credit/o1", row,
                             SetOptions{true, std::nullopt}}},
                      token);
    }
};

}  // namespace

TEST_P(CurrencyArchiveSharedTest, AnArchivedPaymentIsAcceptedForItsEnterpriseAndRefusedForAnother) {
    // The refusals come before the accepted payment, while the credit is still 5000; a payment by
    // B that got through would show as 3000.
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
    // The query has no filter naming a shop. The archive id in the collection path is all that
    // ties it to an enterprise.
    q.collectionPath = "currency_change_archives/xa/clients_credit";
    const Answer mine = query(q, tokenA);
    ASSERT_EQ(mine.status, 200) << mine.error().toStdString();
    EXPECT_EQ(paths(mine), QStringList{"currency_change_archives/xa/clients_credit/c1"});
    EXPECT_EQ(query(q, tokenB).status, 403);
    EXPECT_EQ(get("currency_change_archives/xa/clients_credit/c1", tokenB).status, 403);
}

TEST_P(CurrencyArchiveSharedTest, AnArchivesSessionAndExpenseRowsAreJudgedAsTheArchivesNotAsLiveOnes) {
    // Merge-sets like the one in pay(), made one at a time so that rows of different
    // subcollections can share a commit.
    const auto row = [](const QString& path, const Map& data) {
        return Write{Write::Kind::Set, path, data, SetOptions{true, std::nullopt}};
    };
    // A session row names no open session of the writer and an expense row no cash entry: the
    // archive's right decides.
    const Answer written = commit({row("currency_change_archives/xa/caisses/s1",
                                       Map{{"caisse_id", "s1"}, {"initialAmount", 50000}, {"closedAt", Value()}, {"devise", "GNF"}}),
                                   row("currency_change_archives/xa/depenses/d1",
                                       Map{{"depense_id", "d1"}, {"montant", 10000}, {"devise", "GNF"}})},
                                  tokenA);
    ASSERT_EQ(written.status, 200) << written.body.value("message").toString().toStdString();
    EXPECT_EQ(get("currency_change_archives/xa/caisses/s1", tokenA).status, 200);
    EXPECT_EQ(get("currency_change_archives/xa/depenses/d1", tokenA).status, 200);
    EXPECT_EQ(get("currency_change_archives/xa/caisses/s1", tokenB).status, 403);
    // A new id is used, so this tests B creating a row; the line above tests B reading one.
    EXPECT_EQ(commit({row("currency_change_archives/xa/depenses/d2", Map{{"depense_id", "d2"}, {"montant", 1}})}, tokenB).status, 403);
    // Sent with the token that has just written the row, so the refusal concerns the deletion and
    // not the enterprise.
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "currency_change_archives/xa/depenses/d1", {}, {}}}, tokenA).status, 403)
        << "archives are never deleted";
}

TEST_P(CurrencyArchiveSharedTest, OnlyAShopsEditorArchivesItAndACashierOnlyPaysItsCredit) {
    // The cashier belongs to enterprise A and to shop sa, the archive's own shop. What separates
    // his answers from those of tokenA is therefore his role.
    const platform::AuthUser cashier =
        makeUser("cashier@dorvik.test", "secret", "A", Map{{"code", "3333"}, {"role", "Caissier"}, {"status", true}, {"boutique", Map{{"id", "sa"}}}});
    const QString token = tokenFor(cashier);
    // Three writes outside the payment are tried: the archive itself, a session row under it, and
    // the start of a new archive xb.
    EXPECT_EQ(merge("currency_change_archives/xa", Map{{"status", "completed"}}, token).status, 403);
    EXPECT_EQ(merge("currency_change_archives/xa/caisses/s9", Map{{"caisse_id", "s9"}}, token).status, 403);
    EXPECT_EQ(merge("currency_change_archives/xb", Map{{"boutique_id", "sa"}, {"status", "archiving"}}, token).status, 403);
    const Answer paid = pay("xa", token);
    EXPECT_EQ(paid.status, 200) << paid.body.value("message").toString().toStdString();
    // Aimed at the row whose payment was just accepted, so it is the field devise that is refused
    // and not the document.
    EXPECT_EQ(merge("currency_change_archives/xa/ventes_credit/o1", Map{{"devise", "USD"}}, token).status, 403)
        << "the payment's fields only";
    // The same merge was refused to the cashier above. Its success here shows that the data was
    // acceptable, and that xb was not created by the refused attempt.
    const Answer mine = merge("currency_change_archives/xb", Map{{"boutique_id", "sa"}, {"status", "archiving"}}, tokenA);
    EXPECT_EQ(mine.status, 200) << mine.body.value("message").toString().toStdString();
}

TEST_P(CurrencyArchiveSharedTest, ABalanceIsZeroedWithoutMovementOnlyUnderTheMarkOfAnArchiveHoldingItsRow) {
    // Both customers belong to shop sa and have a balance to lose; the seeded archive has a row
    // for c1 and none for c2.
    seed("clients/c1", Map{{"nom", "Awa"}, {"boutique", shopOf("sa")}, {"solde_compte", 1200}, {"carte_reduction", 1500}});
    seed("clients/c2", Map{{"nom", "Binta"}, {"boutique", shopOf("sa")}, {"solde_compte", 900}, {"carte_reduction", 0}});
    // Zeroes both balances and, in the same merge, names the archive that justifies it. The
    // archive id is the part the cases vary, along with the customer.
    const auto neutralise = [&](const QString& id, const QString& archive) {
        return merge("clients/" + id, Map{{"solde_compte", 0}, {"carte_reduction", 0}, {"solde_compte_archive", 1200},
                                          {"currency_archive_id", archive}, {"devise_archive", "GNF"}},
                     tokenA);
    };
    const Answer archived = neutralise("c1", "xa");
    EXPECT_EQ(archived.status, 200) << archived.body.value("message").toString().toStdString();
    EXPECT_EQ(neutralise("c2", "xa").status, 403) << "the archive holds no row of his";
    EXPECT_EQ(neutralise("c2", "nowhere").status, 403);
    // Checked after both refused attempts: 900 is the seeded balance, so neither of them was
    // partly applied.
    EXPECT_EQ(stored("clients/c2").value("solde_compte"), Value(900));
}

INSTANTIATE_TEST_SUITE_P(Engines, CurrencyArchiveSharedTest, ::testing::ValuesIn(testEngines()), engineName);
