// The time entries page without its window: the period it opens on, the filters, what each
// entry shows, validation by right, the layout kept on the device and whom a self clock-in is for.
#include "employer_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "hr/employer_service.h"
#include "hr/hr_days.h"
#include "hr/pointages_page_state.h"
#include "platform/key_value_store.h"

using docdb::Map;
using docdb::Value;

namespace {

QDateTime ppsAt(int day, int h, int m = 0, int s = 0) { return QDateTime(QDate(2026, 3, day), QTime(h, m, s)); }

// Tests store entries first, then open a page on them and read its list back through ids(), role()
// and settleOn(). The list fills asynchronously, so nothing is asserted on its rows before a wait.
class PointagesPageStateTest : public EmployerFixture {
protected:
    // The clock is set before any page exists, because the opening period is counted from it.
    // Mid-afternoon is a useful hour: an entry at 08:00 on the first day would be lost if the
    // period were counted back in blocks of 24 hours.
    PointagesPageStateTest() { world.clock.setNow(ppsAt(10, 15, 30)); }
    std::unique_ptr<PointagesPageState> page() {
        auto s = std::make_unique<PointagesPageState>(PointagesPageSources{sources(), TestWorld::kv()}, shop());
        waitFor([&] { return s->list()->isLoaded(); }, "the first page");
        return s;
    }
    // An entry of the company filed on its day.
    void entry(const QString& id, const QDateTime& entree, const Value& sortie, Map extra = {}) {
        Map m{{"employer_id", "e1"},
              {"entreprise_id", "E1"},
              {"date_only", Value(HrDays::dayStart(entree))},
              {"source", "manuel"},
              {"employer", Map{{"id", "e1"}, {"nom", "Awa Camara"}, {"photo", Value()}, {"poste", "Caissière"}}},
              {"entree", Value(entree)},
              {"sortie", sortie},
              {"pause_minutes", 0},
              {"valide", false}};
        // Applied last, so that extra can replace a default such as the employee, the company or
        // the source as well as add a key.
        for (const auto& [k, v] : extra) m.insert(k, v);
        set("pointages/" + id, m);
    }
    static QStringList ids(const PointagesPageState& s) {
        QStringList out;
        for (int r = 0; r < s.list()->rowCount(); ++r) out << s.list()->document(r).id();
        return out;
    }
    static QVariant role(const PointagesPageState& s, int row, int role) { return s.list()->data(s.list()->index(row), role); }
    // After a filter change the list may still hold the former rows, so being loaded is not
    // enough: the wait is for the exact ids, order included.
    void settleOn(PointagesPageState& s, const QStringList& expected) {
        waitFor([&] { return s.list()->isLoaded() && ids(s) == expected; }, "the entries listed");
        EXPECT_EQ(ids(s), expected);
    }
};

}  // namespace

TEST_F(PointagesPageStateTest, ItOpensOnEightCalendarDaysAndARangeOfOneDayShowsThatDay) {
    entry("d2", ppsAt(2, 8), Value());
    entry("d3", ppsAt(3, 8), Value());
    entry("d5", ppsAt(5, 8), Value());
    entry("d10", ppsAt(10, 7), Value());
    entry("other", ppsAt(5, 8), Value(), {{"entreprise_id", "E2"}});
    auto s = page();
    // The 10th less seven days, with both ends included, makes eight days.
    EXPECT_EQ(s->periodStart().date(), QDate(2026, 3, 3));
    EXPECT_EQ(s->periodEnd().date(), QDate(2026, 3, 10));
    settleOn(*s, {"d10", "d5", "d3"});  // newest day first, the 2nd and the other company left out

    // Equal bounds must cover the whole day; the entry at 08:00 is lost if the end is taken as
    // midnight at its start.
    s->setPeriod(QDate(2026, 3, 5), QDate(2026, 3, 5));
    settleOn(*s, {"d5"});
    // A range given backwards is the same range.
    s->setPeriod(QDate(2026, 3, 5), QDate(2026, 3, 2));
    settleOn(*s, {"d5", "d3", "d2"});
}

