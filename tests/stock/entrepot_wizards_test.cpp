/*
 * Drives the screens' state objects without any view: the transfer wizard, the stock-in wizard,
 * the warehouse form and the stock list. A wizard moves forward with an awaited goNext, whose
 * reply holds an optional toast and tells whether to close, and back with goBack, which returns
 * true when the wizard should close. The transfer wizard must be loaded first, then passes through
 * route, products, quantities and confirmation. Quantities at the source are read on entering
 * their step, and the service checks stock and rights again when the last step submits.
 */
#include "foundation/app_translations.h"
#include "stock/entrepot_form_state.h"
#include "stock/entrepot_stock_in_state.h"
#include "stock/entrepot_stock_state.h"
#include "stock/entrepot_transfer_state.h"
#include "entrepot_fixture.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;
using Preset = EntrepotTransferState::Preset;

namespace {

class EntrepotWizardsTest : public EntrepotFixture {
protected:
    // Reads the product from the store, so it has to be seeded before it can be picked.
    Produit produit(const QString& id) { return Produit::fromJson(id, get("produits/" + id).data()); }
    // Waits for load because the warehouses and the default route are not set before it has
    // finished.
    std::unique_ptr<EntrepotTransferState> opened(std::optional<Entrepot> given = std::nullopt) {
        auto w = std::make_unique<EntrepotTransferState>(sources(), shop(), given);
        await(w->load());
        return w;
    }
    // Turns a place into text for short comparisons: "rayon", "entrepot:" with the id, or "none"
    // while no choice is made.
    static QString key(const std::optional<LocationPick>& l) { return l ? l->key() : QStringLiteral("none"); }
    Entrepot entrepot(const QString& id) { return Entrepot::fromJson(id, get("entrepots/" + id).data()); }
    // Route set, products picked, quantities read: the wizard on its quantities step.
    void toQuantities(EntrepotTransferState& w, const QStringList& ids) {
        // A failed ASSERT leaves this helper only, not the test that called it, so the test would
        // go on from the wrong step.
        ASSERT_TRUE(await(w.goNext()).toast == std::nullopt);
        std::vector<Produit> picked;
        for (const QString& id : ids) picked.push_back(produit(id));
        // The selection must be in place before the next goNext, which leaves the products step
        // and reads the quantities for it.
        w.setSelection(picked);
        EXPECT_FALSE(await(w.goNext()).toast);
        ASSERT_EQ(w.step(), EntrepotTransferState::Quantities);
    }
};

}  // namespace

