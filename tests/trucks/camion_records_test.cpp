// A truck and its operations as stored: the lenient readings that never fail, what is written
// back, the category lists and the list's query.
#include "foundation/app_translations.h"
#include "session/boutique.h"
#include "test_world.h"
#include "trucks/camion.h"
#include "trucks/camion_operation.h"

#include <gtest/gtest.h>

#include <functional>

using namespace docdb;

namespace {

// Passed to the reading as its current time, so the fallback for a missing date can be compared
// exactly.
const QDateTime kReadAt(QDate(2026, 3, 4), QTime(10, 30));

// One stored map and what its reading must give.
struct ReadingCase {
    const char* name;
    // The same map is read both as a truck and as an operation, so one case can mix fields of the
    // two.
    Map stored;
    // Receives both readings; a case that concerns only one of them leaves the other unnamed.
    std::function<void(const Camion&, const CamionOperation&)> expect;
};

}  // namespace

// Each case feeds a map that is incomplete, of the wrong type or in another shape. Codes are
// compared with their case: "EN_PANNE" and "panne" both fall back to actif, and "Recette" is read
// as an expense, while "hors_service" and "recette" are recognised.
TEST(CamionRecords, ReadingNeverFailsAndFallsBackToTheDefaults) {
    const QDateTime at(QDate(2025, 6, 1), QTime(8, 0));
    const std::vector<ReadingCase> cases = {
        {"nothing at all", Map{},
         [](const Camion& c, const CamionOperation& o) {
             EXPECT_EQ(c.statut, CamionStatut::actif);
             EXPECT_EQ(c.immatriculation, "");
             EXPECT_EQ(c.kilometrage, 0);
             // Year and model are optional and stay unset, whereas the plate falls back to an
             // empty text and the mileage to 0.
             EXPECT_FALSE(c.annee);
             EXPECT_FALSE(c.modele);
             EXPECT_TRUE(c.boutique.isEmpty());
             EXPECT_EQ(c.entrepriseId, "");
             EXPECT_EQ(o.type, CamionOperationType::depense);
             // The fallback is a category that exists for both kinds, so it fits whichever type is
             // read.
             EXPECT_EQ(o.categorie, "autre");
             EXPECT_EQ(o.montant, 0);
             EXPECT_EQ(o.date, kReadAt) << "an operation without a date shows the time of reading";
             EXPECT_FALSE(o.note);
             EXPECT_FALSE(o.utilisateur);
         }},
        {"statut in capitals", Map{{"statut", "EN_PANNE"}}, [](const Camion& c, const auto&) { EXPECT_EQ(c.statut, CamionStatut::actif); }},
        {"statut not a stored text", Map{{"statut", "panne"}}, [](const Camion& c, const auto&) { EXPECT_EQ(c.statut, CamionStatut::actif); }},
        {"statut stored", Map{{"statut", "hors_service"}},
         [](const Camion& c, const auto&) { EXPECT_EQ(c.statut, CamionStatut::horsService); }},
        {"numbers as texts and reals",
         Map{{"kilometrage", "12 500"}, {"annee", 2015.9}, {"montant", "5000"}},
         [](const Camion& c, const CamionOperation& o) {
             // The blank makes "12 500" unreadable as a number, so it gives 0, not 12 or 12500.
             // The plain text "5000" does read.
             EXPECT_EQ(c.kilometrage, 0);
             // Reals are cut, not rounded: 2015.9 gives 2015, as 80000.7 gives 80000 in the next
             // case.
             EXPECT_EQ(c.annee, 2015);
             EXPECT_EQ(o.montant, 5000);
         }},
        {"year as text, mileage as real, amount with a blank",
         Map{{"annee", "2015"}, {"kilometrage", 80000.7}, {"montant", "5 000"}},
         [](const Camion& c, const CamionOperation& o) {
             EXPECT_EQ(c.annee, 2015);
             EXPECT_EQ(c.kilometrage, 80000);
             // An amount that does not read counts as 0, which is why balances can still sum over
             // such an operation.
             EXPECT_EQ(o.montant, 0);
         }},
        {"a year that does not read", Map{{"annee", "deux mille"}}, [](const Camion& c, const auto&) { EXPECT_FALSE(c.annee); }},
        {"an income with a capital", Map{{"type", "Recette"}},
         [](const auto&, const CamionOperation& o) { EXPECT_EQ(o.type, CamionOperationType::depense); }},
        {"an income", Map{{"type", "recette"}, {"categorie", "transport"}},
         [](const auto&, const CamionOperation& o) {
             EXPECT_EQ(o.type, CamionOperationType::recette);
             EXPECT_EQ(o.categorie, "transport");
         }},
        {"dates as timestamp, milliseconds and ISO text",
         Map{{"date_acquisition", at.toMSecsSinceEpoch()}, {"created_at", Value(at)}, {"date", "2025-06-01T08:00:00"}},
         [at](const Camion& c, const CamionOperation& o) {
             // Three forms of one moment: a number of milliseconds, a timestamp and an ISO text.
             // The text names no zone and is read as local time, like the expected value.
             EXPECT_EQ(c.dateAcquisition, at);
             EXPECT_EQ(c.createdAt, at);
             EXPECT_EQ(o.date, at);
         }},
        {"a date that does not read", Map{{"date_acquisition", "hier"}, {"date", "hier"}},
         [](const Camion& c, const CamionOperation& o) {
             // The truck's date is optional and is left unset, while an operation must have a date
             // and takes the time of reading.
             EXPECT_FALSE(c.dateAcquisition);
             EXPECT_EQ(o.date, kReadAt);
         }},
        {"nested ids", Map{{"entreprise", Map{{"id", "E1"}}}, {"boutique", Map{{"id", "B1"}, {"nom", "Kaloum"}}},
                           {"camion", Map{{"id", "c1"}, {"immatriculation", "AB-123"}}}},
         [](const Camion& c, const CamionOperation& o) {
             // Ids are found inside the nested maps here and in flat fields in the next case; both
             // shapes must keep reading.
             EXPECT_EQ(c.entrepriseId, "E1");
             EXPECT_EQ(c.boutiqueId(), "B1");
             EXPECT_EQ(o.entrepriseId, "E1");
             EXPECT_EQ(o.boutiqueId, "B1");
             EXPECT_EQ(o.camionId, "c1");
             EXPECT_EQ(o.immatriculation, "AB-123");
         }},
        {"flat ids and a shop that is no map",
         Map{{"entreprise_id", "E2"}, {"boutique_id", "B2"}, {"camion_id", "c2"}, {"boutique", "B2"}},
         [](const Camion& c, const CamionOperation& o) {
             EXPECT_EQ(c.entrepriseId, "E2");
             // The text "B2" is not taken for a shop map, so the truck has no shop, while the
             // operation still finds its shop's id in boutique_id.
             EXPECT_TRUE(c.boutique.isEmpty());
             EXPECT_EQ(o.boutiqueId, "B2");
             EXPECT_EQ(o.camionId, "c2");
             // The plate is looked for in the nested truck map, which this shape lacks.
             EXPECT_EQ(o.immatriculation, "");
         }},
        {"a note kept as stored", Map{{"note", "  péage de Coyah "}, {"utilisateur", Map{{"id", "u1"}, {"nom", "Awa"}}}},
         [](const auto&, const CamionOperation& o) {
             // Reading keeps the blanks; trimming belongs to the writing side.
             EXPECT_EQ(o.note, "  péage de Coyah ");
             // Stops before the optional is dereferenced. Inside a lambda the assertion leaves
             // only that lambda, so later cases still run.
             ASSERT_TRUE(o.utilisateur);
             EXPECT_EQ(o.utilisateur->value("nom"), Value("Awa"));
         }},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both readers get every map, including the cases that check just one of them, so neither
        // may throw on the other's fields.
        c.expect(Camion::fromJson("c1", c.stored), CamionOperation::fromJson("o1", c.stored, kReadAt));
    }
}

