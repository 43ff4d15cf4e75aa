/*
 * Drives the state objects behind the warehouse screens, meaning the list, form, detail sheet and
 * stock view, without drawing anything. Each test writes documents, builds a state for one shop,
 * then pumps until the state reports that it has loaded, since lists and figures arrive
 * asynchronously. A state keeps the loaded documents apart from the rows it shows, and many
 * expectations rest on the difference between the two. Rights come from the signed-in user, so a
 * test signs in before it builds the state it wants to check.
 */
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "stock/entrepot_detail_state.h"
#include "stock/entrepot_form_state.h"
#include "stock/entrepot_page_state.h"
#include "stock/entrepot_stock_state.h"
#include "entrepot_fixture.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Gives the names in row order; tests that do not care about the order sort the result first.
QStringList names(const EntrepotPageState& state) {
    QStringList out;
    for (int r = 0; r < state.rows()->rowCount(); ++r) out << state.entrepotAt(r)->nom;
    return out;
}

// Reads the display text through the model, so it sees what a view would show and not the stored
// field.
QStringList shown(const EntrepotStockState& state) {
    QStringList out;
    for (int r = 0; r < state.rows()->rowCount(); ++r) out << state.rows()->index(r, 0).data().toString();
    return out;
}

class EntrepotScreensTest : public EntrepotFixture {
protected:
    void listed(EntrepotPageState& s) {
        pumpUntil([&] { return s.documents()->isLoaded(); });
        // Repeats the condition to turn a wait that ran out into a failure. A fatal assertion in a
        // helper leaves the helper only, and the calling test goes on.
        ASSERT_TRUE(s.documents()->isLoaded());
    }
    void enterpriseShops() {
        // Stored in the enterprise's order: Taouyah (B0) before Kaloum (B1), then Kipé (B2).
        const std::pair<const char*, const char*> shops[] = {{"B0", "Taouyah"}, {"B1", "Kaloum"}, {"B2", "Kipé"}};
        for (const auto& [id, nom] : shops)
            set(QStringLiteral("boutiques/") + id, Map{{"nom", nom}, {"entreprise", Map{{"id", "E1"}}}});
    }
    // Looks a warehouse up by name, because the test does not know the id a newly saved one
    // receives. Without a match it returns an empty map, whose values then fail the expectations.
    Map stored(const QString& nom) {
        const docdb::QuerySnapshot all = await(world.db().collection("entrepots").get());
        for (const auto& d : all.docs())
            if (d.data().value("nom").toString() == nom) return d.data();
        return {};
    }
};

}  // namespace

TEST(EntrepotSearchTerm, IsTheWholeTextFolded) {
    // Spaces around the text, capitals and accents are dropped, so "DÉPÔT" searches as "depot".
    // One letter is already a search, while blank text means no search rather than an empty term.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"nord", "nord"}, {"  Nord ", "nord"}, {"DÉPÔT", "depot"}, {"n", "n"}, {"   ", std::nullopt}, {"", std::nullopt}};
    for (const auto& [typed, term] : cases) EXPECT_EQ(EntrepotPageState::termFor(typed), term) << typed.toStdString();
}

TEST_F(EntrepotScreensTest, SearchMatchesTheNameOrAWordOfItAndReachesUnlinkedWarehouses) {
    warehouse("w1", "Nord Dépôt", {shopRef("B1", "Kaloum")});
    warehouse("w2", "Nantes", {shopRef("B1", "Kaloum")});
    warehouse("w3", "Grand Nord", {});
    warehouse("w4", "Nordique", {shopRef("B2", "Kipé")});
    EntrepotPageState state(sources(), shop());
    listed(state);
    // Without a search: only those listing the shop.
    QStringList all = names(state);
    all.sort();
    EXPECT_EQ(all, (QStringList{"Nantes", "Nord Dépôt"}));

    state.setSearchText("nord");
    listed(state);
    QStringList found = names(state);
    found.sort();
    // "Grand Nord" lists no shop and serves them all; "Nordique" serves another shop only.
    EXPECT_EQ(found, (QStringList{"Grand Nord", "Nord Dépôt"}));
    // The search itself finds three warehouses, "Nordique" included; the shop is applied
    // afterwards to the rows, which leaves two.
    EXPECT_EQ(state.documents()->rowCount(), 3);

    state.clearSearch();
    EXPECT_FALSE(state.searchTerm());
    listed(state);
    // Back to the shop's own list: "Grand Nord", which links no shop, is reachable through a
    // search but is not listed here.
    EXPECT_EQ(state.rows()->rowCount(), 2);
}