TEST_F(EntrepotWizardsTest, TheRouteStartsFromWhatTheScreenGaveAndHowManyWarehousesThereAre) {
    // A given warehouse the shop no longer sees comes first, as the source.
    warehouse("w1", "Nord", {shopRef("B1", "Kaloum")});
    warehouse("w0", "Ancien", {shopRef("B1", "Kaloum")}, false);
    // w0 is inactive and would not be listed by itself; it is here because the screen handed it
    // over.
    auto given = opened(entrepot("w0"));
    ASSERT_EQ(given->entrepots().size(), 2u);
    EXPECT_EQ(given->entrepots().front().id, "w0");
    EXPECT_EQ(key(given->source()), "entrepot:w0");
    EXPECT_EQ(key(given->destination()), "rayon");
    EXPECT_TRUE(given->canGoNext());

    // One warehouse: it to the shop floor, two presets.
    auto one = opened();
    EXPECT_EQ(key(one->source()), "entrepot:w1");
    EXPECT_EQ(key(one->destination()), "rayon");
    EXPECT_EQ(one->presets(), (QList<Preset>{Preset::EntrepotToRayon, Preset::RayonToEntrepot}));

    // Two: the source waits for a choice; the third preset takes the first two by name.
    warehouse("w2", "Est", {shopRef("B1", "Kaloum")});
    // "Est" sorts before "Nord", so w2 counts as the first warehouse although it was created last.
    // The checks below depend on that.
    auto two = opened();
    EXPECT_FALSE(two->source());
    EXPECT_EQ(key(two->destination()), "rayon");
    EXPECT_FALSE(two->canGoNext());
    ASSERT_EQ(two->presets().size(), 3);
    two->applyPreset(Preset::EntrepotToEntrepot);
    EXPECT_EQ(key(two->source()), "entrepot:w2");
    EXPECT_EQ(key(two->destination()), "entrepot:w1");
    // A warehouse source is kept; from the shop floor, the first warehouse is taken.
    two->applyPreset(Preset::EntrepotToRayon);
    EXPECT_EQ(key(two->source()), "entrepot:w2");
    two->applyPreset(Preset::RayonToEntrepot);
    EXPECT_EQ(key(two->source()), "rayon");
    EXPECT_EQ(key(two->destination()), "entrepot:w2");
    // After the swap w2 is the source again and the floor the destination. The preset then turns
    // the route round and keeps w2 as its warehouse.
    two->swap();
    two->applyPreset(Preset::RayonToEntrepot);
    EXPECT_EQ(key(two->destination()), "entrepot:w2");

    // No warehouse at all: no end, no way on.
    auto none = std::make_unique<EntrepotTransferState>(sources(), Boutique::fromJson("B9", Map{{"nom", "Vide"}, {"entreprise", Map{{"id", "E9"}}}}));
    await(none->load());
    EXPECT_TRUE(none->entrepots().empty());
    EXPECT_FALSE(none->destination());
    EXPECT_FALSE(none->canGoNext());
    // goNext checks the route itself and answers with a toast, even if a caller ignores canGoNext.
    const WizardReply refused = await(none->goNext());
    EXPECT_EQ(refused.toast->message, AppTranslations::tr("transfer_route_invalid"));
}

TEST_F(EntrepotWizardsTest, TheOtherEndCannotBePicked) {
    warehouse("w1", "Nord", {shopRef("B1", "Kaloum")});
    auto w = opened();
    // The argument true asks for the source side. The default route runs from w1 to the floor, so
    // the floor is disabled there as the other end and w1 is checked.
    const auto entries = w->locationEntries(true);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].pick.label(), AppTranslations::tr("location_rayon"));
    EXPECT_EQ(entries[0].pick.subtitle(shop()), shop().nom);
    EXPECT_TRUE(entries[0].disabled);
    EXPECT_TRUE(entries[1].checked);
    // Picking the disabled entry returns false and leaves the route as it was.
    EXPECT_FALSE(w->pick(true, LocationPick::rayon()));
    EXPECT_EQ(key(w->source()), "entrepot:w1");
    EXPECT_TRUE(w->allowed());
    // The right is looked up on each call, so the same wizard changes its answer when the session
    // user changes.
    LocalSession::setSessionUser(world.kv(), cashier());
    EXPECT_FALSE(w->allowed());
}

