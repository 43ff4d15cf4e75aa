// The kitchen screen's changes to its tickets: status, dismissal, clearing, and the ready list
// the selling screen announces.
#include "kitchen_world.h"

#include "roles/role_permission_service.h"

#include <QFile>

using namespace restaurant_fixture;

namespace {

// Puts a fixed list of five tickets in the shared file and applies the kitchen screen's actions to
// it. Each action is checked on both sides: at once in the file, and after spin() in the database
// documents. The tests add the documents they need themselves, because the initial list is written
// to the file alone.
class KitchenStatus : public KitchenTest {
protected:
    // The list mixes the awkward cases: C has no status, one done ticket has no id, and D's time
    // is a fraction.
    void SetUp() override {
        writeState(Map{{"boutique_nom", "Chez Vuz"},
                       {"tickets", Array{Map{{"id", "A"}, {"status", "done"}, {"status_updated_at", 100}},
                                         Map{{"id", "B"}, {"status", "preparing"}},
                                         Map{{"id", "C"}},
                                         Map{{"status", "done"}, {"status_updated_at", 300}},
                                         Map{{"id", "D"}, {"status", "done"}, {"status_updated_at", 200.7}}}}});
    }
};

}  // namespace

TEST_F(KitchenStatus, AStatusChangeRewritesTheTicketAndMergesIntoItsDocument) {
    // The document has a numero that the ticket in the file lacks, so a write replacing the
    // document instead of merging would lose it.
    put("kitchen_tickets/B", Map{{"id", "B"}, {"boutique_id", "B1"}, {"numero", "N-2"}, {"status", "preparing"}});
    world.clock.advance(1000);
    kitchen->updateTicketStatus("B", "done");
    const qint64 now = world.clock.nowMs();
    EXPECT_EQ(ticket("B").value("status").toString(), "done");
    EXPECT_EQ(ticket("B").value("status_updated_at").toInt(), now);
    EXPECT_EQ(state()->value("updatedAt").toInt(), now);
    spin();
    EXPECT_EQ(stored("kitchen_tickets/B"), (Map{{"id", "B"}, {"boutique_id", "B1"}, {"numero", "N-2"}, {"status", "done"},
                                               {"status_updated_at", now}, {"updated_at", now}}));

    // An id this device does not hold: only the time changes here, the document still merges.
    const Array before = tickets();
    world.clock.advance(1000);
    // Merging into a document that does not exist creates it.
    kitchen->updateTicketStatus("Z", "preparing");
    EXPECT_EQ(tickets(), before);
    EXPECT_EQ(state()->value("updatedAt").toInt(), world.clock.nowMs());
    spin();
    EXPECT_EQ(stored("kitchen_tickets/Z").value("status").toString(), "preparing");
}

TEST_F(KitchenStatus, DismissAndClearRemoveTicketsAndTheirDocuments) {
    for (const char* id : {"A", "B", "D"}) put(QString("kitchen_tickets/") + id, Map{{"boutique_id", "B1"}});
    kitchen->dismissTicket("B");
    // The remaining tickets keep their order; the empty string stands for the one without id.
    EXPECT_EQ(ticketIds(), (QStringList{"A", "C", "", "D"}));
    spin();
    EXPECT_FALSE(exists("kitchen_tickets/B"));
    // Done only: a ticket without status stays, and so does a done one without id.
    kitchen->clearDoneTickets();
    EXPECT_EQ(ticketIds(), (QStringList{"C", ""}));
    spin();
    EXPECT_FALSE(exists("kitchen_tickets/A"));
    EXPECT_FALSE(exists("kitchen_tickets/D"));
}

// With 100 as the limit, the times 300 and 200.7 pass and 100 does not. The result follows the
// order of the list, not of the times.
TEST_F(KitchenStatus, ReadyTicketsAreTheDoneOnesStrictlyAfterTheTime) {
    QStringList ids;
    for (const Map& t : kitchen->readyTicketsSince(100)) ids << t.value("id").toString();
    EXPECT_EQ(ids, (QStringList{"", "D"})) << "A was made ready at 100 itself";
    // After the fraction is cut, 200 is not later than 200, which leaves the ticket of 300.
    EXPECT_EQ(kitchen->readyTicketsSince(200).size(), 1u) << "200.7 reads as 200";
    EXPECT_EQ(kitchen->readyTicketsSince(0).size(), 3u);
}

// Tries the same three actions twice: first without the right but with a state, then with the
// right but without a state.
TEST_F(KitchenStatus, WithoutAStateOrWithoutTheRightNothingChanges) {
    world.atEnd([&r = world.roles()] { await(r.dispose()); });
    // A waiter may sell but not manage the kitchen's tickets.
    session.setUser(userOf("S1", "Serveur", "1234"));
    ASSERT_FALSE(kitchen->mayManageTickets());
    // The raw text is compared, so even a new updatedAt would be noticed once the clock has moved.
    const QString before = storage.read("kitchen_display_state").text;
    // Dismissing or clearing would delete this document, and a status change would create the
    // missing one for B.
    put("kitchen_tickets/A", Map{{"boutique_id", "B1"}, {"status", "done"}});
    world.clock.advance(1000);
    kitchen->updateTicketStatus("B", "done");
    kitchen->dismissTicket("A");
    kitchen->clearDoneTickets();
    spin();
    EXPECT_EQ(storage.read("kitchen_display_state").text, before);
    EXPECT_TRUE(exists("kitchen_tickets/A"));
    EXPECT_FALSE(exists("kitchen_tickets/B"));

    session.setUser(userOf("U1", "Gerant", QString()));
    QFile::remove(world.sharedFolder() + "/kitchen_display_state");
    kitchen->updateTicketStatus("B", "done");
    kitchen->dismissTicket("A");
    kitchen->clearDoneTickets();
    // None of the three actions creates the file again.
    EXPECT_FALSE(state());
    EXPECT_TRUE(kitchen->readyTicketsSince(0).empty());
    spin();
    // Dismissing starts from the state, so without one the document stays even for a user who has
    // the right.
    EXPECT_TRUE(exists("kitchen_tickets/A"));
}

TEST_F(KitchenStatus, ATicketIdThatIsAPathReachesNoOtherDocument) {
    put("boutiques/B1", Map{{"nom", "Chez Vuz"}});
    // Appended to "kitchen_tickets/" and resolved as a path, this id would end at boutiques/B1.
    kitchen->updateTicketStatus("x/../../boutiques/B1", "done");
    kitchen->dismissTicket("a/b");
    spin();
    EXPECT_EQ(stored("boutiques/B1"), (Map{{"nom", "Chez Vuz"}}));
    // Neither id belongs to a ticket in the list, so all five remain.
    EXPECT_EQ(state()->value("tickets").toArray().size(), 5u);
}
