/*
 * Drives the currency-change job end to end against an in-memory shop and checks what it leaves in
 * the archive, in the live documents and in the shop itself. A change first writes rows that keep
 * each document as it was, then marks the live documents, and updates the shop's currency last, so
 * a failure on the way leaves the old currency in force. The tests name one write by its tag in
 * `failing`, expect the change to throw, then clear the list and run the change again. `tags` and
 * `progress` gather over a whole test, so they are cleared before a resume whose own writes are to
 * be checked.
 */
#include "currency_archive_fixture.h"

#include "cash/currency_archive_keys.h"

#include <algorithm>

namespace {

namespace K = CurrencyArchiveKeys;
using docdb::Map;
using docdb::Value;

// Adds to the fixture a shop whose documents cover the selection rules, and readers for the
// phases, the write tags and the stored pending archive id.
class CurrencyArchiveJobTest : public CurrencyArchiveFixture {
protected:
    // Orders with and without credit, a pro-forma, customers with a voucher, a negative balance
    // and unpaid credit (one of another shop), an expense and a cancelled one, an open and a
    // closed cash session.
    void fillShop() {
        order("c1", 5000, client("k1"), false, 1);
        order("c2", 0, client("k1"), false, 2);
        order("c3", 0, Value(), true, 3);
        order("c4", 3000, client("k2"), false, 4);
        // This customer has no id, so the 2000 counts in the sales credit but can belong to no
        // customer: 10000 of sales credit against 8000 of customers' order credit.
        order("c5", 2000, Map{{"nom", "Sans id"}}, false, 5);
        customer("k1", 0, 0);
        // This customer belongs to another shop and is taken in only because c4 leaves 3000 unpaid
        // here; his balance of 400 then counts too.
        customer("k2", 0, 400, "B9");
        customer("k3", 1500, 0);
        customer("k4", 0, -700);
        customer("k5", 0, 0);
        expense("d1", 10000);
        expense("d2", 4000, true);
        session_("s1", 20260114, 50000);
        session_("s2", 20260113, 20000, Value("2026-01-13T19:00:00"), Value(80000));
    }
    // Folds only consecutive repeats into one, so a phase entered again after another would show
    // twice and break the comparison of the order.
    std::vector<QString> phasesReported() const {
        std::vector<QString> out;
        for (const auto& p : progress)
            if (out.empty() || out.back() != p.phase()) out.push_back(p.phase());
        return out;
    }
    // Matches by prefix, so "currencyArchive.snapshot" gathers the slices of every snapshot phase,
    // while a full phase name gathers that phase's alone.
    std::vector<QString> tagsOf(const QString& prefix) const {
        std::vector<QString> out;
        std::copy_if(tags.begin(), tags.end(), std::back_inserter(out), [&](const QString& t) { return t.startsWith(prefix); });
        return out;
    }
    QString pending() { return TestWorld::kv().read(LocalKeys::currencyArchivePending("B1")).toString(); }
};

TEST_F(CurrencyArchiveJobTest, APreviewCountsWhatTheChangeWouldArchiveAndTheJobArchivesNeutralisesAndAppliesIt) {
    fillShop();
    CurrencyChangeArchiveService service(sources());
    const CurrencyArchiveSummary summary = await(service.preview(shop()));
    // Worked from fillShop: c1, c4 and c5 owe 5000 + 3000 + 2000; the customers are k1 and k2 for
    // their unpaid orders, k3 for his voucher and k4 for his debt, with balances of 400 - 700 =
    // -300. The cancelled expense d2 is left out, but the closed session s2 counts with s1: 50000
    // + 20000.
    EXPECT_EQ(summary.toJson(), (Map{{"commandes_total_count", 5}, {"ventes_credit_count", 3}, {"total_credit_ventes", 10000},
                                     {"clients_credit_count", 4}, {"clients_with_order_credit_count", 2},
                                     {"total_client_order_credit", 8000}, {"total_bon_achat", 1500}, {"total_solde_compte", -300},
                                     {"depenses_count", 1}, {"total_depenses", 10000}, {"caisses_count", 2},
                                     {"total_caisses_initial", 70000}}));

    TestWorld::kv().write(LocalKeys::panier("u1"), Value(docdb::Array{Value("line")}));
    const QString id = changeToEuro(service);
    const QString archive = "currency_change_archives/" + id;
    // Waiting for the status, instead of reading it once, keeps the test from depending on that
    // write having landed when the id comes back.
    waitForField(archive, K::status, Value("completed"));
    EXPECT_EQ(CurrencyArchiveSummary::fromJson(data(archive).value(K::summary).toMap()), summary);
    // Twelve documents are taken: 5 orders, 4 customers, 1 expense and 2 sessions. Each costs one
    // unit for its row and one for its mark, and 3 units are fixed, the archive's header being one
    // of them.
    EXPECT_EQ(field(archive, K::workUnitsTotal), Value(2 * 12 + 3));
    waitForField(archive, K::progressCompleted, Value(27));
    EXPECT_FALSE(data(archive).contains(K::lastError));
    EXPECT_EQ(field(archive, K::boutiqueApplied), Value(true));

    // Every row, in the old currency, with the document as it was.
    EXPECT_EQ(count(archive + "/ventes_credit"), 5);
    // k5 holds nothing and owes nothing, so he gets neither a row nor, further down, a mark.
    EXPECT_EQ(count(archive + "/clients_credit"), 4);
    EXPECT_EQ(count(archive + "/depenses"), 1);
    EXPECT_EQ(count(archive + "/caisses"), 2);
    const Map row = data(archive + "/ventes_credit/c1");
    EXPECT_EQ(row.value(K::credit), Value(5000));
    EXPECT_EQ(row.value(K::devise), Value("GNF"));
    // The live order is trashed by now; the row still says false because it was taken before the
    // mark.
    EXPECT_EQ(row.value(K::snapshot).toMap().value("trashed"), Value(false));
    // The order credit is not a field of the customer given by fillShop: it is summed from his
    // unpaid orders, here c4 alone.
    EXPECT_EQ(data(archive + "/clients_credit/k2").value(K::orderCredit), Value(3000));
    EXPECT_TRUE(data(archive + "/caisses/s1").value(K::closedAt).isNull());

    // Every live document neutralised; the shop last.
    for (const QString c : {"c1", "c2", "c3", "c4", "c5"}) {
        EXPECT_EQ(field("commandes/" + c, "trashed"), Value(true)) << c.toStdString();
        EXPECT_EQ(field("commandes/" + c, K::currencyArchiveId), Value(id));
    }
    EXPECT_EQ(field("commandes/c1", "credit"), Value(0));
    EXPECT_EQ(field("commandes/c1", K::creditArchive), Value(5000));
    EXPECT_FALSE(data("commandes/c2").contains(K::creditArchive)) << "no credit, no credit mark";
    EXPECT_EQ(field("clients/k4", "solde_compte"), Value(0));
    // The mark sets the amount to zero and keeps the former value beside it, sign included, so a
    // debt is not turned into a credit.
    EXPECT_EQ(field("clients/k4", K::soldeCompteArchive), Value(-700));
    EXPECT_EQ(field("clients/k3", K::carteReductionArchive), Value(1500));
    EXPECT_FALSE(data("clients/k5").contains(K::currencyArchiveId));
    EXPECT_EQ(field("depenses/d1", "annulee"), Value(true));
    EXPECT_FALSE(data("depenses/d2").contains(K::currencyArchiveId));
    EXPECT_EQ(field("caisses/s1", K::closingAmount), Value(50000)) << "closed on what it opened with";
    EXPECT_FALSE(field("caisses/s1", K::closedAt).isNull());
    // A session already closed keeps its own closing time and amount; only an open one is closed
    // by the job.
    EXPECT_EQ(field("caisses/s2", K::closedAt), Value("2026-01-13T19:00:00"));
    EXPECT_EQ(field("caisses/s2", K::closingAmount), Value(80000));
    EXPECT_EQ(field("boutiques/B1", "devise"), Value("EUR"));

    // All the snapshot phases come before the first apply phase. Mixing them would let a live
    // document be neutralised while other rows are still to be read.
    EXPECT_EQ(phasesReported(), (std::vector<QString>{"loading", "snapshot_orders", "snapshot_clients", "snapshot_expenses",
                                                       "snapshot_caisses", "apply_orders", "apply_clients", "apply_expenses",
                                                       "apply_caisses", "finalize"}));
    EXPECT_EQ(progress.back().completed(), 27);
    EXPECT_EQ(progress.back().total(), 27);
    EXPECT_FALSE(TestWorld::kv().hasData(LocalKeys::currencyArchivePending("B1")));
    EXPECT_EQ(cleared, 1);
}

TEST_F(CurrencyArchiveJobTest, AShopWithNothingStillReportsEveryPhaseUpdatesTheShopAndCompletesInThreeUnits) {
    CurrencyChangeArchiveService service(sources());
    const QString id = changeToEuro(service);
    waitForField("currency_change_archives/" + id, K::status, Value("completed"));
    EXPECT_EQ(field("currency_change_archives/" + id, K::workUnitsTotal), Value(3));
    // An empty phase is still reported, so whoever follows the progress sees the same ten steps
    // whatever the shop holds.
    EXPECT_EQ(phasesReported().size(), 10u);
    // Phases without documents send no slice, which leaves the final write as the only tagged one.
    EXPECT_EQ(tags, (std::vector<QString>{"currencyArchive.finalize"}));
    EXPECT_EQ(field("boutiques/B1", "devise"), Value("EUR"));
}

TEST_F(CurrencyArchiveJobTest, OrdersAreWrittenInSlicesOfEightyAndAFailedSliceResumesWithoutWritingTwice) {
    // The padded numbers give ids of equal length, o000 to o160, and the last argument spreads the
    // order dates.
    for (int i = 0; i < 161; ++i) order(QStringLiteral("o%1").arg(i, 3, 10, QLatin1Char('0')), 0, Value(), false, i);
    // Slices are numbered from 0, so this refuses the second one: marks 1 to 80 land, 81 to 161 do
    // not.
    failing.insert("currencyArchive.apply_orders.1");
    CurrencyChangeArchiveService service(sources());
    EXPECT_THROW(changeToEuro(service), dorvik::Error);
    // 161 rows make slices of 80, 80 and 1.
    EXPECT_EQ(tagsOf("currencyArchive.snapshot_orders"),
              (std::vector<QString>{"currencyArchive.snapshot_orders.0", "currencyArchive.snapshot_orders.1",
                                    "currencyArchive.snapshot_orders.2"}));
    const QString id = pending();
    ASSERT_FALSE(id.isEmpty()) << "the failed archive is kept to resume";
    const QString archive = "currency_change_archives/" + id;
    waitForField(archive, K::status, Value("failed"));
    // The message names the phase and the slice, which is the write's tag without its prefix.
    EXPECT_EQ(field(archive, K::lastError), Value("Échec écriture Firestore (apply_orders.1)."));
    EXPECT_EQ(field(archive, K::workUnitsTotal), Value(2 * 161 + 3));
    // Header, 161 rows and the first 80 marks.
    EXPECT_EQ(field(archive, K::progressCompleted), Value(1 + 161 + 80));
    // The shop is updated only after every mark, so it still has its old currency here.
    EXPECT_EQ(field("boutiques/B1", "devise"), Value("GNF"));

    // The entry must go before the retry: slice numbers start again at 0 on a resume, so the
    // second slice of the remaining orders would bear the refused tag once more.
    failing.clear();
    tags.clear();
    progress.clear();
    EXPECT_EQ(changeToEuro(service), id) << "the pending key names the archive to resume";
    waitForField(archive, K::status, Value("completed"));
    EXPECT_TRUE(tagsOf("currencyArchive.snapshot").empty()) << "every row was already written";
    // 161 - 80 leaves 81 orders, hence one slice of 80 and one of 1.
    EXPECT_EQ(tagsOf("currencyArchive.apply_orders"),
              (std::vector<QString>{"currencyArchive.apply_orders.0", "currencyArchive.apply_orders.1"}))
        << "the 81 orders not yet marked";
    EXPECT_EQ(progress[1].completed(), 1 + 161 + 80) << "the progress goes on from where it stopped";
    // 2 * 161 + 3 = 325, the total set by the first run; the resume neither recounts it from the
    // orders left nor adds to it.
    EXPECT_EQ(progress.back().completed(), 325);
    EXPECT_EQ(count("currency_change_archives"), 1);
    EXPECT_FALSE(data(archive).contains(K::lastError));
    EXPECT_EQ(field("boutiques/B1", "devise"), Value("EUR"));
}

// Each phase reads its orders again page by page while its own marks take them out of the
// query: slices run on across the pages, and a resume marks exactly those left.
TEST_F(CurrencyArchiveJobTest, SlicesRunAcrossPagesAndAResumeAfterAFailureMidPageMarksOnlyTheRest) {
    // One order in three owes 100 to k1, and one in fifty is a pro-forma, so both kinds of order
    // have to be paged and sliced together.
    for (int i = 0; i < 1100; ++i)
        order(QStringLiteral("o%1").arg(i, 4, 10, QLatin1Char('0')), i % 3 == 0 ? 100 : 0, i % 3 == 0 ? Value(client("k1")) : Value(),
              i % 50 == 0, i);
    customer("k1", 0, 0);
    failing.insert("currencyArchive.apply_orders.7");  // orders 560 to 639: the second page's
    CurrencyChangeArchiveService service(sources());
    EXPECT_THROW(changeToEuro(service), dorvik::Error);
    const QString id = pending();
    const QString archive = "currency_change_archives/" + id;
    waitForField(archive, K::status, Value("failed"));
    // 13 full slices hold 1040 rows and the fourteenth the last 60. Starting a new slice at each
    // page would give more.
    EXPECT_EQ(tagsOf("currencyArchive.snapshot_orders").size(), 14u) << "1,100 rows in slices of 80";
    EXPECT_EQ(count(archive + "/ventes_credit"), 1100);
    // The header, 1100 order rows, k1's row, then slices 0 to 6 of the marks, 7 * 80 = 560.
    EXPECT_EQ(field(archive, K::progressCompleted), Value(1 + 1100 + 1 + 560));
    // The multiples of 3 from 0 to 1098 are 367 orders, so the sum must have run over every page.
    EXPECT_EQ(data(archive + "/clients_credit/k1").value(K::orderCredit), Value(367 * 100));

    failing.clear();
    tags.clear();
    EXPECT_EQ(changeToEuro(service), id);
    waitForField(archive, K::status, Value("completed"));
    EXPECT_TRUE(tagsOf("currencyArchive.snapshot").empty());
    // 6 * 80 + 60 = 540. An order skipped because the marks shift the pages would be missed here,
    // and caught by the query for untrashed orders below.
    EXPECT_EQ(tagsOf("currencyArchive.apply_orders").size(), 7u) << "the 540 orders not yet marked";
    EXPECT_EQ(tagsOf("currencyArchive.apply_clients").size(), 1u);
    EXPECT_EQ(await(world.db().collection("commandes").whereEqualTo("trashed", false).get()).size(), 0);
    // 1100 orders and one customer, two units each, plus the 3 fixed ones: 2205, reached across
    // both runs without counting a unit twice.
    EXPECT_EQ(field(archive, K::progressCompleted), Value(2 * 1101 + 3));
}

TEST_F(CurrencyArchiveJobTest, ARefusedShopUpdateLeavesTheArchiveFailedAndTheResumeWritesOnlyTheShopAndTheCompletion) {
    order("c1", 5000, client("k1"));
    // Rows and marks go through; only the last write, the one that carries the shop's new
    // currency, is refused.
    failing.insert("currencyArchive.finalize");
    CurrencyChangeArchiveService service(sources());
    EXPECT_THROW(changeToEuro(service), dorvik::Error);
    const QString archive = "currency_change_archives/" + pending();
    waitForField(archive, K::status, Value("failed"));
    EXPECT_EQ(field(archive, K::lastError), Value("Échec écriture Firestore (finalize)."));
    // This field tells a resume whether the shop was already updated, so it must not appear when
    // that write was refused.
    EXPECT_FALSE(data(archive).contains(K::boutiqueApplied));
    EXPECT_EQ(field("boutiques/B1", "devise"), Value("GNF")) << "the shop keeps its currency";

    failing.clear();
    tags.clear();
    // No archive id is given: the resume finds its archive through the pending key.
    changeToEuro(service);
    waitForField(archive, K::status, Value("completed"));
    EXPECT_EQ(tags, (std::vector<QString>{"currencyArchive.finalize"}));
    EXPECT_EQ(field("boutiques/B1", "devise"), Value("EUR"));
}

TEST_F(CurrencyArchiveJobTest, AResumeAfterTheShopUpdateWritesOnlyTheCompletion) {
    order("c1", 0);
    CurrencyChangeArchiveService service(sources());
    // A full run first, so that the rows, the marks and the applied flag are all in place.
    const QString id = changeToEuro(service);
    const QString archive = "currency_change_archives/" + id;
    waitForField(archive, K::status, Value("completed"));
    // As if the completion had not landed.
    set(archive, [&] {
        // Only the status is put back; the flag that the shop was updated stays true, and that is
        // what spares the second shop write.
        Map m = data(archive);
        m.insert(K::status, "applying");
        return m;
    }());
    tags.clear();
    progress.clear();
    // The id is passed explicitly because the completed run has removed the pending key.
    EXPECT_EQ(changeToEuro(service, id), id);
    waitForField(archive, K::status, Value("completed"));
    EXPECT_TRUE(tags.empty()) << "no slice and no shop write";
    EXPECT_EQ(progress.back().completed(), progress.back().total());
}

TEST_F(CurrencyArchiveJobTest, AResumeIdThatCannotBeResumedStartsANewArchiveThatThePendingKeyThenNames) {
    // Three ids that must be turned down: "other" leads to another currency, "done" is completed
    // and belongs to another shop, and "missing" has no document.
    CurrencyChangeArchiveService service(sources());
    set("currency_change_archives/other", Map{{"boutique_id", "B1"}, {"ancienne_devise", "GNF"}, {"nouvelle_devise", "USD"},
                                              {"status", "failed"}, {"created_at", docdb::Timestamp::fromDateTime(world.clock.now())}});
    set("currency_change_archives/done", Map{{"boutique_id", "B9"}, {"ancienne_devise", "GNF"}, {"nouvelle_devise", "EUR"},
                                             {"status", "completed"}});
    for (const QString resume : {"other", "done", "missing"}) {
        set("boutiques/B1", [&] {
            // The previous round left the shop in euros, so each round puts the old currency back
            // to have a change to make.
            Map m = data("boutiques/B1");
            m.insert("devise", "GNF");
            return m;
        }());
        const QString id = changeToEuro(service, resume);
        EXPECT_NE(id, resume) << resume.toStdString();
        EXPECT_TRUE(get("currency_change_archives/" + id).exists());
    }
    EXPECT_EQ(field("currency_change_archives/other", K::status), Value("failed")) << "left as it was";
}

TEST_F(CurrencyArchiveJobTest, ASecondClientFinishesTheFailedArchiveOfTheSameChangeInsteadOfStartingAnother) {
    order("c1", 5000, client("k1"));
    failing.insert("currencyArchive.apply_orders.0");
    CurrencyChangeArchiveService first(sources());
    EXPECT_THROW(changeToEuro(first), dorvik::Error);
    // The id is read now, since the key that holds it is removed below to play the other till.
    const QString id = pending();
    waitForField("currency_change_archives/" + id, K::status, Value("failed"));
    // The other till knows nothing of it.
    TestWorld::kv().remove(LocalKeys::currencyArchivePending("B1"));
    failing.clear();
    // A new service with no pending key can only find the archive among the stored ones, by its
    // shop and currencies.
    CurrencyChangeArchiveService second(sources());
    EXPECT_EQ(changeToEuro(second), id);
    EXPECT_EQ(count("currency_change_archives"), 1);
    // The row written before the failure is reused, not doubled.
    EXPECT_EQ(count("currency_change_archives/" + id + "/ventes_credit"), 1);
}

TEST_F(CurrencyArchiveJobTest, TheJobIsRefusedBeforeAnyReadWithoutAShopOrWithoutTheRight) {
    CurrencyChangeArchiveService service(sources());
    Boutique none;
    const Boutique b1 = shop();
    // The shop is obtained before the counters are reset, so that only reads made by the job
    // itself are counted.
    world.faulty->resetCalls();
    try {
        await(service.archiveAndApplyBoutiqueUpdate("GNF", none, Map{{"devise", "EUR"}}, "EUR", {}, std::nullopt));
        // Reached only when nothing was thrown; without it a job that accepted the call would pass
        // the test.
        ADD_FAILURE() << "no shop, no change";
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.detail(), "Boutique introuvable pour archivage devise.");
    }
    Utilisateur cashier = owner("Caissier");
    cashier.code = QStringLiteral("4821");
    session.setUser(cashier);
    try {
        await(service.archiveAndApplyBoutiqueUpdate("GNF", b1, Map{{"devise", "EUR"}}, "EUR", {}, std::nullopt));
        ADD_FAILURE() << "a cashier may not change the currency";
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.translationKey(), "access_denied");
    }
    // Compared before the archives are counted below, as that count is a read of its own.
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::QueryRead) + world.faulty->calls(docdb::FaultyClient::Kind::DocumentRead), 0);
    EXPECT_EQ(count("currency_change_archives"), 0);
}

TEST_F(CurrencyArchiveJobTest, AnAmountThatIsNotANumberFailsTheChangeBeforeAnArchiveExists) {
    set("commandes/bad", Map{{"boutique", Map{{"id", "B1"}}}, {"pro_format", false}, {"trashed", false}, {"credit", "5 000"},
                             {"date_commande", docdb::Timestamp::fromDateTime(world.clock.now())}});
    CurrencyChangeArchiveService service(sources());
    // The credit of this order is text with a space in it. Preview and change both refuse it
    // instead of taking it for 0, which would archive a false total.
    EXPECT_THROW(await(service.preview(shop())), dorvik::Error);
    EXPECT_THROW(changeToEuro(service), dorvik::Error);
    // The amounts are read before the header is written, so there is no half-made archive to
    // resume and no key to clean up.
    EXPECT_EQ(count("currency_change_archives"), 0);
    EXPECT_EQ(field("boutiques/B1", "devise"), Value("GNF"));
}

}  // namespace
