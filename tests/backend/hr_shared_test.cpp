// Employees, their contracts and the HR audit trail on the shared server: each write with and
// without its right, enterprises kept apart, the trail never changed, on both engines.
#include "app_indexes/application_indexes.h"
#include "backend/file_api.h"
#include "clock/clock.h"
#include "document_api_fixture.h"
#include "platform/http_client.h"
#include "platform/server_file_storage.h"
#include "session/entreprise.h"

using namespace docdb;
using namespace docapi;

namespace {

// People of enterprise A, each with one HR right (or none), and the stored employee, contract
// and audit entry of A.
class HrSharedTest : public DocumentApiTest {
protected:
    // The base set-up comes first, since the roles, users and documents below are written to the
    // database it provides. Enterprise A and B each get one employee, one contract and one audit
    // entry, so that a query that reaches too far has something of the other to bring back.
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        const auto role = [&](const char* id, Array permissions) {
            seed(QStringLiteral("roles/") + id,
                 Map{{"nom", id}, {"permissions", permissions}, {"entreprise", entrepriseOf("A")}, {"is_system", false}});
        };
        // No role here holds both the right to edit employees and the right to manage contracts. A
        // case allowed to both `editor` and `contracts` therefore shows that either right is
        // enough by itself.
        role("RhEditeur", names({"ajouterModifierEmployes"}));
        role("RhSuppression", names({"supprimerEmployes"}));
        role("RhContrats", names({"gererContratsEmployes"}));
        role("RhLecture", names({"consulterLesEmployes", "consulterContratsEmployes"}));
        role("PaieGestion", names({"consulterBulletins", "gererBulletins"}));
        role("PaieValidation", names({"consulterBulletins", "validerBulletins"}));
        // Returns the signed-in user and not a token; `token` makes the token when a test asks for
        // it.
        const auto user = [&](const char* email, const char* code, const char* r) {
            return makeUser(email, "secret", "A", Map{{"code", code}, {"role", r}, {"status", true}, {"boutique", shopOf("sa")}});
        };
        people = {{"editor", user("editor@dorvik.test", "2001", "RhEditeur")},
                  {"deleter", user("deleter@dorvik.test", "2002", "RhSuppression")},
                  {"contracts", user("contracts@dorvik.test", "2003", "RhContrats")},
                  {"reader", user("reader@dorvik.test", "2004", "RhLecture")},
                  {"payroll", user("payroll@dorvik.test", "2005", "PaieGestion")},
                  {"validator", user("validator@dorvik.test", "2006", "PaieValidation")}};
        seed("employes/ea", employee("Ali Camara", "A", "sa"));
        seed("employes/eb", employee("Binta Sow", "B", "sb"));
        seed("contrats_employes/ca", contract("ea", "A"));
        seed("contrats_employes/cb", contract("eb", "B"));
        seed("rh_audit_events/ra", audit("A"));
        seed("rh_audit_events/rb", audit("B"));
    }
    // `owner` and `other` are the base fixture's users of A and B; other names are looked up in
    // `people`. An unknown name makes `at` throw, so a misspelt user fails the test instead of
    // passing as a refusal.
    QString token(const QString& who) { return who == "owner" ? tokenA : who == "other" ? tokenB : tokenFor(people.at(who)); }