TEST_F(EntrepotScreensTest, InactiveWarehousesTakeNoSpaceAndAreNoEmptyList) {
    warehouse("w1", "Ancien", {shopRef("B1", "Kaloum")}, false);
    EntrepotPageState state(sources(), shop());
    listed(state);
    // The inactive warehouse is loaded but gets no row. The empty state looks at the documents, so
    // it stays off here and appears for the second shop, which has none.
    EXPECT_EQ(state.documents()->rowCount(), 1);
    EXPECT_EQ(state.rows()->rowCount(), 0);
    EXPECT_FALSE(state.showsEmptyState());

    EntrepotPageState other(sources(), Boutique::fromJson("B9", Map{{"nom", "Ailleurs"}, {"entreprise", Map{{"id", "E1"}}}}));
    listed(other);
    EXPECT_TRUE(other.showsEmptyState());
}

TEST_F(EntrepotScreensTest, ViewModeIsATableUntilGridIsStoredAndAPhoneDrawsCards) {
    {
        EntrepotPageState state(sources(), shop());
        EXPECT_TRUE(state.viewMode().isTableView());
        EXPECT_TRUE(state.viewMode().showTable(false));
        EXPECT_FALSE(state.viewMode().showTable(true));
        // Showing the default does not store it; the key is written once the user toggles.
        EXPECT_FALSE(world.kv().read(LocalKeys::viewTypeEntrepot).isString());
        state.toggleView();
        EXPECT_EQ(world.kv().read(LocalKeys::viewTypeEntrepot), Value("grid"));
    }
    // A new state takes its view from the stored value, so the choice made in the block above
    // carries over.
    EXPECT_FALSE(EntrepotPageState(sources(), shop()).viewMode().isTableView());
    world.kv().write(LocalKeys::viewTypeEntrepot, "list");
    EXPECT_TRUE(EntrepotPageState(sources(), shop()).viewMode().isTableView());
    // The stock view keeps its own choice.
    EXPECT_TRUE(EntrepotStockState(sources(), shop(), Entrepot::fromJson("w1", Map{{"nom", "Nord"}})).viewMode().isTableView());
}

