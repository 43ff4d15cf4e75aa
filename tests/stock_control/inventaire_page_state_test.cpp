// The inventories page's state: which counts the list shows for the day, the arrows, the user
// filter and the refresh, the layout kept on the user, who may count and delete, and the typed
// save and the deletion with their toasts, and a large count's lines read once selected.
#include "inventaire_fixture.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "stock_control/inventaire_page_state.h"
#include "stock_control/inventaire_presentation.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// A test writes its counts, gets a ready page from page(), drives the state and calls settled()
// before it reads the list again. What it then compares are row ids, the selection, stored fields
// or the recorded toasts. The seeded dates are laid out around the day set in SetUp, so the two
// have to change together.
class InventairePageStateTest : public InventaireFixture {
protected:
    // The clock is set before a page is built, because the page opens on the current day. Every
    // expectation about today, tomorrow or yesterday counts from 5 March 2026.
    void SetUp() override { world.clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(10, 0))); }

    // A count of B1 by a user at a local time, with one line of p1.
    void countAt(const QString& id, const QDateTime& at, const QString& userId = "u1") {
        set("inventaires/" + id, Map{{"date", Value(at)},
                                     {"date_only", Inventaire::dayKey(at)},
                                     {"note", Value()},
                                     {"lignes", Array{countLine("p1", 10, 4)}},
                                     {"boutique", shopMap("B1")},
                                     {"utilisateur", Map{{"id", userId}, {"nom", userId == "u1" ? "Awa" : "Moussa"}}},
                                     {"status", "synced"},
                                     {"stock_applied", true}});
    }
    // Returns once the first answer is in, so a test can read rows straight away. The shop is B1,
    // the one countAt writes on its counts.
    std::unique_ptr<InventairePageState> page() {
        auto s = std::make_unique<InventairePageState>(controlSources(), shopOf("B1"));
        settled(*s);
        return s;
    }
    // Both conditions are needed: after a change of day or user, rows of the earlier question
    // could otherwise be taken for the new answer.
    void settled(InventairePageState& s) {
        waitOrFail([&] { return s.list()->isLoaded() && !s.list()->answering(); }, "the list's answer");
    }
    // Ids come in row order, so comparing them directly also checks the order of the list.
    static QStringList ids(InventairePageState& s) {
        QStringList out;
        for (int r = 0; r < s.list()->rowCount(); ++r) out << s.list()->document(r).id();
        return out;
    }
    // Works on its own copy, as QStringList::sort reorders in place. It serves the checks where
    // membership counts and order does not.
    static QStringList sorted(QStringList l) {
        l.sort();
        return l;
    }
    // The toasts a state shows, as "ok|message|title".
    static void toastsOf(InventairePageState& s, QStringList& into) {
        // The list is captured by reference, so it must exist whenever a toast is emitted. The
        // state is also the context object, which ends the connection with it.
        QObject::connect(&s, &InventairePageState::toast, &s, [&into](bool ok, const QString& m, const QString& t) {
            // The three values are put in by one call, so a percent sign with a digit inside a
            // message is not replaced a second time.
            into << QStringLiteral("%1|%2|%3").arg(ok ? "ok" : "error", m, t);
        });
    }
    // Five counts around the edges of a day: 00:05 and 23:59 both belong to 5 March, with one
    // neighbour on either side and one far back in January. User u1 has yesterday and morning, u2
    // the other three, so the day filter and the user filter pick different sets.
    void seedDays() {
        countAt("yesterday", QDateTime(QDate(2026, 3, 4), QTime(18, 0)));
        countAt("morning", QDateTime(QDate(2026, 3, 5), QTime(0, 5)));
        countAt("late", QDateTime(QDate(2026, 3, 5), QTime(23, 59)), "u2");
        countAt("tomorrow", QDateTime(QDate(2026, 3, 6), QTime(8, 0)), "u2");
        countAt("january", QDateTime(QDate(2026, 1, 2), QTime(9, 0)), "u2");
    }
};

}  // namespace