TEST_F(PointagesPageStateTest, TheEmployeeFilterNarrowsTheListUntilCleared) {
    entry("awa", ppsAt(9, 8), Value());
    // Only employer_id is replaced; the embedded employer copy still says e1. The filter must
    // therefore go by employer_id and not by the copy.
    entry("ali", ppsAt(8, 9), Value(), {{"employer_id", "e2"}});
    auto s = page();
    settleOn(*s, {"awa", "ali"});
    Employer ali = Employer::fromJson("e2", Map{{"nom", "Ali Sow"}, {"status", "actif"}});
    s->setEmployeeFilter(ali);
    settleOn(*s, {"ali"});
    s->clearEmployeeFilter();
    EXPECT_FALSE(s->employeeFilter());
    settleOn(*s, {"awa", "ali"});
}

TEST_F(PointagesPageStateTest, EachEntryShowsItsTimesHoursAndTerminal) {
    struct Case {
        const char* id;
        QDateTime entree;
        Value sortie;
        Map extra;
        QString in, out, hours, terminal;
    };
    // The hours are the worked minutes over 60: 570 minutes less a break of 60 make 510, shown as
    // 8.5h. An open entry shows a dash and 0.0h. The last column is filled for the biometrie
    // source only, with the terminal's name or, lacking one, a general label; manuel and self
    // leave it empty.
    const std::vector<Case> cases = {
        {"a_closed", ppsAt(9, 8), Value(ppsAt(9, 17, 30, 59)), {{"pause_minutes", 60}}, "08:00", "17:30", "8.5h", ""},
        {"b_open", ppsAt(9, 8, 5), Value(), {}, "08:05", "—", "0.0h", ""},
        {"c_terminal", ppsAt(9, 7), Value(ppsAt(9, 8)), {{"source", "biometrie"}, {"device_nom", "Entrée principale"}}, "07:00", "08:00",
         "1.0h", "Entrée principale"},
        {"d_terminal_unnamed", ppsAt(9, 6), Value(), {{"source", "biometrie"}}, "06:00", "—", "0.0h", "Biométrie"},
        {"e_self", ppsAt(9, 5), Value(), {{"source", "self"}}, "05:00", "—", "0.0h", ""},
    };
    for (const Case& c : cases) entry(c.id, c.entree, c.sortie, c.extra);
    set("pointages/f_no_name", Map{{"entreprise_id", "E1"}, {"date_only", Value(ppsAt(9, 0))}, {"entree", Value(ppsAt(9, 4))}});
    auto s = page();
    waitFor([&] { return s->list()->rowCount() == 6; }, "the six entries");
    for (int r = 0; r < 6; ++r) {
        // All six entries share one day, so the test relies on no order among them and matches
        // each row to its case by id.
        const QString id = s->list()->document(r).id();
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(role(*s, r, QueryListModel::SubtitleRole).toString(), "09/03/2026");
        // This entry has no employer copy to take a name from, hence the dash. It is not in cases
        // either, so the lookup below would fail on it.
        if (id == "f_no_name") {
            EXPECT_EQ(role(*s, r, Qt::DisplayRole).toString(), "—");
            continue;
        }
        const auto c = std::find_if(cases.begin(), cases.end(), [&](const Case& k) { return id == k.id; });
        ASSERT_NE(c, cases.end());
        EXPECT_EQ(role(*s, r, Qt::DisplayRole).toString(), "Awa Camara");
        EXPECT_EQ(role(*s, r, PointagesPageState::EntreeRole).toString(), c->in);
        EXPECT_EQ(role(*s, r, PointagesPageState::SortieRole).toString(), c->out);
        EXPECT_EQ(role(*s, r, PointagesPageState::HoursRole).toString(), c->hours);
        EXPECT_EQ(role(*s, r, PointagesPageState::SourceBadgeRole).toString(), c->terminal);
    }
}