// Writing is stricter than reading: the truck is built from untidy stored values, and toJson()
// tidies them.
TEST(CamionRecords, WrittenTrimmedWithoutBlankOptionalFields) {
    Camion c = Camion::fromJson("c1", Map{{"immatriculation", " ab-123 "}, {"marque", " Renault "}, {"modele", "  "},
                                          {"chauffeur_nom", " Mamadou Diallo "}, {"statut", "maintenance"},
                                          {"boutique", Map{{"id", "B1"}, {"nom", "Kaloum"}}}, {"entreprise_id", "E1"}});
    const Map m = c.toJson();
    // The plate is trimmed and put in capitals; the make just below is trimmed only.
    EXPECT_EQ(m.value("immatriculation"), Value("AB-123"));
    EXPECT_EQ(m.value("marque"), Value("Renault"));
    EXPECT_FALSE(m.contains("modele")) << "an optional field is never written blank";
    EXPECT_FALSE(m.contains("annee"));
    // The mileage is not optional, so it is written as 0 even when it was never given, unlike the
    // year above.
    EXPECT_EQ(m.value("kilometrage"), Value(0));
    EXPECT_EQ(m.value("chauffeur_nom"), Value("Mamadou Diallo"));
    EXPECT_EQ(m.value("statut"), Value("maintenance"));
    // Read from the flat entreprise_id, written back in the nested shape.
    EXPECT_EQ(m.value("entreprise"), Value(Map{{"id", "E1"}}));
    const Array terms = m.value("search_terme").toArray();
    // Terms are lower-case beginnings of words: "dia" comes from Diallo, the second word of the
    // driver's name, and "ab-1" from the plate.
    EXPECT_NE(std::find(terms.begin(), terms.end(), Value("dia")), terms.end());
    EXPECT_NE(std::find(terms.begin(), terms.end(), Value("ab-1")), terms.end());
    // The value is a marker the store replaces when it writes, so no date can be compared at this
    // point.
    EXPECT_TRUE(m.value("created_at").isTransform()) << "no creation time held: the server's";
    // Compares the whole list of keys in order, so a field added to or dropped from the written
    // map fails here.
    EXPECT_EQ(m.keys(), (QStringList{"immatriculation", "marque", "kilometrage", "chauffeur_nom", "statut", "boutique", "entreprise",
                                     "search_terme", "created_at", "updated_at"}));

    const CamionOperation o = CamionOperation::fromJson("o1", Map{{"note", "   "}, {"type", "recette"}}, kReadAt);
    EXPECT_FALSE(o.toJson().contains("note")) << "a blank note is left out";
    EXPECT_EQ(o.toJson().value("type"), Value("recette"));
}

