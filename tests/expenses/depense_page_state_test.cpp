/*
 * Tests the expenses page's state without its widgets: layout choice, period, filters, pickers,
 * the live list, the figures and the read-only archive mode. Movements are first put in a fake
 * database, then a page is built, which starts its own reads, and the fake clock is turned until
 * they have arrived. The list and the figures are read separately and follow different filter
 * rules, so many tests compare the two. Injected delays and failures check what is shown while
 * reads are pending, late or broken. Database, clock and signed-in user are shared, so they must
 * be prepared before the page is built.
 */
#include "expenses_fixture.h"

#include "expenses/currency_archive_depenses.h"
#include "expenses/depense_page_state.h"
#include "expenses/depense_rows.h"
#include "expenses/depense_service.h"
#include "expenses/type_mouvement_cash_service.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/query_list_model.h"
#include "session/session_user.h"

#include <QCoreApplication>

using docdb::Array;
using docdb::Map;
using docdb::Value;
using Layout = DepensePageState::Layout;
using Picker = DepensePageState::Picker;

namespace {

class DepensePageStateTest : public ExpensesTest {
protected:
    // Clock and event loop advance in turn, 15 rounds of 100 ms by default, that is 1.5 s of fake
    // time. Tests with a longer injected delay have to ask for more rounds.
    void settle(int rounds = 15) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(100);
            QCoreApplication::processEvents();
        }
    }
    // Fills in the fixture's shop when the arguments name none, then lets the first reads finish.
    // The archive loader is passed on as it is at this moment, so a test must set it before
    // calling this.
    std::unique_ptr<DepensePageState> state(DepensePageArgs args = {}) {
        if (args.boutique.id.isEmpty()) args.boutique = shop;
        auto s = std::make_unique<DepensePageState>(DepensePageSources{till(), archive}, std::move(args));
        settle();
        return s;
    }
    // The ids in list order, so a comparison checks both which movements are visible and their
    // order.
    static QStringList shown(const DepensePageState& s) {
        QStringList ids;
        for (int r = 0; r < s.list()->rowCount(); ++r) ids << s.depenseAt(r)->id;
        return ids;
    }
    // Stands in for a choice from the suggestions, so a filter can be set without storing the
    // user, type or product it names.
    static DepensePageState::Suggestion pick(const QString& id) { return {id, id, {}, id}; }
    QString money(qint64 v) const { return Money::moneyFormat(Value(v), shop.devise); }

    CurrencyArchiveSupport::RowsLoader archive;
};

}  // namespace

