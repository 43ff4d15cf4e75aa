// Staff files, pay and leases on the shared server: read, queried, counted and fed only to who
// holds the right their screens check, an employee's own file and time entries to himself, on
// both engines.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

class PersonalRecordsSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        const auto user = [&](const char* email, const char* code, const char* role, Map extra = {}) {
            Map m{{"code", code}, {"role", role}, {"status", true}, {"boutique", shopOf("sa")}};
            for (const QString& k : extra.keys()) m.insert(k, extra.value(k));
            return makeUser(email, "secret", "A", m);
        };
        clerk = user("clerk@dorvik.test", "3001", "Commerciale", Map{{"employer_id", "ec"}});
        tokens = {{"cashier", tokenFor(user("cashier@dorvik.test", "3002", "Caissier"))},
                  {"clerk", tokenFor(clerk)},
                  {"manager", tokenFor(user("manager@dorvik.test", "3003", "Manager"))},
                  {"owner", tokenA}};
        const Map staff{{"nom", "Ali Camara"}, {"salaire_base", 800000}, {"entreprise", entrepriseOf("A")},
                        {"boutique", Map{{"id", "sa"}, {"entreprise", entrepriseOf("A")}}}};
        seed("employes/ea", staff);
        seed("employes/ec", withPath(staff, "compte_utilisateur_id", Value(clerk.uid)));
        const Map hr{{"entreprise_id", "A"}, {"employer_id", "ea"}, {"salaire_base", 800000}};
        for (const char* c : {"contrats_employes", "bulletins", "primes", "conges", "absences", "pointages"})
            seed(QString::fromLatin1(c) + "/ra", hr);
        seed("pointages/rc", withPath(hr, "employer_id", Value("ec")));
        const Map lease{{"boutique", shopOf("sa")}, {"loyer", 350000}, {"locataire", Map{{"nom", "Awa"}}}};
        for (const char* c : {"biens_immobiliers", "acteurs_immobiliers", "contrats_location", "transactions_immobilieres"})
            seed(QString::fromLatin1(c) + "/ia", lease);
    }
    static QuerySpec where(const QString& collection, const QString& field, const Value& value) {
        QuerySpec q;
        q.collectionPath = collection;
        q.filters.push_back(Filter{field, Filter::Op::Eq, value});
        return q;
    }
    Answer count(const QuerySpec& q, const QString& token) {
        return call("aggregate",
                    Map{{"query", Value(wire::fromQuery(q))}, {"fields", Value(Array{Value(wire::fromAggregateField({}))})}}, token);
    }

    platform::AuthUser clerk;
    QHash<QString, QString> tokens;
};

}  // namespace

// A cashier and a sales clerk hold no HR or real-estate right: nothing of it by get, query,
// count or feed; a manager and the owner read it all.
TEST_P(PersonalRecordsSharedTest, StaffPayAndLeasesAreReadOnlyWithTheirRight) {
    struct Case {
        const char* path;
        const char* field;  // what the screen's query names
        const char* value;
    };
    const Case cases[] = {{"employes/ea", "entreprise.id", "A"},
                          {"contrats_employes/ra", "entreprise_id", "A"},
                          {"bulletins/ra", "entreprise_id", "A"},
                          {"primes/ra", "entreprise_id", "A"},
                          {"conges/ra", "entreprise_id", "A"},
                          {"absences/ra", "entreprise_id", "A"},
                          {"pointages/ra", "entreprise_id", "A"},
                          {"biens_immobiliers/ia", "boutique.id", "sa"},
                          {"acteurs_immobiliers/ia", "boutique.id", "sa"},
                          {"contrats_location/ia", "boutique.id", "sa"},
                          {"transactions_immobilieres/ia", "boutique.id", "sa"}};
    for (const QString who : {"cashier", "clerk", "manager", "owner"}) {
        const bool may = who == "manager" || who == "owner";
        const QStringList fed = feed(tokens[who]);
        for (const Case& c : cases) {
            SCOPED_TRACE((who + ' ' + c.path).toStdString());
            const QString collection = QString::fromLatin1(c.path).section('/', 0, 0);
            const QuerySpec q = where(collection, c.field, Value(QString::fromLatin1(c.value)));
            const Answer got = get(c.path, tokens[who]);
            EXPECT_EQ(got.status, may ? 200 : 403);
            if (!may) EXPECT_EQ(got.error(), "permission-denied");
            const Answer list = query(q, tokens[who]);
            EXPECT_EQ(list.status, may ? 200 : 403);
            if (may) EXPECT_TRUE(paths(list).contains(c.path));
            EXPECT_EQ(count(q, tokens[who]).status, may ? 200 : 403);
            EXPECT_EQ(fed.contains(c.path), may);
        }
    }
}

// The clerk clocks himself in: his own file and time entries are his to read, by the link his
// record holds or the account his file names, and no one else's.
TEST_P(PersonalRecordsSharedTest, AnEmployeeReadsHisOwnFileAndTimeEntriesOnly) {
    const QString token = tokens["clerk"];
    EXPECT_EQ(get("employes/ec", token).status, 200);
    EXPECT_EQ(get("employes/ea", token).status, 403);
    EXPECT_EQ(paths(query(where("employes", "compte_utilisateur_id", Value(clerk.uid)), token)), QStringList{"employes/ec"});
    EXPECT_EQ(query(where("employes", "compte_utilisateur_id", Value("someone-else")), token).status, 403);
    EXPECT_EQ(query(where("employes", "entreprise.id", Value("A")), token).status, 403);
    QuerySpec today = where("pointages", "employer_id", Value("ec"));
    today.filters.push_back(Filter{"entreprise_id", Filter::Op::Eq, Value("A")});
    EXPECT_EQ(paths(query(today, token)), QStringList{"pointages/rc"});
    EXPECT_EQ(query(where("pointages", "employer_id", Value("ea")), token).status, 403);
    EXPECT_EQ(get("pointages/ra", token).status, 403);
    const QStringList fed = feed(token);
    EXPECT_TRUE(fed.contains("employes/ec") && fed.contains("pointages/rc")) << fed.join(' ').toStdString();
    EXPECT_FALSE(fed.contains("employes/ea") || fed.contains("pointages/ra"));
    // Nor do his own payslips come to him: no screen shows them to an employee.
    seed("bulletins/rc", Map{{"entreprise_id", "A"}, {"employer_id", "ec"}});
    EXPECT_EQ(get("bulletins/rc", token).status, 403);
}

// A manager who writes a payslip is answered with it as stored, as for any other write.
TEST_P(PersonalRecordsSharedTest, AWriterIsAnsweredWithWhatHeWrote) {
    const Write raise{Write::Kind::Update, "primes/ra", Map{{"montant", 5000}}, {}};
    seed("roles/paie", Map{{"nom", "Paie"}, {"permissions", names({"gererPrimes"})}, {"entreprise", entrepriseOf("A")}});
    const QString payroll = tokenFor(makeUser("payroll@dorvik.test", "secret", "A", Map{{"code", "3004"}, {"role", "Paie"}, {"status", true}}));
    const Answer done = commit({raise}, payroll);
    ASSERT_EQ(done.status, 200);
    EXPECT_EQ(paths(done), QStringList{"primes/ra"});
}

INSTANTIATE_TEST_SUITE_P(Engines, PersonalRecordsSharedTest, ::testing::ValuesIn(testEngines()), engineName);