TEST_F(InventairePageStateTest, OpensOnTodayAndTheArrowsGoDayByDay) {
    seedDays();
    auto s = page();
    EXPECT_EQ(sorted(ids(*s)), (QStringList{"late", "morning"})) << "only today's key, whatever the times";
    s->updateDateRange(1);
    settled(*s);
    EXPECT_EQ(ids(*s), QStringList{"tomorrow"});
    // Two steps back from 6 March pass over the 5th and end on the 4th. The list is awaited after
    // the second step, so it has to settle on the last range asked for.
    s->updateDateRange(-1);
    s->updateDateRange(-1);
    settled(*s);
    EXPECT_EQ(ids(*s), QStringList{"yesterday"});
    ASSERT_TRUE(s->dateRange());
    EXPECT_EQ(s->dateRange()->first, QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    // The range covers one calendar day, from 00:00:00 to 23:59:59, with both ends on the same
    // date.
    EXPECT_EQ(s->dateRange()->second, QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59)));

    s->setDateRange(std::nullopt);
    // The last range was 4 March, so a step counted from it would give the 5th. Getting the 6th
    // shows that the cleared range leaves nothing behind.
    s->updateDateRange(1);
    settled(*s);
    EXPECT_EQ(ids(*s), QStringList{"tomorrow"}) << "without a range the arrows start from today";
}

TEST_F(InventairePageStateTest, AUserListsHisCountsOfEveryDateAndRefreshListsTheWholeHistory) {
    seedDays();
    auto s = page();
    // A copy of the owner with another id and name is enough here, since the seeded counts carry
    // u2 as their user's id.
    Utilisateur moussa = owner();
    moussa.id = "u2";
    moussa.nom = "Moussa";
    s->chooseUser(moussa);
    settled(*s);
    // Compared unsorted on purpose: 6 March, 5 March, then 2 January.
    EXPECT_EQ(ids(*s), (QStringList{"tomorrow", "late", "january"})) << "the range is not applied, newest first";
    EXPECT_TRUE(s->dateRange()) << "the heading keeps the range";

    const QString key = s->listKey();
    s->refresh();
    settled(*s);
    EXPECT_NE(s->listKey(), key);
    // A refresh does not return to today as a new page would. Both the range and the user are
    // gone, which is why all five counts are listed.
    EXPECT_FALSE(s->dateRange());
    EXPECT_FALSE(s->userId());
    EXPECT_EQ(s->userText(), "");
    EXPECT_EQ(ids(*s), (QStringList{"tomorrow", "late", "morning", "yesterday", "january"}));
}

