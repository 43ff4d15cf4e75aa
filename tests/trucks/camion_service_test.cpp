// The truck service over a device: who may write what, the amounts it refuses, the balances
// summed over every stored operation, the fleet's figures and the shop's own categories.
#include "trucks_fixture.h"

#include <QUuid>

using namespace docdb;

namespace {

struct RightsCase {
    // Shown in the trace, to tell which of the writes failed.
    const char* action;
    // The service is handed in at each run and not captured, because the session changes between
    // runs.
    std::function<void(const CamionService&, const Camion&)> run;
    QStringList allowedWith;  // the rights, one of which lets it through
};

}  // namespace

class CamionServiceTest : public TrucksFixture {};

// Two passes over the same writes. First each right is held alone and tried on the writes it does
// not cover, which makes 28 refusals out of 35 pairs; then each write runs with the right it needs
// and nothing else.
TEST_F(CamionServiceTest, EveryWriteAsksItsRightFirstAndWritesNothingWithout) {
    const Camion truck = addTruck("AB-123");
    const QDateTime day(QDate(2026, 3, 2), QTime(0, 0));
    // The order matters in the second pass: the truck is edited, then deleted, and the two
    // operations are then recorded on a truck that no longer exists. Recording must not depend on
    // the stored truck.
    const std::vector<RightsCase> cases = {
        {"add a truck", [](const CamionService& s, const Camion&) { s.createCamion(shop(), truckForm("CD-456")); },
         {"ajouterModifierCamions"}},
        {"edit a truck", [](const CamionService& s, const Camion& c) { s.updateCamion(c, Map{{"statut", "vendu"}}); },
         {"ajouterModifierCamions"}},
        {"delete a truck", [](const CamionService& s, const Camion& c) { s.deleteCamion(c); }, {"supprimerCamions"}},
        {"record an expense",
         [day](const CamionService& s, const Camion& c) {
             s.enregistrerOperation(shop(), c, "carburant", day, 5000, std::nullopt, CamionOperationType::depense);
         },
         {"gererCamionDepenses"}},
        {"record an income",
         [day](const CamionService& s, const Camion& c) {
             s.enregistrerOperation(shop(), c, "transport", day, 5000, std::nullopt, CamionOperationType::recette);
         },
         {"gererCamionRecettes"}},
        {"add an expense category",
         [](const CamionService& s, const Camion&) { s.addCustomCategory(shop(), "Lavage", CamionOperationType::depense); },
         {"gererCamionDepenses"}},
        {"add an income category",
         [](const CamionService& s, const Camion&) { s.addCustomCategory(shop(), "Fret", CamionOperationType::recette); },
         {"gererCamionRecettes"}},
    };
    // The right to consult opens none of these writes, so all seven are refused with it.
    const QStringList roles = {"consulterCamions", "ajouterModifierCamions", "supprimerCamions", "gererCamionDepenses",
                               "gererCamionRecettes"};
    for (const QString& held : roles) {
        signInWith({held});
        for (const RightsCase& c : cases) {
            if (c.allowedWith.contains(held)) continue;
            SCOPED_TRACE(QStringLiteral("%1 with only %2").arg(c.action, held).toStdString());
            // refusalKey() gives the key of the refusal, or an empty text when the call goes
            // through, as the second pass expects.
            EXPECT_EQ(refusalKey([&] { c.run(service(), truck); }), "access_denied");
        }
    }
    settleWrites();
    // Only the truck added at the start is there: the refused creation added none and the refused
    // deletion removed none.
    EXPECT_EQ(count("camions"), 1);
    EXPECT_EQ(field("camions/" + truck.id, "statut"), Value("actif"));
    EXPECT_EQ(count("camion_operations"), 0);
    EXPECT_FALSE(get("camion_settings/B1").exists());

    // And each goes through with its own right alone.
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(c.action);
        signInWith(c.allowedWith);
        // allowedWith holds a single right in each case, so success shows that no second right is
        // needed.
        EXPECT_EQ(refusalKey([&] { c.run(service(), truck); }), "");
    }
    settleWrites();
    // One expense and one income, both kept although their truck is gone.
    EXPECT_EQ(count("camion_operations"), 2);
    EXPECT_EQ(settingsField("depense_custom"), Value(Array{"Lavage"}));
    EXPECT_EQ(settingsField("recette_custom"), Value(Array{"Fret"}));
    EXPECT_FALSE(get("camions/" + truck.id).exists());
}