TEST_F(DepensePageStateTest, LayoutClassesAndTheRowsOfTheFigures) {
    struct Case {
        int width;
        bool phone;
        Layout layout;
        bool twoRows;
    };
    // The pairs sit on the limits: 1023 is compact and 1024 wide, and four figures take two rows
    // up to 1099 but one from 1100. Between 1024 and 1099 the layout is wide while the figures
    // still need two rows.
    for (const Case& c : std::vector<Case>{{390, true, Layout::phone, true},
                                           {1000, false, Layout::compact, true},
                                           {1023, false, Layout::compact, true},
                                           {1024, false, Layout::wide, true},
                                           {1099, false, Layout::wide, true},
                                           {1100, false, Layout::wide, false}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(DepensePageState::layoutFor(c.width, c.phone), c.layout);
        EXPECT_EQ(DepensePageState::figuresInTwoRows(c.width, 4), c.twoRows);
        // The archive's two figures always share one row.
        EXPECT_FALSE(DepensePageState::figuresInTwoRows(c.width, 2));
    }
}

TEST_F(DepensePageStateTest, TheViewChoiceIsTheUsersAndIsKeptInBothCopies) {
    // Stores the second copy of the choice; the first is in the local session of the signed-in
    // user.
    await(world.db().doc("utilisateurs/U1").set(awa.toJson()));
    // Of these values "grid" alone gives cards. An empty or unknown one falls back to the table.
    for (const auto& [stored, table] : std::vector<std::pair<QString, bool>>{{"table", true}, {"grid", false}, {"", true}, {"cards", true}}) {
        SCOPED_TRACE(stored.toStdString());
        Utilisateur u = awa;
        u.viewTypeInventaire = stored;
        signIn(u);
        auto s = state();
        EXPECT_EQ(s->isTableView(), table);
        EXPECT_EQ(s->showTable(Layout::wide), table);
        // A compact window shows cards whatever the choice.
        EXPECT_FALSE(s->showTable(Layout::compact));
        EXPECT_FALSE(s->showTable(Layout::phone));
    }
    signIn(awa);
    auto s = state();
    const QString key = s->listKey();
    s->toggleView();
    // The key changes at once with the view, before the choice has been written to either copy.
    EXPECT_NE(s->listKey(), key);
    EXPECT_FALSE(s->isTableView());
    settle();
    // The inventories screen reads the same field.
    EXPECT_EQ(LocalSession::sessionUser(world.kv())->viewTypeInventaire, "grid");
    EXPECT_EQ(doc("utilisateurs/U1").value("viewTypeInventaire"), Value("grid"));
    s->toggleView();
    settle();
    EXPECT_EQ(LocalSession::sessionUser(world.kv())->viewTypeInventaire, "table");
    EXPECT_EQ(doc("utilisateurs/U1").value("viewTypeInventaire"), Value("table"));
}

TEST_F(DepensePageStateTest, ThePeriodMovesByCalendarDaysFromItsStart) {
    // Read before the page is built, because building it moves the clock by 1.5 s and the page's
    // period starts from the earlier instant.
    const QDateTime now = world.clock.now();
    auto s = state();
    EXPECT_EQ(s->dateRange().first, now);
    EXPECT_EQ(s->dateRange().second, now);
    const QDate year = now.date();
    s->setPeriod(QDate(year.year(), 3, 3), QDate(year.year(), 3, 9));
    EXPECT_EQ(s->dateRange().first, QDate(year.year(), 3, 3).startOfDay());
    EXPECT_EQ(s->dateRange().second, QDate(year.year(), 3, 9).startOfDay());
    // A move replaces the whole span by one day counted from its start: 3 to 9 March becomes 4
    // March alone, not 4 to 10. The end then falls at 23:59:59, whereas a period set by hand has
    // midnight at the start of its last day.
    s->updateDateRange(1);
    EXPECT_EQ(s->dateRange().first, QDateTime(QDate(year.year(), 3, 4), QTime(0, 0, 0)));
    EXPECT_EQ(s->dateRange().second, QDateTime(QDate(year.year(), 3, 4), QTime(23, 59, 59)));
    // Set again because the step before reduced the period to one day; the step back has to start
    // from the 3rd too.
    s->setPeriod(QDate(year.year(), 3, 3), QDate(year.year(), 3, 9));
    s->updateDateRange(-1);
    EXPECT_EQ(s->dateRange().first.date(), QDate(year.year(), 3, 2));
    EXPECT_EQ(s->dateRange().second, QDateTime(QDate(year.year(), 3, 2), QTime(23, 59, 59)));
    // The picker: nothing before 2023, nothing after tomorrow.
    EXPECT_EQ(s->pickerBounds().first, QDate(2023, 1, 1));
    EXPECT_EQ(s->pickerBounds().second, world.clock.now().addDays(1).date());
}

TEST_F(DepensePageStateTest, FiltersReachTheListAndTheFigures) {
    putMovement("mine");
    // The amounts differ between these movements, so a total tells which of them were counted.
    putMovement("bob", {{"caissier", Map{{"id", "U2"}, {"nom", "Bob"}}}}, 0, 300);
    putMovement("searched", {{"search_terme", Array{"x", "q"}}, {"caissier", Map{{"id", "U2"}}}}, 0, 200);
    putMovement("prodU1", {{"produits", Array{Map{{"id", "p1"}}}}}, 0, 40);
    putMovement("prodU2", {{"produits", Array{Map{{"id", "p1"}}}}, {"caissier", Map{{"id", "U2"}}}}, 0, 50);
    putMovement("both", {{"categories", Array{Map{{"id", "c1"}}}}, {"produits", Array{Map{{"id", "p1"}}}}}, 0, 7);
    putMovement("catonly", {{"categories", Array{Map{{"id", "c1"}}}}}, 0, 9);
    putMovement("entry", {{"type_mouvement_cash", Value()}}, 0, 600);
    auto s = state();
    EXPECT_EQ(shown(*s), (QStringList{"mine", "bob", "searched", "prodU1", "prodU2", "both", "catonly", "entry"}));

    // A search with a user: the user does not narrow the list, and both count.
    s->setSearch("q");
    // "searched" belongs to U2, yet it stays in the list with U1 chosen: the text search takes
    // precedence over the user. Both still count as active filters.
    s->select(Picker::user, pick("U1"));
    settle();
    EXPECT_EQ(s->activeFilterCount(), 2);
    EXPECT_EQ(shown(*s), QStringList{"searched"});
    EXPECT_EQ(s->figures().totalDepenses(), 200);

    // A user with a product and no category: the list keeps the user, the figures do not.
    s->clearAll();
    s->select(Picker::user, pick("U1"));
    s->select(Picker::product, pick("p1"));
    settle();
    EXPECT_EQ(shown(*s), (QStringList{"prodU1", "both"}));
    // "prodU2" is missing from the list but its 50 is in the total, because the figures leave out
    // the user once a product is chosen without a category.
    EXPECT_EQ(s->figures().totalDepenses(), 40 + 50 + 7);

    // A category and a product: the query asks the category, the device both.
    s->clearAll();
    s->select(Picker::category, pick("c1"));
    settle();
    EXPECT_EQ(shown(*s), (QStringList{"both", "catonly"}));
    // With the category already chosen, the product takes "catonly" out of the list and its 9 out
    // of the total, leaving 7.
    s->select(Picker::product, pick("p1"));
    settle();
    EXPECT_EQ(shown(*s), QStringList{"both"});
    EXPECT_EQ(s->figures().totalDepenses(), 7);

    // Money in alone: the entries without a type.
    s->clearAll();
    s->setTransactionType("entree");
    settle();
    EXPECT_EQ(shown(*s), QStringList{"entry"});

    // Clearing all keeps the period.
    s->setPeriod(world.clock.now().date().addDays(-1), world.clock.now().date());
    const auto period = s->dateRange();
    // A filter is set first so that clearing has something to remove besides the period it must
    // leave alone.
    s->select(Picker::type, pick("t1"));
    s->clearAll();
    EXPECT_EQ(s->activeFilterCount(), 0);
    EXPECT_FALSE(s->hasActiveFilters());
    EXPECT_EQ(s->dateRange(), period);
    for (Picker p : {Picker::user, Picker::type, Picker::category, Picker::product}) EXPECT_TRUE(s->pickerText(p).isEmpty());
}

TEST_F(DepensePageStateTest, PickersSuggestByNameAndOnlyAChoiceSetsAFilter) {
    Map bob = makeUser("U2", "Bob Diallo").toJson();
    bob.insert("telephone", "620000000");
    bob.insert("boutique", Map{{"id", "B1"}});
    await(world.db().doc("utilisateurs/U2").set(bob));
    await(world.db().doc("type_mouvement_cash/t1").set(TypeMouvementCash::documentOf("Loyer", shop.toJson())));
    // The product names its shop inside its category and nowhere else in the document.
    await(world.db().doc("produits/p1").set(Map{{"nom", "Savon"}, {"prix_vente", 2500}, {"categorie", Map{{"id", "c1"}, {"boutique", Map{{"id", "B1"}}}}}}));
    auto s = state();
    ASSERT_EQ(s->suggestions(Picker::user, "diallo").size(), 1u);
    // The search ignores case, and the phone number is added in brackets to the name.
    EXPECT_EQ(s->suggestions(Picker::user, "DIALLO").front().text, "Bob Diallo (620000000)");
    EXPECT_TRUE(s->suggestions(Picker::user, "zz").empty());
    // Empty text suggests nothing; it does not list everybody.
    EXPECT_TRUE(s->suggestions(Picker::user, "").empty());
    EXPECT_EQ(s->suggestions(Picker::type, "loy").size(), 1u);
    // A product without a description shows its price line alone.
    const auto products = s->suggestions(Picker::product, "sav");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products.front().subtitle, AppTranslations::tr("price") + ": " + money(2500));
    const auto bobPick = s->suggestions(Picker::user, "bob").front();
    // A choice sets two things, the id used by the filter and the text shown in the picker, and
    // clearing has to empty both.
    s->select(Picker::user, bobPick);
    EXPECT_EQ(s->filters().caissier, "U2");
    EXPECT_EQ(s->pickerText(Picker::user), "Bob Diallo (620000000)");
    s->clearPicker(Picker::user);
    EXPECT_TRUE(s->filters().caissier.isEmpty());
    EXPECT_TRUE(s->pickerText(Picker::user).isEmpty());
}

