// What an order still lets return, the checks a return meets before anything is written, and
// its value and number.
#include "retour_defectueux_fixture.h"
#include "stock_control/retour_defectueux_errors.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;
using C = CompensationRetourDefectueux;

namespace {

// Works on one order at a time: an order is stored, its returnable entries are read from the
// service, and one of them is passed back to record a return.
class RetourServiceTest : public RetourFixture {
protected:
    // The part of a returnable entry these tests compare. The defaulted equality lets whole
    // vectors be compared, so order and number of entries are checked too.
    struct Entry {
        QString produit;
        qint64 vendue, retournee;
        bool peut;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // Asks the service for the order's returnable entries and reduces each one, keeping its own
    // answer on whether anything can still be returned.
    std::vector<Entry> entries(const Commande& c) {
        std::vector<Entry> out;
        for (const RetourLigneDisponible& e : await(service().lignesDisponibles(c)))
            out.push_back({e.produitId, e.quantiteVendue, e.quantiteRetournee, e.peutRetourner()});
        return out;
    }
};

// An order's lines and the return documents stored beside them, with the entries expected from
// both. Quantities are raw values so that texts and fractions can be stored.
struct LinesCase {
    const char* name;
    Array lignes;
    std::vector<std::tuple<QString, Value, QString>> documents;  // product, quantity, status
    std::vector<std::tuple<QString, qint64, qint64, bool>> expected;
};

}  // namespace

TEST_F(RetourServiceTest, EntriesSumTheProductsLinesAndTakeTheLargerReturnedCount) {
    const Map p = copie("P", 5000), q = copie("Q", 3000);
    // Sold quantities of a product are summed over its lines: 2 and 3 give 5. For what is
    // returned, the line counter and the sum of the documents that are not refused are compared
    // and the larger wins. Counter 1 against documents 1 and "1" gives 2; adding them would give 3
    // and wrongly close a line of 3. Lines without a product id or a whole positive quantity yield
    // no entry.
    const std::vector<LinesCase> cases = {
        {"fully returned", {ligne(p, 3, 3)}, {}, {{"P", 3, 3, false}}},
        {"no valid line", {Value(5), Value(Map{{"quantite", 2}}), ligne(Map{{"nom", "sans id"}}, 2), ligne(p, 0)}, {}, {}},
        {"fractional or not a number", {ligne(p, 2.5), ligne(q, "deux")}, {}, {}},
        {"text quantity", {ligne(p, "3")}, {}, {{"P", 3, 0, true}}},
        {"refused documents do not count", {ligne(p, 3)}, {{"P", 2, "refuse"}}, {{"P", 3, 0, true}}},
        {"documents above the counter", {ligne(p, 3, 1)}, {{"P", 1, "compense"}, {"P", "1", "compense"}}, {{"P", 3, 2, true}}},
        {"counter above the documents", {ligne(p, 3, 2)}, {{"P", 1, "compense"}}, {{"P", 3, 2, true}}},
        {"lines of one product grouped in first order", {ligne(p, 2, 1), ligne(q, 1), ligne(p, 3)}, {}, {{"P", 5, 1, true}, {"Q", 1, 0, true}}},
    };
    for (const LinesCase& c : cases) {
        // Documents left by the previous row would be counted as returned in this one.
        clearReturns();
        int n = 0;
        // Each document gets its own id (d1, d2), otherwise the second would overwrite the first
        // and the sum would be too low.
        for (const auto& [produit, qty, statut] : c.documents) storeReturn(QString("d%1").arg(++n), produit, qty, statut);
        std::vector<Entry> expected;
        for (const auto& [produit, vendue, retournee, peut] : c.expected) expected.push_back({produit, vendue, retournee, peut});
        EXPECT_EQ(entries(storeOrder(c.lignes)), expected) << c.name;
    }
}

TEST_F(RetourServiceTest, EachCheckRefusesBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        Array lignes;
        Map extra;        // order fields
        C compensation;
        qint64 quantite;
        std::function<void()> arrange;
        QString expected;  // empty: recorded
    };
    // The product copy carried by the order line. Its stock of 5 is what the exchange rows fall
    // back on when the product itself cannot tell.
    const Map p = copie("P", 5000, 3000, true, 5);
    // With 3 sold and 1 returned, 2 is the most that passes and 3 is refused. A credit note needs
    // a customer with an id, a refund needs a cash session of the order's own shop, and an
    // exchange needs stock. For that last check the product's current stock of 1 overrides the 5
    // in the copy.
    const std::vector<Case> cases = {
        {"the remaining quantity", {ligne(p, 3, 1)}, {}, C::avoir, 2, [] {}, ""},
        {"one more", {ligne(p, 3, 1)}, {}, C::avoir, 3, [] {}, RetourDefectueuxErrors::invalidQty},
        {"none", {ligne(p, 3)}, {}, C::avoir, 0, [] {}, RetourDefectueuxErrors::invalidQty},
        {"a credit note without customer", {ligne(p, 3)}, {{"client", Value()}}, C::avoir, 1, [] {}, RetourDefectueuxErrors::avoirNeedsClient},
        {"a credit note to a customer without id", {ligne(p, 3)}, {{"client", Map{{"nom", "Passant"}}}}, C::avoir, 1, [] {},
         RetourDefectueuxErrors::avoirNeedsClient},
        {"a refund without session", {ligne(p, 3)}, {}, C::remboursement, 1, [] {}, RetourDefectueuxErrors::caisseClosed},
        {"a refund with another shop's session", {ligne(p, 3)}, {}, C::remboursement, 1, [&] { openCash("B2"); },
         RetourDefectueuxErrors::caisseClosed},
        {"an exchange above the current stock", {ligne(p, 3)}, {}, C::echange, 2, [&] { storeProduct("P", 1); },
         RetourDefectueuxErrors::exchangeNoStock},
        {"an exchange on the copy's stock when the product has none readable", {ligne(p, 3)}, {}, C::echange, 2,
         [&] { storeProduct("P", "beaucoup"); }, ""},
        {"an exchange on the copy's stock when the product is gone", {ligne(p, 3)}, {}, C::echange, 2, [] {}, ""},
        {"an exchange of an untracked product is not checked", {ligne(copie("P", 5000, 0, false, 0), 3)}, {}, C::echange, 2,
         [&] { storeProduct("P", 0); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A session opened by one row is kept on the till and would let a later refund through, so
        // it is closed before each row.
        Caisse::clearLocalSession(till);
        clearReturns();
        set("clients/K1", Map{{"nom", "Mamadou Diallo"}, {"solde_compte", 0}});
        // Removes the product an earlier row stored. The rows that arrange none rely on its
        // absence.
        await(world.db().doc("produits/P").remove());
        // Runs after the clean-up, which would otherwise undo it.
        c.arrange();
        const Commande order = storeOrder(c.lignes, c.extra);
        // Taken after the order is stored, so the comparison below covers the return attempt
        // alone.
        const Map before = get("commandes/c1").data();
        const QString refused =
            refusalOf(service().creer(order, {}, c.compensation, entryOf(order, "P"), MotifRetourDefectueux::autre, c.quantite));
        EXPECT_EQ(refused, c.expected);
        // The accepted rows do write, so the checks for an untouched store apply to refusals only.
        if (c.expected.isEmpty()) continue;
        EXPECT_EQ(count("retours_defectueux"), 0);
        EXPECT_EQ(get("commandes/c1").data(), before);
        EXPECT_EQ(field("clients/K1", "solde_compte"), Value(0));
    }
}

TEST_F(RetourServiceTest, ALineWithoutPriceIsRefusedWhateverTheCompensation) {
    openCash();
    // No price anywhere, and no stock tracking. With the cash session opened above, neither the
    // exchange's stock check nor the refund's session check can refuse first, so the missing price
    // is what is reported.
    const Map free{{"id", "P"}, {"nom", "Offert"}, {"suivre_stock", false}};
    const Commande order = storeOrder({ligne(free, 3)});
    for (const C comp : {C::echange, C::avoir, C::remboursement})
        EXPECT_EQ(refusalOf(service().creer(order, {}, comp, entryOf(order, "P"), MotifRetourDefectueux::autre, 1)),
                  RetourDefectueuxErrors::invalidAmount);
    EXPECT_EQ(count("retours_defectueux"), 0);
}

TEST_F(RetourServiceTest, OnlyAHolderOfTheRightRecordsAndIsRefusedBeforeAnyRead) {
    const Commande order = storeOrder({ligne(copie("P", 5000), 3)});
    // Obtained before the reads are counted, since looking up the entry reads the store itself.
    const RetourLigneDisponible entry = entryOf(order, "P");
    // Signs in with another right only. An unchanged read count then shows that the refusal came
    // before the service looked at the order or its returns.
    signInWith({"vendreDesProduits"});
    const int readsBefore = reads();
    EXPECT_EQ(refusalOf(service().creer(order, {}, C::echange, entry, MotifRetourDefectueux::autre, 1)), RetourDefectueuxErrors::accessDenied);
    EXPECT_EQ(reads(), readsBefore);
    // The same call with the right held goes through, so the right alone made the difference.
    signInWith({"creerRetourDefectueux"});
    EXPECT_EQ(refusalOf(service().creer(order, {}, C::echange, entry, MotifRetourDefectueux::autre, 1)), QString());
}

TEST_F(RetourServiceTest, TheValueIsTheGrossLinePriceAndTheNumberNamesOrderAndQuantity) {
    // Two units at 5000 are worth 10000 although the order had 2000 off: the reduction is not
    // spread over the returned units.
    const Commande order = storeOrder({ligne(copie("P", 5000), 3)}, {{"reduction", 2000}});
    EXPECT_EQ(RetourDefectueuxService::montantPour(order, entryOf(order, "P").ligne, 2), 10000) << "no discount taken off";
    EXPECT_EQ(RetourDefectueuxService::montantPour(order, entryOf(order, "P").ligne, 0), 0);
    // No packaging price: the product's own, as a whole number or its text.
    const Map bare{{"produit", Map{{"id", "P"}, {"prix_vente", "1500"}}}, {"quantite", 3}};
    // The price text "1500" nested in the product is used as a number: 2 times 1500.
    EXPECT_EQ(RetourDefectueuxService::montantPour(order, bare, 2), 3000);

    // The number is made of the order's number, the returned quantity and four hexadecimal digits.
    // Those digits are the first four of the return's own id in upper case, so number and document
    // can be matched.
    const RetourDefectueux r = record(order, "P", C::echange, 3);
    EXPECT_TRUE(QRegularExpression("^RET-1234-3-[0-9A-F]{4}$").match(r.numero).hasMatch()) << r.numero.toStdString();
    EXPECT_TRUE(r.id.toUpper().startsWith(r.numero.right(4)));
}