    // The enterprise appears twice, at the top and inside the shop's copy. The tests query both
    // places, and the server does not treat the two alike.
    static Map employee(const QString& nom, const QString& entreprise, const QString& shop) {
        return Map{{"nom", nom},
                   {"salaire_base", 800000},
                   {"status", "actif"},
                   {"boutique", Map{{"id", shop}, {"entreprise", entrepriseOf(entreprise)}}},
                   {"entreprise", entrepriseOf(entreprise)},
                   {"search_terme", Array{"ali"}}};
    }
    // Starts inactive, so that the activation case has something to change and the query on
    // `actif` false finds it.
    static Map contract(const QString& employer, const QString& entreprise) {
        return Map{{"employer_id", employer}, {"entreprise_id", entreprise}, {"actif", false},
                   {"date_effet", Value(QDateTime(QDate(2026, 1, 1), QTime(0, 0)))}, {"type_contrat", "CDD"}};
    }
    // The server sets `created_at`. Called again for the same enterprise, this gives the same
    // content, which lets a test send a stored entry's own fields back to it.
    static Map audit(const QString& entreprise) {
        return Map{{"entreprise_id", entreprise}, {"actor_id", "u"}, {"action", "bulletin.validated"},
                   {"target_type", "bulletin"}, {"target_id", "b1"}, {"created_at", FieldValue::serverTimestamp()}};
    }
    // Made as a draft (`brouillon`), the state from which a validation starts.
    static Map payslip(const QString& entreprise) {
        return Map{{"employe", employee("Ali Camara", entreprise, "sa")}, {"employer_id", "ea"}, {"entreprise_id", entreprise},
                   {"periode", "03"}, {"annee", 2026}, {"date_bulletin", Value(QDateTime(QDate(2026, 3, 31), QTime(12, 0)))},
                   {"lignes", Array{}}, {"total_net", 800000}, {"statut", "brouillon"}};
    }
    // `bulletin` is the id of the payslip the bonus is tied to, and `statut` tells how far it has
    // gone: `integree` once on a payslip, `payee` once that is validated.
    static Map bonus(const QString& statut, const QString& bulletin) {
        return Map{{"employer", employee("Ali Camara", "A", "sa")}, {"employer_id", "ea"}, {"entreprise_id", "A"}, {"montant", 10000},
                   {"statut", statut}, {"bulletin_id", bulletin}, {"periode", "03"}, {"annee", 2026}};
    }
    static Write set(const QString& path, const Map& data) { return Write{Write::Kind::Set, path, data, {}}; }
    static Write update(const QString& path, const Map& data) { return Write{Write::Kind::Update, path, data, {}}; }
    static Write remove(const QString& path) { return Write{Write::Kind::Delete, path, {}, {}}; }
    // One equality filter on one field; the tests add further filters or an order to the result.
    static QuerySpec where(const QString& collection, const QString& field, const Value& value) {
        QuerySpec q;
        q.collectionPath = collection;
        q.filters.push_back(Filter{field, Filter::Op::Eq, value});
        return q;
    }

    std::map<QString, platform::AuthUser> people;
};

}  // namespace

TEST_P(HrSharedTest, EachWriteNeedsItsRight) {
    struct Case {
        const char* name;
        // A function rather than a ready list, so that the batch is built anew for every user who
        // tries it.
        std::function<std::vector<Write>()> writes;
        // Short names of users, resolved by `token`. Those in `allowed` must get 200 and those in
        // `refused` 403.
        std::vector<const char*> allowed, refused;
    };
    // Each case on documents of its own, seeded afresh, so that one case's write leaves the next alone.
    const std::vector<Case> cases{
        {"a new employee with its first contract, in one batch",
         [&] { return std::vector<Write>{set("employes/new", employee("Cheick", "A", "sa")), set("contrats_employes/new", contract("new", "A"))}; },
         {"editor"}, {"contracts", "deleter", "reader"}},
        {"an employee's name", [&] { return std::vector<Write>{update("employes/ea", Map{{"nom", "Ali C."}})}; },
         {"editor"}, {"contracts", "deleter", "reader"}},
        {"an amendment's terms in the file",
         [&] {
             // The contracts' manager may not change an employee's name, as the case above shows,
             // yet may write these terms into the same document. The right therefore depends on
             // which fields an update touches, so a field added to this batch could change who is
             // allowed.
             return std::vector<Write>{set("contrats_employes/new", contract("ea", "A")),
                                       update("employes/ea", Map{{"salaire_base", 900000}, {"type_contrat", "CDI"},
                                                                 {"updated_at", FieldValue::serverTimestamp()}})};
         },
         {"contracts", "editor"}, {"deleter", "reader"}},
        {"an employee deleted", [&] { return std::vector<Write>{remove("employes/ea")}; }, {"deleter"}, {"editor", "contracts", "reader"}},
        {"an amendment", [&] { return std::vector<Write>{set("contrats_employes/new", contract("ea", "A"))}; },
         {"contracts", "editor"}, {"deleter", "reader"}},
        {"an activation",
         [&] {
             // An activation sets the flag, the signed copy's address and the signing time in one
             // update. The editor, who may create a contract, is refused here: creating and
             // changing a contract need different rights.
             return std::vector<Write>{update("contrats_employes/ca", Map{{"actif", true}, {"document_url", "https://f/1.pdf"},
                                                                          {"signed_at", FieldValue::serverTimestamp()}})};
         },
         {"contracts"}, {"editor", "deleter", "reader"}},
        {"a contract deleted", [&] { return std::vector<Write>{remove("contrats_employes/ca")}; }, {"contracts"}, {"editor", "deleter", "reader"}},
        {"an audit entry", [&] { return std::vector<Write>{set("rh_audit_events/new", audit("A"))}; },
         {"reader", "editor", "contracts", "deleter"}, {}},
    };
    for (const Case& c : cases) {
        // Pairs each list with the status its users must get, so one loop body serves both. The
        // lists are held by pointer to avoid copying them. An empty list, such as the refusals of
        // the audit entry, simply runs nothing.
        for (const auto& [list, status] : {std::pair{&c.allowed, 200}, std::pair{&c.refused, 403}}) {
            for (const char* who : *list) {
                SCOPED_TRACE(std::string(c.name) + " by " + who);
                // Puts the stored employee and contract back for every user, not just for every
                // case. Otherwise the first allowed user's deletion would leave the next one
                // acting on a document that is gone.
                seed("employes/ea", employee("Ali Camara", "A", "sa"));
                seed("contrats_employes/ca", contract("ea", "A"));
                for (const char* fresh : {"employes/new", "contrats_employes/new", "rh_audit_events/new"})
                    await(Database(db).doc(fresh).remove());
                // Read after the reseeding, so the comparison below sees the effect of this commit
                // alone.
                const Map employeeBefore = stored("employes/ea");
                const Answer a = commit(c.writes(), token(who));
                EXPECT_EQ(a.status, status) << a.body.value("message").toString().toStdString();
                if (status == 403) {
                    EXPECT_EQ(a.error(), "permission-denied");
                    EXPECT_EQ(stored("employes/ea"), employeeBefore);
                    // Neither half of a refused batch may remain. When the new employee comes with
                    // its first contract, for instance, finding one without the other would mean
                    // that the batch was not applied as a whole.
                    EXPECT_FALSE(await(Database(db).doc("employes/new").get()).exists());
                    EXPECT_FALSE(await(Database(db).doc("contrats_employes/new").get()).exists());
                }
            }
        }
    }
}

