// A restaurant order's kitchen lines become tickets in the kitchen's shared state and its
// database documents.
#include "kitchen_world.h"

#include "printing/printer_config_store.h"

using namespace restaurant_fixture;

namespace {

// Passes orders to syncFromCommande and checks the tickets they become, in the shared file and in
// the database documents. An order gives one ticket under its own id, or one per course with a
// suffix such as C1_c2, and later syncs of the same order update, merge or leave those tickets.
// commitsSince() tells whether a sync pushed something: it is called once to set the baseline,
// then again after the step under test.
class KitchenSync : public KitchenTest {
protected:
    // The commits that reached the database since the last look.
    int commitsSince() {
        // Lets pushes still under way reach the client before they are counted.
        spin();
        const int n = int(client->commits.size()) - seen;
        // Remembering the size makes the next call return the difference: 2 commits seen and 3 now
        // gives 1.
        seen = int(client->commits.size());
        return n;
    }
    int seen = 0;
};

}  // namespace

TEST_F(KitchenSync, AnOrdersKitchenLinesMakeOneTicketWithThePartsKeys) {
    PrinterStation chaude;
    chaude.id = "st1";
    chaude.role = PrinterRole::cuisine;
    chaude.name = "Imprimante 1";
    // Padded and different from name, so the lines show that the label wins over the name and is
    // trimmed.
    chaude.customLabel = "  Cuisine chaude ";
    chaude.categoryIds = {"plats"};
    // Stored before the sync, which looks up the station while it builds the lines.
    PrinterConfigStore(world.kv()).saveStation(chaude);

    // Course 2 alone is still a single course; a drink stays out, counted in the positions.
    kitchen->syncFromCommande(shop, order("C1", Array{line("Jus", 1, 2, false), line("Poulet", 2, 2, true, "sans piment"),
                                                      line("Riz", 1.5, 2)}));
    const std::optional<Map> s = state();
    ASSERT_TRUE(s);
    // The keys are compared as a list, so their order is checked as well as their presence.
    EXPECT_EQ(s->keys(), (QStringList{"boutique_nom", "boutique_logo", "tickets", "updatedAt", "schema_version"}));
    EXPECT_EQ(s->value("boutique_nom").toString(), "Chez Vuz");
    EXPECT_EQ(s->value("boutique_logo").toString(), "iVBORw0KGgo");
    EXPECT_EQ(s->value("updatedAt").toInt(), world.clock.nowMs());
    // Course 2 is the order's one course, so the id has no _c2 suffix and the ticket's course is
    // null, though its lines keep theirs.
    ASSERT_EQ(ticketIds(), QStringList{"C1"});
    const Map t = ticket("C1");
    EXPECT_EQ(t.keys(), (QStringList{"id", "boutique_id", "numero", "table", "serveur", "caissier", "created_at", "status",
                                     "course", "lines"}));
    EXPECT_EQ(t.value("boutique_id").toString(), "B1");
    EXPECT_EQ(t.value("numero").toString(), "N-1");
    EXPECT_EQ(t.value("table").toString(), "T4");
    EXPECT_EQ(t.value("serveur").toString(), "Moussa");
    EXPECT_EQ(t.value("caissier").toString(), "Awa");
    EXPECT_EQ(t.value("created_at").toInt(), world.clock.nowMs());
    EXPECT_EQ(t.value("status").toString(), "pending");
    EXPECT_TRUE(t.value("course").isNull());
    const Array lines = t.value("lines").toArray();
    ASSERT_EQ(lines.size(), 2u);
    // The index is the position in the order: the drink left out holds 0, so this line is 1 and
    // the next 2.
    EXPECT_EQ(lines[0].toMap(), (Map{{"index", 1}, {"nom", "Poulet"}, {"quantite", 2}, {"note", "sans piment"}, {"course", 2},
                                     {"station_id", "st1"}, {"station_name", "Cuisine chaude"}}));
    EXPECT_EQ(lines[1].toMap().value("quantite"), Value(1.5));
    EXPECT_EQ(lines[1].toMap().value("index").toInt(), 2);

    const auto docs = documents();
    ASSERT_EQ(docs.size(), 1u);
    Map pushed = docs.at("C1");
    EXPECT_EQ(pushed.value("updated_at").toInt(), world.clock.nowMs());
    // The document is the ticket of the file plus this one key; with it removed the two must be
    // equal.
    pushed.remove("updated_at");
    EXPECT_EQ(pushed, t);
}