TEST(CamionRecords, DisplayNameSkipsABlankModel) {
    Camion c;
    c.marque = "M";
    c.modele = "   ";
    c.immatriculation = "AB-123";
    // A model made of blanks leaves no extra space between the make and the middle dot.
    EXPECT_EQ(c.displayName(), QString::fromUtf8("M \u00B7 AB-123"));
    c.modele = "Midlum";
    EXPECT_EQ(c.displayName(), QString::fromUtf8("M Midlum \u00B7 AB-123"));
}

TEST(CamionRecords, CustomCategoriesComeBetweenTheBuiltInOnesAndAutre) {
    const QStringList builtIn = {"carburant", "entretien", "pieces", "assurance", "peage", "salaire", "amende"};
    // Names are trimmed and empty ones skipped. A name is dropped when its lower-case form is
    // already in the list built so far: "Carburant" meets carburant and goes, but "lavage" meets
    // only "Lavage" and stays.
    EXPECT_EQ(CamionOperation::categoriesWithCustom({" Lavage ", "", "Carburant", "lavage"}, CamionOperationType::depense),
              (builtIn + QStringList{"Lavage", "lavage", "autre"}));
    // The same two names in the other order give one entry, because "Lavage" in lower case now
    // finds "lavage" already listed.
    EXPECT_EQ(CamionOperation::categoriesWithCustom({"lavage", "Lavage"}, CamionOperationType::depense),
              (builtIn + QStringList{"lavage", "autre"}));
    // "Transport" is dropped against the built-in transport, while autre is appended last, after
    // the shop's names were compared.
    EXPECT_EQ(CamionOperation::categoriesWithCustom({"AUTRE", "Transport"}, CamionOperationType::recette),
              (QStringList{"transport", "location", "livraison", "AUTRE", "autre"}))
        << "a case variant of autre is not caught: autre is not in the list yet";
}

