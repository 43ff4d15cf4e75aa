// Time entries, absences, leave and bonuses on the shared server, on both engines: each write
// with and without its right, a self clock-in held to one's own entries, never validated by
// oneself, and another enterprise's user reading and writing none of them.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

// Users of enterprise A are set apart by their role and by their link to an employee file. The
// builders below make the documents that the cases write, and `seedAll` puts the stored ones back
// before a case runs.
class HrRequestsSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        // The role's name is also its document id, and it is that name a user's `role` field
        // holds.
        const auto role = [&](const char* name, std::initializer_list<const char*> rights) {
            seed(QStringLiteral("roles/") + name, Map{{"nom", name}, {"permissions", names(rights)}, {"entreprise", entrepriseOf("A")}});
        };
        role("Pointeur", {"pointerSelf"});
        role("ChefPointage", {"gererPointages"});
        role("RH", {"gererAbsences", "gererConges", "gererPrimes"});
        role("Valideur", {"validerAbsences", "validerConges"});
        role("Paie", {"gererBulletins", "validerBulletins"});
        role("Vendeur", {"vendreDesProduits"});
        int n = 0;
        // `extra` is taken by value, so the fields added here stay out of the caller's map. The
        // counter gives every user a code of its own, from 5001 for `self` to 5007 for `seller`.
        // The token is kept under the short name that the cases use in `who`.
        const auto user = [&](const char* name, const char* roleName, Map extra = {}) {
            extra.insert("code", QStringLiteral("%1").arg(5000 + ++n));
            extra.insert("role", roleName);
            extra.insert("status", true);
            tokens[name] = tokenFor(makeUser(QStringLiteral("%1@dorvik.test").arg(name), "secret-1", "A", extra));
        };
        // `employer_id` ties the user to employee `e1`; this link is what makes an entry of `e1`
        // one's own. The next user has the same right without the link, and `seller` has the link
        // without the right, so that a refused clock-in has a single cause in each case.
        user("self", "Pointeur", Map{{"employer_id", "e1"}});
        user("unlinked", "Pointeur");
        user("chief", "ChefPointage");
        user("hr", "RH");
        user("approver", "Valideur");
        user("payroll", "Paie");
        user("seller", "Vendeur", Map{{"employer_id", "e1"}});
        tokens["other enterprise"] = tokenB;
    }
    // A fixed midnight, so that `date_only` has the same value in the seeded entries and in the
    // query's bounds.
    static QDateTime today() { return QDateTime(QDate(2026, 1, 15), QTime(0, 0)); }
    static Map employee(const QString& id) { return Map{{"id", id}, {"nom", "Awa"}, {"entreprise", entrepriseOf("A")}}; }
    // An entry as a self clock-in sends it: the entry time and the creation time are left to the
    // server, the exit is null, and `valide` is false unless the case asks otherwise.
    static Map entry(const QString& employerId, bool valide = false) {
        return Map{{"employer_id", employerId}, {"entreprise_id", "A"}, {"date_only", Value(today())}, {"source", "self"},
                   {"employer", Map{{"id", employerId}, {"nom", "Awa"}}}, {"entree", FieldValue::serverTimestamp()},
                   {"sortie", Value()}, {"pause_minutes", 0}, {"valide", valide}, {"created_at", FieldValue::serverTimestamp()}};
    }
    // Replaces the server's entry time with a plain 08:00 (8 * 3600 seconds after midnight) and
    // drops `created_at`. It serves both for seeding, where fixed values are wanted, and for the
    // case of a user who picks his own time.
    static Map stamped(Map m) {
        m.insert("entree", Value(today().addSecs(8 * 3600)));
        m.remove("created_at");
        return m;
    }
    // Absences keep their state in `status` and leave requests in `statut`, so the key is a
    // parameter. The span runs from 15 to 17 January 2026.
    static Map span(const char* statusKey, const char* status) {
        return Map{{"employer", employee("e1")}, {"employer_id", "e1"}, {"entreprise_id", "A"}, {"date_debut", Value(today())},
                   {"date_fin", Value(today().addDays(2))}, {"type", "paye"}, {statusKey, status}};
    }
    static Map bonus(const char* statut) {
        return Map{{"employer", employee("e1")}, {"employer_id", "e1"}, {"entreprise_id", "A"}, {"type", "performance"},
                   {"montant", 5000}, {"statut", statut}, {"periode", "01"}, {"annee", 2026}};
    }
    static Write set(const QString& path, const Map& data) { return Write{Write::Kind::Set, path, data, {}}; }
    static Write update(const QString& path, const Map& data) { return Write{Write::Kind::Update, path, data, {}}; }
    static Write remove(const QString& path) { return Write{Write::Kind::Delete, path, {}, {}}; }
    // What each case finds stored: entries of e1 and e2, a pending absence and request, a
    // granted bonus.
    void seedAll() {
        // Cases that create something write to a `new` document. One left by an earlier accepted
        // case would turn the next creation into a change of an existing document, which may fall
        // under another rule.
        for (const char* gone : {"pointages/new", "absences/new", "conges/new", "primes/new"}) await(Database(db).doc(gone).remove());
        seed("pointages/own", stamped(entry("e1")));
        seed("pointages/theirs", stamped(entry("e2")));
        seed("pointages/validated", stamped(entry("e1", true)));
        // `span` gives the type `paye`, meant for leave; an absence gets its own type before it is
        // stored.
        Map absence = span("status", "en_attente");
        absence.insert("type", "maladie");
        seed("absences/a1", absence);
        seed("conges/c1", span("statut", "enAttente"));
        seed("primes/p1", bonus("validee"));
    }
    // Reads the database directly and not through the API, so the check does not depend on what
    // the case's user may read.
    Map storedAt(const QString& path) { return await(Database(db).doc(path).get()).data(); }

    std::map<QString, QString> tokens;
};

}  // namespace

