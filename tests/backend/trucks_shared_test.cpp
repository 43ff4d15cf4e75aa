// A shop's trucks, their operations and the shop's categories on the shared server, under its
// access rules and write rights, on both engines: written as the truck ledger's records write
// themselves.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"
#include "trucks/camion.h"
#include "trucks/camion_operation.h"
#include "trucks/camion_solde.h"

using namespace docdb;
using namespace docapi;

namespace {

// The helpers build the writes and queries, and the tests send them with tokenA, the till of
// enterprise A and shop sa, or tokenB, the till of enterprise B and shop sb. A shop's id doubles
// as the tail of its name, so "sa" gives "Boutique sa".
class TrucksSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        // Declared on the database after the base set-up, so that the queries below, which combine
        // equality filters with an ordering, run with the application's own indexes.
        declareApplicationIndexes(*db);
    }
    // No statut is set, so the stored one is the model's default, which the last check of the
    // income-only test expects to be "actif".
    static Write truck(const QString& id, const QString& shop, const QString& entreprise) {
        Camion c;
        c.id = id;
        c.immatriculation = "AB-123";
        c.marque = "Renault";
        c.boutique = Map{{"id", shop}, {"nom", "Boutique " + shop}};
        c.entrepriseId = entreprise;
        return Write{Write::Kind::Set, "camions/" + id, c.toJson(), {}};
    }
    // Truck t1 and enterprise A are written whatever the shop passed, so a test that changes the
    // shop changes boutiqueId alone. The category follows the type, and the day falls in March
    // 2026: a later day sorts first in operationsOf.
    static Write operation(const QString& id, CamionOperationType type, qint64 montant, const QString& shop = "sa",
                           int day = 2) {
        CamionOperation o;
        o.type = type;
        o.categorie = type == CamionOperationType::recette ? "transport" : "carburant";
        o.montant = montant;
        o.date = QDateTime(QDate(2026, 3, day), QTime(0, 0));
        o.camionId = "t1";
        o.immatriculation = "AB-123";
        o.boutiqueId = shop;
        o.entrepriseId = "A";
        o.utilisateur = Map{{"id", "u"}, {"nom", "Awa"}};
        return Write{Write::Kind::Set, "camion_operations/" + id, o.toJson(), {}};
    }
    // The union adds the name to the list in the given field and leaves it alone if it is already
    // there. The shop's settings live in one document named by the shop's id, so expense and
    // income categories share it.
    static Write category(const QString& shop, const QString& field, const QString& name) {
        Write w{Write::Kind::Set, "camion_settings/" + shop,
                Map{{"boutique", shopOf(shop)}, {field, FieldValue::arrayUnion(Array{Value(name)})},
                    {"updated_at", FieldValue::serverTimestamp()}},
                {}};
        // Without merge the Set would replace the whole document, and adding an income category
        // would wipe the expense ones.
        w.options.merge = true;
        return w;
    }
    // The shop filter matters as much as the truck filter: the same query is answered for the
    // shop's own till and refused as a whole for the other enterprise's. The true in the ordering
    // means descending, newest first.
    static QuerySpec operationsOf(const QString& shop, const QString& camion) {
        QuerySpec q;
        q.collectionPath = "camion_operations";
        q.filters.push_back(Filter{"boutique.id", Filter::Op::Eq, Value(shop)});
        q.filters.push_back(Filter{"camion.id", Filter::Op::Eq, Value(camion)});
        q.orderBy.push_back(OrderBy{"date", true});
        return q;
    }
    static QuerySpec trucksOf(const QString& shop) {
        QuerySpec q;
        q.collectionPath = "camions";
        q.filters.push_back(Filter{"boutique.id", Filter::Op::Eq, Value(shop)});
        q.orderBy.push_back(OrderBy{"immatriculation", false});
        return q;
    }
    static std::string why(const Answer& a) { return a.body.value("message").toString().toStdString(); }
};

}  // namespace