TEST_P(HrSharedTest, AnotherEnterprisesUserReadsAndWritesNoneOfIt) {
    for (const char* path : {"employes/ea", "contrats_employes/ca", "rh_audit_events/ra"}) {
        SCOPED_TRACE(path);
        // The owner's successful read comes first: it proves that the document is there, so the
        // refusals that follow are about who asks.
        EXPECT_EQ(get(path, tokenA).status, 200);
        EXPECT_EQ(get(path, tokenB).status, 403);
        const Map before = stored(path);
        EXPECT_EQ(merge(path, Map{{"vu", true}}, tokenB).status, 403);
        EXPECT_EQ(commit({remove(path)}, tokenB).status, 403);
        EXPECT_EQ(stored(path), before);
    }
    // The queries of the HR screens, held to the caller's enterprise.
    QuerySpec byShops;
    byShops.collectionPath = "employes";
    // The filter names a shop of each enterprise. A gets `ea` and B gets `eb` from the very same
    // query, so it is the server that narrows the result to the caller and not the filter.
    byShops.filters.push_back(Filter{"boutique.id", Filter::Op::In, Value(Array{"sa", "sb"})});
    EXPECT_EQ(paths(query(byShops, tokenA)), QStringList{"employes/ea"});
    EXPECT_EQ(paths(query(byShops, tokenB)), QStringList{"employes/eb"});
    EXPECT_EQ(paths(query(where("employes", "boutique.entreprise.id", "A"), tokenA)), QStringList{"employes/ea"});
    // Naming A through the shop's nested copy gives B an empty result, while naming A through
    // `entreprise.id`, just below, is refused with 403. A screen must therefore be ready for both
    // outcomes.
    EXPECT_TRUE(paths(query(where("employes", "boutique.entreprise.id", "A"), tokenB)).isEmpty());
    EXPECT_EQ(query(where("employes", "entreprise.id", "A"), tokenB).status, 403);
    // The filter names an employee and not a company. For B the query is accepted and comes back
    // empty, since `ea` is A's employee.
    QuerySpec active = where("contrats_employes", "employer_id", "ea");
    active.filters.push_back(Filter{"actif", Filter::Op::Eq, Value(false)});
    EXPECT_EQ(paths(query(active, tokenA)), QStringList{"contrats_employes/ca"});
    EXPECT_TRUE(paths(query(active, tokenB)).isEmpty());
    // This one names the enterprise, so B is refused, unlike with the query by employee just
    // above.
    QuerySpec newest = where("contrats_employes", "entreprise_id", "A");
    newest.orderBy.push_back(OrderBy{"date_effet", true});
    EXPECT_EQ(paths(query(newest, tokenA)), QStringList{"contrats_employes/ca"});
    EXPECT_EQ(query(newest, tokenB).status, 403);
    // Nor does he write into A's enterprise.
    EXPECT_EQ(commit({set("employes/intrus", employee("Intrus", "A", "sa"))}, tokenB).status, 403);
    // The entry itself is well formed, and the same content sent by A's users is accepted
    // elsewhere in this suite. What is refused is the enterprise it names.
    EXPECT_EQ(commit({set("rh_audit_events/intrus", audit("A"))}, tokenB).status, 403);
}

