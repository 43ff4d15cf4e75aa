/*
 * Tests the wizard that changes prices, one product at a time or for all of them at once. Products
 * are put into the store and given to the wizard from the same data, so both start from equal
 * prices. Single steps save and move on, while a bulk run is a task that the world's helper drives
 * to its end. Results are read in three places: the finished signal with the number of updated
 * products, the toasts, and the stored documents. The world is created with a client that can
 * refuse and count commits.
 */
#include "categories/price_update_wizard_state.h"
#include "categories_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "support/faulty_client.h"
#include "support/wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Map;
using docdb::Value;
using Mode = PriceUpdateWizardState::Mode;

namespace {
// The faulty option puts the client in place that later tests use to count commits and to refuse
// one.
struct WizardWorld : CategoriesWorld {
    WizardWorld() : CategoriesWorld(TestWorld::Options{.faulty = true}) {}

    // n products p1…pn of c1, sale 1000 × i and purchase 500 × i, unless prices are given.
    std::vector<Produit> seed(int n, std::vector<qint64> sales = {}) {
        std::vector<Produit> out;
        for (int i = 1; i <= n; ++i) {
            const QString id = QStringLiteral("p%1").arg(i);
            // Uses the given price while the list lasts and 1000 × i after that: seed(3, {0, 1000,
            // 2000}) gives those three sale prices, while purchases stay 500, 1000 and 1500.
            const qint64 sale = size_t(i - 1) < sales.size() ? sales[size_t(i - 1)] : 1000 * i;
            const Map data{{K::nom, "Article " + id}, {K::prixVente, sale}, {K::prixAchat, 500 * i},
                           {K::categorie, Map{{"id", "c1"}, {"nom", "C"}, {"boutique", Map{{"id", "b1"}}}}}};
            cw.put("produits/" + id, data);
            // Built from the same map that was stored, so the wizard's opening prices match the
            // store.
            out.push_back(Produit::fromJson(id, data));
        }
        return out;
    }
    std::unique_ptr<PriceUpdateWizardState> open(std::vector<Produit> products, const QString& devise = "GNF") {
        Boutique b = shop();
        b.devise = devise;
        return std::make_unique<PriceUpdateWizardState>(std::move(products), b,
                                                        ProduitBulkWriter(cw.session, cw.db(), cw.world.guard()));
    }
    Map stored(const QString& id) {
        CatalogueWorld::spin();
        return cw.data("produits/" + id);
    }
    // The task is awaited only after the clock has brought it to its end. The spin then lets
    // signals and writes settle before the test looks at them.
    void apply(PriceUpdateWizardState& s) {
        auto task = s.applyBulk();
        waitOrFail(cw.world.clock, 100, [&] { return task.isReady(); }, "the task to finish");
        await(std::move(task));
        CatalogueWorld::spin();
    }
};
}  // namespace

// The price is typed in both rounds, so the skip round also shows that typed text is dropped: the
// store keeps 1000 and the count is 0.
TEST(PriceUpdateWizard, OneProductFinishSavesAndEndsSkipEndsWithout) {
    for (const bool save : {true, false}) {
        WizardWorld w;
        auto s = w.open(w.seed(1));
        QSignalSpy finished(s.get(), &PriceUpdateWizardState::finished);
        // The index starts at 0, hence the + 1 for the text that people read.
        EXPECT_EQ(trParams("product_x_of_y", {{"current", QString::number(s->currentIndex() + 1)},
                                              {"total", QString::number(s->count())}}),
                  "Article 1 sur 1");
        EXPECT_FALSE(s->hasPrevious());
        EXPECT_TRUE(s->isLast());
        s->setSaleText("p1", "1 500");
        save ? s->updateAndNext() : s->skip();
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished[0][0].toInt(), save ? 1 : 0);
        EXPECT_EQ(w.stored("p1").value(K::prixVente), Value(save ? 1500 : 1000));
    }
}

// Save, skip, save gives 2: the skipped p2 is not counted, and p3 counts although only its
// purchase price was typed.
TEST(PriceUpdateWizard, TheLastFinishCountsEverySaveInTheToast) {
    WizardWorld w;
    auto s = w.open(w.seed(3));
    QSignalSpy finished(s.get(), &PriceUpdateWizardState::finished);
    s->setSaleText("p1", "2000");
    s->updateAndNext();
    s->skip();
    EXPECT_EQ(s->currentIndex(), 2);
    s->setPurchaseText("p3", "700");
    s->updateAndNext();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), 2);
    EXPECT_EQ(PriceUpdateWizardState::successMessage(2), "2 articles mis à jour avec succès");
    EXPECT_EQ(w.stored("p2").value(K::prixVente), Value(2000));
    EXPECT_EQ(w.stored("p3").value(K::prixAchat), Value(700));
}

