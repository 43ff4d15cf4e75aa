// The floor plan screen's state: loads (the last one started wins), batches of tables, drops,
// deletions and what a user without the floor's right is refused.
#include "restaurant_world.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "restaurant/floor_search.h"
#include "restaurant/section_page_state.h"
#include "roles/role_permission_service.h"

using namespace restaurant_fixture;

namespace {

// Holds the areas' read of one search back for a while, so that two loads finish out of order.
class SlowSearchClient : public FloorClient {
public:
    using FloorClient::FloorClient;
    // The query is a by-value parameter, so it lives in the coroutine's frame across the wait. The
    // sleep runs on the test's clock and ends when the test advances it, which makes the order of
    // the two loads certain.
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        for (const auto& f : query.filters)
            if (f.field == "search_terme" && f.value == Value(slowTerm)) co_await platform::sleepFor(500, *clock);
        co_return co_await FloorClient::getQuery(std::move(query), source);
    }
    QString slowTerm;
    // Not owned. Set it before a search for slowTerm runs, as a matching filter dereferences it.
    platform::Clock* clock = nullptr;
};

class FloorPage : public RestaurantTest {
protected:
    // The page is built and loaded on first use, so a test can write its documents beforehand.
    // What is written directly to the database after that needs a reload to be seen.
    SectionPageState& state() {
        if (!state_) {
            state_ = std::make_unique<SectionPageState>(floor, bookings, shop);
            await(state_->load());
        }
        return *state_;
    }
    void reload() { await(state().load()); }
    QStringList areaNames() {
        QStringList out;
        for (const Section& s : state().areas()) out << s.nom;
        // Sorted, so these comparisons say nothing about the order in which the page lists its
        // areas.
        out.sort();
        return out;
    }
    QString areaId(const QString& nom) {
        for (const Section& s : state().areas())
            if (s.nom == nom) return s.id;
        // An unknown name gives an empty id, which add turns into "no area chosen".
        return {};
    }
    // The page's own order is kept, because tests check how the tables are sorted.
    QStringList tableNames(const QString& nom) {
        QStringList out;
        for (const TableSection& t : state().tablesOf(areaId(nom))) out << t.nom;
        return out;
    }
    SectionPageState::Outcome add(const QString& area, const QString& count, const QString& first, const QString& prefix = "Table") {
        return await(state().addTables(areaId(area).isEmpty() ? std::nullopt : std::optional<QString>(areaId(area)), count, first, prefix));
    }
    std::unique_ptr<SectionPageState> state_;
};

}  // namespace

TEST_F(FloorPage, AnEmptyShopShowsNoAreaAndANewAreaComesWithNoTable) {
    EXPECT_FALSE(state().loading());
    EXPECT_TRUE(state().areas().empty());
    // Without an area, saveSection creates one. With an area, as further down, it renames that one
    // and does not add a second.
    const SectionPageState::Outcome out = await(state().saveSection(std::nullopt, "Terrasse"));
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.message, AppTranslations::tr("section_created_success"));
    EXPECT_EQ(areaNames(), QStringList{"Terrasse"});
    EXPECT_TRUE(tableNames("Terrasse").isEmpty());
    // Zero takes the singular form, like one.
    EXPECT_EQ(SectionPageState::tableCount(0), "0 table");
    EXPECT_EQ(SectionPageState::tableCount(1), "1 table");
    EXPECT_EQ(SectionPageState::tableCount(2), "2 tables");
    EXPECT_TRUE(await(state().saveSection(state().areas().front(), "Jardin")).ok);
    EXPECT_EQ(areaNames(), QStringList{"Jardin"});
}

TEST_F(FloorPage, BatchesAreNumberedFromTheFirstNumberAndListedByName) {
    put("sections/s1", areaDoc("Salle"));
    put("sections/s2", areaDoc("Terrasse"));
    SectionPageState::Outcome one = add("Salle", "1", "1");
    EXPECT_TRUE(one.ok);
    EXPECT_EQ(one.message, AppTranslations::tr("table_created_success"));
    EXPECT_EQ(tableNames("Salle"), QStringList{"Table 1"});
    // Three tables from number 5 are 5, 6 and 7.
    EXPECT_TRUE(add("Terrasse", "3", "5").ok);
    EXPECT_EQ(tableNames("Terrasse"), (QStringList{"Table 5", "Table 6", "Table 7"}));
    // Eleven tables from number 2 are 2 to 12, which with the "Table 1" already there makes
    // twelve.
    const SectionPageState::Outcome twelve = add("Salle", "11", "2");
    EXPECT_TRUE(twelve.ok);
    EXPECT_EQ(twelve.message, AppTranslations::tr("tables_created_success").replace("{count}", "11"));
    EXPECT_TRUE(twelve.message.contains("11"));
    // Names are sorted as text, so "Table 10" comes before "Table 2".
    EXPECT_EQ(tableNames("Salle").mid(0, 5), (QStringList{"Table 1", "Table 10", "Table 11", "Table 12", "Table 2"}));
    EXPECT_EQ(tableNames("Salle").size(), 12);
    // Here the first number comes before the count, the reverse of addTables: 9 and 2 give "T 9"
    // and "T 10".
    EXPECT_EQ(SectionPageState::batchNames("T", 9, 2), (QStringList{"T 9", "T 10"}));
}

