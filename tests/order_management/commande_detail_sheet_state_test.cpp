/*
 * Checks how the order sheet marks a line of a credit order as paid, from the tap through the
 * question to the user and the write to the store, then back to the control the sheet shows. The
 * dialogs are replaced by scripted answers that also count what was asked, so a test can prove
 * that a tap asked nothing. The fixture keeps one page state per test, and sheets are built on it
 * with an order that may be older than the stored one. Other tests cover the refusal of a user
 * without the right, and how the sheet follows the page's selected order.
 */
#include "order_management/commande_detail_sheet_state.h"

#include "foundation/app_translations.h"
#include "order_management/commande_ligne_paiement.h"
#include "order_management/commande_page_state.h"
#include "roles/default_role_permissions.h"
#include "session/session_user.h"

#include "order_management_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

// Answers the control's questions as a test sets them, counting what was asked.
struct ScriptedQuestions : CommandeDetailSheetState::Questions {
    bool confirm = true;
    // Left empty, it plays a user who cancels the quantity dialog.
    std::optional<qint64> quantity;
    int confirms = 0;
    std::vector<std::optional<qint64>> asked;  // the current figure each dialog opened with
    QCoro::Task<bool> confirmLinePaid(QString, QString) override {
        ++confirms;
        co_return confirm;
    }
    QCoro::Task<std::optional<qint64>> askQuantity(std::optional<qint64> current, qint64, QString) override {
        asked.push_back(current);
        co_return quantity;
    }
};

// One unit sells at 1500 and costs 1000, so each paid unit adds 500 to the profit. Entries in
// extra replace those of the same key.
Map riz(qint64 quantite, Map extra = {}) {
    Map l{{"produit", Map{{"id", "P"}, {"nom", "Riz"}, {"prix_vente", 1500}, {"prix_achat", 1000}}}, {"quantite", quantite}};
    for (const auto& [k, v] : extra) l.insert(k, v);
    return l;
}

class CommandeDetailSheetStateTest : public OrderScreenTest {
protected:
    // The paid control appears only in a shop that counts the profit of credit sales once they are
    // paid; without this setting the entries would have no control to tap.
    Boutique b = shop("B1", {}, {{"benefice_sur_credit", true}});
    std::unique_ptr<CommandePageState> page;

    void SetUp() override {
        OrderScreenTest::SetUp();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        // Built after the base set-up, whose sources and navigator it takes. Sheets refer to this
        // page, so they must go before it; as locals of a test they do.
        page = std::make_unique<CommandePageState>(sources(), CommandePageArgs{b}, nav);
    }
    // A credit order of the shop, stored and as the list handed it.
    Commande credit(Array lignes, Map extra = {}) {
        // The same map is stored and returned as an order, so the two copies start out equal; a
        // test that needs a stale sheet overwrites c1 afterwards.
        Map m = orderMap(b, "2601151001", world.clock.now(), {{"credit", 2000}, {"montant_payer", 1000}, {"lignes", lignes}});
        for (const auto& [k, v] : extra) m.insert(k, v);
        put("c1", m);
        return Commande::fromJson("c1", m, world.clock);
    }
    // Reads the document anew at each call, so the checks see what was written and not the sheet's
    // own copy.
    Map storedLine(int i) {
        return await(world.db().collection("commandes").doc("c1").get()).data().value("lignes").toArray()[i].toMap();
    }
    // Waits for the whole tap, question and write included, so the next line can check the result.
    void tap(CommandeDetailSheetState& s, int index, ScriptedQuestions& q) { await(s.tapPaidControl(index, q)); }
};