// The text "true" does not send a line to the kitchen, so Texte is left out. The course may be
// text: "2" counts as 2, while "abc" and an absent course count as 1.
TEST_F(KitchenSync, TheLinesOfAProductAreReadAsTheKitchenReadsThem) {
    // No station configured: the lines name none.
    kitchen->syncFromCommande(shop, order("C1", Array{line("Texte", 1, Value(), Value("true")), line("Deux", 1, Value("2")),
                                                      line("Abc", 1, Value("abc")), line("SansQte", Value())}));
    // Course 1 is inserted first and course 2 then goes in front of it.
    ASSERT_EQ(ticketIds(), (QStringList{"C1_c2", "C1_c1"}));
    const Array two = ticket("C1_c2").value("lines").toArray();
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].toMap().value("nom").toString(), "Deux");
    EXPECT_TRUE(two[0].toMap().value("station_id").isNull());
    EXPECT_TRUE(two[0].toMap().value("station_name").isNull());
    const Array one = ticket("C1_c1").value("lines").toArray();
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].toMap().value("nom").toString(), "Abc");
    // A line without quantity counts as one.
    EXPECT_EQ(one[1].toMap().value("quantite"), Value(1));
    // Position 3 of the order, although it is the second line of this ticket.
    EXPECT_EQ(one[1].toMap().value("index").toInt(), 3);

    // The former name of the course counts too; an order without id goes by its number.
    kitchen->syncFromCommande(shop, order("", Array{Map{{"produit", Map{{"nom", "Thé"}, {"passage_cuisine", true}}}, {"passage", 4}}},
                                          "N-9"));
    EXPECT_EQ(ticketIds().front(), "N-9");
    // The course came from the key passage, as the line has no other.
    EXPECT_EQ(ticket("N-9").value("lines").toArray()[0].toMap().value("course").toInt(), 4);
}

// The same order object is synced twice, with another order and a status change in between. The
// second sync must leave the tickets' places and the status alone.
TEST_F(KitchenSync, CoursesMakeATicketEachAndARepeatedSyncPushesNothing) {
    const Commande c = order("C1", Array{line("Salade", 1, 1), line("Dessert", 1, 3)});
    kitchen->syncFromCommande(shop, c);
    ASSERT_EQ(ticketIds(), (QStringList{"C1_c3", "C1_c1"})) << "each new ticket goes to the front";
    EXPECT_EQ(ticket("C1_c1").value("course").toInt(), 1);
    EXPECT_EQ(ticket("C1_c3").value("course").toInt(), 3);
    EXPECT_EQ(documents().size(), 2u);
    // The result is dropped: this call moves the baseline past the first pushes.
    commitsSince();

    // Another order in front, a status set, and the same lines again.
    kitchen->syncFromCommande(shop, order("C2", Array{line("Soupe", 1)}));
    kitchen->updateTicketStatus("C1_c1", "preparing");
    ASSERT_EQ(ticketIds(), (QStringList{"C2", "C1_c3", "C1_c1"}));
    commitsSince();
    // Moving the clock makes a rewrite of the file visible in updatedAt.
    world.clock.advance(5000);
    kitchen->syncFromCommande(shop, c);
    EXPECT_EQ(commitsSince(), 0) << "nothing pushed for unchanged tickets";
    EXPECT_EQ(ticketIds(), (QStringList{"C2", "C1_c3", "C1_c1"}));
    EXPECT_EQ(ticket("C1_c1").value("status").toString(), "preparing");
    // The file is written again even though no ticket changed; what is spared is the push to the
    // database.
    EXPECT_EQ(state()->value("updatedAt").toInt(), world.clock.nowMs());
}