TEST_P(HrSharedTest, ADeviceNeverChangesOrDeletesAnAuditEntry) {
    // Not even the enterprise's owner, who holds every right.
    EXPECT_EQ(commit({set("rh_audit_events/r2", audit("A"))}, tokenA).status, 200);
    const Map before = stored("rh_audit_events/ra");
    // The three ways to touch an existing entry: changing a field, writing over it whole, and
    // deleting it. The overwrite sends the same content that was just accepted for `r2`, so it is
    // refused because `ra` already exists and not because of its fields.
    for (const Write& w : {update("rh_audit_events/ra", Map{{"actor_id", "someone"}}), set("rh_audit_events/ra", audit("A")),
                           remove("rh_audit_events/ra")}) {
        const Answer a = commit({w}, tokenA);
        EXPECT_EQ(a.status, 403);
        // Refused by the collection's rule itself, before any right is asked.
        EXPECT_TRUE(a.body.value("message").toString().contains("never changed or deleted"))
            << a.body.value("message").toString().toStdString();
    }
    // Compared after the three attempts; since none may change anything, one check at the end
    // covers them.
    EXPECT_EQ(stored("rh_audit_events/ra"), before);
}

TEST_P(HrSharedTest, PayslipsAreMadeByPayrollManagersAndValidatedOnlyByValidators) {
    seed("bulletins/ba", payslip("A"));
    // Tied to `ba` and already `integree`, which is the state a bonus has when its payslip is
    // about to be validated.
    seed("primes/pa", bonus("integree", "ba"));
    // The validation's one batch: the payslip's status and its bonus paid.
    const std::vector<Write> validation{
        update("bulletins/ba", Map{{"statut", "valide"}, {"valide_par", "u"}, {"date_validation", FieldValue::serverTimestamp()}}),
        update("primes/pa", Map{{"statut", "payee"}})};
    for (const char* who : {"payroll", "reader", "editor"}) {
        SCOPED_TRACE(who);
        // The payroll manager may make payslips but is refused here, just like the users with no
        // payroll right. Both documents are checked afterwards, because a bonus marked as paid on
        // a payslip still in draft would be half a validation.
        EXPECT_EQ(commit(validation, token(who)).status, 403);
        EXPECT_EQ(stored("bulletins/ba").value("statut"), Value("brouillon"));
        EXPECT_EQ(stored("primes/pa").value("statut"), Value("integree"));
    }
    // The same batch, on documents that the refused attempts left as they were.
    EXPECT_EQ(commit(validation, token("validator")).status, 200);
    EXPECT_EQ(stored("bulletins/ba").value("statut"), Value("valide"));
    EXPECT_EQ(stored("primes/pa").value("statut"), Value("payee"));

    // Made, changed and deleted by a payroll manager alone.
    struct Case {
        const char* name;
        std::vector<Write> writes;
    };
    // The three cases follow one another on the same document: it is made, then commented, then
    // deleted. Their order matters, as the later two need what the first one stored.
    for (const Case& c : std::vector<Case>{{"a payslip made", {set("bulletins/new", payslip("A"))}},
                                           {"a comment", {update("bulletins/new", Map{{"commentaire", "Avance déduite"}})}},
                                           {"a payslip deleted", {remove("bulletins/new")}}}) {
        SCOPED_TRACE(c.name);
        // The validator tries first, so the refusal is seen on the state that the payroll manager
        // then works on.
        EXPECT_EQ(commit(c.writes, token("validator")).status, 403);
        EXPECT_EQ(commit(c.writes, token("payroll")).status, 200);
    }
    // Nor by a payroll manager of another enterprise.
    EXPECT_EQ(commit({set("bulletins/intrus", payslip("A"))}, tokenB).status, 403);
    // `ba` is validated by now and still belongs to A; B's owner may not even read it.
    EXPECT_EQ(get("bulletins/ba", tokenB).status, 403);
}

