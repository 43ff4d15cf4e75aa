// The return sheet's state: what it selects and allows as the user chooses, and a recording that
// runs once, keeps every choice on a refusal and goes on when the sheet closes.
#include "retour_screens_fixture.h"
#include "foundation/app_translations.h"
#include "stock_control/retour_defectueux_errors.h"
#include "stock_control/retour_defectueux_sheet_state.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using C = CompensationRetourDefectueux;
using M = MotifRetourDefectueux;
using Kind = RetourDefectueuxSheetState::Outcome::Kind;

namespace {

// Drives the sheet's state as a user would, without any widget, and checks the store to see what
// was really recorded.
class RetourSheetStateTest : public RetourScreensFixture {
protected:
    // Loading is awaited here because the choice of a first product and the banner depend on the
    // entries it brings.
    std::unique_ptr<RetourDefectueuxSheetState> opened(const Commande& c) {
        auto s = std::make_unique<RetourDefectueuxSheetState>(screenSources(), c, shopOf("B1"));
        await(s->load());
        return s;
    }
    // Counts every stored return whatever its order, so a return recorded twice or by mistake
    // shows up.
    qsizetype storedReturns() { return await(world.db().collection("retours_defectueux").get()).docs().size(); }
};

}  // namespace

TEST_F(RetourSheetStateTest, AnOrderWithEverythingReturnedShowsOnlyTheBanner) {
    // Both lines are fully returned, 3 of 3 and 1 of 1. The entries are still listed, but
    // submitting is ignored rather than refused, since nothing is chosen.
    const auto s = opened(storeOrder({ligne(copie("P", 5000), 3, 3), ligne(copie("Q", 2000), 1, 1)}));
    EXPECT_TRUE(s->showsBanner());
    EXPECT_FALSE(s->showsForm());
    EXPECT_EQ(s->error().value_or(""), AppTranslations::tr("retour_def_none_left"));
    EXPECT_EQ(s->lignes().size(), 2u);
    EXPECT_EQ(await(s->submit()).kind, Kind::ignored);
    s->select(1);
    EXPECT_FALSE(s->showsForm()) << "a product with nothing left is never chosen";
}

TEST_F(RetourSheetStateTest, TheFirstProductWithSomethingLeftIsChosenAtOne) {
    // P comes first but has nothing left, so the choice falls on Q with 3 of its 4 units. The
    // amount starts as the price of a single unit.
    const auto s = opened(storeOrder({ligne(copie("P", 5000), 3, 3), ligne(copie("Q", 2000), 4, 1)}));
    ASSERT_TRUE(s->showsForm());
    EXPECT_FALSE(s->error().has_value());
    EXPECT_EQ(s->selected()->produitId, "Q");
    EXPECT_EQ(s->quantite(), 1);
    EXPECT_EQ(s->montant(), 2000);
}

TEST_F(RetourSheetStateTest, TheQuantityStaysBetweenOneAndWhatIsLeft) {
    struct Case {
        const char* name;
        qint64 vendue, retournee;
        // Increases are tried this many times starting from one, including past the limit.
        int raises;  // increases tried
        qint64 quantite;
        bool decrease, increase;
    };
    // The limit is sold minus returned. With 3 sold and 2 returned it is 1, so three raises change
    // nothing; with 5 and none returned, four raises reach 5 and nine stop there as well.
    const std::vector<Case> cases = {
        {"one left", 3, 2, 3, 1, false, false},
        {"five of five", 5, 0, 4, 5, true, false},
        {"raised past what is left", 5, 0, 9, 5, true, false},
        {"two of five", 5, 0, 1, 2, true, true},
    };
    for (const Case& c : cases) {
        const auto s = opened(storeOrder({ligne(copie("P", 5000), c.vendue, c.retournee)}));
        for (int i = 0; i < c.raises; ++i) s->increase();
        EXPECT_EQ(s->quantite(), c.quantite) << c.name;
        EXPECT_EQ(s->canDecrease(), c.decrease) << c.name;
        EXPECT_EQ(s->canIncrease(), c.increase) << c.name;
        // The amount follows the limited quantity, not the number of taps.
        EXPECT_EQ(s->montant(), 5000 * c.quantite) << c.name;
    }
    const auto s = opened(storeOrder({ligne(copie("P", 5000), 3)}));
    s->decrease();
    EXPECT_EQ(s->quantite(), 1) << "never below one";
}

TEST_F(RetourSheetStateTest, AnotherProductStartsAgainAtOneAndKeepsTheOtherChoices) {
    const auto s = opened(storeOrder({ligne(copie("P", 5000), 4), ligne(copie("Q", 2000), 2)}));
    // Brings P to 3 units, more than the 2 that Q has. Carried over to Q, that quantity would be
    // out of range, which is why it goes back to one.
    s->increase();
    s->increase();
    s->setMotif(M::batterie);
    s->setCompensation(C::avoir);
    s->setCommentaire("Ne charge plus");
    s->select(1);
    EXPECT_EQ(s->selected()->produitId, "Q");
    EXPECT_EQ(s->quantite(), 1);
    EXPECT_EQ(s->motif(), M::batterie);
    EXPECT_EQ(s->compensation(), C::avoir);
    EXPECT_EQ(s->commentaire(), "Ne charge plus");
    EXPECT_EQ(s->montant(), 2000);
}

