// The kitchen screen's state: its columns, station filter, rights and the reads it survives.
#include "kitchen_world.h"

#include "foundation/app_translations.h"
#include "printing/printer_config_store.h"
#include "restaurant/kitchen_display_page_state.h"
#include "roles/role_permission_service.h"

#include <QFile>

using namespace restaurant_fixture;

namespace {

// Drives the kitchen screen's state without any window. The tickets live in a shared file: a test
// writes it, opens a state over it, and reads back the columns, the cards or the file itself. Taps
// change the file as well as the columns, and the world's clock triggers the periodic refresh.
// Settings, printer stations and the signed-in user are shared with the state too, and most tests
// set them before calling open().
class KitchenScreenState : public KitchenTest {
protected:
    void SetUp() override {
        station("st1", PrinterRole::cuisine, "Cuisine chaude");
        station("st2", PrinterRole::bar, "");
        // The four tickets cover the cases: A has no status and lines for both stations, B is in
        // preparation for st2 only, C is done for st1, and D has neither status nor lines.
        writeState(Map{{"boutique_nom", "Chez Vuz"},
                       {"tickets", Array{ticketOf("A", Value(), {"st1", "st2"}), ticketOf("B", "preparing", {"st2"}),
                                         ticketOf("C", "done", {"st1"}), ticketOf("D", Value(), {})}}});
    }
    // A null status leaves the field out, which is how a ticket that nobody has touched yet is
    // written. Each station given adds one line.
    static Map ticketOf(const QString& id, const Value& status, const QStringList& stations) {
        Array lines;
        for (const QString& s : stations)
            lines.push_back(Map{{"nom", "Plat " + s}, {"quantite", 2}, {"station_id", s}, {"station_name", "Poste " + s}});
        Map t{{"id", id}, {"numero", "N-" + id}};
        if (!status.isNull()) t.insert("status", status);
        t.insert("lines", lines);
        return t;
    }
    // The settings are stored as JSON text. The tests write them before opening the state that is
    // to follow them.
    void settings(const QString& json) const { storage.writeSync("kitchen_display_settings", Value(json)); }
    std::unique_ptr<KitchenDisplayPageState> open() {
        auto s = std::make_unique<KitchenDisplayPageState>(KitchenDisplaySources{kitchen, storage, world.kv(), world.clock});
        s->open();
        return s;
    }
    static QStringList ids(const std::vector<Map>& tickets) {
        QStringList out;
        for (const Map& t : tickets) out << t.value("id").toString();
        return out;
    }
    QStringList column(const KitchenDisplayPageState& s, const char* status) const { return ids(s.byStatus(status)); }
};

}  // namespace

TEST_F(KitchenScreenState, ATicketWithoutStatusIsPendingAndEachTapMovesItOnTillDone) {
    auto s = open();
    // D has no lines and still shows, as long as no station is chosen.
    EXPECT_EQ(column(*s, "pending"), (QStringList{"A", "D"}));
    EXPECT_EQ(column(*s, "preparing"), QStringList{"B"});
    EXPECT_EQ(column(*s, "done"), QStringList{"C"});

    // The ticket is taken afresh from its column for each tap, since the map handed over carries
    // the status it had when it was read.
    s->advance(s->byStatus("pending").front());
    EXPECT_EQ(ticket("A").value("status").toString(), "preparing") << "the file, at once";
    // A comes before B because the columns keep the file's order, not the order in which tickets
    // arrived there.
    EXPECT_EQ(column(*s, "preparing"), (QStringList{"A", "B"}));
    s->advance(s->byStatus("preparing").front());
    EXPECT_EQ(column(*s, "done"), (QStringList{"A", "C"}));
    // A done ticket stays done; a ticket without id is left alone.
    s->advance(s->byStatus("done").front());
    // Without an id the ticket cannot be found in the file, so the tap has to change nothing.
    s->advance(Map{{"numero", "N-9"}});
    EXPECT_EQ(column(*s, "done"), (QStringList{"A", "C"}));

    // Dismissing removes the one ticket given, A, while clearing removes whatever is left in the
    // column, C. The pending and preparing tickets stay.
    s->dismiss(s->byStatus("done").front());
    EXPECT_EQ(column(*s, "done"), QStringList{"C"});
    s->clearDone();
    EXPECT_TRUE(s->byStatus("done").empty());
    EXPECT_EQ(ticketIds(), (QStringList{"B", "D"}));
}