// A new line reopens the ticket: it goes back to pending and moves ahead of C2, which had been in
// front.
TEST_F(KitchenSync, ADoneTicketGainingALineIsPendingAgainAtTheFront) {
    kitchen->syncFromCommande(shop, order("C1", Array{line("Poulet", 1)}));
    kitchen->syncFromCommande(shop, order("C2", Array{line("Soupe", 1)}));
    kitchen->updateTicketStatus("C1", "done");
    const qint64 doneAt = world.clock.nowMs();
    world.clock.advance(60000);
    commitsSince();
    kitchen->syncFromCommande(shop, order("C1", Array{line("Poulet", 1), line("Frites", 2)}));
    EXPECT_EQ(ticketIds(), (QStringList{"C1", "C2"}));
    EXPECT_EQ(ticket("C1").value("status").toString(), "pending");
    // Reopening does not stamp the status time. It stays at the moment the ticket was done, a
    // minute before this sync.
    EXPECT_EQ(ticket("C1").value("status_updated_at").toInt(), doneAt);
    // One commit for C1; the untouched C2 is not pushed again.
    EXPECT_EQ(commitsSince(), 1);
    EXPECT_EQ(documents().at("C1").value("lines").toArray().size(), 2u);
    EXPECT_EQ(documents().at("C1").value("status").toString(), "pending");
}

// With two courses the ids are C1_c1 and C1_c2; with one left the id is C1. The sync has to remove
// the tickets stored under the former ids, or the kitchen would see the dishes twice.
TEST_F(KitchenSync, CoursesEditedIntoOneLeaveOneTicketAndTheirDocumentsGo) {
    kitchen->syncFromCommande(shop, order("C1", Array{line("Salade", 1, 1), line("Plat", 1, 2)}));
    // One of the two tickets is done, to show that its status does not carry over to the ticket
    // that replaces them.
    kitchen->updateTicketStatus("C1_c2", "done");
    ASSERT_EQ(documents().size(), 2u);
    kitchen->syncFromCommande(shop, order("C1", Array{line("Salade", 1, 1), line("Plat", 1, 1)}));
    EXPECT_EQ(ticketIds(), QStringList{"C1"});
    EXPECT_EQ(ticket("C1").value("status").toString(), "pending");
    EXPECT_TRUE(ticket("C1").value("course").isNull());
    // Both course documents are gone and C1 is the one left.
    const auto docs = documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(docs.count("C1"));
}

TEST_F(KitchenSync, WhatChangesNothing) {
    kitchen->syncFromCommande(shop, order("C1", Array{line("Poulet", 1)}));
    // Taken as raw text; with the clock moved on, any rewrite would alter updatedAt and show in
    // the comparison.
    const QString before = storage.read("kitchen_display_state").text;
    world.clock.advance(1000);
    commitsSince();
    // Its kitchen lines all removed: the order keeps its ticket.
    kitchen->syncFromCommande(shop, order("C1", Array{line("Jus", 1, Value(), false)}));
    // A shop that is not a restaurant.
    const Boutique boutique = Boutique::fromJson(
        "B2", Map{{"nom", "Épicerie"}, {"type_activite", "Commerce générale"}, {"entreprise", Map{{"id", "E1"}}}});
    // The line itself is fit for the kitchen, so the shop's activity is what stops it.
    kitchen->syncFromCommande(boutique, order("C2", Array{line("Poulet", 1)}));
    EXPECT_EQ(storage.read("kitchen_display_state").text, before);
    EXPECT_EQ(commitsSince(), 0);
}