TEST_F(CommandeDetailSheetStateTest, ALineOfOneLocksAtOneConfirmation) {
    CommandeDetailSheetState s(*page, credit(Array{riz(1)}));
    ScriptedQuestions q;
    ASSERT_TRUE(s.entries()[0].control);
    // With a single unit there is no quantity to choose: the tap asks for a yes or no, and the
    // quantity dialog stays closed.
    tap(s, 0, q);
    EXPECT_EQ(q.confirms, 1);
    EXPECT_TRUE(q.asked.empty());
    const Map line = storedLine(0);
    EXPECT_EQ(line.value("quantite_entierement_payee").toInt(), 1);
    EXPECT_TRUE(line.value("entierement_paye").toBool());
    EXPECT_TRUE(line.value("entierement_paye_verrouille").toBool());
    // The profit now counts the paid unit: 1 × (1500 − 1000).
    EXPECT_EQ(await(world.db().collection("commandes").doc("c1").get()).data().value("benefice").toInt(), 500);
    const auto shown = s.entries()[0].control;
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->locked);
    EXPECT_EQ(shown->textKey(), "line_entirely_paid_locked");
    tap(s, 0, q);
    EXPECT_EQ(q.confirms, 1);  // a locked line does not answer
}

TEST_F(CommandeDetailSheetStateTest, APartlyPaidLineStaysOpenFromItsFigureAndLocksWhenPaidInFull) {
    CommandeDetailSheetState s(*page, credit(Array{riz(5, {{"quantite_entierement_payee", 2}, {"entierement_paye", false}})}));
    EXPECT_EQ(s.entries()[0].control->textKey(), "line_qty_paid_unlocked");
    ScriptedQuestions q;
    q.quantity = std::nullopt;  // cancelled: nothing written
    tap(s, 0, q);
    // The dialog opens with the 2 units already recorded, and cancelling it leaves that figure in
    // the store.
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_EQ(q.asked[0], 2);
    EXPECT_EQ(storedLine(0).value("quantite_entierement_payee").toInt(), 2);
    // 3 of 5 is still partial, so the line is saved unlocked and can be tapped again.
    q.quantity = 3;
    tap(s, 0, q);
    EXPECT_EQ(storedLine(0).value("quantite_entierement_payee").toInt(), 3);
    EXPECT_FALSE(storedLine(0).value("entierement_paye_verrouille").toBool());
    // 5 of 5 pays the line in full and locks it. The dialog opened at 3, the figure the previous
    // tap had saved.
    q.quantity = 5;
    tap(s, 0, q);
    EXPECT_EQ(q.asked.back(), 3);
    EXPECT_TRUE(storedLine(0).value("entierement_paye_verrouille").toBool());
    EXPECT_TRUE(s.entries()[0].control->locked);
    q.confirm = false;
    // Compared with the count so far rather than with zero, since only the tap on the locked line
    // matters here.
    const int before = q.confirms;
    tap(s, 0, q);
    EXPECT_EQ(q.confirms, before);
}

// The sheet's copy is older than the stored order: what another till recorded survives.
TEST_F(CommandeDetailSheetStateTest, AReturnRecordedMeanwhileSurvivesTheTap) {
    const Commande shown = credit(Array{riz(3), riz(2)});
    // Overwrites c1 after the order in hand was made: the store now knows of 2 returned units on
    // the second line, the sheet does not.
    Map stored = orderMap(b, "2601151001", world.clock.now(),
                          {{"credit", 2000}, {"montant_payer", 1000}, {"lignes", Array{riz(3), riz(2, {{"quantite_retournee", 2}})}}});
    put("c1", stored);
    CommandeDetailSheetState s(*page, shown);
    ScriptedQuestions q;
    q.quantity = 3;
    tap(s, 0, q);
    // The tap changes its own line within the stored order. Writing back the sheet's older lines
    // would have wiped out this return.
    EXPECT_EQ(storedLine(1).value("quantite_retournee").toInt(), 2);
    EXPECT_EQ(storedLine(0).value("quantite_entierement_payee").toInt(), 3);
    // The sheet now shows the order as stored, the return with it.
    EXPECT_EQ(s.entries()[1].returned, 2);
}