// The categories and the catalogue grow with the shop: the page is ready before they are
// read, and their pickers have them once read.
TEST_F(DepensePageStateTest, ThePageIsReadyBeforeTheCategoriesAndTheCatalogueAreRead) {
    await(world.db().doc("produits/p1").set(Map{{"nom", "Savon"}, {"prix_vente", 2500}, {"categorie", Map{{"id", "c1"}, {"boutique", Map{{"id", "B1"}}}}}}));
    await(world.db().doc("categories/c1").set(Map{{"nom", "Hygiène"}, {"boutique", Map{{"id", "B1"}}}}));
    // Built directly, not through the helper, which would let the reads finish and hide the early
    // state this test is about.
    auto s = std::make_unique<DepensePageState>(DepensePageSources{till(), archive}, DepensePageArgs{shop});
    // What the first frame after the constructor finds.
    EXPECT_FALSE(s->isLoading());
    EXPECT_TRUE(s->suggestions(Picker::product, "sav").empty());
    EXPECT_TRUE(s->suggestions(Picker::category, "hyg").empty());
    settle();
    EXPECT_EQ(s->suggestions(Picker::product, "sav").size(), 1u);
    ASSERT_EQ(s->suggestions(Picker::category, "hyg").size(), 1u);
    EXPECT_EQ(s->suggestions(Picker::category, "hyg").front().id, "c1");
}