TEST_F(EntrepotWizardsTest, QuantitiesNeverExceedTheSourceStock) {
    warehouse("w1", "Nord", {shopRef("B1", "Kaloum")});
    // The floor stock is 0 for both products; the limits come from the source warehouse, where P1
    // has 5 and P2 has no row.
    product("P1", 0);
    product("P2", 0);
    row("P1", "w1", 5);
    auto w = opened();
    toQuantities(*w, {"P1", "P2"});
    EXPECT_EQ(w->available("P1"), 5);
    EXPECT_EQ(w->available("P2"), 0);
    // Nothing at the source: "0", and it cannot be raised.
    EXPECT_EQ(w->quantityText("P2"), "0");
    w->plus("P2");
    w->keypadResult("P2", 3);
    EXPECT_EQ(w->quantity("P2"), 0);

    // The steps build on one another, so their order matters. Typing 9 is capped at 5 and plus
    // cannot pass it; minus gives 4; a keypad 0 is ignored and a keypad 12 is capped at 5. Minus
    // stops at 1, yet unreadable typed text gives 0.
    const std::pair<std::function<void()>, qint64> steps[] = {
        {[&] { w->typed("P1", "9"); }, 5},   {[&] { w->plus("P1"); }, 5},           {[&] { w->minus("P1"); }, 4},
        {[&] { w->keypadResult("P1", 0); }, 4}, {[&] { w->keypadResult("P1", 12); }, 5}, {[&] { w->typed("P1", "1"); }, 1},
        {[&] { w->minus("P1"); }, 1},         {[&] { w->typed("P1", "abc"); }, 0}};
    for (const auto& [act, expected] : steps) {
        act();
        EXPECT_EQ(w->quantity("P1"), expected);
    }
    // Both products now stand at 0, so there is nothing to move and no way forward.
    EXPECT_FALSE(w->canGoNext());
    w->typed("P1", "3");
    EXPECT_TRUE(w->canGoNext());
    EXPECT_FALSE(await(w->goNext()).toast);
    EXPECT_EQ(w->totalQuantity(), 3);
    // P2 is still selected but has quantity 0, so it is not among the products moved.
    EXPECT_EQ(w->movedProducts().size(), 1u);

    // Back to the products and forward again: read again, and a product picked anew keeps its text.
    EXPECT_FALSE(w->goBack());
    EXPECT_FALSE(w->goBack());
    // Drops P1 and then picks it again. Its typed 3 must survive, and still fits the 5 at the
    // source.
    w->setSelection({produit("P2")});
    w->setSelection({produit("P2"), produit("P1")});
    EXPECT_FALSE(await(w->goNext()).toast);
    EXPECT_EQ(w->quantity("P1"), 3);
}

TEST_F(EntrepotWizardsTest, AStockThatChangedMeanwhileIsRefusedWithItsFiguresAndTheWizardStays) {
    warehouse("w1", "Nord", {shopRef("B1", "Kaloum")});
    product("P1", 0);
    row("P1", "w1", 5);
    auto w = opened();
    toQuantities(*w, {"P1"});
    w->typed("P1", "4");
    EXPECT_FALSE(await(w->goNext()).toast);
    row("P1", "w1", 2);  // sold or moved by another till meanwhile
    // On the confirmation step goNext submits, with the note as its argument. The wizard still
    // works with the 5 it read earlier, so the refusal comes from the service, which finds 2
    // against the 4 asked for.
    const WizardReply reply = await(w->goNext("  "));
    EXPECT_FALSE(reply.close);
    ASSERT_TRUE(reply.toast);
    EXPECT_EQ(reply.toast->message, "Stock insuffisant pour Produit P1. Stock disponible : 2, quantité demandée : 4.");
    EXPECT_EQ(reply.toast->title, AppTranslations::tr("error"));
    EXPECT_EQ(w->step(), EntrepotTransferState::Confirm);
    // Cleared after the refusal, so the user can go back, correct the quantity and submit again.
    EXPECT_FALSE(w->submitting());
    EXPECT_EQ(count("transferts_emplacements"), 0);
}

