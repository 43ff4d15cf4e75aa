/*
 * Checks how a stored map becomes an expense entry and who may then edit or cancel it. Both tests
 * are tables: the first reads one map per row and either inspects the entry or expects a failure
 * that names the field, the second asks mayEdit and mayCancel for one user and one entry per row.
 * The rows start from the same small valid map and change only the fields they are about, so a
 * result can be traced to that change. No entry is written to the database here; the entries are
 * built in memory.
 */
#include "expenses_fixture.h"

#include "roles/default_role_permissions.h"
#include "roles/role_permission_service.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Holds just enough for a successful read. Source, reference, description and type are left out on
// purpose, as the first row checks what their absence reads as; a field added here would change
// that row.
Map stored(const QDateTime& at) {
    return Map{{"montant", 25000},
               {"date_depense", Value(at)},
               {"date_only", Dates::dateTimeToInt(at)},
               {"boutique", Map{{"id", "B1"}, {"nom", "Boutique B1"}}},
               {"caissier", Map{{"id", "U1"}, {"nom", "Awa"}}}};
}

// The map is taken by value, so the shared base stays as it was for the next row. A key present in
// both takes its value from extra.
Map with(Map m, const Map& extra) {
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

Map without(Map m, const QString& key) {
    m.remove(key);
    return m;
}

}  // namespace

// What the stored forms read as, and which cannot be read at all (the field that fails).
TEST(DepenseRecord, FromJsonReadsEachStoredForm) {
    const QDateTime at(QDate(2026, 1, 15), QTime(9, 30));
    const Map base = stored(at);
    const Map type{{"id", "t1"}, {"nom", "Loyer"}, {"boutique", Map{{"id", "B1"}}}};
    // A row uses either check or failsOn. Rows that must fail leave check empty, and calling an
    // empty std::function throws, so the loop must not reach it for them.
    struct Case {
        const char* name;
        Map map;
        std::function<void(const Depense&)> check;
        QString failsOn;  // set: the read fails naming this field
    };
    // Absent, null and mistyped values are kept apart: a null "produits" reads as no list, while a
    // list holding a text fails. The amount must be stored as an integer, so 25000.0 fails
    // although it is a whole number.
    const std::vector<Case> cases = {
        {"no source reads Caisse, no number or description reads empty", base,
         [](const Depense& d) {
             EXPECT_EQ(d.source, "Caisse");
             EXPECT_EQ(d.numeroDepense, "");
             EXPECT_EQ(d.description, "");
             EXPECT_FALSE(d.annulee);
             EXPECT_TRUE(d.isEntree());
         }},
        {"the payer fills the payee when there is none", with(base, {{"nom_payeur", "Mariam"}}),
         [](const Depense& d) { EXPECT_EQ(d.nomBeneficiaire, "Mariam"); }},
        {"the payee wins when both are there", with(base, {{"nom_payeur", "Mariam"}, {"nom_beneficiaire", "Bailleur"}}),
         [](const Depense& d) { EXPECT_EQ(d.nomBeneficiaire, "Bailleur"); }},
        {"\"annulee\" the text \"true\" is not cancelled", with(base, {{"annulee", "true"}}),
         [](const Depense& d) { EXPECT_FALSE(d.annulee); }},
        {"cancelled", with(base, {{"annulee", true}}), [](const Depense& d) { EXPECT_TRUE(d.annulee); }},
        {"a purchase order's expense without \"annulee\" is active",
         with(base, {{"type_mouvement_cash", type}, {"bon_commande_id", "bc1"}, {"numero_depense", "DEP-20260115-ab12"}}),
         [at](const Depense& d) {
             EXPECT_FALSE(d.annulee);
             // An ASSERT leaves only this lambda when it fails, which is enough to keep the lines
             // below from reading through an empty type.
             ASSERT_TRUE(d.typeMouvementCash);
             EXPECT_EQ(d.typeMouvementCash->id, "t1");
             EXPECT_EQ(d.typeMouvementCash->nom, "Loyer");
             EXPECT_EQ(d.dateDepense, at);
             EXPECT_EQ(d.caissierId(), "U1");
         }},
        {"lists of maps", with(base, {{"categories", Array{Map{{"id", "c1"}}}}, {"produits", Value()}}),
         [](const Depense& d) {
             ASSERT_TRUE(d.categories);
             EXPECT_EQ(d.categories->size(), 1u);
             EXPECT_FALSE(d.produits);
         }},
        {"no \"date_only\"", without(base, "date_only"), {}, "date_only"},
        {"\"date_only\" as text", with(base, {{"date_only", "20260115"}}), {}, "date_only"},
        {"a type without \"nom\"", with(base, {{"type_mouvement_cash", Map{{"id", "t1"}, {"boutique", Map{}}}}}), {}, "nom"},
        {"a type without its id", with(base, {{"type_mouvement_cash", Map{{"nom", "Loyer"}, {"boutique", Map{}}}}}), {},
         "type_mouvement_cash.id"},
        {"no amount", without(base, "montant"), {}, "montant"},
        {"an amount as real", with(base, {{"montant", 25000.0}}), {}, "montant"},
        {"no time", without(base, "date_depense"), {}, "date_depense"},
        {"no shop", without(base, "boutique"), {}, "boutique"},
        {"a list holding a text", with(base, {{"produits", Array{"p1"}}}), {}, "produits"},
        {"search terms as text", with(base, {{"search_terme", "42"}}), {}, "search_terme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.failsOn.isEmpty()) {
            // Only RecordError is caught, since the row is about the field it names. If the read
            // succeeds, ADD_FAILURE reports it, as no exception would otherwise be missed.
            try {
                Depense::fromJson("d1", c.map);
                ADD_FAILURE() << "read";
            } catch (const records::RecordError& e) {
                EXPECT_EQ(e.field(), c.failsOn);
            }
            // The same map through the non-throwing form must give an empty result, not a partly
            // filled entry.
            EXPECT_FALSE(Depense::tryFromJson("d1", c.map));
            continue;
        }
        c.check(Depense::fromJson("d1", c.map));
    }
}