TEST_F(EntrepotScreensTest, FormKeepsTheOwnShopAndSavesTickedShopsInTheEnterpriseOrder) {
    enterpriseShops();
    const std::vector<Boutique> shops = await(EntrepotFormState::loadBoutiques(TestWorld::current().db(), TestWorld::kv()));
    ASSERT_EQ(shops.size(), 3u);
    EntrepotFormState form(sources(), shop(), shops);
    // The current shop is ticked from the start and unticking it has no effect, so a warehouse
    // cannot be saved without the shop it was made from. The shared hint belongs to the other
    // ticked shops.
    EXPECT_TRUE(form.isTicked("B1"));
    form.setTicked("B1", false);
    EXPECT_TRUE(form.isTicked("B1"));
    EXPECT_FALSE(form.showsSharedHint("B1"));
    form.setTicked("B0", true);
    EXPECT_TRUE(form.showsSharedHint("B0"));

    // No name: the required error, and nothing written.
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        const EntrepotOutcome refused = form.save(blank, std::nullopt);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.message, AppTranslations::tr("required"));
    }
    EXPECT_EQ(count("entrepots"), 0);

    EXPECT_TRUE(form.save("Nord Dépôt", std::nullopt).ok);
    // The outcome is returned without waiting for the document, so the test waits for it to
    // appear.
    pumpUntil([&] { return count("entrepots") == 1; });
    const Map saved = stored("Nord Dépôt");
    // B0 was ticked after B1 but is saved first, because the order follows the loaded shops. The
    // list of ids and the list of shops must match entry by entry.
    EXPECT_EQ(saved.value("boutique_ids"), Value(Array{"B0", "B1"}));
    EXPECT_EQ(saved.value("boutiques"), Value(Array{shopRef("B0", "Taouyah"), shopRef("B1", "Kaloum")}));
    EXPECT_TRUE(saved.value("adresse").isNull());
    EXPECT_EQ(saved.value("actif"), Value(true));

    // Editing: a link to a shop the enterprise no longer has is dropped.
    Entrepot e = Entrepot::fromJson("w1", Map{{"nom", "Sud"}, {"adresse", "Route du Niger"},
                                             {"boutiques", Array{shopRef("B1", "Kaloum"), shopRef("B7", "Fermée")}}});
    set("entrepots/w1", e.toJson());
    EntrepotFormState edit(sources(), shop(), shops, e);
    EXPECT_EQ(edit.initialAdresse(), "Route du Niger");
    // The old link still shows as ticked, but B7 is not among the loaded shops, and saving writes
    // just the ticked ones that are: B1.
    EXPECT_TRUE(edit.isTicked("B7"));
    EXPECT_TRUE(edit.save("Sud", QStringLiteral("Route du Niger")).ok);
    pumpUntil([&] { return field("entrepots/w1", "boutique_ids") == Value(Array{"B1"}); });
    EXPECT_EQ(field("entrepots/w1", "boutique_ids"), Value(Array{"B1"}));
}

TEST_F(EntrepotScreensTest, ShopsThatCannotBeReadKeepTheFormClosed) {
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::Unavailable, "offline"));
    // A failed read must throw. An empty list would open a form whose save drops the links to the
    // other shops.
    EXPECT_THROW(await(EntrepotFormState::loadBoutiques(TestWorld::current().db(), TestWorld::kv())), std::exception);
}

TEST_F(EntrepotScreensTest, DeactivationRefusesStockAndHidesAnEmptyWarehouse) {
    warehouse("w1", "Plein", {shopRef("B1", "Kaloum")});
    warehouse("w2", "Vide", {shopRef("B1", "Kaloum")});
    row("P1", "w1", 3);
    EntrepotPageState state(sources(), shop());
    listed(state);
    EXPECT_EQ(state.rows()->rowCount(), 2);

    // The warehouse is built from its stored document, and the 3 units of P1 in it are what blocks
    // the deactivation.
    const EntrepotOutcome refused = await(state.deactivate(Entrepot::fromJson("w1", get("entrepots/w1").data())));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, AppTranslations::tr("warehouse_not_empty"));
    EXPECT_EQ(field("entrepots/w1", "actif"), Value(true));

    EXPECT_TRUE(await(state.deactivate(Entrepot::fromJson("w2", get("entrepots/w2").data()))).ok);
    // Deactivating changes the stored flag and leaves the document in place; the row disappears
    // once the list has caught up, hence the wait.
    pumpUntil([&] { return state.documents()->isLoaded() && names(state) == QStringList{"Plein"}; });
    EXPECT_EQ(names(state), QStringList{"Plein"});
    EXPECT_EQ(field("entrepots/w2", "actif"), Value(false));
}