// A validated payslip is settled: nobody deletes it, and only the owner sends it back to draft,
// with the reason kept on it.
TEST_P(HrSharedTest, AValidatedPayslipIsNeverDeletedAndGoesBackToDraftByTheOwnerWithAReason) {
    // Seeded directly in the validated state, without going through a validation.
    Map validated = payslip("A");
    validated.insert("statut", "valide");
    validated.insert("valide_par", "u");
    seed("bulletins/bv", validated);
    // Builds the return to draft, which also removes who validated the payslip and when. A null
    // `motif` leaves the reason out of the update altogether, whereas a blank string sends the
    // field with nothing useful in it; the cases below need both.
    const auto back = [&](const Value& motif) {
        Map fields{{"statut", "brouillon"}, {"valide_par", FieldValue::deleteField()}, {"date_validation", FieldValue::deleteField()}};
        if (!motif.isNull()) fields.insert("motif_retour_brouillon", motif);
        return update("bulletins/bv", fields);
    };
    struct Case {
        const char* name;
        Write write;
        const char* who;
    };
    // No reseeding is needed between these cases: each must be refused and leave `bv` validated
    // for the next. The validator's case gives a proper reason, so it is refused for who asks, and
    // the owner's two cases for what the reason lacks.
    for (const Case& c : std::vector<Case>{{"deleted by its payroll manager", remove("bulletins/bv"), "payroll"},
                                           {"deleted by the owner", remove("bulletins/bv"), "owner"},
                                           {"back to draft by a validator", back(Value("Erreur d'heures")), "validator"},
                                           {"back to draft by the owner without a reason", back(Value()), "owner"},
                                           {"back to draft by the owner with a blank reason", back(Value("  ")), "owner"}}) {
        SCOPED_TRACE(c.name);
        const Answer a = commit({c.write}, token(c.who));
        EXPECT_EQ(a.status, 403);
        EXPECT_EQ(stored("bulletins/bv").value("statut"), Value("valide"));
    }
    // The same update that the validator was refused, now sent by the owner.
    const Answer done = commit({back(Value("Erreur d'heures"))}, token("owner"));
    EXPECT_EQ(done.status, 200) << done.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("bulletins/bv").value("statut"), Value("brouillon"));
    // The reason stays on the payslip after its status has changed back.
    EXPECT_EQ(stored("bulletins/bv").value("motif_retour_brouillon"), Value("Erreur d'heures"));
    // A draft again, its payroll manager may delete it.
    EXPECT_EQ(commit({remove("bulletins/bv")}, token("payroll")).status, 200);
}

TEST_P(HrSharedTest, APayrollManagerSavesTheLayoutAndNoDeviceWritesTheSettings) {
    // The company's document and its shop's copy of it, in one batch.
    const Map copy = Entreprise::fromJson("A", Map{{"nom", "A"}, {"modele_bulletin", 4}}).toJson();
    const std::vector<Write> layout{update("entreprises/A", Map{{"modele_bulletin", 4}}), update("boutiques/sa", Map{{"entreprise", copy}})};
    // The reader tries before the payroll manager does, so the status that follows cannot be
    // explained by a layout already saved.
    EXPECT_EQ(commit(layout, token("reader")).status, 403);
    const Answer saved = commit(layout, token("payroll"));
    EXPECT_EQ(saved.status, 200) << saved.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("entreprises/A").value("modele_bulletin"), Value(4));
    // The payroll right opens the layout field of the company's document and not its name.
    EXPECT_EQ(commit({update("entreprises/A", Map{{"nom", "Autre"}})}, token("payroll")).status, 403) << "only the layout";

    // Seeded straight into the database, since the test goes on to show that both users' writes to
    // this collection are refused.
    seed("rh_compliance_config/A", Map{{"entreprise_id", "A"}, {"jours_ouvres_mois", 22}});
    EXPECT_EQ(get("rh_compliance_config/A", tokenA).status, 200);
    EXPECT_EQ(get("rh_compliance_config/A", tokenB).status, 403);
    // Four writes for each user: a change, an overwrite, a deletion and a new document for another
    // enterprise. The owner is among them to show that holding the enterprise's rights does not
    // open these settings.
    for (const QString& who : {QStringLiteral("owner"), QStringLiteral("payroll")})
        for (const Write& w : {update("rh_compliance_config/A", Map{{"jours_ouvres_mois", 0}}),
                               set("rh_compliance_config/A", Map{{"entreprise_id", "A"}}), remove("rh_compliance_config/A"),
                               set("rh_compliance_config/B", Map{{"entreprise_id", "B"}})}) {
            SCOPED_TRACE(who.toStdString() + " " + w.path.toStdString());
            EXPECT_EQ(commit({w}, token(who)).status, 403);
        }
    // Neither the change to 0 nor the overwrite without this field went through.
    EXPECT_EQ(stored("rh_compliance_config/A").value("jours_ouvres_mois"), Value(22));
}