TEST_F(CamionServiceTest, SignedOutNothingIsRecorded) {
    const Camion truck = addTruck("AB-123");
    const FixedSessionUserSource nobody;
    // Shares the fixture's database and clock but has a session source without a user, so the
    // missing user is the only reason left for a refusal.
    const CamionService signedOut(TruckSources{world.db(), world.clock, nobody, world.guard()});
    EXPECT_EQ(refusalKey([&] {
                  signedOut.enregistrerOperation(shop(), truck, "carburant", world.clock.now(), 100, std::nullopt,
                                                 CamionOperationType::depense);
              }),
              "access_denied");
    settleWrites();
    EXPECT_EQ(count("camion_operations"), 0);
}

TEST_F(CamionServiceTest, AnAmountBelowOneIsRefusedAndOneIsRecordedWithItsTruckShopAndAuthor) {
    const Camion truck = addTruck("AB-123");
    const QDateTime day(QDate(2026, 3, 2), QTime(0, 0));
    // A negative amount is no way to write an expense: the type alone gives the direction, and the
    // amount must be at least 1.
    for (qint64 montant : {qint64(0), qint64(-5000)}) {
        SCOPED_TRACE(montant);
        EXPECT_EQ(refusalKey([&] {
                      service().enregistrerOperation(shop(), truck, "carburant", day, montant, std::nullopt, CamionOperationType::depense);
                  }),
                  "invalid_amount");
    }
    settleWrites();
    EXPECT_EQ(count("camion_operations"), 0);

    const CamionOperation op =
        service().enregistrerOperation(shop(), truck, " Lavage ", day, 1, QStringLiteral("  station Total  "), CamionOperationType::depense);
    // The operation is returned before its document can be read, so the test waits for it by its
    // id.
    pumpUntil([&] { return get("camion_operations/" + op.id).exists(); });
    const Map stored = get("camion_operations/" + op.id).data();
    EXPECT_EQ(stored.value("type"), Value("depense"));
    // The service leaves the category's blanks alone, so a caller must trim it first, as the form
    // does. The note, on the other hand, is trimmed here.
    EXPECT_EQ(stored.value("categorie"), Value(" Lavage ")) << "the category as given";
    EXPECT_EQ(stored.value("montant"), Value(1));
    EXPECT_EQ(stored.value("date").toDateTime(), day);
    EXPECT_EQ(stored.value("camion"), Value(Map{{"id", truck.id}, {"immatriculation", "AB-123"}}));
    // Only the shop's id is copied into an operation, whereas a truck stores the shop's name as
    // well.
    EXPECT_EQ(stored.value("boutique"), Value(Map{{"id", "B1"}}));
    EXPECT_EQ(stored.value("entreprise"), Value(Map{{"id", "E1"}}));
    EXPECT_EQ(stored.value("note"), Value("station Total"));
    // The author comes from the session and not from an argument of the call.
    EXPECT_EQ(stored.value("utilisateur"), Value(Map{{"id", "u1"}, {"nom", "Awa"}}));
    // Once stored, the creation time is a real timestamp and no longer the marker that toJson()
    // writes.
    EXPECT_TRUE(stored.value("created_at").isTimestamp());
}

TEST_F(CamionServiceTest, BalancesSumEveryStoredOperationAsTheLedgerReadsThem) {
    // These maps are put in the store directly, because the service would refuse or normalise
    // several of them.
    storedOperation("o1", Map{{"type", "recette"}, {"montant", 150000}});
    storedOperation("o2", Map{{"type", "recette"}, {"montant", "5000"}});
    storedOperation("o3", Map{{"type", "recette"}, {"montant", "5 000"}});   // counts 0
    storedOperation("o4", Map{{"type", "Recette"}, {"montant", 20000}});     // an expense
    storedOperation("o5", Map{{"montant", 12000.9}});                        // an expense
    storedOperation("o6", Map{{"type", "recette"}, {"montant", 70000}}, "c2");
    storedOperation("o7", Map{{"type", "recette"}, {"montant", 999999}}, "c1", "B2");  // another shop's

    const CamionSolde c1 = await(service().calculerSolde(shop(), QStringLiteral("c1")));
    // 150000 + 5000 + 0: the amount given as text counts, the one with a blank does not.
    EXPECT_EQ(c1.totalRecettes, 155000);
    // 20000 from the type with a capital, plus 12000 from 12000.9 with its decimals cut.
    EXPECT_EQ(c1.totalDepenses, 32000);
    // The operation that counts for 0 is still counted as an operation.
    EXPECT_EQ(c1.count, 5);
    EXPECT_EQ(c1.resultat(), 123000);

    // Without a truck id the sum covers the whole shop: c2 adds 70000 to 155000, and the operation
    // of shop B2 stays out.
    const CamionSolde all = await(service().calculerSolde(shop()));
    EXPECT_EQ(all.totalRecettes, 225000);
    EXPECT_EQ(all.count, 6);
}

