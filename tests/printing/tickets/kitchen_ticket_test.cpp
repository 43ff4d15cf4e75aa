/*
 * Checks what the kitchen is told to cook and what is remembered of it, on the fixture's own
 * database. A ticket shows the ordered quantity of each kitchen line less what the ledger already
 * holds for that order and line. Generating a ticket records nothing: record() is a separate step,
 * which is why one order can be generated at three widths with the same quantities. Tests
 * therefore generate first and record after, or record first to see only the remainder.
 */
#include "printing/tickets/kitchen_ledger.h"
#include "printing/tickets/kitchen_ticket.h"
#include "printing/tickets/receipt_ticket.h"
#include "ticket_fixtures.h"
#include "support/wait_until.h"

namespace {

using KitchenTicket::generateCuisineTicket;

// The constructor stores a restaurant as the shop, since a retail shop gets no kitchen ticket. A
// test that needs retail stores another shop over it.
class KitchenTicketTest : public TicketTest {
protected:
    KitchenTicketTest() { storeShop(QStringLiteral("Restauration")); }
    // The flag is inserted last, so it is true whatever extra holds; extra is a copy and the
    // caller's map stays as it was.
    docdb::Map kitchen(const QString& nom, qint64 q, docdb::Map extra = {}) const {
        extra.insert(QStringLiteral("passage_cuisine"), true);
        return line(nom, q, 10000, extra);
    }
    // Line indices count every line of the order: Poulet is 0, Eau, which is not for the kitchen,
    // is 1, and Attiéké is 2.
    Commande dinner(qint64 poulet) const {
        return order({kitchen(QStringLiteral("Poulet braisé"), poulet, {{QStringLiteral("note"), QStringLiteral("sans piment")}}),
                      line(QStringLiteral("Eau"), 1, 2000),
                      kitchen(QStringLiteral("Attiéké"), 1)},
                     {{QStringLiteral("table"), docdb::Map{{QStringLiteral("nom"), QStringLiteral("T2")}}}});
    }
    // Records come back oldest first, and by line index within one timestamp, so tests can address
    // them by position whatever order the collection returns.
    std::vector<docdb::Map> ledger() {
        std::vector<docdb::Map> out;
        const auto snap = await(world.db().collection(KitchenLedger::collection).get());
        for (const auto& d : snap.docs()) out.push_back(d.data());
        std::sort(out.begin(), out.end(), [](const docdb::Map& a, const docdb::Map& b) {
            const auto key = [](const docdb::Map& m) {
                return std::make_pair(m.value(QStringLiteral("timestamp")).toString(), m.value(QStringLiteral("ligne_index")).toInt());
            };
            return key(a) < key(b);
        });
        return out;
    }
    // Settles the posted writes before returning, so the next read of the ledger sees them.
    void record(const Commande& c) {
        await(KitchenLedger::markCuisineLinesAsPrinted(world.db(), world.guard(), world.clock, c));
        settlePosted();
    }
};

TEST_F(KitchenTicketTest, GoldenBeforeAndAfterARaise) {
    for (PaperSize p : {PaperSize::mm58, PaperSize::mm72, PaperSize::mm80})
        golden(QStringLiteral("kitchen_first"), p, await(generateCuisineTicket(sources(), dinner(2), p)));
    // With 2 Poulet and 1 Attiéké recorded, raising Poulet to 5 leaves 5 - 2 = 3 to print and no
    // Attiéké.
    record(dinner(2));
    for (PaperSize p : {PaperSize::mm58, PaperSize::mm72, PaperSize::mm80})
        golden(QStringLiteral("kitchen_after_raise"), p, await(generateCuisineTicket(sources(), dinner(5), p)));
    const QString t = text(await(generateCuisineTicket(sources(), dinner(5), PaperSize::mm80)), PaperSize::mm80);
    EXPECT_TRUE(t.contains(QStringLiteral("Poulet braisé x 3")));
    EXPECT_FALSE(t.contains(QStringLiteral("Attiéké")));  // fully printed
}

// The first order writes two records, Poulet 2 and Attiéké 1. The raise to 5 writes one more, with
// quantite 3 for the difference and quantite_totale 5. The repeat and the lowering to 1 write
// none, which makes three.
TEST_F(KitchenTicketTest, TheLedgerRecordsOnlyWhatIsNew) {
    record(dinner(2));
    // A later timestamp keeps the raise last in ledger(); at an equal one, its line index 0 would
    // sort it before Attiéké.
    world.clock.advance(1000);
    record(dinner(5));
    world.clock.advance(1000);
    record(dinner(5));  // no change
    record(dinner(1));  // lowered
    const auto docs = ledger();
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[0].value(QStringLiteral("quantite")), docdb::Value(qint64(2)));
    EXPECT_EQ(docs[0].value(QStringLiteral("quantite_totale")), docdb::Value(qint64(2)));
    EXPECT_EQ(docs[0].value(QStringLiteral("note")).toString(), QStringLiteral("sans piment"));
    EXPECT_EQ(docs[1].value(QStringLiteral("ligne_index")), docdb::Value(qint64(2)));
    EXPECT_EQ(docs[2].value(QStringLiteral("quantite")), docdb::Value(qint64(3)));
    EXPECT_EQ(docs[2].value(QStringLiteral("quantite_totale")), docdb::Value(qint64(5)));
    for (const auto& d : docs) EXPECT_EQ(d.value(KitchenLedger::boutiqueIdField), docdb::Value(QStringLiteral("b1")));
}