TEST_P(HrSharedTest, TerminalsAreKeptByWhoManagesTimeEntriesAndTheirSyncByTheBackEnd) {
    seed("roles/Pointages", Map{{"nom", "Pointages"}, {"permissions", names({"gererPointages"})}, {"entreprise", entrepriseOf("A")},
                                {"is_system", false}});
    // A user whose one right is to manage time entries. The token is kept, as this user comes back
    // throughout the test and is not in `people`.
    const QString clocks = tokenFor(makeUser("clocks@dorvik.test", "secret", "A",
                                             Map{{"code", "2010"}, {"role", "Pointages"}, {"status", true}, {"boutique", shopOf("sa")}}));
    // A null count leaves `punches_recus` out of the document, which is not the same as sending 0.
    // Both are accepted for a new terminal, while a count of 3 is refused.
    const auto terminal = [](const Value& punches) {
        Map m{{"nom", "Entrée"}, {"serial_number", "ZK 001"}, {"entreprise_id", "A"}, {"boutique_id", "sa"}, {"actif", true},
              {"created_at", FieldValue::serverTimestamp()}};
        if (!punches.isNull()) m.insert("punches_recus", punches);
        return m;
    };
    EXPECT_EQ(commit({set("pointage_devices/d1", terminal(Value(0)))}, token("reader")).status, 403) << "no right, no terminal";
    EXPECT_EQ(commit({set("pointage_devices/d1", terminal(Value(3)))}, clocks).status, 403) << "a count that does not start at 0";
    const Answer made = commit({set("pointage_devices/d1", terminal(Value(0)))}, clocks);
    EXPECT_EQ(made.status, 200) << made.body.value("message").toString().toStdString();
    EXPECT_EQ(commit({set("pointage_devices/d2", terminal(Value()))}, clocks).status, 200);
    // One sync field at a time, so that each must be refused by itself and none can hide behind
    // another.
    for (const Map& sync : {Map{{"punches_recus", 5}}, Map{{"derniere_sync", FieldValue::serverTimestamp()}},
                            Map{{"derniere_erreur", "rien"}}}) {
        SCOPED_TRACE(sync.keys().front().toStdString());
        EXPECT_EQ(commit({update("pointage_devices/d1", sync)}, clocks).status, 403);
        EXPECT_EQ(commit({update("pointage_devices/d1", sync)}, tokenA).status, 403) << "not even the owner";
    }
    // An ordinary field of the same terminal can be changed by the same user, so the refusals
    // above concern the sync fields and not the document.
    EXPECT_EQ(commit({update("pointage_devices/d1", Map{{"nom", "Sortie"}, {"updated_at", FieldValue::serverTimestamp()}})}, clocks).status, 200);
    EXPECT_EQ(commit({update("pointage_devices/d1", Map{{"nom", "Intrus"}})}, token("reader")).status, 403);
    EXPECT_EQ(get("pointage_devices/d1", token("reader")).status, 200) << "every user of the company reads the terminals";
    EXPECT_EQ(get("pointage_devices/d1", tokenB).status, 403);
    // The manager's rename held and the reader's `Intrus` left no trace.
    EXPECT_EQ(stored("pointage_devices/d1").value("nom"), Value("Sortie"));

    // The secrets are the back end's alone.
    seed("pointage_device_secrets/d1", Map{{"secret", QString(64, 'a')}, {"entreprise_id", "A"}});
    // The entry belongs to A, and yet neither A's owner nor the user who manages its terminals may
    // read it: belonging to the enterprise is not enough for this collection.
    EXPECT_EQ(get("pointage_device_secrets/d1", tokenA).status, 403);
    EXPECT_EQ(get("pointage_device_secrets/d1", clocks).status, 403);
    EXPECT_EQ(commit({set("pointage_device_secrets/d1", Map{{"secret", QString(64, 'b')}, {"entreprise_id", "A"}})}, tokenA).status, 403);
    // The owner's attempt to put another secret in its place changed nothing.
    EXPECT_EQ(stored("pointage_device_secrets/d1").value("secret"), Value(QString(64, 'a')));
    EXPECT_EQ(commit({remove("pointage_devices/d2")}, token("reader")).status, 403);
    // `d2` is used for the deletion, after the reader's attempt left it in place.
    EXPECT_EQ(commit({remove("pointage_devices/d2")}, clocks).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, HrSharedTest, ::testing::ValuesIn(testEngines()), engineName);

namespace {

// An absence's justifying document on the shared server: sent under the absence's id before the
// absence is written, then held to it; a manager of absences of A, a reader of them, B's owner.
class HrAbsenceFilesSharedTest : public DocumentApiTest {
protected:
    // `files` is filled before the base set-up runs, so the storage is there when that set-up
    // prepares the server.
    void SetUp() override {
        files = std::make_shared<platform::EmbeddedFileStorage>(storageDir.path(), backend::kServerFilesBase);
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        const auto role = [&](const char* id, Array permissions) {
            seed(QStringLiteral("roles/") + id,
                 Map{{"nom", id}, {"permissions", permissions}, {"entreprise", entrepriseOf("A")}, {"is_system", false}});
        };
        // The two roles differ by `gererAbsences` alone, so whatever the reader is refused and the
        // manager granted comes down to that right.
        role("AbsGestion", names({"consulterAbsences", "gererAbsences"}));
        role("AbsLecture", names({"consulterAbsences"}));
        const auto user = [&](const char* email, const char* code, const char* r) {
            return makeUser(email, "secret", "A", Map{{"code", code}, {"role", r}, {"status", true}, {"boutique", shopOf("sa")}});
        };
        manager = user("absences@dorvik.test", "2101", "AbsGestion");
        reader = user("lecture@dorvik.test", "2102", "AbsLecture");
    }
    // Takes a token and not a user, because this fixture keeps its users as members and the tests
    // also need B's token. The closure holds a copy of it.
    std::unique_ptr<platform::ServerFileStorage> device(const QString& token) {
        auto idToken = [token]() -> QCoro::Task<QString> { co_return token; };
        return std::make_unique<platform::ServerFileStorage>(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())), idToken,
                                                             http);
    }
    // A pending sick leave of employee `ea`, from 3 to 5 March 2026. It names its enterprise both
    // inside the employee's copy and in `entreprise_id`.
    static Map absence() {
        return Map{{"employer", Map{{"id", "ea"}, {"nom", "Ali Camara"}, {"entreprise", entrepriseOf("A")}}},
                   {"employer_id", "ea"},
                   {"entreprise_id", "A"},
                   {"type", "maladie"},
                   {"status", "en_attente"},
                   {"date_debut", Value(QDateTime(QDate(2026, 3, 3), QTime(0, 0)))},
                   {"date_fin", Value(QDateTime(QDate(2026, 3, 5), QTime(0, 0)))}};
    }

    platform::AuthUser manager, reader;
    QTemporaryDir storageDir;
    // Must stay above `http`, which is built from it: members are built in the order they are
    // declared and destroyed in reverse.
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};
};

