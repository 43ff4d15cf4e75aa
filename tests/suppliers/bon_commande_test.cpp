// A purchase order as stored: what makes it unreadable, what a missing payment field reads as,
// and the map it writes back.
#include "foundation/record_fields.h"
#include "suppliers/bon_commande.h"

#include <gtest/gtest.h>

using namespace docdb;

namespace {

// Checks how a purchase order is read from its stored map and written back, without a database.
// stored() builds one readable order with no payment fields, and the cases work on fresh copies of
// it, so a failure comes down to the keys that were changed. Defaults for missing fields come
// first, then the values that make reading throw, then the round trip through toJson().
Map stored() {
    return Map{{"numero", "BC000001"},
               {"date", Value(QDateTime(QDate(2024, 3, 5), QTime(10, 30)))},
               {"date_reception", Value()},
               {"date_only", 20240305},
               {"statut", "enAttente"},
               {"lignes", Array{Value(Map{{"produit", Map{{"id", "p1"}, {"nom", "Riz"}}}, {"quantite", 2}, {"prix_unitaire", 25000},
                                          {"total", 50000}, {"conditionnements", Map{}}})}},
               {"fournisseur", Map{{"id", "f1"}, {"nom", "Sow Import"}}},
               {"boutique", Map{{"id", "b1"}, {"nom", "Boutique"}}},
               {"utilisateur", Map{{"id", "u1"}, {"nom", "Awa"}}},
               {"note", Value()},
               {"total", 50000},
               {"search_terme", Array{Value("bc"), Value("sow")}}};
}

}  // namespace

TEST(BonCommandeRecord, MissingPaymentFieldsReadAsNoneAndTheTotalOwed) {
    const BonCommande b = BonCommande::fromJson("bc1", stored());
    EXPECT_EQ(b.statut, StatutBonCommande::enAttente);
    EXPECT_EQ(b.dateOnly, 20240305);
    EXPECT_TRUE(b.paiements.empty());
    EXPECT_EQ(b.montantPaye, 0);
    // No remainder is stored, so the whole total of 50000 is still owed.
    EXPECT_EQ(b.montantRestant, 50000);
    EXPECT_FALSE(b.stockApplied);

    Map paid = stored();
    // 70000 paid with no entries and a total of 50000: a sum over the entries would give 0, so
    // 70000 can only come from the field.
    paid.insert("montant_paye", 70000);
    paid.insert("montant_restant", 0);
    paid.insert("stock_applied", "true");  // only the boolean counts
    const BonCommande p = BonCommande::fromJson("bc1", paid);
    EXPECT_EQ(p.montantPaye, 70000) << "taken as stored, never recomputed";
    EXPECT_EQ(p.montantRestant, 0);
    EXPECT_FALSE(p.stockApplied);
}

TEST(BonCommandeRecord, AStatusOtherThanTheFourNamesOrAMissingRequiredFieldMakesItUnreadable) {
    struct Case {
        const char* what;
        QString key;
        Value value;  // null: removed
    };
    const std::vector<Case> cases{
        {"a status in the wrong case", "statut", Value("Valide")},
        {"the old spelling of pending", "statut", Value("en_attente")},
        {"no status", "statut", Value()},
        {"no number", "numero", Value()},
        {"a date as text", "date", Value("2024-03-05T10:30:00")},
        {"no day key", "date_only", Value()},
        {"lines not a list", "lignes", Value("x")},
        {"no supplier", "fournisseur", Value()},
        {"no shop", "boutique", Value()},
        {"no user", "utilisateur", Value()},
        {"a total as text", "total", Value("50000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Map m = stored();
        // A null value takes the key out of the map, so these cases test a missing key and not a
        // key holding null.
        if (c.value.isNull()) m.remove(c.key);
        else m.insert(c.key, c.value);
        EXPECT_THROW(BonCommande::fromJson("bc1", m), records::RecordError);
    }
    // The four names are matched exactly, and statutCode() gives back the text that was read.
    for (const char* s : {"enAttente", "valide", "recu", "annule"}) {
        Map m = stored();
        m.insert("statut", s);
        EXPECT_EQ(BonCommande::statutCode(BonCommande::fromJson("bc1", m).statut), QString(s));
    }
}

TEST(BonCommandeRecord, WritesItsFifteenKeysInOrderAndReadsThemBack) {
    const BonCommande b = BonCommande::fromJson("bc1", stored());
    const Map m = b.toJson();
    QStringList keys;
    for (const auto& [k, v] : m) keys << k;
    // The eleven stored keys other than search_terme come first, then the four payment and stock
    // fields, absent from stored() but written with their defaults: 11 + 4 = 15.
    EXPECT_EQ(keys, (QStringList{"numero", "date", "date_reception", "date_only", "statut", "lignes", "fournisseur", "boutique",
                                 "utilisateur", "note", "total", "paiements", "montant_paye", "montant_restant", "stock_applied"}));
    // Empty optional fields are written as null and not left out, which keeps the number of keys
    // at fifteen.
    EXPECT_TRUE(m.value("date_reception").isNull());
    EXPECT_TRUE(m.value("note").isNull());
    const BonCommande again = BonCommande::fromJson("bc1", m);
    EXPECT_EQ(again.toJson(), m);
}