TEST_F(KitchenScreenState, AUserWithoutTheRightSeesTheTicketsAndChangesNone) {
    world.atEnd([&r = world.roles()] { await(r.dispose()); });
    session.setUser(userOf("S1", "Serveur", "1234"));
    auto s = open();
    EXPECT_FALSE(s->canManageTickets());
    EXPECT_EQ(s->tickets().size(), 4u);
    // The file's text is compared whole, so even a rewrite that altered no ticket but changed the
    // text would be noticed.
    const QString before = storage.read("kitchen_display_state").text;
    s->advance(s->byStatus("pending").front());
    s->dismiss(s->byStatus("done").front());
    s->clearDone();
    EXPECT_EQ(storage.read("kitchen_display_state").text, before);
    // Asked at every action: the right given back works at once.
    session.setUser(userOf("U1", "Gerant", QString()));
    EXPECT_TRUE(s->canManageTickets());
    // The state is the one opened for the waiter, and it has not been opened again.
    s->advance(s->byStatus("pending").front());
    EXPECT_EQ(ticket("A").value("status").toString(), "preparing");
}

// The station chooses which tickets show, not which of their lines. A cook for st1 thus sees what
// the other station prepares for the same ticket.
TEST_F(KitchenScreenState, AChosenStationShowsWholeTheTicketsWithALineForIt) {
    auto s = open();
    ASSERT_TRUE(s->showStationChips());
    ASSERT_EQ(s->stations().size(), 2);
    EXPECT_EQ(s->stations()[0].displayName(), "Cuisine chaude");
    EXPECT_EQ(s->stations()[1].displayName(), "Imprimante st2") << "a blank label gives the name";
    s->selectStation("st1");
    EXPECT_EQ(column(*s, "pending"), QStringList{"A"}) << "D has no line for it";
    // B has a line for st2 only, so its column empties as well.
    EXPECT_TRUE(s->byStatus("preparing").empty());
    const KitchenTicketView a = s->viewOf(s->byStatus("pending").front());
    ASSERT_EQ(a.lines.size(), 2u) << "shown whole, the other station's line too";
    EXPECT_EQ(a.lines[1].station, "Poste st2");
    s->selectStation(std::nullopt);
    EXPECT_EQ(column(*s, "pending"), (QStringList{"A", "D"}));
}

TEST_F(KitchenScreenState, WithTheStationNamesOffThereAreNoChipsNoFilterAndNoNames) {
    settings(R"({"showStationLabels": false})");
    auto s = open();
    EXPECT_FALSE(s->showStationChips());
    // With the names off the choice is ignored: D still shows although it has no line for st1. A
    // filter with no chips on screen could not be undone.
    s->selectStation("st1");
    EXPECT_EQ(column(*s, "pending"), (QStringList{"A", "D"}));
    EXPECT_EQ(column(*s, "preparing"), QStringList{"B"});
    for (const auto& line : s->viewOf(s->byStatus("pending").front()).lines) EXPECT_EQ(line.station, "");
    // Without a kitchen or bar station there is nothing to choose from either.
    settings("{}");
    PrinterConfigStore(world.kv()).removeStation("st1");
    PrinterConfigStore(world.kv()).removeStation("st2");
    // A new state is opened after both stations are removed, with the names switched on again, so
    // the missing stations alone explain the missing chips.
    EXPECT_FALSE(open()->showStationChips());
}

TEST_F(KitchenScreenState, ACardShowsTheNumberOrADashTheCourseTableWaiterAndLines) {
    // The first ticket has an empty number and lines that each lack something; the second has only
    // an id and a number.
    writeState(Map{{"tickets", Array{Map{{"id", "X"}, {"numero", ""}, {"course", 2}, {"table", "T4"}, {"serveur", "Moussa"},
                                         {"lines", Array{Map{{"nom", "Riz"}, {"quantite", 1.5}, {"note", "sans sel"}},
                                                         Map{{"nom", "Jus"}}, Map{{"quantite", 3}}}}},
                                     Map{{"id", "Y"}, {"numero", "N-7"}}}}});
    auto s = open();
    const KitchenTicketView x = s->viewOf(s->tickets()[0]);
    EXPECT_EQ(x.heading, "—");
    EXPECT_EQ(x.course, "2");
    EXPECT_EQ(x.table, AppTranslations::trParams("kitchen_display_table", {{"table", "T4"}}));
    EXPECT_EQ(x.serveur, "Moussa");
    ASSERT_EQ(x.lines.size(), 3u);
    // A fractional quantity is shown as it is, with no added zeros.
    EXPECT_EQ(x.lines[0].quantity + " " + x.lines[0].name + " / " + x.lines[0].note, "1.5 Riz / sans sel");
    EXPECT_EQ(x.lines[1].quantity, "1") << "a missing quantity";
    // A line without a name is kept, with a blank name, rather than dropped: the kitchen still
    // sees that something was ordered.
    EXPECT_EQ(x.lines[2].name, "");
    const KitchenTicketView y = s->viewOf(s->tickets()[1]);
    EXPECT_EQ(y.heading, "#N-7");
    // The three texts are joined so that one comparison proves them all empty.
    EXPECT_EQ(y.course + y.table + y.serveur, "");
}