// Checks two separate limits: the number of tickets kept, and the age of those that are done.
TEST_F(KitchenSync, TheStateKeepsFortyTicketsAndForgetsOldDoneOnes) {
    for (int i = 0; i < 45; ++i) kitchen->syncFromCommande(shop, order(QString("C%1").arg(i), Array{line("Plat", 1)}));
    ASSERT_EQ(tickets().size(), 40u);
    EXPECT_EQ(ticketIds().front(), "C44");
    // Orders C0 to C44 make 45 tickets. New ones go to the front, so the five oldest, C0 to C4,
    // fall off the end.
    EXPECT_EQ(ticketIds().back(), "C5");
    EXPECT_EQ(documents().size(), 45u) << "pruning leaves the documents";

    // Two orders of 9 hours ago, one done: the next write drops only the done one.
    writeState(Map{{"boutique_nom", "Chez Vuz"}, {"tickets", Array{}}});
    const qint64 nineHours = 9LL * 3600 * 1000;
    kitchen->syncFromCommande(shop, order("Old1", Array{line("Plat", 1)}, "N-1", nineHours));
    kitchen->syncFromCommande(shop, order("Old2", Array{line("Plat", 1)}, "N-2", nineHours));
    kitchen->updateTicketStatus("Old1", "done");
    EXPECT_EQ(ticketIds(), (QStringList{"Old2", "Old1"})) << "a status change does not prune";
    // Pruning happens in this sync. Old1 and Old2 are equally old, but Old2 is still pending and
    // stays.
    kitchen->syncFromCommande(shop, order("C99", Array{line("Plat", 1)}));
    EXPECT_EQ(ticketIds(), (QStringList{"C99", "Old2"}));
}

// Tickets of the wrong kind count as none. The rest of the state survives: the unknown key autre
// is kept, while the shop's name is refreshed from the shop given.
TEST_F(KitchenSync, AStateWhoseTicketsAreNoListTakesNewTickets) {
    writeState(Map{{"boutique_nom", "Ancien nom"}, {"tickets", Map{}}, {"autre", "gardé"}});
    kitchen->syncFromCommande(shop, order("C1", Array{line("Poulet", 1)}));
    EXPECT_EQ(ticketIds(), QStringList{"C1"});
    EXPECT_EQ(state()->value("boutique_nom").toString(), "Chez Vuz");
    EXPECT_EQ(state()->value("autre").toString(), "gardé");
    // Not JSON at all, or not an object: the state starts afresh.
    for (const char* text : {"{pas du json", "[1, 2]"}) {
        // Replaces the whole file, so the second pass does not start from the ticket of the first.
        writeFile(text);
        EXPECT_FALSE(state()) << text;
        kitchen->syncFromCommande(shop, order("C2", Array{line("Soupe", 1)}));
        EXPECT_EQ(ticketIds(), QStringList{"C2"}) << text;
    }
}

// The statuses rank pending, preparing, done, and the order takes the lowest of its tickets. An
// order without tickets has no status at all, which differs from pending.
TEST_F(KitchenSync, AnOrdersStatusIsItsLeastAdvancedTicket) {
    EXPECT_FALSE(kitchen->statusForCommande("C1")) << "no state file";
    kitchen->syncFromCommande(shop, order("C1", Array{line("Salade", 1, 1), line("Plat", 1, 2)}));
    // C10 begins with C1, so matching on a bare prefix would count three tickets for C1.
    kitchen->syncFromCommande(shop, order("C10", Array{line("Soupe", 1)}));
    EXPECT_EQ(kitchen->ticketsForCommande("C1").size(), 2u) << "C10 is not one of C1's";
    EXPECT_EQ(kitchen->statusForCommande("C1"), "pending");
    kitchen->updateTicketStatus("C1_c1", "done");
    EXPECT_EQ(kitchen->statusForCommande("C1"), "pending");
    kitchen->updateTicketStatus("C1_c2", "preparing");
    // One ticket is done and the other preparing, so preparing holds the order back.
    EXPECT_EQ(kitchen->statusForCommande("C1"), "preparing");
    kitchen->updateTicketStatus("C1_c2", "done");
    EXPECT_EQ(kitchen->statusForCommande("C1"), "done");
    EXPECT_FALSE(kitchen->statusForCommande("C2"));
    EXPECT_FALSE(kitchen->statusForCommande(""));
}