TEST_F(InventairePageStateTest, ADocumentThatIsNoCountIsLeftOut) {
    countAt("good", QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    set("inventaires/broken", Map{{"date", "hier"}, {"date_only", 20260305}, {"lignes", Array{}}, {"boutique", shopMap("B1")},
                                  {"utilisateur", Map{{"id", "u1"}}}});
    // The broken record carries today's key and shop B1, so the day and the shop do not rule it
    // out. Its date is a text instead of a time.
    auto s = page();
    EXPECT_EQ(ids(*s), QStringList{"good"});
    ASSERT_TRUE(s->inventaireAt(0));
    EXPECT_EQ(s->inventaireAt(0)->id, "good");
    // Index 1 is past the single row and gives an empty result, so callers have to test the value
    // before using it.
    EXPECT_FALSE(s->inventaireAt(1));
}

TEST_F(InventairePageStateTest, TheLayoutChoiceIsKeptOnTheUserAndAPhoneShowsCards) {
    set("utilisateurs/u1", owner().toJson());
    auto s = page();
    EXPECT_TRUE(s->tableView()) << "the table unless the user chose the grid";
    // The argument tells whether the screen is a phone. The user's choice is still the table, yet
    // true gives cards.
    EXPECT_TRUE(s->showTable(false));
    EXPECT_FALSE(s->showTable(true));
    const QString key = s->listKey();
    s->toggleView();
    EXPECT_NE(s->listKey(), key);
    // The toggle returns before the record is written, so the stored value is waited for.
    waitOrFail([&] { return field("utilisateurs/u1", "viewTypeInventaire") == Value("grid"); }, "the choice on the user's record");
    ASSERT_TRUE(session.user());
    EXPECT_EQ(session.user()->viewTypeInventaire, "grid") << "and on the session's copy";
    // A second page is built from the session, so its grid comes from the saved choice and not
    // from the first state.
    EXPECT_FALSE(page()->tableView()) << "the next opening reads it";
}

TEST_F(InventairePageStateTest, TheRightsDecideCountingAndDeleting) {
    struct Case {
        QStringList rights;
        bool count, remove;
    };
    // The last case holds gererLInventaire alone: it grants counting and deleting without the
    // separate rights.
    const std::vector<Case> cases{{{"voirInventaire"}, false, false},
                                  {{"voirInventaire", "creerInventaire"}, true, false},
                                  {{"voirInventaire", "supprimerInventaire"}, false, true},
                                  {{"gererLInventaire"}, true, true}};
    for (const Case& c : cases) {
        // Signing in comes before the page is built, so each state starts with the rights of its
        // case.
        signInWith(c.rights);
        auto s = page();
        EXPECT_EQ(s->canCount(), c.count) << c.rights.join(",").toStdString();
        EXPECT_EQ(s->canDelete(), c.remove) << c.rights.join(",").toStdString();
    }
}

TEST_F(InventairePageStateTest, TheUsersAreTheShopsWithTheUnboundOwnerLast) {
    set("utilisateurs/u7", Map{{"nom", "Mariama Diallo"}, {"boutique", shopMap("B1")}});
    set("utilisateurs/u8", Map{{"nom", "Ibrahima Sow"}, {"boutique", shopMap("B1")}});
    set("utilisateurs/u9", Map{{"nom", "Autre boutique"}, {"boutique", shopMap("B2")}});
    Utilisateur unbound = owner();
    // An empty shop map leaves the owner bound to no shop, so he cannot be found by B1 as u7 and
    // u8 are.
    unbound.boutique = Map();
    LocalSession::setSessionUser(world.kv(), unbound);
    auto s = page();
    await(s->loadUsers());
    QStringList names;
    for (const Utilisateur& u : s->users()) names << u.nom;
    // The order of the shop's two users is left open, hence the sort. What is fixed is that the
    // owner comes last and that u9 of B2 is absent, which the size of 3 confirms.
    EXPECT_EQ(sorted(names.mid(0, 2)), (QStringList{"Ibrahima Sow", "Mariama Diallo"}));
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names.last(), "Awa");
    // "DIAL" finds "Mariama Diallo", so the search ignores case and also matches past the first
    // name.
    ASSERT_EQ(s->userSuggestions("DIAL").size(), 1u);
    EXPECT_EQ(s->userSuggestions("DIAL").front().id, "u7");
    EXPECT_TRUE(s->userSuggestions("zz").empty());
}

TEST_F(InventairePageStateTest, TheTypedSaveListsTheCountAndAFailureSaysWhy) {
    const Produit p1 = stocked("p1", 10);
    auto s = page();
    QStringList toasts;
    toastsOf(*s, toasts);
    // The typed text is held under the field name made from the product's id. "7" against a stock
    // of 10 leaves 7.
    QHash<QString, QString> champs{{InventaireService::champ("p1"), "7"}};
    EXPECT_TRUE(await(s->saveInventaire(InventaireFormSubmission{shopOf("B1"), floor, std::nullopt, {p1}, champs})));
    EXPECT_FALSE(s->saving());
    EXPECT_EQ(stockOf("p1"), 7);
    waitOrFail([&] { return s->list()->rowCount() == 1; }, "today's list to show it without a refresh");
    EXPECT_TRUE(toasts.isEmpty()) << "no success message";

    // A warehouse place whose id is missing altogether, not merely empty.
    EmplacementStock nowhere = EmplacementStock::entrepot("", "Sans id");
    nowhere.entrepotId.reset();
    // The refusal comes back as false with a toast, not as an exception, and its reason follows
    // the fixed prefix.
    EXPECT_FALSE(await(s->saveInventaire(InventaireFormSubmission{shopOf("B1"), nowhere, std::nullopt, {p1}, champs})));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.front(), "error|Erreur lors de l'enregistrement: " + AppTranslations::tr("select_warehouse") + "|Erreur");
}