// Zero is unusable here, when a single product is edited, while the bulk mode accepts it as a
// price. The page moves on, but the typed text stays because nothing was saved.
TEST(PriceUpdateWizard, UnusableAmountsAreIgnoredAndThePageMovesOn) {
    for (const char* typed : {"0", "-5", "abc"}) {
        WizardWorld w;
        auto s = w.open(w.seed(2));
        s->setSaleText("p1", typed);
        s->setPurchaseText("p1", typed);
        s->updateAndNext();
        EXPECT_EQ(s->currentIndex(), 1) << typed;
        EXPECT_EQ(s->updatedCount(), 0) << typed;
        EXPECT_EQ(s->saleText("p1"), typed) << typed;
        EXPECT_EQ(w.stored("p1").value(K::prixVente), Value(1000)) << typed;
        EXPECT_EQ(w.stored("p1").value(K::prixAchat), Value(500)) << typed;
    }
}

TEST(PriceUpdateWizard, SaleAloneWritesOnlyTheSalePriceAndEmptiesTheFields) {
    WizardWorld w;
    auto s = w.open(w.seed(2));
    QSignalSpy cleared(s.get(), &PriceUpdateWizardState::textsCleared);
    s->setSaleText("p1", "1200");
    // Typed for the second product before the first is saved, to show that a save empties the
    // fields of its own product only.
    s->setPurchaseText("p2", "900");
    s->updateAndNext();
    s->previous();
    EXPECT_EQ(s->currentIndex(), 0);
    EXPECT_EQ(s->saleText("p1"), "");
    EXPECT_EQ(s->purchaseText("p1"), "");
    EXPECT_EQ(s->purchaseText("p2"), "900");  // kept while paging
    // Saving p1 empties its fields once; paging back must not send the signal again.
    EXPECT_EQ(cleared.size(), 1);
    // The page still shows the price of the opening.
    EXPECT_EQ(s->products()[0].prixVente, 1000);
    const Map p1 = w.stored("p1");
    EXPECT_EQ(p1.value(K::prixVente), Value(1200));
    EXPECT_EQ(p1.value(K::prixAchat), Value(500));
}

// The stored number is in the currency's smallest unit. With USD "12,50" becomes 12 × 100 + 50 =
// 1250 and with EUR "3" becomes 300, while GNF has no cents and keeps 1500 as it is. Unreadable
// text gives no amount, which is not the same as 0.
TEST(PriceUpdateWizard, TypedAmountsAreReadInTheShopsCurrency) {
    WizardWorld w;
    const auto products = w.seed(1);
    struct Case {
        const char* devise;
        const char* text;
        std::optional<qint64> stored;
    };
    // The money input leaves "12,50" for 12.50 typed in a cents currency.
    for (const Case& c : {Case{"USD", "12,50", 1250}, Case{"GNF", "1500", 1500}, Case{"GNF", "1 500", 1500},
                          Case{"EUR", "3", 300}, Case{"GNF", "abc", std::nullopt}})
        EXPECT_EQ(w.open(products, c.devise)->readAmount(c.text), c.stored) << c.devise << " " << c.text;
}

// p1 already costs 0, so only p2 and p3 differ and the count is 2, not 3. An empty purchase field
// means "leave it", so the purchase prices stay above 0.
TEST(PriceUpdateWizard, BulkZeroSalePriceWritesOnlyWhatDiffers) {
    WizardWorld w;
    auto s = w.open(w.seed(3, {0, 1000, 2000}));
    QSignalSpy finished(s.get(), &PriceUpdateWizardState::finished);
    s->setMode(Mode::bulk);
    s->setBulkSaleText("0");
    EXPECT_TRUE(s->canApplyAll());
    w.apply(*s);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), 2);
    for (const char* id : {"p1", "p2", "p3"}) {
        EXPECT_EQ(w.stored(id).value(K::prixVente), Value(0)) << id;
        EXPECT_NE(w.stored(id).value(K::prixAchat), Value(0)) << id;
    }
}