TEST_F(CamionServiceTest, TheFleetCountsStatusesExactlyAndKeepsADeletedTrucksOperations) {
    const CamionFleetStats empty = await(service().dashboardStats(shop()));
    // A shop with nothing stored gets every figure as 0, with no key left out.
    EXPECT_EQ(empty.toMap(), (Map{{"camions_count", 0}, {"camions_actifs", 0}, {"camions_alerte", 0}, {"total_recettes", 0},
                                  {"total_depenses", 0}, {"resultat", 0}, {"operations_count", 0}}));

    const Camion sold = addTruck("AB-123");
    const QDateTime day(QDate(2026, 3, 2), QTime(0, 0));
    service().enregistrerOperation(shop(), sold, "transport", day, 40000, std::nullopt, CamionOperationType::recette);
    service().enregistrerOperation(shop(), sold, "carburant", day, 55000, std::nullopt, CamionOperationType::depense);
    // Deleting the truck must leave its operations in place, or past results would change.
    service().deleteCamion(sold);
    settleWrites();
    const CamionFleetStats afterDelete = await(service().dashboardStats(shop()));
    EXPECT_EQ(afterDelete.camionsCount, 0);
    EXPECT_EQ(afterDelete.camionsActifs, 0);
    EXPECT_EQ(afterDelete.camionsAlerte, 0);
    // The money figures come from the operations and not from the trucks: no truck is left, and
    // the result is still 40000 - 55000 = -15000.
    EXPECT_EQ(afterDelete.totalRecettes, 40000);
    EXPECT_EQ(afterDelete.totalDepenses, 55000);
    EXPECT_EQ(afterDelete.resultat(), -15000);
    EXPECT_EQ(afterDelete.operationsCount, 2);

    const struct {
        const char* id;
        // A null value stands for a truck stored without any status.
        Value statut;
    } trucks[] = {{"t1", "actif"}, {"t2", Value()}, {"t3", "en_panne"}, {"t4", "maintenance"},
                  {"t5", "EN_PANNE"}, {"t6", "hors_service"}, {"t7", "vendu"}};
    for (const auto& t : trucks) {
        Map m{{"immatriculation", t.id}, {"boutique", Map{{"id", "B1"}}}};
        // The key is left out instead of being stored as null, so the case is really that of an
        // absent field.
        if (!t.statut.isNull()) m.insert("statut", t.statut);
        set(QStringLiteral("camions/") + t.id, m);
    }
    set("camions/other", Map{{"statut", "actif"}, {"boutique", Map{{"id", "B2"}}}});
    const CamionFleetStats fleet = await(service().dashboardStats(shop()));
    // The total takes trucks of any status, vendu included, but not the one placed in shop B2.
    EXPECT_EQ(fleet.camionsCount, 7);
    // These are t1 and t2. The figures look at the stored text, so t5 with "EN_PANNE" is not
    // active here, although reading it as a Camion would give actif.
    EXPECT_EQ(fleet.camionsActifs, 2) << "actif and no status";
    // The alerts are t3, en_panne, and t4, maintenance; hors_service is not one of them.
    EXPECT_EQ(fleet.camionsAlerte, 2) << "EN_PANNE counts in neither";
}