// Tables are often named "Table 2": the card says "Table" once, and a table named "2" still
// reads "Table 2".
TEST_F(KitchenScreenState, ATablesNameFollowsTheWordTableOnce) {
    struct Case {
        QString stored, shown;
    };
    // The word is recognised whatever its case, and extra spaces are dropped, "  Table  7 " giving
    // "Table 7". It must be a whole word at the start: "Tableau 1" merely begins with the same
    // letters and so becomes "Table Tableau 1".
    const std::vector<Case> cases = {{"2", "Table 2"},           {"Table 2", "Table 2"},       {"table 12", "Table 12"},
                                     {"  Table  7 ", "Table 7"}, {"Terrasse 3", "Table Terrasse 3"}, {"Tableau 1", "Table Tableau 1"}};
    // The same results are expected in every language, as each is tried against the same list.
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const Case& c : cases) {
            writeState(Map{{"tickets", Array{Map{{"id", "X"}, {"numero", "N-1"}, {"table", c.stored}}}}});
            auto s = open();
            ASSERT_EQ(s->tickets().size(), 1u);
            EXPECT_EQ(s->viewOf(s->tickets()[0]).table, c.shown) << locale.toStdString() << " " << c.stored.toStdString();
        }
    }
    // The language is set for the whole program, so it is put back for the tests that follow.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(KitchenScreenState, AnUnreadableStateKeepsTheShownTicketsAndNoStateEmptiesThem) {
    auto s = open();
    ASSERT_EQ(s->tickets().size(), 4u);
    EXPECT_FALSE(s->stateUnreadable());
    // Three ways to be unreadable: text cut short, a list where an object is expected, and a
    // schema version the screen does not accept. The last has a valid empty ticket list, and
    // taking it at its word would clear the kitchen's screen.
    for (const char* text : {"{", "[1]", R"({"tickets": [], "schema_version": 2})"}) {
        writeFile(QString::fromUtf8(text));
        s->refresh();
        EXPECT_EQ(s->tickets().size(), 4u) << text;
        EXPECT_TRUE(s->stateUnreadable()) << text;
    }
    // The 2-second refresh reads again.
    writeState(Map{{"tickets", Array{ticketOf("E", Value(), {})}}});
    // Moving the clock by one refresh period is enough to read the file again, with no call to
    // refresh().
    world.clock.advance(KitchenDisplayPageState::kRefreshMs);
    EXPECT_EQ(column(*s, "pending"), QStringList{"E"});
    EXPECT_FALSE(s->stateUnreadable());
    // A missing file is not an unreadable one: it means there are no tickets, so the shown ones go
    // and no warning is raised.
    QFile::remove(world.sharedFolder() + "/kitchen_display_state");
    world.clock.advance(KitchenDisplayPageState::kRefreshMs);
    EXPECT_TRUE(s->tickets().empty());
    EXPECT_FALSE(s->stateUnreadable());
}

TEST_F(KitchenScreenState, OpeningStartsTheShopsListenerOnlyWithASignedInShop) {
    auto without = open();
    EXPECT_FALSE(kitchen->listening()) << "the session user has no shop";
    Utilisateur u = userOf("U1", "Gerant", QString());
    // The shop is what the first user lacked. Nothing starts when the user changes; the listener
    // is checked after a second state is opened.
    u.boutique = Map{{"id", "B1"}, {"nom", "Chez Vuz"}, {"type_activite", "Restauration"}};
    session.setUser(u);
    auto with = open();
    EXPECT_TRUE(kitchen->listening());
    EXPECT_EQ(kitchen->listenedShopId(), "B1");
}