TEST_P(HrRequestsSharedTest, EachWriteNeedsItsRightAndASelfClockInOnlyItsOwnOpenEntry) {
    struct Case {
        const char* name;
        const char* who;
        Write write;
        int status;
    };
    // The fields a decision writes together. The same map is sent by a user who may approve and by
    // one who may not, so the answer turns on the right and not on the content. Leave decisions
    // also carry a comment and an update time.
    const Map decision{{"status", "approuve"}, {"valide_par", "u"}, {"date_decision", FieldValue::serverTimestamp()}};
    const Map leaveDecision{{"statut", "approuve"}, {"valide_par", "u"}, {"date_decision", FieldValue::serverTimestamp()},
                            {"commentaire", "ok"}, {"updated_at", FieldValue::serverTimestamp()}};
    // Several pairs differ in one point only. An exit set to the server's time is accepted where
    // 20:00 chosen by the user is refused, and the approver may decide on an absence but not
    // change its comment, while `hr` may do the reverse.
    const std::vector<Case> cases = {
        // Time entries.
        {"a self clock-in of one's own", "self", set("pointages/new", entry("e1")), 200},
        {"a self clock-in of another employee", "self", set("pointages/new", entry("e2")), 403},
        {"a self clock-in validated by oneself", "self", set("pointages/new", entry("e1", true)), 403},
        {"a self clock-in at a time of one's choosing", "self", set("pointages/new", stamped(entry("e1"))), 403},
        {"a clock-in without an employee file", "unlinked", set("pointages/new", entry("e1")), 403},
        {"a clock-in without the right", "seller", set("pointages/new", entry("e1")), 403},
        {"one's own clock-out", "self", update("pointages/own", Map{{"sortie", FieldValue::serverTimestamp()}}), 200},
        {"one's own exit at a time of one's choosing", "self", update("pointages/own", Map{{"sortie", Value(today().addSecs(20 * 3600))}}),
         403},
        {"one's own entry validated", "self", update("pointages/own", Map{{"valide", true}}), 403},
        {"a validated entry's exit", "self", update("pointages/validated", Map{{"sortie", FieldValue::serverTimestamp()}}), 403},
        {"another's clock-out", "self", update("pointages/theirs", Map{{"sortie", FieldValue::serverTimestamp()}}), 403},
        {"one's own entry handed to another", "self", update("pointages/own", Map{{"employer_id", "e2"}}), 403},
        {"one's own entry deleted", "self", remove("pointages/own"), 403},
        {"a manager validates", "chief", update("pointages/theirs", Map{{"valide", true}}), 200},
        {"a manager's manual entry", "chief", set("pointages/new", stamped(entry("e2", true))), 200},
        {"a manager deletes", "chief", remove("pointages/theirs"), 200},
        // Absences.
        {"an absence recorded", "hr", set("absences/new", span("status", "en_attente")), 200},
        {"an absence without the right", "approver", set("absences/new", span("status", "en_attente")), 403},
        {"an absence approved", "approver", update("absences/a1", decision), 200},
        {"an absence approved by who records them", "hr", update("absences/a1", decision), 403},
        {"an absence's comment by who approves", "approver", update("absences/a1", Map{{"commentaire", "x"}}), 403},
        {"an absence's comment", "hr", update("absences/a1", Map{{"commentaire", "x"}}), 200},
        {"an absence deleted", "hr", remove("absences/a1"), 403},
        // Leave.
        {"a request entered", "hr", set("conges/new", span("statut", "enAttente")), 200},
        {"a request without the right", "seller", set("conges/new", span("statut", "enAttente")), 403},
        {"a request approved with a comment", "approver", update("conges/c1", leaveDecision), 200},
        {"a request approved by who enters them", "hr", update("conges/c1", leaveDecision), 403},
        {"a request's reason", "hr", update("conges/c1", Map{{"motif", "x"}, {"updated_at", FieldValue::serverTimestamp()}}), 200},
        {"a request's reason by who approves", "approver", update("conges/c1", Map{{"motif", "x"}}), 403},
        // Bonuses.
        {"a bonus created", "hr", set("primes/new", bonus("validee")), 200},
        {"a bonus without the right", "payroll", set("primes/new", bonus("validee")), 403},
        {"a bonus's amount", "hr", update("primes/p1", Map{{"montant", 9000}, {"updated_at", FieldValue::serverTimestamp()}}), 200},
        {"a bonus integrated by the payroll", "payroll", update("primes/p1", Map{{"statut", "integree"}, {"bulletin_id", "b1"}}), 200},
        {"a bonus's amount by the payroll", "payroll", update("primes/p1", Map{{"montant", 9000}}), 403},
        {"a bonus integrated without a payroll right", "approver", update("primes/p1", Map{{"statut", "integree"}}), 403},
        {"a bonus deleted", "hr", remove("primes/p1"), 403},
        // Another enterprise's user, owner of his own.
        {"another enterprise's clock-in", "other enterprise", set("pointages/new", entry("e1")), 403},
        {"another enterprise's validation", "other enterprise", update("pointages/own", Map{{"valide", true}}), 403},
        {"another enterprise's absence", "other enterprise", set("absences/new", span("status", "en_attente")), 403},
        {"another enterprise's decision", "other enterprise", update("conges/c1", leaveDecision), 403},
        {"another enterprise's bonus", "other enterprise", update("primes/p1", Map{{"montant", 1}}), 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Accepted cases change or delete documents that later ones need, so the stored state is
        // rebuilt every time; the order of the cases then does not matter.
        seedAll();
        // Taken after the seeding and just before the commit, so a difference can come only from
        // the write under test.
        const Map before = storedAt(c.write.path);
        const Answer a = commit({c.write}, tokens.at(c.who));
        EXPECT_EQ(a.status, c.status) << a.body.value("message").toString().toStdString();
        if (c.status != 200) EXPECT_EQ(storedAt(c.write.path), before) << "nothing written";
    }
}

TEST_P(HrRequestsSharedTest, AnotherEnterprisesUserReadsNoneOfThem) {
    seedAll();
    // Names the company in the filter itself, to tell an explicit request for A's documents from
    // an unfiltered one.
    const auto byCompany = [](const QString& collection, const QString& company) {
        QuerySpec q;
        q.collectionPath = collection;
        q.filters.push_back(Filter{"entreprise_id", Filter::Op::Eq, Value(company)});
        return q;
    };
    for (const char* path : {"pointages/own", "absences/a1", "conges/c1", "primes/p1"}) {
        SCOPED_TRACE(path);
        // The first segment of the path, such as `pointages` from `pointages/own`.
        const QString collection = QString::fromLatin1(path).section('/', 0, 0);
        EXPECT_EQ(get(path, tokenA).status, 200);
        EXPECT_EQ(get(path, tokenB).status, 403);
        // B asking for company A by name is refused outright. The same user's query without a
        // filter is accepted but yields nothing, and A's own token then shows that the collection
        // was not empty.
        EXPECT_EQ(query(byCompany(collection, "A"), tokenB).status, 403);
        QuerySpec all;
        all.collectionPath = collection;
        const Answer mine = query(all, tokenB);
        EXPECT_EQ(mine.status, 200);
        EXPECT_TRUE(paths(mine).isEmpty()) << "held to his own enterprise";
        EXPECT_FALSE(paths(query(all, tokenA)).isEmpty());
    }
    // The queries of the services, held to the caller's company on the server, run on its indexes.
    QuerySpec hours;
    hours.collectionPath = "pointages";
    // Both bounds are the same midnight, so the range covers a single day. Of the three seeded
    // entries, `own` is not validated and `theirs` belongs to `e2`, which leaves `validated`.
    hours.filters = {Filter{"employer_id", Filter::Op::Eq, Value("e1")}, Filter{"date_only", Filter::Op::Ge, Value(today())},
                     Filter{"date_only", Filter::Op::Le, Value(today())}, Filter{"valide", Filter::Op::Eq, Value(true)}};
    const Answer validated = query(hours, tokens.at("chief"));
    EXPECT_EQ(validated.status, 200) << validated.body.value("message").toString().toStdString();
    EXPECT_EQ(paths(validated), QStringList{"pointages/validated"});
    QuerySpec total;
    total.collectionPath = "primes";
    // One employee's bonuses for period `01` of 2026 in one of three states; `p1` is `validee` and
    // so is found. An equality on several fields joined to an `In` checks that the server can run
    // this shape with the declared indexes.
    total.filters = {Filter{"employer_id", Filter::Op::Eq, Value("e1")}, Filter{"annee", Filter::Op::Eq, Value(2026)},
                     Filter{"periode", Filter::Op::Eq, Value("01")},
                     Filter{"statut", Filter::Op::In, Value(Array{Value("validee"), Value("integree"), Value("payee")})}};
    const Answer month = query(total, tokens.at("hr"));
    EXPECT_EQ(month.status, 200) << month.body.value("message").toString().toStdString();
    EXPECT_EQ(paths(month), QStringList{"primes/p1"});
}

// Runs every test of the suite once for each value of `testEngines()`, with the engine's name in
// the test's name. A parameterised suite without this line would have no instance to run.
INSTANTIATE_TEST_SUITE_P(Engines, HrRequestsSharedTest, ::testing::ValuesIn(testEngines()), engineName);