TEST_P(TrucksSharedTest, AShopsTillKeepsItsLedgerAndAnotherEnterpriseReadsAndWritesNone) {
    // Before the shop's first category, another enterprise cannot take its settings document.
    EXPECT_EQ(commit({category("sa", "depense_custom", "Lavage")}, tokenB).status, 403);
    EXPECT_EQ(commit({category("sa", "depense_custom", "Lavage")}, tokenA).status, 200);

    // The truck and its two operations go in one commit. The expense is dated the 3rd and the
    // income the 2nd, so the order of the list read back below cannot come from the order of
    // writing.
    const Answer written = commit({truck("t1", "sa", "A"), operation("o1", CamionOperationType::recette, 150000),
                                   operation("o2", CamionOperationType::depense, 40000, "sa", 3)},
                                  tokenA);
    ASSERT_EQ(written.status, 200) << why(written);
    EXPECT_EQ(merge("camions/t1", Map{{"statut", "en_panne"}}, tokenA).status, 200);
    EXPECT_EQ(commit({category("sa", "recette_custom", "Fret")}, tokenA).status, 200);
    // Fret went into recette_custom of the same document, so finding Lavage still here shows that
    // the second write merged.
    EXPECT_EQ(stored("camion_settings/sa").value("depense_custom"), Value(Array{"Lavage"}));

    // The till reads each back, and the truck's totals from its operations.
    for (const char* path : {"camions/t1", "camion_operations/o1", "camion_settings/sa"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(get(path, tokenA).status, 200);
        EXPECT_EQ(get(path, tokenB).status, 403);
    }
    EXPECT_EQ(paths(query(trucksOf("sa"), tokenA)), QStringList{"camions/t1"});
    const Answer ops = query(operationsOf("sa", "t1"), tokenA);
    ASSERT_EQ(ops.status, 200) << why(ops);
    EXPECT_EQ(paths(ops), (QStringList{"camion_operations/o2", "camion_operations/o1"})) << "newest first";
    // The totals are rebuilt from the documents the server returned, parsed by the model: 150000
    // of income less 40000 of expense gives 110000. The id is left empty because the sum does not
    // use it.
    CamionSolde solde;
    for (const Value& d : ops.body.value("docs").toArray()) {
        const CamionOperation o = CamionOperation::fromJson("", d.toMap().value("data").toMap(), QDateTime());
        (o.type == CamionOperationType::recette ? solde.totalRecettes : solde.totalDepenses) += o.montant;
    }
    EXPECT_EQ(solde.resultat(), 110000);

    // Another enterprise's till neither lists nor writes under the shop.
    EXPECT_EQ(query(trucksOf("sa"), tokenB).status, 403);
    EXPECT_EQ(query(operationsOf("sa", "t1"), tokenB).status, 403);
    EXPECT_EQ(commit({operation("o3", CamionOperationType::recette, 1000)}, tokenB).status, 403);
    EXPECT_EQ(commit({truck("t2", "sa", "A")}, tokenB).status, 403);
    EXPECT_EQ(merge("camions/t1", Map{{"statut", "vendu"}}, tokenB).status, 403);
    EXPECT_EQ(commit({category("sa", "depense_custom", "Vol")}, tokenB).status, 403);
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "camions/t1", {}, {}}}, tokenB).status, 403);
    // Read from the database directly, past the HTTP layer, to show that the refused delete and
    // the refused operation left no trace behind their 403.
    EXPECT_TRUE(await(Database(db).doc("camions/t1").get()).exists());
    EXPECT_FALSE(await(Database(db).doc("camion_operations/o3").get()).exists());
    // Its own shop's ledger is its own.
    EXPECT_EQ(commit({truck("t9", "sb", "B"), operation("o9", CamionOperationType::depense, 500, "sb")}, tokenB).status, 200);

    // An operation once written stays: no device changes or removes it; the truck goes alone.
    EXPECT_EQ(merge("camion_operations/o1", Map{{"montant", 1}}, tokenA).status, 403);
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "camion_operations/o1", {}, {}}}, tokenA).status, 403);
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "camions/t1", {}, {}}}, tokenA).status, 200);
    // The truck is gone by now, yet both operations are still listed, since deleting a truck does
    // not cascade to them. The amount is still 150000, so the refused merge of 1 changed nothing.
    EXPECT_EQ(paths(query(operationsOf("sa", "t1"), tokenA)).size(), 2);
    EXPECT_EQ(stored("camion_operations/o1").value("montant"), Value(150000));
}

TEST_P(TrucksSharedTest, AnIncomeOnlyUserRecordsIncomeAndIsRefusedAnExpense) {
    // The role holds the right to see trucks and the one for income, and none for expenses or for
    // the trucks themselves. The user below is tied to it by the name "Chauffeur".
    seed("roles/chauffeur", Map{{"nom", "Chauffeur"}, {"permissions", names({"consulterCamions", "gererCamionRecettes"})},
                                {"entreprise", entrepriseOf("A")}});
    // The code must not be empty: a user with an empty code holds every right, and the refusals
    // below would not happen.
    const platform::AuthUser driver = makeUser("driver@dorvik.test", "secret-d", "A",
                                               Map{{"code", "4444"}, {"role", "Chauffeur"}, {"status", true}, {"boutique", shopOf("sa")}});
    const QString token = tokenFor(driver);
    ASSERT_EQ(commit({truck("t1", "sa", "A")}, tokenA).status, 200);

    const Answer income = commit({operation("r1", CamionOperationType::recette, 25000)}, token);
    EXPECT_EQ(income.status, 200) << why(income);
    EXPECT_EQ(commit({category("sa", "recette_custom", "Fret")}, token).status, 200) << "the settings take either right";
    struct Refused {
        const char* name;
        Write write;
    };
    // The category stays "carburant" and only the type text is replaced, by a spelling with a
    // capital letter. The right asked must follow how the model reads the text, not how it looks.
    Write anyType = operation("d2", CamionOperationType::depense, 1000);
    anyType.data.insert("type", "Recette");  // read as an expense, judged as one
    const std::vector<Refused> refused = {
        {"an expense", operation("d1", CamionOperationType::depense, 25000)},
        {"a type that reads as an expense", anyType},
        {"a truck", truck("t2", "sa", "A")},
        {"a change of a truck", Write{Write::Kind::Update, "camions/t1", Map{{"statut", "vendu"}}, {}}},
    };
    // Each write is committed alone, so one refusal cannot hide another that would have been
    // accepted.
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(commit({r.write}, token).status, 403);
    }
    EXPECT_FALSE(await(Database(db).doc("camion_operations/d1").get()).exists());
    EXPECT_FALSE(await(Database(db).doc("camion_operations/d2").get()).exists());
    EXPECT_EQ(stored("camions/t1").value("statut"), Value("actif"));
}

// Runs both tests once for each engine that testEngines returns, with engineName supplying the
// suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, TrucksSharedTest, ::testing::ValuesIn(testEngines()), engineName);