// The same people with the server's file storage: the contracts' signed copies.
class HrSignedContractSharedTest : public HrSharedTest {
protected:
    // The storage is set first here too, since `HrSharedTest::SetUp` begins by running the base
    // set-up. The people, contracts and other documents it seeds are then available to these
    // tests.
    void SetUp() override {
        files = std::make_shared<platform::EmbeddedFileStorage>(storageDir.path(), backend::kServerFilesBase);
        HrSharedTest::SetUp();
    }
    std::unique_ptr<platform::ServerFileStorage> device(const QString& who) {
        // `token(who)` is evaluated when the device is made, not at each request. An unknown name
        // therefore fails here, and the device keeps one token for its whole life.
        auto idToken = [t = token(who)]() -> QCoro::Task<QString> { co_return t; };
        return std::make_unique<platform::ServerFileStorage>(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())), idToken, http);
    }

    QTemporaryDir storageDir;
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};
};

}  // namespace

TEST_P(HrAbsenceFilesSharedTest, AJustifyingDocumentIsSentBeforeItsAbsenceAndThenHeldToIt) {
    // The second segment, `ab1`, is the id of the absence that will be written later; it ties the
    // file to that document.
    const QString path = QStringLiteral("absences/ab1/1772496000000_certificat.pdf");
    const QByteArray pdf("%PDF-1.4 certificat");
    const auto manages = device(tokenFor(manager));
    const auto reads = device(tokenFor(reader));
    const auto other = device(tokenB);

    // Neither a reader of absences nor another enterprise sends one.
    EXPECT_EQ(storageCodeOf(reads->putBytes(path, pdf, "application/pdf")), "permission-denied");
    // No absence `ab1` exists yet, so at this point the server can go only by the sender's right
    // and enterprise, not by the absence.
    await(manages->putBytes(path, pdf, "application/pdf"));
    // An assertion that stops the test, because the checks below are about a file whose absence
    // exists.
    ASSERT_EQ(commit({Write{Write::Kind::Set, QStringLiteral("absences/ab1"), absence(), {}}}, tokenFor(manager)).status, 200);
    EXPECT_EQ(await(reads->metadata(path)).size, pdf.size()) << "a reader of the enterprise describes it";
    // The request carries the address alone, with no token set on it, so the address returned by
    // `downloadUrl` is enough to fetch the content.
    platform::HttpRequest download;
    download.url = QUrl(await(manages->downloadUrl(path)));
    EXPECT_EQ(await(http.send(download)).body, pdf);
    // Each tries to write over the file, to add another one under the same absence and to remove
    // the first. The reader belongs to the right enterprise but lacks the right to manage, and B's
    // owner belongs to the wrong one.
    for (platform::ServerFileStorage* refused : {other.get(), reads.get()}) {
        EXPECT_EQ(storageCodeOf(refused->putBytes(path, "theirs", "application/pdf")), "permission-denied");
        EXPECT_EQ(storageCodeOf(refused->putBytes("absences/ab1/2_autre.pdf", "theirs", "application/pdf")), "permission-denied");
        EXPECT_EQ(storageCodeOf(refused->remove(path)), "permission-denied");
    }
    // The other enterprise alone is tested here, since the reader was able to describe the file
    // above.
    EXPECT_EQ(storageCodeOf(other->metadata(path)), "permission-denied");
    // The removal is accepted, which also shows that the file outlived the attempts made above.
    await(manages->remove(path));
    // The manager gets `not-found` and not a refusal: a user with the right can tell that the file
    // is gone.
    EXPECT_EQ(storageCodeOf(manages->metadata(path)), "not-found");
}