TEST_F(EntrepotWizardsTest, StockInStartsAtOneWithoutLimitAndTheServiceChecksTheRight) {
    warehouse("w1", "Nord", {shopRef("B1", "Kaloum")});
    product("P1", 0);
    product("P2", 0);
    EntrepotStockInState w(sources(), shop(), entrepot("w1"));
    EXPECT_EQ(w.title(), AppTranslations::tr("warehouse_add_stock_title").replace("{name}", "Nord"));
    // Without a selection the wizard stays on the products step and explains why.
    EXPECT_EQ(await(w.goNext()).toast->message, AppTranslations::tr("must_choose_at_least_one_article"));
    w.setSelection({produit("P1"), produit("P2")});
    EXPECT_EQ(w.quantityText("P1"), "1");
    EXPECT_EQ(w.quantityText("P2"), "1");
    EXPECT_FALSE(await(w.goNext()).toast);
    // Minus stops at 1, as in the transfer wizard.
    w.minus("P1");
    EXPECT_EQ(w.quantity("P1"), 1);
    // Goods coming in have no source to limit them, so 100000 is accepted and plus makes it
    // 100001. The keypad 0 that follows is ignored.
    w.keypadResult("P1", 100000);
    w.plus("P1");
    EXPECT_EQ(w.quantity("P1"), 100001);
    w.keypadResult("P1", 0);
    EXPECT_EQ(w.quantity("P1"), 100001);

    // The user is switched after the quantities are set, so the refusal can only come from the
    // submit. The wizard keeps its step and no row is written.
    LocalSession::setSessionUser(world.kv(), cashier());
    const WizardReply refused = await(w.goNext());
    EXPECT_FALSE(refused.close);
    EXPECT_EQ(refused.toast->message, AppTranslations::tr("access_denied"));
    EXPECT_EQ(w.step(), EntrepotStockInState::Quantities);
    EXPECT_EQ(count("stock_emplacements"), 0);

    // "back" from the first step closes without a result.
    EXPECT_FALSE(w.goBack());
    EXPECT_TRUE(w.goBack());
}

// Follows one product through all the screens. The floor starts at 2, stock-in puts 5 in the new
// warehouse and the transfer moves 4 of them, which leaves 1 in the warehouse and 6 on the floor.
TEST_F(EntrepotWizardsTest, CreateStockInAndTransferToTheShopFloor) {
    set("boutiques/B1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
    product("P", 2);
    EntrepotFormState form(sources(), shop(), await(EntrepotFormState::loadBoutiques(TestWorld::current().db(), TestWorld::kv())));
    ASSERT_TRUE(form.save("Dépôt Nord", QStringLiteral("Route du Niger")).ok);
    // save reports success before the document has to be there, so the test waits for it to land.
    pumpUntil([&] { return count("entrepots") == 1; });
    const docdb::QuerySnapshot created = await(world.db().collection("entrepots").get());
    ASSERT_EQ(created.size(), 1u);
    const Entrepot depot = Entrepot::fromJson(created.docs().front().id(), created.docs().front().data());

    EntrepotStockInState in(sources(), shop(), depot);
    in.setSelection({produit("P")});
    EXPECT_FALSE(await(in.goNext()).toast);
    in.keypadResult("P", 5);
    const WizardReply added = await(in.goNext());
    EXPECT_TRUE(added.close);
    EXPECT_EQ(added.toast->message, AppTranslations::tr("warehouse_add_stock_success"));

    // Given the warehouse, the wizard takes it as source and the shop floor as destination, so no
    // route has to be picked.
    EntrepotTransferState move(sources(), shop(), depot);
    await(move.load());
    toQuantities(move, {"P"});
    EXPECT_EQ(move.available("P"), 5);
    move.typed("P", "4");
    EXPECT_FALSE(await(move.goNext()).toast);
    const WizardReply done = await(move.goNext("Réassort"));
    EXPECT_TRUE(done.close);
    EXPECT_FALSE(done.toast->error);

    EntrepotStockState view(sources(), shop(), depot);
    // The list fills from documents that arrive later, and its rows mean nothing before the first
    // load is done.
    pumpUntil([&] { return view.documents()->isLoaded(); });
    ASSERT_EQ(view.rows()->rowCount(), 1);
    // 5 received less 4 moved.
    EXPECT_EQ(view.rows()->index(0, 0).data(EntrepotStockState::QuantityRole).toLongLong(), 1);
    EXPECT_EQ(field("produits/P", "stock"), Value(6));
    const docdb::QuerySnapshot transfers = await(world.db().collection("transferts_emplacements").get());
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers.docs().front().data().value("status"), Value("confirme"));
    EXPECT_EQ(transfers.docs().front().data().value("note"), Value("Réassort"));
}