TEST_F(CamionServiceTest, ATrucksOperationsAreFollowedNewestFirst) {
    const Camion truck = addTruck("AB-123");
    const Camion other = addTruck("CD-456");
    const QDateTime monday(QDate(2026, 3, 2), QTime(0, 0));
    service().enregistrerOperation(shop(), truck, "carburant", monday, 5000, std::nullopt, CamionOperationType::depense);
    service().enregistrerOperation(shop(), other, "carburant", monday, 7000, std::nullopt, CamionOperationType::depense);
    // Recorded after Monday's expense and dated Wednesday, so the expected order is the reverse of
    // the order of writing. The other truck's operation must not show up at all.
    service().enregistrerOperation(shop(), truck, "transport", monday.addDays(2), 90000, std::nullopt, CamionOperationType::recette);

    // The listener's callbacks fill these two by reference, so they must live until it is removed.
    std::vector<CamionOperation> seen;
    QString failure;
    auto listener = service().queryOperations(shop(), truck.id)
                        .addSnapshotListener([&](const QuerySnapshot& s) { seen = service().readOperations(s); },
                                             [&](const docdb::Error& e) { failure = QString::fromUtf8(e.what()); });
    // The wait also ends on an error, so a refused query is reported by its message on the next
    // line and not as a timeout.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2 || !failure.isEmpty(); }, "the truck's two operations"));
    ASSERT_EQ(failure, "");
    EXPECT_EQ(seen[0].categorie, "transport");
    EXPECT_EQ(seen[1].categorie, "carburant");

    // Recorded on another till: the list follows.
    storedOperation("late", Map{{"type", "recette"}, {"montant", 1000}, {"date", Value(monday.addDays(3))}}, truck.id);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }, "the operation of another till"));
    // Dated Thursday, a day after the income, so it must come first in the list.
    EXPECT_EQ(seen[0].id, "late");
    // Removed while seen and failure still exist; a later snapshot would otherwise write to
    // variables that are gone.
    listener.remove();
}

// Follows one truck through its creation, a search, two partial edits and the refusals. Each part
// relies on the state left by the one before.
TEST_F(CamionServiceTest, TrucksAreStoredAsTheFormMeantAndEditsKeepWhatTheyDoNotName) {
    const QString id = service().createCamion(
        shop(), Map{{"immatriculation", " ab-123 "}, {"marque", " Renault "}, {"modele", ""}, {"annee", Value()},
                    {"chauffeur_nom", "Sékou"}});
    // createCamion() answers the id before the document can be read, hence the wait.
    pumpUntil([&] { return get("camions/" + id).exists(); });
    // fromString() gives a null id for text that is no UUID, so this checks the form of the id.
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    Map stored = get("camions/" + id).data();
    EXPECT_EQ(stored.value("immatriculation"), Value("AB-123"));
    EXPECT_EQ(stored.value("marque"), Value("Renault"));
    EXPECT_FALSE(stored.contains("modele"));
    EXPECT_FALSE(stored.contains("annee")) << "an empty year stores no year";
    EXPECT_EQ(stored.value("statut"), Value("actif")) << "no status chosen";
    EXPECT_EQ(stored.value("boutique"), Value(Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}}));
    EXPECT_EQ(stored.value("entreprise"), Value(Map{{"id", "E1"}}));
    EXPECT_TRUE(stored.value("created_at").isTimestamp());

    // Found by its driver, accents or not.
    const QuerySnapshot found = await(service().queryCamions(shop(), std::nullopt, "SÉK").get());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(service().readCamion(found.docs().front()).immatriculation, "AB-123");

    set("camions/" + id, [&] {
        // Starts from the stored map, so the truck gains the two fields the form does not name and
        // keeps everything else.
        Map m = stored;
        m.insert("capacite", "10 t");
        m.insert("kilometrage", 120000);
        return m;
    }());
    // This copy is used for both edits below and is not refreshed between them.
    const Camion truck = *await(service().getCamion(id));
    // Taken before the edit, for comparison with the terms after it.
    const Value terms = field("camions/" + id, "search_terme");
    service().updateCamion(truck, Map{{"statut", "en_panne"}});
    pumpUntil([&] { return field("camions/" + id, "statut") == Value("en_panne"); });
    EXPECT_EQ(field("camions/" + id, "search_terme"), terms) << "the status alone leaves the search terms";
    EXPECT_EQ(field("camions/" + id, "capacite"), Value("10 t"));
    EXPECT_EQ(field("camions/" + id, "kilometrage"), Value(120000));

    // Plate and driver feed the search terms, so changing them rebuilds the terms: "xy" appears
    // and "sek" disappears.
    service().updateCamion(truck, Map{{"immatriculation", " xy-987 "}, {"chauffeur_nom", ""}});
    pumpUntil([&] { return field("camions/" + id, "immatriculation") == Value("XY-987"); });
    const Array rebuilt = field("camions/" + id, "search_terme").toArray();
    EXPECT_NE(std::find(rebuilt.begin(), rebuilt.end(), Value("xy")), rebuilt.end());
    EXPECT_EQ(std::find(rebuilt.begin(), rebuilt.end(), Value("sek")), rebuilt.end()) << "a cleared driver is no longer found";
    EXPECT_TRUE(field("camions/" + id, "chauffeur_nom").isNull());
    // The truck passed to the second edit still held the old status. It stays en_panne in the
    // store because an edit writes what its map names, not the whole copy it was given.
    EXPECT_EQ(await(service().getCamion(id))->statut, CamionStatut::enPanne);
    // An unknown id gives an empty optional, not an error.
    EXPECT_FALSE(await(service().getCamion("nope")));

    for (const Map& blank : {Map{{"immatriculation", "  "}, {"marque", "Volvo"}}, Map{{"immatriculation", "EF-1"}, {"marque", " "}},
                             Map{{"marque", "Volvo"}}}) {
        // A blank plate, a blank make and an absent plate are refused alike.
        EXPECT_EQ(refusalKey([&] { service().createCamion(shop(), blank); }), "required");
    }
    // An edit may leave the make out, as the two above did, but may not name it with a blank
    // value.
    EXPECT_EQ(refusalKey([&] { service().updateCamion(truck, Map{{"marque", ""}}); }), "required");
    settleWrites();
    // The refused creations stored no truck, and the refused edit left the make as it was.
    EXPECT_EQ(count("camions"), 1);
    EXPECT_EQ(field("camions/" + id, "marque"), Value("Renault"));
}