TEST_F(EntrepotScreensTest, RightsDecideTheActions) {
    using A = EntrepotDetailState::Action;
    const Entrepot e = Entrepot::fromJson("w1", Map{{"nom", "Nord"}});
    // Builds a new sheet on each call, so the actions reflect whoever is signed in at that moment.
    const auto actions = [&] { return EntrepotDetailState(sources(), shop(), e, {}).actions(); };
    EXPECT_EQ(actions(), (QList<A>{A::Stock, A::AddStock, A::Transfer, A::Edit, A::Delete}));

    signInWith({"voirStockEntrepot"});
    EntrepotPageState viewer(sources(), shop());
    EXPECT_TRUE(viewer.canViewStock());
    EXPECT_FALSE(viewer.canManage());
    EXPECT_FALSE(viewer.canTransfer());
    // The right to view warehouse stock gives that one action and none of those that change
    // something.
    EXPECT_EQ(actions(), QList<A>{A::Stock});
    EXPECT_FALSE(EntrepotStockState(sources(), shop(), e).canAddStock());
    // The record refuses the write as well.
    const EntrepotOutcome refused = EntrepotFormState(sources(), shop(), {}).save("Nord", std::nullopt);
    EXPECT_EQ(refused.message, AppTranslations::tr("access_denied"));

    LocalSession::setSessionUser(world.kv(), cashier());
    EXPECT_TRUE(actions().isEmpty());
}

TEST_F(EntrepotScreensTest, DetailSheetInformationAndFigures) {
    const Entrepot plain = Entrepot::fromJson("w1", Map{{"nom", "Nord"}, {"adresse", ""},
                                                        {"boutiques", Array{Map{{"id", "B1"}}, Map{{"id", "B2"}, {"nom", ""}}}}});
    EntrepotDetailState sheet(sources(), shop(), plain, {});
    // An empty address counts as none, so the sheet has no blank line to show.
    EXPECT_FALSE(sheet.address());
    EXPECT_TRUE(sheet.shared());
    // Neither linked shop has a usable name, so the text falls back on their number. A single
    // named shop is shown by its name.
    EXPECT_EQ(sheet.linkedShopsText(), "2 " + AppTranslations::tr("shops").toLower());
    const Entrepot named = Entrepot::fromJson("w2", Map{{"nom", "Sud"}, {"adresse", "Kipé"}, {"boutiques", Array{shopRef("B1", "Kaloum")}}});
    EntrepotDetailState one(sources(), shop(), named, {});
    EXPECT_EQ(one.address(), QString("Kipé"));
    EXPECT_FALSE(one.shared());
    EXPECT_EQ(one.linkedShopsText(), "Kaloum");

    product("P1", 0, 1500);
    row("P1", "w1", 4);
    row("P2", "w1", 2);
    // Lets the first load end before asking for another, so the figures read below come from the
    // second one.
    pumpUntil([&] { return sheet.figures().status() != EntrepotFigures::Status::Loading; });
    // A fresh load sees the rows written meanwhile.
    await(sheet.figures().load());
    // Two products and 4 + 2 = 6 units, but the value is 4 * 1500 = 6000, as P2 has no product
    // document to give a price.
    EXPECT_EQ(sheet.figures().texts(), (QStringList{"2", "6", EntrepotFigures::valueText(6000, shop().devise)}));

    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::Unavailable, "offline"));
    // The load ends normally even though the query fails; the error shows in the status, and
    // dashes replace the earlier figures so that old numbers do not pass for current ones.
    await(sheet.figures().load());
    EXPECT_EQ(sheet.figures().status(), EntrepotFigures::Status::Failed);
    EXPECT_EQ(sheet.figures().texts(), (QStringList{"—", "—", "—"}));
}

TEST_F(EntrepotScreensTest, AnActionClosesTheSheetBeforeItRuns) {
    QStringList events;
    EntrepotDetailState::Handlers h;
    h.remove = [&] { events << "confirm opened"; };
    EntrepotDetailState sheet(sources(), shop(), Entrepot::fromJson("w1", Map{{"nom", "Nord"}}), h);
    QObject::connect(&sheet, &EntrepotDetailState::closeRequested, [&] { events << "closed"; });
    sheet.trigger(EntrepotDetailState::Action::Delete);
    // The order matters: the confirmation must not open while the sheet is still up.
    EXPECT_EQ(events, (QStringList{"closed", "confirm opened"}));
}