TEST_F(DepensePageStateTest, HiddenMovementsNeverShowAndDoNotStopThePaging) {
    // More hidden movements than a page, newest first, before the ones to show.
    for (int i = 0; i < 12; ++i) putMovement(QStringLiteral("cancelled%1").arg(i), {{"annulee", true}});
    putMovement("archived", {{"currency_archive_id", "a1"}});
    // An amount that is text cannot be read. In the live list such a record is left out quietly,
    // while in an archive it makes the whole load fail.
    putMovement("unreadable", {{"montant", "mille"}});
    putMovement("shownA");
    putMovement("shownB");
    auto s = state();
    EXPECT_EQ(shown(*s), (QStringList{"shownA", "shownB"}));
    // The twelve cancelled movements fill more than the first page, so the list has to go on
    // reading to find the two visible ones before it is ready.
    EXPECT_EQ(s->liveList()->status(), QueryListModel::Status::ready);
    // Nothing to show once the query is exhausted: the empty state, not a spinner.
    s->setSearch("none");
    settle();
    EXPECT_EQ(s->liveList()->status(), QueryListModel::Status::empty);
}

TEST_F(DepensePageStateTest, AFailingQueryIsAnErrorNotAnEmptyList) {
    // The failure is set before the page exists, since the page begins to listen while it is being
    // built.
    world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error(docdb::Code::Unavailable, "down"));
    auto s = state();
    EXPECT_EQ(s->liveList()->status(), QueryListModel::Status::failed);
}

TEST_F(DepensePageStateTest, TheCashBalanceTheExpensesAndTheNetResult) {
    openToday();
    DepenseService service(till(), nullptr);
    // A till expense of 3,000, a bank expense of 2,000 and 500 of money in through the till.
    ASSERT_TRUE(await(service.createAtomic(entry(3000, "Caisse", true))).recorded());
    ASSERT_TRUE(await(service.createAtomic(entry(2000, "Banque", true))).recorded());
    ASSERT_TRUE(await(service.createAtomic(entry(500, "Caisse", false))).recorded());
    settle();
    auto s = state();
    settle();
    // A reference into the page, so the checks after the filter change see the new figures without
    // asking for them again.
    const DepenseFigures& f = s->figures();
    // The till's expense is in its balance already; the bank's comes off the net result alone.
    EXPECT_EQ(f.totalCaisse(), -3000 + 500);
    // 3,000 + 2,000: expenses from both sources count here, and the 500 of money in does not
    // reduce them.
    EXPECT_EQ(f.totalDepenses(), 5000);
    EXPECT_EQ(f.totalHorsCaisse(), 2000);
    // Taking the whole 5,000 off the balance would count the till's 3,000 twice, so 2,000 is
    // subtracted from -2,500, which gives -4,500.
    EXPECT_EQ(f.resultatNet(), -2500 - 2000);
    const auto cards = s->statCards(false);
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[0].titleKey, "cash_balance_period");
    EXPECT_EQ(cards[1].value, money(5000));
    EXPECT_EQ(cards[2].value, money(-4500));
    EXPECT_EQ(cards[2].color, QColor(0xFFF44336));
    EXPECT_EQ(s->statCards(true)[0].titleKey, "cash_balance");

    // Right after a change the totals read "loading" until they arrive.
    world.faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 500);
    s->setTransactionType("entree");
    EXPECT_EQ(s->statCards(false)[1].value, AppTranslations::tr("loading"));
    world.faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 0);
    settle();
    EXPECT_EQ(f.totalDepenses(), 0);
    EXPECT_EQ(s->statCards(false)[1].value, money(0));
    // With money in alone selected there are no expenses from outside the till to take off, so the
    // net result equals the till's total.
    EXPECT_EQ(f.resultatNet(), f.totalCaisse());
}