TEST_F(RetourSheetStateTest, ARefusalKeepsEveryChoiceAndTheNextTryRecords) {
    // The order has no customer, so a credit note is refused by the service after the sheet has
    // let it through.
    const auto s = opened(storeOrder({ligne(copie("P", 5000), 3)}, Map{{"client", docdb::Value()}}));
    s->increase();
    s->setMotif(M::neSallumePas);
    s->setCompensation(C::avoir);
    s->setCommentaire("  Écran noir ");
    const RetourDefectueuxSheetState::Outcome refused = await(s->submit());
    EXPECT_EQ(refused.kind, Kind::refused);
    EXPECT_EQ(refused.error, AppTranslations::tr(RetourDefectueuxErrors::avoirNeedsClient));
    EXPECT_FALSE(s->submitting());
    EXPECT_EQ(s->quantite(), 2);
    EXPECT_EQ(s->motif(), M::neSallumePas);
    EXPECT_EQ(storedReturns(), 0);

    // Only the compensation changes before the second try. The recorded return therefore proves
    // that quantity and reason survived the refusal.
    s->setCompensation(C::echange);
    const RetourDefectueuxSheetState::Outcome recorded = await(s->submit());
    ASSERT_EQ(recorded.kind, Kind::recorded);
    ASSERT_TRUE(recorded.retour);
    EXPECT_EQ(recorded.retour->quantite, 2);
    EXPECT_EQ(recorded.retour->motif, M::neSallumePas);
    // The sheet keeps the comment as typed; the blanks around it go when the return is written.
    EXPECT_EQ(field("retours_defectueux/" + recorded.retour->id, "commentaire").toString(), "Écran noir");
    EXPECT_EQ(RetourDefectueuxSheetState::successText(*recorded.retour, shopOf("B1")),
              AppTranslations::trParams("retour_def_success", {{"numero", recorded.retour->numero}, {"qty", "2"}, {"produit", "Produit P"}}));
}

TEST_F(RetourSheetStateTest, ASecondTapWhileRecordingDoesNothing) {
    const auto s = opened(storeOrder({ligne(copie("P", 5000), 3)}));
    // Slows the commit down so that the first recording is still under way when the second tap
    // comes.
    world.faulty->setLatency(docdb::FaultyClient::Kind::Commit, 500);
    // The task runs up to its first wait as soon as it is called, so the state is already
    // submitting on the next line, before anything is awaited.
    QCoro::Task<RetourDefectueuxSheetState::Outcome> first = s->submit();
    EXPECT_TRUE(s->submitting());
    EXPECT_EQ(await(s->submit()).kind, Kind::ignored);
    ASSERT_TRUE(waitUntil(world.clock, 100, [&] { return first.isReady(); }, "the first recording"));
    // The task is moved into the wait because a QCoro task cannot be copied.
    EXPECT_EQ(await(std::move(first)).kind, Kind::recorded);
    EXPECT_EQ(storedReturns(), 1);
    EXPECT_EQ(await(s->submit()).kind, Kind::ignored) << "recorded, the sheet closes: no second return";
}

TEST_F(RetourSheetStateTest, ClosingWhileRecordingLetsTheReturnBeRecordedUntold) {
    auto s = opened(storeOrder({ligne(copie("P", 5000), 3)}));
    world.faulty->setLatency(docdb::FaultyClient::Kind::Commit, 500);
    QCoro::Task<RetourDefectueuxSheetState::Outcome> running = s->submit();
    // Destroys the state while its recording is suspended. The rest of the recording must not
    // touch the state any more and reports closed instead of recorded.
    s.reset();
    ASSERT_TRUE(waitUntil(world.clock, 100, [&] { return running.isReady(); }, "the recording"));
    EXPECT_EQ(await(std::move(running)).kind, Kind::closed);
    EXPECT_EQ(storedReturns(), 1);
    // The order's counter has moved too, so the whole commit went through and not just the return
    // document.
    EXPECT_EQ(field("commandes/c1", "lignes").toArray().at(0).toMap().value("quantite_retournee").toInt(), 1);
}

TEST_F(RetourSheetStateTest, AFailureTextLosesItsExceptionPrefix) {
    // The prefix is removed when present, and a text without it comes back unchanged.
    EXPECT_EQ(RetourDefectueuxSheetState::failureText(std::runtime_error("Exception: Stock insuffisant")), "Stock insuffisant");
    EXPECT_EQ(RetourDefectueuxSheetState::failureText(std::runtime_error("Stock insuffisant")), "Stock insuffisant");
}