TEST_F(EntrepotScreensTest, StockViewPagesByTenWithFiguresOverEveryRow) {
    // Ids are padded to two digits while the names are not, so the tenth row is P10, "Article 10".
    for (int i = 1; i <= 25; ++i) namedRow(QStringLiteral("P%1").arg(i, 2, 10, QChar('0')), "w1", 1, QStringLiteral("Article %1").arg(i));
    row("P90", "w1", 0);
    // Rows at zero or below are left out of the figures: -2 is not subtracted, and the totals stay
    // at 25 products and 25 units.
    row("P91", "w1", -2);
    namedRow("P50", "w1", 7, "Autre boutique", "B2");
    EntrepotStockState state(sources(), shop(), Entrepot::fromJson("w1", Map{{"nom", "Nord"}}));
    EXPECT_EQ(state.title(), "Nord — " + AppTranslations::tr("warehouse_stock"));
    // The list and the figures load separately, so both have to be waited for.
    pumpUntil([&] { return state.documents()->isLoaded() && state.figures().status() == EntrepotFigures::Status::Ready; });
    // The list holds its first page of ten, while the figures already cover all 25 rows.
    EXPECT_EQ(state.rows()->rowCount(), 10);
    EXPECT_EQ(state.figures().summary()->skuCount, 25);
    EXPECT_EQ(state.figures().summary()->totalUnits, 25);

    // Only a later page holds it: pages keep coming until it shows.
    state.setSearchText("article 14");
    // Also stops on the empty text, so a search that wrongly finds nothing fails on the next line
    // instead of waiting on.
    pumpUntil([&] { return state.rows()->rowCount() > 0 || state.emptyText(); });
    EXPECT_EQ(shown(state), QStringList{"Article 14"});

    state.setSearchText("zzz");
    pumpUntil([&] { return state.emptyText().has_value(); });
    EXPECT_EQ(state.emptyText(), AppTranslations::tr("no_results_found_for").replace("{term}", "zzz"));
    EXPECT_TRUE(state.documents()->exhausted()) << "every page was read before saying so";
    // Another shop's row in the shared warehouse never shows.
    state.setSearchText("autre");
    pumpUntil([&] { return state.emptyText().has_value(); });
    EXPECT_EQ(state.rows()->rowCount(), 0);
}

TEST_F(EntrepotScreensTest, StockRowsShowTheIdWithoutANameAndAnEmptyWarehouseSaysSo) {
    row("P7", "w1", 2);
    namedRow("P8", "w1", 3, "Savon");
    EntrepotStockState state(sources(), shop(), Entrepot::fromJson("w1", Map{{"nom", "Nord"}}));
    pumpUntil([&] { return state.documents()->isLoaded(); });
    QStringList all = shown(state);
    all.sort();
    EXPECT_EQ(all, (QStringList{"P7", "Savon"}));
    // A row without a name can be found by the id shown in its place. The match ignores capitals
    // and may start inside the name, as "avo" does in "Savon", and blank text brings all rows
    // back.
    const std::pair<const char*, QStringList> searches[] = {{"p7", {"P7"}}, {"  ", {"P7", "Savon"}}, {"avo", {"Savon"}}};
    for (const auto& [text, expected] : searches) {
        state.setSearchText(text);
        pumpUntil([&] { return state.documents()->isLoaded(); });
        QStringList got = shown(state);
        got.sort();
        EXPECT_EQ(got, expected) << text;
    }

    EntrepotStockState empty(sources(), shop(), Entrepot::fromJson("w2", Map{{"nom", "Vide"}}));
    pumpUntil([&] { return empty.emptyText().has_value(); });
    // With no search active the text is the general one, not the "no results" message that quotes
    // a term.
    EXPECT_EQ(empty.emptyText(), AppTranslations::tr("no_data"));
    EXPECT_EQ(AppTranslations::tr("no_data"), "Aucune donnée");
}