TEST_F(PointagesPageStateTest, OnlyAManagerValidatesAndTheListFollows) {
    entry("p", ppsAt(9, 8), Value(ppsAt(9, 12)));
    // Clocking oneself in and managing entries are separate rights: this user has the first and
    // must not get the second with it.
    grantOnly({UserAction::consulterPointages, UserAction::pointerSelf});
    auto s = page();
    waitFor([&] { return s->list()->rowCount() == 1; }, "the entry");
    EXPECT_FALSE(s->canManage());
    EXPECT_TRUE(s->canClock());
    // The refusal is a plain false, and the store is read next to show that nothing was written
    // despite it.
    EXPECT_FALSE(s->validate(0));
    EXPECT_EQ(stored("pointages/p").value("valide"), Value(false));

    // The same page object is used again, so the new rights must take effect without reopening it.
    grantOnly({UserAction::consulterPointages, UserAction::gererPointages});
    EXPECT_TRUE(s->validate(0));
    // The row turns validated through the list's own update, which arrives after validate() has
    // returned.
    waitFor([&] { return role(*s, 0, PointagesPageState::ValideRole).toBool(); }, "the entry shown validated");
    EXPECT_EQ(stored("pointages/p").value("valide"), Value(true));
    EXPECT_FALSE(s->validate(0)) << "validated once";
}

TEST_F(PointagesPageStateTest, TheStoredLayoutHoldsOnWideScreensAndAPhoneShowsCards) {
    // Written before the page is built, so that it opens on the stored choice.
    TestWorld::kv().write(LocalKeys::viewTypeRhPointages, "table");
    auto s = page();
    EXPECT_TRUE(s->tableView());
    EXPECT_TRUE(s->showTable(false));
    // The argument tells whether the screen is a phone's. It overrides the layout for display only
    // and must not alter the stored one.
    EXPECT_FALSE(s->showTable(true));
    EXPECT_TRUE(s->tableView()) << "the stored choice stays";
    s->toggleLayout();
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeRhPointages), Value("grid"));
    // A stored value that is not known reads as the card layout, not as an error.
    TestWorld::kv().write(LocalKeys::viewTypeRhPointages, "cards");
    EXPECT_FALSE(page()->tableView());
}

TEST_F(PointagesPageStateTest, ASelfClockInIsForTheUsersOwnFileOrSaysHeIsNotLinked) {
    auto s = page();
    // No employee file is linked to the user at this point. The answer carries two translation
    // keys for the page to show, and its employee is empty.
    const PointagesPageState::SelfClockTarget none = await(s->selfClockTarget());
    EXPECT_FALSE(none.employee);
    EXPECT_EQ(none.messageKey, "self_clock_no_employer");
    EXPECT_EQ(none.titleKey, "not_linked");

    set("employes/e7", Map{{"nom", "Fanta Touré"}, {"status", "actif"}, {"boutique", shopCopy()}});
    Utilisateur linked = manager();
    linked.employerId = QStringLiteral("e7");
    // The page was opened before the link existed, so selfClockTarget() has to read the session's
    // user at each call.
    session.setUser(linked);
    const PointagesPageState::SelfClockTarget mine = await(s->selfClockTarget());
    ASSERT_TRUE(mine.employee);
    EXPECT_EQ(mine.employee->id, "e7");
}

TEST_F(PointagesPageStateTest, WithoutACompanyTheListFindsNoOtherCompanysEntries) {
    entry("p", ppsAt(9, 8), Value());
    // Built by hand because page() uses a shop with a company. Here the entreprise is present but
    // an empty map, so the company id comes out as an empty string.
    auto s = std::make_unique<PointagesPageState>(PointagesPageSources{sources(), TestWorld::kv()}, [] {
        Boutique b = shop();
        b.entreprise = Map{};
        return b;
    }());
    EXPECT_EQ(s->entrepriseId(), "");
    // The status empty is reached once loading has found nothing. A row count of 0 would also be
    // true before the load and prove nothing.
    waitFor([&] { return s->list()->status() == QueryListModel::Status::empty; }, "the empty list");
}