// The till's own records from before they named their shop still count; another shop's
// order of the same number does not.
TEST_F(KitchenTicketTest, TheLedgerCountsItsShopAndFormerRecords) {
    // Passing no shop leaves the field out altogether, as in a former record.
    const auto stored = [&](const QString& id, qint64 quantite, std::optional<QString> shop) {
        docdb::Map m{{QStringLiteral("numero_commande"), QStringLiteral("CMD-0042")}, {QStringLiteral("ligne_index"), 0},
                     {QStringLiteral("quantite"), quantite}};
        if (shop) m.insert(KitchenLedger::boutiqueIdField, *shop);
        await(world.db().doc(KitchenLedger::collection + QLatin1Char('/') + id).set(m));
    };
    stored(QStringLiteral("former"), 1, std::nullopt);
    stored(QStringLiteral("other"), 5, QStringLiteral("b9"));
    stored(QStringLiteral("own"), 1, QStringLiteral("b1"));
    // For b1, 4 less 1 former and 1 own leaves 2. For b9, 7 less 5 own and the same former record
    // leaves 1: a record without a shop counts for whichever shop asks.
    EXPECT_EQ(await(KitchenLedger::quantityToPrint(world.db(), world.guard(), QStringLiteral("b1"), QStringLiteral("CMD-0042"), 0, 4)), 2);
    EXPECT_EQ(await(KitchenLedger::quantityToPrint(world.db(), world.guard(), QStringLiteral("b9"), QStringLiteral("CMD-0042"), 0, 7)), 1);
}

// The three lines cover a missing flag, a false one and the string "true"; neither the ticket nor
// the ledger may take them.
TEST_F(KitchenTicketTest, OnlyBooleanTrueIsAKitchenLine) {
    const Commande c = order({line(QStringLiteral("A"), 1, 100), line(QStringLiteral("B"), 1, 100, {{QStringLiteral("passage_cuisine"), false}}),
                              line(QStringLiteral("C"), 1, 100, {{QStringLiteral("passage_cuisine"), QStringLiteral("true")}})});
    EXPECT_TRUE(await(generateCuisineTicket(sources(), c, PaperSize::mm80)).isEmpty());
    record(c);
    EXPECT_TRUE(ledger().empty());
}

TEST_F(KitchenTicketTest, AllPrintedGivesNothingAndTheKitchenFormFollows) {
    const Commande c = dinner(2);
    record(c);
    EXPECT_TRUE(await(generateCuisineTicket(sources(), c, PaperSize::mm80)).isEmpty());
    ReceiptTicket::Options o;
    o.cuisineOnly = true;
    EXPECT_TRUE(await(ReceiptTicket::createReceip(sources(), c, PaperSize::mm80, o)).isEmpty());  // no logo alone
    // 9 ordered less 2 recorded would leave 7 Poulet to print, so the empty result comes from the
    // shop's type and not from the ledger.
    storeShop(QStringLiteral("Commerce générale"));
    EXPECT_TRUE(await(ReceiptTicket::createReceip(sources(), dinner(9), PaperSize::mm80, o)).isEmpty());  // retail: never
}

TEST_F(KitchenTicketTest, LineIndicesAndShortTickets) {
    // The set holds positions in the whole order, so 2 picks Attiéké although it is only the
    // second kitchen line.
    const QString only = text(await(generateCuisineTicket(sources(), dinner(2), PaperSize::mm80, QSet<int>{2})), PaperSize::mm80);
    EXPECT_FALSE(only.contains(QStringLiteral("Poulet")));
    EXPECT_TRUE(only.contains(QStringLiteral("Attiéké x 1")));
    const QByteArray two = await(generateCuisineTicket(sources(), dinner(2), PaperSize::mm80));
    Commande three = dinner(2);
    three.lignes.push_back(kitchen(QStringLiteral("Alloco"), 1));
    const QByteArray threeRows = await(generateCuisineTicket(sources(), three, PaperSize::mm80));
    // A blank row of 48 spaces, then ESC d 3 to feed three lines. The literal is split after \x1b
    // because d is a hex digit and would otherwise be read into the escape. Only the ticket with
    // two kitchen rows is padded this way; a third row removes it.
    const QByteArray moreEmpty = QByteArray(48, ' ') + "\n" + QByteArray("\x1b" "d\x03", 3);
    EXPECT_TRUE(two.contains(moreEmpty));
    EXPECT_FALSE(threeRows.contains(moreEmpty));
}

}  // namespace
