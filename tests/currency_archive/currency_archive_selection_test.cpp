/*
 * Tests how the documents to archive are chosen, and how rows of earlier archives are carried into
 * a new one. The selection reads a shop's orders page by page and surveys what each document still
 * needs, a row, a mark or both, which depends on the archive being resumed, if there is one.
 * Inherited rows come from earlier archives that at least started, one per id with the newest
 * winning, and their amounts join the summary of the live documents. Several tests then run the
 * full service to see that preview, copy and work count agree with that choice.
 */
#include "currency_archive_fixture.h"

#include "cash/currency_archive_keys.h"
#include "currency_archive/currency_archive_job.h"
#include "currency_archive/currency_archive_selection.h"
#include "currency_archive/currency_archive_totals.h"

namespace {

namespace K = CurrencyArchiveKeys;
using docdb::Map;
using docdb::Value;

class CurrencyArchiveSelectionTest : public CurrencyArchiveFixture {
protected:
    CurrencyArchiveSelection selection{world.db(), world.guard()};
    int queryReads() const { return world.faulty->calls(docdb::FaultyClient::Kind::QueryRead); }
    // Joins the pages handed to the callback into one list, in the order read. The callback
    // captures the list by reference, which holds because `await` finishes the whole walk before
    // the function returns.
    std::vector<docdb::DocumentSnapshot> commandes(const QString& shop, std::optional<QString> forArchiveId) {
        std::vector<docdb::DocumentSnapshot> out;
        await(selection.forEachCommande(shop, forArchiveId, [&](const std::vector<docdb::DocumentSnapshot>& docs) -> QCoro::Task<void> {
            out.insert(out.end(), docs.begin(), docs.end());
            co_return;
        }));
        return out;
    }
    // An empty status writes no status field at all, which is a different case from a stored empty
    // text. The age sets which archive counts as the newest.
    void archiveDoc(const QString& id, const QString& status, int minutesAgo) {
        Map m{{"boutique_id", "B1"}, {"ancienne_devise", "USD"}, {"nouvelle_devise", "GNF"},
              {"created_at", docdb::Timestamp::fromDateTime(world.clock.now().addSecs(-60 * minutesAgo))}};
        if (!status.isEmpty()) m.insert("status", status);
        set("currency_change_archives/" + id, m);
    }
};

TEST_F(CurrencyArchiveSelectionTest, OrdersMarkedByAnotherArchiveAreLeftOutAndFullPagesAskForOneMore) {
    // A page holds 500 orders. The two kinds are queried apart, so the sales fill one page exactly
    // and need a second read to learn that there are no more, while the 499 pro-formas end on a
    // short page: 2 + 1 = 3.
    for (int i = 0; i < 500; ++i) order(QStringLiteral("s%1").arg(i), 0, Value(), false, i);
    for (int i = 0; i < 499; ++i) order(QStringLiteral("p%1").arg(i), 0, Value(), true, i);
    world.faulty->resetCalls();
    EXPECT_EQ(commandes("B1", std::nullopt).size(), 999u);
    EXPECT_EQ(queryReads(), 3) << "500 sales: a second, empty page; 499 pro-formas: one page";

    set("commandes/s0", [&] {
        Map m = data("commandes/s0");
        m.insert(K::currencyArchiveId, "older");
        return m;
    }());
    // s0 was the newest sale; marked by another archive, it drops out and s1 moves to the front.
    const auto fresh = commandes("B1", std::nullopt);
    EXPECT_EQ(fresh.size(), 998u);
    EXPECT_EQ(fresh.front().id(), "s1") << "sales newest first";
    EXPECT_EQ(commandes("B1", QStringLiteral("older")).size(), 999u) << "the resumed archive's own";
    // An empty shop id selects nothing, and does not widen the query to all shops.
    EXPECT_TRUE(commandes("", std::nullopt).empty());
}

TEST_F(CurrencyArchiveSelectionTest, CustomersAndExpensesAreTakenForWhatTheyHoldOrForTheArchiveBeingResumed) {
    // The order names a customer without a document: his debt can be counted, but there is no live
    // document to archive or mark.
    order("c1", 2500, client("ghost"));
    // k1 holds nothing. k2 holds nothing either, but bears the mark of a1, whose job may be what
    // emptied him.
    customer("k1", 0, 0);
    set("clients/k2", Map{{"nom", "Marquée"}, {"boutique", Map{{"id", "B1"}}}, {"carte_reduction", 0}, {"solde_compte", 0},
                          {K::currencyArchiveId, "a1"}});
    expense("d1", 1000, true);
    set("depenses/d2", Map{{"montant", 500}, {"boutique", Map{{"id", "B1"}}}, {"annulee", true}, {K::currencyArchiveId, "a1"}});

    const ArchiveSurvey fresh = await(selection.survey("B1", std::nullopt));
    EXPECT_TRUE(fresh.docs.clients.isEmpty()) << "nothing held, and the unpaid order's customer has no document";
    EXPECT_TRUE(fresh.docs.depenses.isEmpty());
    // Two flags joined: an order new to the archive needs its row written and its live document
    // marked.
    EXPECT_EQ(fresh.docs.commandes.value("c1"), kNeedsRow | kNeedsMark);
    const CurrencyArchiveSummary& s = fresh.summary;
    EXPECT_EQ(s.clientsCreditCount, 1) << "the missing customer still counts in the credit figures";
    EXPECT_EQ(s.totalClientOrderCredit, 2500);

    // Resuming a1 turns the same documents around: k2 and d2 come in by their mark, though their
    // amounts or state alone would leave them out.
    const ArchiveSurvey resumed = await(selection.survey("B1", QStringLiteral("a1")));
    EXPECT_EQ(resumed.docs.clients.keys(), QList<QString>{"k2"});
    EXPECT_EQ(resumed.docs.clients.value("k2"), kNeedsRow) << "its mark is already made";
    EXPECT_EQ(resumed.docs.depenses.keys(), QList<QString>{"d2"}) << "cancelled by the archive being resumed";
}

TEST_F(CurrencyArchiveSelectionTest, InheritedTotalsTakeEachRowOnceFromArchivesThatStarted) {
    archiveDoc("old", "completed", 30);
    archiveDoc("newer", "failed", 20);
    archiveDoc("draft", "pending", 10);
    archiveDoc("bare", "", 5);
    // The same row goes into both started archives, so adding without regard to the id would give
    // a voucher total of 600.
    const Map row{{"client_id", "k1"}, {"bon_achat", 300}, {"solde_compte", -100}, {"devise", "USD"}};
    set("currency_change_archives/old/clients_credit/k1", row);
    set("currency_change_archives/newer/clients_credit/k1", row);
    set("currency_change_archives/newer/ventes_credit/c1",
        Map{{"commande_id", "c1"}, {"credit", 900}, {"client", Map{{"id", "k7"}}}, {"devise", "USD"}});
    set("currency_change_archives/draft/depenses/d1", Map{{"depense_id", "d1"}, {"montant", 5000}});
    set("currency_change_archives/bare/caisses/s1", Map{{"caisse_id", "s1"}, {"initialAmount", 5000}});

    const auto inherited = await(CurrencyArchiveTotals::loadInheritedRows(world.db(), world.guard(), "B1"));
    ASSERT_TRUE(inherited);
    EXPECT_EQ(inherited->rows[1].size(), 1);
    EXPECT_TRUE(inherited->rows[2].isEmpty() && inherited->rows[3].isEmpty()) << "pending or status-less archives hand nothing on";
    // k1's customer row and c1's sales row; the copy of k1 in the other archive adds none.
    EXPECT_EQ(inherited->rowCount(), 2);
    // k1 by his own row and k7 through the 900 left unpaid on c1, although k7 has no customer row.
    EXPECT_EQ(inherited->summary.clientsCreditCount, 2);
    EXPECT_EQ(inherited->summary.clientsWithOrderCreditCount, 1);
    EXPECT_EQ(inherited->summary.totalBonAchat, 300);
    EXPECT_EQ(inherited->summary.totalSoldeCompte, -100);

    customer("k1", 0, 800);
    const CurrencyArchiveSummary preview = await(CurrencyChangeArchiveService(sources()).preview(shop()));
    // 2 inherited customers and the live k1 make 3, and the balance is -100 + 800 = 700. The
    // summary adds the two sources without matching their ids.
    EXPECT_EQ(preview.clientsCreditCount, 3) << "the live customer counts again beside his inherited row";
    EXPECT_EQ(preview.totalSoldeCompte, 700);
}

TEST_F(CurrencyArchiveSelectionTest, ACustomerArchivedBeforeGetsTheNewRowOverTheInheritedCopy) {
    archiveDoc("old", "completed", 30);
    set("currency_change_archives/old/clients_credit/k1",
        Map{{"client_id", "k1"}, {"bon_achat", 300}, {"solde_compte", 0}, {"devise", "USD"}, {"ancien", true}});
    customer("k1", 0, 800);
    CurrencyChangeArchiveService service(sources());
    const QString id = changeToEuro(service);
    const Map row = data("currency_change_archives/" + id + "/clients_credit/k1");
    // The inherited row is copied first and the live one merged over it: 800 and GNF replace 0 and
    // USD, while fields the new row lacks stay. In the reverse order the old amounts would win.
    EXPECT_EQ(row.value(K::soldeCompte), Value(800));
    EXPECT_EQ(row.value(K::devise), Value("GNF"));
    EXPECT_EQ(row.value(K::inheritedFromArchive), Value(true)) << "kept by the merge";
    EXPECT_EQ(row.value("ancien"), Value(true));
    // The inherited copy takes one unit, having no live document to mark; the customer takes two,
    // row and mark; with the 3 fixed units that makes 6.
    EXPECT_EQ(field("currency_change_archives/" + id, K::workUnitsTotal), Value(1 + 2 * 1 + 3));
}

TEST_F(CurrencyArchiveSelectionTest, AnInheritedRowWithoutItsIdIsNeitherCopiedNorCounted) {
    archiveDoc("old", "completed", 30);
    set("currency_change_archives/old/ventes_credit/c1", Map{{"commande_id", "c1"}, {"credit", 1}});
    set("currency_change_archives/old/ventes_credit/x", Map{{"credit", 2}});
    set("currency_change_archives/old/ventes_credit/y", Map{{"commande_id", ""}, {"credit", 4}});
    CurrencyChangeArchiveService service(sources());
    const QString archive = "currency_change_archives/" + changeToEuro(service);
    EXPECT_EQ(count(archive + "/ventes_credit"), 1);
    EXPECT_EQ(field(archive + "/ventes_credit/c1", K::inheritedFromArchive), Value(true));
    EXPECT_EQ(field(archive, K::workUnitsTotal), Value(1 + 3));
    // A total of 1 shows that the other two stay out of the sum as well as out of the copy;
    // counting them would give 7.
    EXPECT_EQ(CurrencyArchiveSummary::fromJson(data(archive).value(K::summary).toMap()).totalCreditVentes, 1);
}

// The rows are read again when copied: each id keeps the place it was first met at and takes
// the newest archive's row, read from that archive.
TEST_F(CurrencyArchiveSelectionTest, AnInheritedIdTakesTheNewestArchivesRowAtThePlaceItWasFirstMet) {
    archiveDoc("old", "completed", 30);
    archiveDoc("newer", "completed", 20);
    set("currency_change_archives/old/ventes_credit/c1", Map{{"commande_id", "c1"}, {"credit", 100}, {"from", "old"}});
    set("currency_change_archives/old/ventes_credit/c2", Map{{"commande_id", "c2"}, {"credit", 200}, {"from", "old"}});
    set("currency_change_archives/newer/ventes_credit/c1", Map{{"commande_id", "c1"}, {"credit", 900}, {"from", "newer"}});
    set("currency_change_archives/newer/ventes_credit/c0", Map{{"commande_id", "c0"}, {"credit", 5}, {"from", "newer"}});
    CurrencyChangeArchiveService service(sources());
    // c1 counts once, at the newer archive's 900 and not at 100 or 1000, c2 comes from the old
    // archive and c0 from the newer: 1105.
    EXPECT_EQ(await(service.preview(shop())).totalCreditVentes, 900 + 200 + 5);
    const QString archive = "currency_change_archives/" + changeToEuro(service);
    // The marker field shows that the whole row came from the newer archive, not just its credit.
    EXPECT_EQ(field(archive + "/ventes_credit/c1", "from"), Value("newer"));
    EXPECT_EQ(field(archive + "/ventes_credit/c1", K::credit), Value(900));
    EXPECT_EQ(field(archive + "/ventes_credit/c2", "from"), Value("old"));
    EXPECT_EQ(count(archive + "/ventes_credit"), 3);
    // The three rows fit in one slice, whose tag carries the collection's name and a number from
    // 0. There is nothing live to archive, so only the final write follows.
    EXPECT_EQ(tags, (std::vector<QString>{"currencyArchive.inherit_previous.ventes_credit.0", "currencyArchive.finalize"}));
}

}  // namespace