TEST_F(DepensePageStateTest, TheDefaultTypeMadeByARecordingReachesTheTypesCard) {
    openToday();
    auto s = state();
    ASSERT_TRUE(s->types().empty());
    // The type is made by a separate service, as a recording without a type would do. The page is
    // then told through recorded(), after which its list and card show it.
    await(TypeMouvementCashService(till()).defaultType(shop));
    s->recorded();
    settle();
    ASSERT_EQ(s->types().size(), 1u);
    EXPECT_EQ(s->statCards(false)[3].value, "1");
}

TEST_F(DepensePageStateTest, ACashierCountsOnlyTheirOwnSessions) {
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(shop, 1000, till())));
    settle();
    const Utilisateur kadi = makeUser("U3", "Kadi", QStringLiteral("Caissier"));
    signIn(kadi);
    auto asCashier = state();
    // The register holding 1,000 was not opened by Kadi, so as a cashier she sees none of it.
    EXPECT_EQ(asCashier->figures().totalCaisse(), 0);
    signIn(awa);
    auto asOwner = state();
    // The opening amount counts in the till's total by itself; no transaction has been recorded.
    EXPECT_EQ(asOwner->figures().totalCaisse(), 1000);
}

TEST_F(DepensePageStateTest, ALaterRefreshWinsOverAnEarlierOneArrivingLate) {
    putMovement("a", {}, 0, 100);
    putMovement("entry", {{"type_mouvement_cash", Value()}}, 0, 50);
    auto s = state();
    EXPECT_EQ(s->figures().totalDepenses(), 100);
    // The first refresh is held back for 1.5 s and the second is not, so their answers arrive in
    // reverse order.
    world.faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 1500);
    s->setSearch("none");  // reads nothing, slowly
    world.faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 0);
    s->setSearch("");
    // 40 rounds make 4 s, well past the delay: the late answer has arrived by then. Had it been
    // accepted, the total would be 0 instead of 100.
    settle(40);
    EXPECT_EQ(s->figures().totalDepenses(), 100);
    EXPECT_EQ(s->figures().depensesText(), money(100));
}

TEST_F(DepensePageStateTest, TheExpensesTotalIsCachedForFiveMinutesUnderItsKey) {
    DepenseFilters f;
    f.search = "q";
    f.transactionType = "sortie";
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1700000000000);
    // The key holds the period's start in milliseconds and the filters in a fixed order, with
    // "null" for those not set. The end of the period is not in it.
    EXPECT_EQ(DepenseFigures::cacheKey(start, f), "depenses_jour_1700000000000_q_null_null_null_null_sortie");
    putMovement("a", {}, 0, 100);
    DepenseFigures figures(till(), shop);
    const DepenseFigures::Period today{world.clock.now(), world.clock.now()};
    EXPECT_EQ(await(figures.calculate(today, {})).total, 100);
    // Written after the first total was cached. Whether its 20 is counted shows if a result came
    // from the cache or from a new read.
    putMovement("b", {}, 0, 20);
    // The same start within 300 s, whatever the end: the cached total.
    EXPECT_EQ(await(figures.calculate({today.first, today.second.addDays(1)}, {})).total, 100);
    // Once the full 300 s have passed the cached total is no longer used, and the new read gives
    // 100 + 20.
    world.clock.advance(300 * 1000);
    EXPECT_EQ(await(figures.calculate(today, {})).total, 120);
}