TEST_F(CommandeDetailSheetStateTest, ALineThatNoLongerHoldsTheSameProductIsRefused) {
    const Commande shown = credit(Array{riz(3)});
    Map other = riz(3);
    // The line keeps its place and its quantity, but now holds product Q; going by the index alone
    // would mark the wrong product as paid.
    other.insert("produit", Map{{"id", "Q"}, {"nom", "Huile"}, {"prix_vente", 900}});
    put("c1", orderMap(b, "2601151001", world.clock.now(), {{"credit", 2000}, {"lignes", Array{other}}}));
    CommandeDetailSheetState s(*page, shown);
    // The spy must be attached before the tap, or the signal would be missed.
    QSignalSpy failed(&s, &CommandeDetailSheetState::failed);
    ScriptedQuestions q;
    q.quantity = 3;
    tap(s, 0, q);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), AppTranslations::tr("line_changed_reload"));
    EXPECT_FALSE(storedLine(0).has("quantite_entierement_payee"));
}

TEST_F(CommandeDetailSheetStateTest, AUserWithoutTheRightHasNoControlAndTheWriteRefusesHim) {
    const Utilisateur waiter = makeUser("U9", "Sory", RoleNames::serveur);
    FixedSessionUserSource theirs{waiter};
    // Same shop and same order as in the other tests, but with the waiter's session, so the
    // missing control comes from his role alone.
    CommandePageState other(CommandePageSources{worldTill(world, theirs), kitchen, stats, nullptr, {}, {}}, CommandePageArgs{b}, nav);
    const Commande o = credit(Array{riz(1)});
    CommandeDetailSheetState s(other, o);
    EXPECT_FALSE(s.showsPaidControl());
    EXPECT_FALSE(s.entries()[0].control);
    ScriptedQuestions q;
    tap(s, 0, q);
    EXPECT_EQ(q.confirms, 0);
    // Calls the write directly, past the hidden control: the right is checked there as well, and
    // the stored line stays untouched.
    const auto out = await(CommandeLignePaiement::markPaid(worldTill(world, theirs), o, 0, 1));
    EXPECT_FALSE(out.order);
    EXPECT_EQ(out.errorKey, "access_denied");
    EXPECT_FALSE(storedLine(0).has("quantite_entierement_payee"));
    // Nor in an archive, whatever the user.
    EXPECT_FALSE(CommandeLignesView::showsPaidControl(o, b, true, true));
}

// A fresher copy redraws the sheet; the pager restarts only when its key changes.
TEST_F(CommandeDetailSheetStateTest, TheSheetFollowsTheSelectedOrderAndRestartsItsPagerOnItsKey) {
    const Commande o = credit(Array{riz(1)});
    // The order is selected before the sheet is built on it, and the spies come after that, so
    // they count only the later updates.
    page->select(o);
    auto s = std::make_unique<CommandeDetailSheetState>(*page, o);
    QSignalSpy changed(s.get(), &CommandeDetailSheetState::changed);
    QSignalSpy reset(s.get(), &CommandeDetailSheetState::pagerReset);
    s->goToStep(2);
    s->goToStep(7);  // outside the steps
    EXPECT_EQ(s->step(), 2);
    // The VAT is not part of the pager's key, so the sheet redraws with the new figure and the
    // user stays on step 2.
    Commande noted = o;
    noted.montantTva = 100;
    page->updateSelectedCommande(noted);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(s->step(), 2);
    EXPECT_EQ(s->order().montantTva, 100);
    // Credit and paid amount are both in the key; going from 2000 and 1000 to 0 and 3000 changes
    // it and sends the pager back to the first step.
    Commande paid = o;
    paid.credit = 0;
    paid.montantPayer = 3000;
    page->updateSelectedCommande(paid);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(s->step(), 0);
    // Another order selected: the sheet keeps its own.
    Commande otherOrder = o;
    otherOrder.id = "c2";
    page->select(otherOrder);
    EXPECT_EQ(s->order().id, "c1");
    // Closing must clear the callback held by the page, which outlives the sheet and would
    // otherwise call into it at the next update.
    s->close();
    EXPECT_FALSE(page->onSelectedCommandeChanged);
}

}  // namespace