// The button is enabled as soon as there is text, even an amount that cannot be used. The run then
// ends normally with a count of 0 and must not send a commit.
TEST(PriceUpdateWizard, BulkNegativeOrUnreadableWritesNothing) {
    for (const char* typed : {"-100", "abc"}) {
        WizardWorld w;
        auto s = w.open(w.seed(2));
        QSignalSpy finished(s.get(), &PriceUpdateWizardState::finished);
        s->setMode(Mode::bulk);
        s->setBulkSaleText(typed);
        s->setBulkPurchaseText(typed);
        EXPECT_TRUE(s->canApplyAll()) << typed;
        // Seeding wrote to the store as well, so the counter is reset here to hold only what the
        // bulk run sends.
        w.cw.world.faulty->resetCalls();
        w.apply(*s);
        ASSERT_EQ(finished.size(), 1) << typed;
        EXPECT_EQ(finished[0][0].toInt(), 0) << typed;
        EXPECT_EQ(w.cw.world.faulty->calls(docdb::FaultyClient::Kind::Commit), 0) << typed;
        EXPECT_EQ(w.stored("p1").value(K::prixVente), Value(1000)) << typed;
    }
}

TEST(PriceUpdateWizard, PreviewShowsFiveRowsAndCountsTheRest) {
    for (const int n : {5, 6}) {
        WizardWorld w;
        auto s = w.open(w.seed(n));
        s->setBulkSaleText("2500");
        // The list is capped at five rows. Row 1 is p2, whose sale price goes from 2000 to 2500;
        // its purchase price is unchanged because no purchase text was given. With 5 products
        // nothing is left over, with 6 one is.
        const auto rows = s->preview();
        ASSERT_EQ(rows.size(), 5u) << n;
        EXPECT_EQ(rows[1].oldSale, 2000);
        EXPECT_EQ(rows[1].newSale, 2500);
        EXPECT_EQ(rows[1].newPurchase, rows[1].oldPurchase);
        EXPECT_EQ(s->moreCount(), n - 5);
    }
}

TEST(PriceUpdateWizard, ARefusedBatchKeepsTheSheetOpenAndASecondPressWritesTheRest) {
    WizardWorld w;
    auto s = w.open(w.seed(3));
    QSignalSpy finished(s.get(), &PriceUpdateWizardState::finished);
    QSignalSpy toasts(s.get(), &PriceUpdateWizardState::toast);
    s->setMode(Mode::bulk);
    s->setBulkSaleText("4000");
    // Set up after seeding, so the refusal meets the commit of the first press; the second press
    // goes through.
    w.cw.world.faulty->failWith(docdb::FaultyClient::Kind::Commit,
                                docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("refused")), false, 1);
    w.apply(*s);
    // No finished signal means that the sheet stays open. The toast tells how many products are
    // still unwritten, here all 3 of 3.
    EXPECT_TRUE(finished.isEmpty());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_FALSE(toasts[0][0].toBool());
    EXPECT_TRUE(toasts[0][1].toString().contains("3 articles sur 3")) << toasts[0][1].toString().toStdString();
    // The busy state has to end after a refusal too, or the second press below could not start.
    EXPECT_FALSE(s->isBusy());
    EXPECT_EQ(w.stored("p1").value(K::prixVente), Value(1000));
    w.apply(*s);
    ASSERT_EQ(finished.size(), 1);
    // Nothing was written the first time, so the second run still finds three products to change
    // and counts them all.
    EXPECT_EQ(finished[0][0].toInt(), 3);
    EXPECT_EQ(w.stored("p3").value(K::prixVente), Value(4000));
}

TEST(PriceUpdateWizard, WithoutTheRightASaveIsToldAndNothingWritten) {
    WizardWorld w;
    auto s = w.open(w.seed(2));
    // The role changes after the wizard was opened, so the right has to be tested when saving.
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    QSignalSpy toasts(s.get(), &PriceUpdateWizardState::toast);
    s->setSaleText("p1", "9000");
    s->updateAndNext();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_FALSE(toasts[0][0].toBool());
    // The text is kept because the save was refused, yet the wizard still moves to the next
    // product. The typed amount is there when the user pages back.
    EXPECT_EQ(s->saleText("p1"), "9000");
    EXPECT_EQ(s->currentIndex(), 1);
    EXPECT_EQ(w.stored("p1").value(K::prixVente), Value(1000));
}