TEST_F(FloorPage, ABatchNeedsAnAreaAndWholeCountsUpToAHundred) {
    put("sections/s1", areaDoc("Salle"));
    const QString whole = AppTranslations::tr("floor_whole_number");
    struct Case {
        QString count, first, countError, firstError;
    };
    // An empty count has its own message, and so has one above the limit: 100 passes and 101 does
    // not. Blanks around a number are accepted, as in " 3 ".
    for (const Case& c : std::vector<Case>{{"2.5", "1", whole, ""},
                                           {"0", "1", whole, ""},
                                           {"101", "1", AppTranslations::tr("floor_batch_max"), ""},
                                           {"", "1", AppTranslations::tr("required"), ""},
                                           {"abc", "1", whole, ""},
                                           {"2", "1.5", "", whole},
                                           {"2", "0", "", whole},
                                           {"100", " 3 ", "", ""}}) {
        SCOPED_TRACE((c.count + " from " + c.first).toStdString());
        EXPECT_EQ(SectionPageState::countError(c.count), c.countError);
        EXPECT_EQ(SectionPageState::firstNumberError(c.first), c.firstError);
        // The valid last row is checked by the two validators alone and creates nothing, so the
        // count of tables at the end of the test can still be zero.
        if (!c.countError.isEmpty() || !c.firstError.isEmpty()) {
            EXPECT_FALSE(add("Salle", c.count, c.first).ok);
            EXPECT_TRUE(tableNames("Salle").isEmpty()) << "nothing is created";
        }
    }
    // The empty name matches no area, so add passes none. The count and first number are valid,
    // leaving the area as the sole reason for the refusal.
    const SectionPageState::Outcome noArea = add("", "2", "1");
    EXPECT_FALSE(noArea.ok);
    EXPECT_EQ(noArea.message, AppTranslations::tr("floor_select_section"));
    EXPECT_EQ(floorDump().filter("tables/").size(), 0);
}

TEST_F(FloorPage, ADropMovesATableToAnotherAreaOnlyInEditModeAndBack) {
    put("sections/s1", areaDoc("Salle"));
    put("sections/s2", areaDoc("Terrasse"));
    table("t1", "T1", "s2", "Terrasse");
    QString message;
    // The page starts in view mode, where a drop is refused before edit mode is switched on.
    EXPECT_EQ(state().dropTable("t1", "s1", &message), SectionPageState::Drop::refused) << "view mode";
    state().toggleEditMode();
    EXPECT_EQ(state().dropTable("t1", "s2", &message), SectionPageState::Drop::ignored) << "its own area";
    EXPECT_EQ(state().dropTable("t1", "s1", &message), SectionPageState::Drop::moved);
    EXPECT_EQ(message, AppTranslations::tr("floor_table_moved") + "Salle");
    // The page shows the move at once, before the spin. The spin is needed for the stored
    // document, which is written afterwards.
    EXPECT_EQ(tableNames("Salle"), QStringList{"T1"});
    EXPECT_TRUE(tableNames("Terrasse").isEmpty());
    spin();
    EXPECT_EQ(stored("tables/t1").value("section").toMap().value("id"), Value("s1"));
    EXPECT_EQ(state().dropTable("t1", "s2", &message), SectionPageState::Drop::moved) << "dragged back";
    EXPECT_EQ(message, AppTranslations::tr("floor_table_moved") + "Terrasse");
    spin();
    EXPECT_EQ(stored("tables/t1").value("section").toMap().value("id"), Value("s2"));
    // A fresh load shows that the database agrees with what the page had already displayed.
    reload();
    EXPECT_EQ(tableNames("Terrasse"), QStringList{"T1"});
}

TEST_F(FloorPage, DeletingAnAreaTakesItsTablesAndDeletingATableOnlyIt) {
    put("sections/s1", areaDoc("Salle"));
    put("sections/s2", areaDoc("Terrasse"));
    table("t1", "T1", "s1");
    table("t2", "T2", "s1");
    table("t3", "T3", "s2", "Terrasse");
    // Deleting s2's sole table must leave the area itself, which is still listed after the other
    // area is deleted.
    const SectionPageState::Outcome t = await(state().deleteTable(state().tablesOf("s2").front()));
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.message, AppTranslations::tr("floor_table_deleted"));
    EXPECT_FALSE(exists("tables/t3"));
    EXPECT_TRUE(await(state().deleteSection(*state().area("s1"))).ok);
    EXPECT_EQ(areaNames(), QStringList{"Terrasse"});
    EXPECT_FALSE(exists("tables/t1"));
    EXPECT_FALSE(exists("tables/t2"));
    EXPECT_FALSE(exists("sections/s1"));
}