INSTANTIATE_TEST_SUITE_P(Engines, HrAbsenceFilesSharedTest, ::testing::ValuesIn(testEngines()), engineName);

TEST_P(HrSignedContractSharedTest, ASignedCopyLiesUnderItsContractAndOnlyItsManagersChangeIt) {
    // `ca` is A's contract from the seeded documents, so unlike an absence's document this copy is
    // put under a record that already exists.
    const QString path = QStringLiteral("rh/contrats/ca/1767225600000_scan.pdf");
    // The length is given by hand and must match the text: 8 characters for the header, a space
    // and 6 for the last word make 15.
    const QByteArray scan("%PDF-1.4 signed", 15);
    const auto manager = device("contracts");
    const auto reader = device("reader");
    // The editor may create contracts, as `EachWriteNeedsItsRight` shows, but is refused the
    // signed copies; these follow the right to manage contracts.
    const auto editor = device("editor");
    const auto other = device("other");

    await(manager->putBytes(path, scan, "application/pdf"));
    EXPECT_EQ(await(reader->metadata(path)).size, scan.size()) << "a reader of the contracts sees the copy";
    // Nor another enterprise, nor a user without the contracts' right, puts or removes one.
    for (platform::ServerFileStorage* refused : {other.get(), reader.get(), editor.get()}) {
        // The path holds a file already, so this would replace the signed copy. The next line
        // tries a name not yet used, to show that adding one is refused as well.
        EXPECT_EQ(storageCodeOf(refused->putBytes(path, "theirs", "application/pdf")), "permission-denied");
        EXPECT_EQ(storageCodeOf(refused->putBytes("rh/contrats/ca/2_new.pdf", "theirs", "application/pdf")), "permission-denied");
        EXPECT_EQ(storageCodeOf(refused->remove(path)), "permission-denied");
    }
    // Another enterprise neither describes it nor gets its address, nor puts under its own
    // contract a copy that the server would hold as A's.
    EXPECT_EQ(storageCodeOf(other->metadata(path)), "permission-denied");
    EXPECT_EQ(storageCodeOf(other->downloadUrl(path)), "permission-denied");
    // Still the 15 bytes of the scan; an accepted write would have left the 6 bytes of `theirs`.
    EXPECT_EQ(await(manager->metadata(path)).size, scan.size()) << "left as the manager put it";
    platform::HttpRequest download;
    download.url = QUrl(await(manager->downloadUrl(path)));
    // Compares the content as well as the size, fetched through the address without a token.
    EXPECT_EQ(await(http.send(download)).body, scan);

    await(manager->remove(path));
    // Gone for the manager too, so the removal took effect and was not merely accepted.
    EXPECT_EQ(storageCodeOf(manager->metadata(path)), "not-found");
}

INSTANTIATE_TEST_SUITE_P(Engines, HrSignedContractSharedTest, ::testing::ValuesIn(testEngines()), engineName);