TEST_F(InventairePageStateTest, DeletingReversesTheCountClearsTheSelectionAndSaysSo) {
    // Stock 4 is what the count below left behind: its line goes from 10 to 4 and is marked as
    // applied. Deleting gives back 10 - 4 = 6, so 4 + 6 = 10.
    stocked("p1", 4);
    countAt("c1", QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    auto s = page();
    QStringList toasts;
    toastsOf(*s, toasts);
    ASSERT_TRUE(s->inventaireAt(0));
    s->select(*s->inventaireAt(0));
    EXPECT_TRUE(await(s->deleteInventaire(*s->selected())));
    EXPECT_FALSE(s->selected());
    EXPECT_EQ(stockOf("p1"), 10) << "10 counted 4: the 6 come back";
    EXPECT_EQ(toasts, QStringList{"ok|L'inventaire a été supprimé avec succès|Succès"});

    countAt("c2", QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    settled(*s);
    // The rights change after the page was opened, and the deletion is still refused. The count
    // and the stock of 10 stay as they were.
    signInWith({"voirInventaire", "creerInventaire"});
    toasts.clear();
    EXPECT_FALSE(await(s->deleteInventaire(storedInventaire("c2"))));
    EXPECT_EQ(toasts, QStringList{"error|Une erreur est survenue lors de la suppression de l'inventaire|Erreur"});
    EXPECT_TRUE(get("inventaires/c2").exists());
    EXPECT_EQ(stockOf("p1"), 10);
}

TEST_F(InventairePageStateTest, ALargeCountIsShownWithItsFirstLinesThenWithAllOfThem) {
    const QDateTime at(QDate(2026, 3, 5), QTime(9, 0));
    set("inventaires/big", Map{{"date", Value(at)},
                               {"date_only", Inventaire::dayKey(at)},
                               {"note", Value()},
                               {"lignes", Array{countLine("p1", 10, 4)}},
                               {"boutique", shopMap("B1")},
                               {"utilisateur", Map{{"id", "u1"}, {"nom", "Awa"}}},
                               {"lignes_documents", 2},
                               {"nombre_lignes", 4}});
    set("inventaires/big/inventaire_lignes/1", Map{{"lignes", Array{countLine("p2", 1, 2), countLine("p3", 3, 3)}}});
    set("inventaires/big/inventaire_lignes/2", Map{{"lignes", Array{countLine("p4", 0, 5)}}});
    auto s = page();
    ASSERT_TRUE(s->inventaireAt(0));
    // The record itself holds one line, so the 4 comes from nombre_lignes and not from counting
    // the lines at hand.
    EXPECT_EQ(InventairePresentation::articles(*s->inventaireAt(0)), "4 " + AppTranslations::tr("articles")) << "the list counts them all";
    s->select(*s->inventaireAt(0));
    ASSERT_TRUE(s->selected());
    // The further lines arrive after select() returns: 1 in the record, 2 in the first document
    // and 1 in the second make 4. The selection is tested on each poll before it is read.
    waitOrFail([&] { return s->selected() && s->selected()->lignes.size() == 4; }, "the count's further lines");
    QStringList ids;
    for (const Value& l : s->selected()->lignes) ids << l.toMap().value("produit").toMap().value("id").toString();
    EXPECT_EQ(ids, (QStringList{"p1", "p2", "p3", "p4"})) << "in counted order";
}