TEST_F(FloorPage, ASearchFiltersAreasAndTheLastLoadStartedWins) {
    for (const auto& [id, nom] : std::vector<std::pair<QString, QString>>{{"s1", "Salle"}, {"s2", "Terrasse"}}) {
        Map area = areaDoc(nom);
        // areaDoc stores no search terms, and a search filters on them, so they are added here.
        area.insert("search_terme", FloorSearch::terms(nom));
        put("sections/" + id, area);
    }
    table("t1", "T1", "s1");
    state().setSearch("zzz");
    // setSearch starts its load without returning anything to await, so the result is there only
    // after a spin.
    spin();
    EXPECT_TRUE(state().areas().empty());
    state().setSearch("sal");
    spin();
    EXPECT_EQ(areaNames(), QStringList{"Salle"});
    // The table's document has no search terms, so it can show only through its area.
    EXPECT_EQ(tableNames("Salle"), QStringList{"T1"}) << "a matching area shows all its tables";
    state().setSearch("");
    spin();
    EXPECT_EQ(areaNames(), (QStringList{"Salle", "Terrasse"}));

    // The first search's read is held back: it finishes after the second one's.
    auto slow = std::make_shared<SlowSearchClient>(world.local, world.clock);
    slow->slowTerm = "ter";
    slow->clock = &world.clock;
    // The client is swapped before the new service is built, since a service keeps the database it
    // is given. The fixture's floor would still use the earlier client.
    world.useDatabase(slow);
    SectionPageState late(FloorPlanService(world.db(), session, world.guard()), bookings, shop);
    // This read sleeps 500 ms on the test clock, while the search started after it runs through
    // during the next spin.
    late.setSearch("ter");
    late.setSearch("sal");
    spin();
    EXPECT_EQ(late.areas().size(), 1u);
    // Moving on 600 ms passes the 500 ms wait, so the "ter" read now finishes with an outdated
    // result.
    world.clock.advance(600);
    spin();
    ASSERT_EQ(late.areas().size(), 1u);
    EXPECT_EQ(late.areas().front().nom, "Salle") << "the earlier search finished last and is dropped";
    // The late finish of the dropped load must not leave the page marked as loading.
    EXPECT_FALSE(late.loading());
}

TEST_F(FloorPage, AFailedLoadKeepsWhatWasShown) {
    put("sections/s1", areaDoc("Salle"));
    // This first call builds and loads the page while queries still work, giving the failed reload
    // something to keep.
    EXPECT_EQ(areaNames(), QStringList{"Salle"});
    client->refuse = [](const docdb::QuerySpec& q) { return filtersOn(q, "boutique.id"); };
    // The load does not throw when its query is refused, or this await would, and it still ends
    // the loading state.
    reload();
    EXPECT_FALSE(state().loading());
    EXPECT_EQ(areaNames(), QStringList{"Salle"});
}

TEST_F(FloorPage, ReservedTablesNearNowAreMarked) {
    put("sections/s1", areaDoc("Salle"));
    table("t1", "T1", "s1");
    table("t2", "T2", "s1");
    // One hour ahead lies inside the three-hour window of reserved tables. The booking is written
    // before the page's first load, which is when the marks are read.
    put("reservations/r1", Map{{"boutique", shopCopy()}, {"nom", "Awa"}, {"status", "prevue"},
                               {"date_heure", Value(world.clock.now().addSecs(3600))}, {"table", Map{{"id", "t1"}}}});
    EXPECT_TRUE(state().isReserved("t1"));
    EXPECT_FALSE(state().isReserved("t2"));
}

TEST_F(FloorPage, WithoutTheRightNothingChanges) {
    world.atEnd([&r = world.roles()] { await(r.dispose()); });
    put("sections/s1", areaDoc("Salle"));
    put("sections/s2", areaDoc("Terrasse"));
    table("t1", "T1", "s1");
    // The page is loaded while the manager is signed in, so there are areas and a table to act on
    // after the user changes.
    ASSERT_EQ(areaNames().size(), 2);
    session.setUser(userOf("S1", "Serveur", "1234"));
    EXPECT_FALSE(state().canChange());
    const QStringList before = floorDump();
    // Edit mode is asked for first, so the refused drop below is not simply the effect of never
    // having left view mode.
    state().toggleEditMode();
    EXPECT_EQ(state().dropTable("t1", "s2"), SectionPageState::Drop::refused);
    EXPECT_FALSE(await(state().saveSection(std::nullopt, "Jardin")).ok);
    EXPECT_FALSE(add("Salle", "2", "1").ok);
    EXPECT_FALSE(await(state().renameTable(state().tablesOf("s1").front(), "T9")).ok);
    EXPECT_FALSE(await(state().deleteTable(state().tablesOf("s1").front())).ok);
    EXPECT_FALSE(await(state().deleteSection(*state().area("s1"))).ok);
    // Posted writes are allowed to settle before comparing, otherwise a late change could go
    // unnoticed.
    spin();
    EXPECT_EQ(floorDump(), before);
    // The page too must be unchanged: a refused deletion does not remove the row from view.
    EXPECT_EQ(tableNames("Salle"), QStringList{"T1"});
}