TEST_F(DepensePageStateTest, ArchiveModeShowsTheArchivedMovementsInTheOldCurrency) {
    const QDateTime now = world.clock.now();
    const auto row = [&](const QString& id, qint64 montant, int daysBack, bool expense, bool cancelled = false) {
        Map snapshot = entry(montant, "Banque", expense, "Archivé", now.addDays(-daysBack));
        snapshot.insert("annulee", cancelled);
        return Value(Map{{"depense_id", id}, {"snapshot", snapshot}});
    };
    // Both flags are captured by reference in the loader, so changing one here alters what the
    // next retry reads. They are declared before the page and therefore outlive it.
    bool fail = true;
    bool damaged = true;
    archive = [&](QString id) -> QCoro::Task<Array> {
        EXPECT_EQ(id, "arch1");
        // Thrown inside a coroutine, so the error reaches whoever awaits the task, not the caller
        // that started it.
        if (fail) throw docdb::Error(docdb::Code::Unavailable, "offline");
        Array rows{row("d1", 1000, 0, true), row("d2", 250, 0, false), row("d3", 4000, 5, true), row("d4", 77, 0, true, true)};
        if (damaged) rows.push_back(Value(Map{{"depense_id", "bad"}, {"snapshot", Map{{"montant", "x"}}}}));
        co_return rows;
    };
    DepensePageArgs args;
    // The archive's id puts the page in archive mode; its currency replaces the shop's in the
    // amounts shown.
    args.archiveId = "arch1";
    args.archiveDevise = "XOF";
    auto s = state(args);
    // A failed read ends the loading with an error that can be retried.
    EXPECT_FALSE(s->isLoading());
    ASSERT_TRUE(s->archiveError());
    fail = false;
    // A damaged row is an error too, not a shorter list.
    s->retryArchive();
    settle();
    ASSERT_TRUE(s->archiveError());
    // Four of the five rows were readable, yet none is shown: a partial list could be taken for
    // the complete archive.
    EXPECT_TRUE(shown(*s).isEmpty());
    damaged = false;
    s->retryArchive();
    settle();
    EXPECT_FALSE(s->archiveError());
    EXPECT_EQ(s->shop().devise, "XOF");
    EXPECT_EQ(s->titleKey(true), "currency_archive_expenses_title");
    // Every archived movement not cancelled, whatever the period.
    EXPECT_EQ(shown(*s), (QStringList{"d1", "d2", "d3"}));
    EXPECT_FALSE(s->mayEdit(*s->depenseAt(0)));
    EXPECT_FALSE(s->mayCancel(*s->depenseAt(0)));
    auto cards = s->statCards(false);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].titleKey, "currency_archive_expenses_title");
    // 1,000 + 250: an archive's total adds money in and expenses alike. The 4,000 lies outside
    // today's period.
    EXPECT_EQ(cards[0].value, Money::moneyFormat(Value(1250), "XOF"));
    EXPECT_FALSE(cards[0].tappable);
    EXPECT_EQ(cards[1].titleKey, "orders");
    // Counts "d3" as well, since the number of movements ignores the period that limits the total
    // beside it.
    EXPECT_EQ(cards[1].value, "3");
    EXPECT_EQ(s->list()->data(s->list()->index(0, 0)).toString(), Money::moneyFormat(Value(1000), "XOF"));
    // Moving the period recomputes the total, not the list.
    s->updateDateRange(-5);
    EXPECT_EQ(s->statCards(false)[0].value, Money::moneyFormat(Value(4000), "XOF"));
    EXPECT_EQ(shown(*s).size(), 3);
}

TEST_F(DepensePageStateTest, AnArchivesSummaryCountsThePeriodAndEveryMovement) {
    const QDate today = world.clock.now().date();
    std::vector<Depense> list;
    for (const auto& [montant, days, source, expense, cancelled, type] :
         std::vector<std::tuple<qint64, int, QString, bool, bool, QString>>{{100, 0, "Caisse", true, false, "Loyer"},
                                                                           {30, 0, "Banque", false, false, ""},
                                                                           {5, 0, "Banque", true, false, "Transport"},
                                                                           {900, 3, "Banque", true, false, "Loyer"},
                                                                           {1, 0, "Banque", true, true, "Autre"}}) {
        Depense d = Depense::fromJson("x", entry(montant, source, expense, "", QDateTime(today.addDays(-days), QTime(9, 0))));
        d.annulee = cancelled;
        // Money in has no type to rename, so the empty name given for the 30 is not used.
        if (d.typeMouvementCash) d.typeMouvementCash->nom = type;
        list.push_back(d);
    }
    const auto s = CurrencyArchiveSupport::summarizeDepenses(list, {today, today});
    // 100 + 30 + 5 = 135, of which 35 outside the till. The 900 of three days ago is missing from
    // both sums but is one of the four movements counted. "Loyer" and "Transport" make two types;
    // "Autre" belongs to the cancelled movement.
    EXPECT_EQ(s.total, 135);
    EXPECT_EQ(s.horsCaisse, 35);
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.typesCount, 2);
}