TEST(CamionRecords, ACategoryWithoutTranslationIsLabelledByItsOwnText) {
    EXPECT_EQ(CamionOperation::labelForCategory("carburant", CamionOperationType::depense),
              AppTranslations::tr("camion_depense_cat_carburant"));
    // Makes sure the label is a real translation and not the bare code, which is what a category
    // without a translation shows.
    EXPECT_NE(CamionOperation::labelForCategory("carburant", CamionOperationType::depense), "carburant");
    EXPECT_EQ(CamionOperation::labelForCategory("Lavage", CamionOperationType::depense), "Lavage");
    EXPECT_EQ(CamionOperation::labelForCategory("carburant", CamionOperationType::recette), "carburant")
        << "a code of the other kind is a custom text here";
}

TEST(CamionRecords, TheListSearchesWithoutStatusNorOrderElseFiltersAndOrdersByPlate) {
    TestWorld world;
    Boutique shop;
    shop.id = "B1";
    // Gives the first filter on a field, or nothing when there is none. The test looks at how the
    // query is built and never runs it.
    const auto filterOf = [](const Query& q, const QString& field) -> std::optional<Filter> {
        for (const Filter& f : q.spec().filters)
            if (f.field == field) return f;
        return std::nullopt;
    };

    // A status is passed on purpose: with a search text it must be ignored. The text itself is
    // trimmed and lower-cased, "  Ab " giving "ab".
    const Query search = Camion::queryByBoutique(world.db(), shop, CamionStatut::vendu, "  Ab ");
    ASSERT_TRUE(filterOf(search, "search_terme"));
    EXPECT_EQ(filterOf(search, "search_terme")->op, Filter::Op::ArrayContains);
    EXPECT_EQ(filterOf(search, "search_terme")->value, Value("ab"));
    // The shop filter remains in a search, or trucks of other shops would be found.
    EXPECT_EQ(filterOf(search, "boutique.id")->value, Value("B1"));
    EXPECT_FALSE(filterOf(search, "statut"));
    EXPECT_TRUE(search.spec().orderBy.empty());
    // Accents are removed from the typed text as well, since an accented term would match none of
    // the stored ones.
    EXPECT_EQ(filterOf(Camion::queryByBoutique(world.db(), shop, std::nullopt, "Sékou"), "search_terme")->value, Value("sekou"))
        << "the terms are stored folded";

    // Blank text is no search: these calls take the other path, where the status filter and the
    // order by plate apply.
    for (const char* blank : {"", "   "}) {
        SCOPED_TRACE(blank);
        const Query list = Camion::queryByBoutique(world.db(), shop, CamionStatut::enPanne, blank);
        EXPECT_FALSE(filterOf(list, "search_terme"));
        EXPECT_EQ(filterOf(list, "statut")->value, Value("en_panne"));
        ASSERT_EQ(list.spec().orderBy.size(), 1u);
        EXPECT_EQ(list.spec().orderBy.front().field, "immatriculation");
    }
    // Without a chosen status the list has no status filter and so covers them all.
    EXPECT_FALSE(filterOf(Camion::queryByBoutique(world.db(), shop, std::nullopt, ""), "statut"));
}