TEST_F(CamionServiceTest, CustomCategoriesAreTheShopsOwnPerKind) {
    // A shop without a settings document simply has no categories of its own.
    EXPECT_EQ(await(service().getCustomCategories(shop(), CamionOperationType::depense)), QStringList());
    // The comparison with the built-in codes ignores blanks and case, and here it does include
    // autre, unlike the merging of the lists.
    for (const char* builtIn : {" Carburant ", "AUTRE", "   "}) service().addCustomCategory(shop(), builtIn, CamionOperationType::depense);
    settleWrites();
    EXPECT_FALSE(get("camion_settings/B1").exists()) << "a built-in or blank category writes nothing";

    // " Lavage" is trimmed and found to be there already, so it is not added twice. "lavage"
    // differs by its case and becomes an entry of its own.
    for (const char* name : {"Lavage", " Lavage", "lavage"}) service().addCustomCategory(shop(), name, CamionOperationType::depense);
    service().addCustomCategory(shop(), "Fret", CamionOperationType::recette);
    settleWrites();
    EXPECT_EQ(settingsField("depense_custom"), Value(Array{"Lavage", "lavage"}));
    // Each kind has its own field in the one settings document, so adding to one leaves the other
    // alone.
    EXPECT_EQ(settingsField("recette_custom"), Value(Array{"Fret"}));
    EXPECT_EQ(settingsField("boutique"), Value(Map{{"id", "B1"}}));
    EXPECT_EQ(await(service().getCustomCategories(shop(), CamionOperationType::depense)), (QStringList{"Lavage", "lavage"}));
    EXPECT_EQ(await(service().getCustomCategories(shop(), CamionOperationType::recette)), QStringList{"Fret"});

    set("camion_settings/B1", Map{{"depense_custom", "Lavage"}, {"recette_custom", Array{" Fret ", "", 12}}});
    EXPECT_EQ(await(service().getCustomCategories(shop(), CamionOperationType::depense)), QStringList()) << "not a list";
    // A list is read entry by entry: " Fret " is trimmed, the empty text dropped and the number 12
    // turned into text.
    EXPECT_EQ(await(service().getCustomCategories(shop(), CamionOperationType::recette)), (QStringList{"Fret", "12"}));
    // No id is set on this shop, so there is no settings document to look for, and the answer is
    // an empty list instead of a failure.
    Boutique none;
    EXPECT_EQ(await(service().getCustomCategories(none, CamionOperationType::recette)), QStringList());
}