// Who may edit and cancel an entry: with the right or as the owner any active one; without
// it one's own during its first 24 hours on the server; a cancelled one never.
TEST_F(ExpensesTest, TheRightsToEditAndCancel) {
    // Read once, so the ages of the entries and the checks use the same instant and the rows at
    // the 24-hour limit are exact.
    const QDateTime now = world.clock.now();
    const Utilisateur editor = grant({"modifierDepense"}, "U2", "Kadi");
    const Utilisateur canceller = grant({"annulerDepense"}, "U3", "Fanta");
    const Utilisateur staff = grant({}, "U1", "Awa");
    Utilisateur missingRole = makeUser("U1", "Awa");
    // Keeps this row about the missing role alone: a user with no personal code is expected to
    // pass both checks in another row.
    missingRole.code = "4821";
    Utilisateur owner = makeUser("U9", "Binta", RoleNames::administrateur);
    Utilisateur root = makeUser("U8", "Sekou", QStringLiteral("Limited"));
    root.isRoot = true;
    // These entries carry no "created_at", so their age can only be counted from "date_depense". A
    // negative secsAgo dates the entry in the future.
    const auto entryOf = [&](const QString& author, qint64 secsAgo, bool cancelled = false) {
        Map m = with(stored(now.addSecs(-secsAgo)), {{"caissier", Map{{"id", author}}}});
        if (cancelled) m.insert("annulee", true);
        return Depense::fromJson("d1", m);
    };
    // Dated secsAgo, on the server writtenAgo.
    const auto writtenOf = [&](qint64 secsAgo, qint64 writtenAgo) {
        // With both times present, "created_at" decides. An entry dated 30 hours ago but written 1
        // hour ago is still open to its author; one dated now but written 24 hours ago is not.
        return Depense::fromJson("d1", with(stored(now.addSecs(-secsAgo)), {{"caissier", Map{{"id", "U1"}}},
                                                                             {"created_at", Value(now.addSecs(-writtenAgo))}}));
    };
    struct Case {
        const char* name;
        Utilisateur user;
        Depense entry;
        bool edit, cancel;
    };
    // In seconds, 86,400. The limit itself is already too late: an age of 86,340 passes and 86,400
    // does not. A date ahead of the clock gives a negative age, which must not count as new.
    const qint64 day = 24 * 3600;
    const std::vector<Case> cases = {
        {"own entry at 23 h 59", staff, entryOf("U1", day - 60), true, true},
        {"own entry at 24 h", staff, entryOf("U1", day), false, false},
        {"own entry queued a day offline, on the server an hour ago", staff, writtenOf(30 * 3600, 3600), true, true},
        {"own entry dated now, on the server for 24 h", staff, writtenOf(0, day), false, false},
        {"own entry of an older till dated ten years ahead", staff, entryOf("U1", -10 * 365 * day), false, false},
        {"another's entry", staff, entryOf("U7", 60), false, false},
        {"the edit right, a month-old entry of another", editor, entryOf("U7", 30 * day), true, false},
        {"the cancel right, a month-old entry of another", canceller, entryOf("U7", 30 * day), false, true},
        {"the owner's role", owner, entryOf("U7", 30 * day), true, true},
        {"a root user", root, entryOf("U7", 30 * day), true, true},
        {"no personal code", makeUser("U6", "Moussa"), entryOf("U7", 30 * day), true, true},
        {"a staff user whose role is missing is no administrator", missingRole, entryOf("U7", 60), false, false},
        {"cancelled, even one's own and new", staff, entryOf("U1", 60, true), false, false},
        {"cancelled, even for the owner", owner, entryOf("U7", 60, true), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two answers are checked separately because the rights are independent: the edit
        // right does not allow a cancellation, nor the cancel right an edit.
        EXPECT_EQ(c.entry.mayEdit(c.user, world.roles(), now), c.edit);
        EXPECT_EQ(c.entry.mayCancel(c.user, world.roles(), now), c.cancel);
    }
}
