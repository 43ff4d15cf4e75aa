// The employee file: its read rules, its company, the phone check, and its data operations on
// a device with the application's indexes.
#include "employer_fixture.h"
#include "foundation/record_fields.h"
#include "hr/contrat_employer_keys.h"
#include "hr/employer.h"
#include "hr/employer_keys.h"
#include "hr/contrat_employer_service.h"
#include "hr/employer_service.h"

#include <functional>

using docdb::Map;
using docdb::Value;

namespace {

// Builds the smallest map that still reads as an employee: a record without nom is refused, so the
// helper always supplies one.
Map employerDoc(const QString& nom, Map more = {}) {
    Map m{{"nom", nom}};
    for (const auto& [k, v] : more) m.insert(k, v);
    return m;
}

}  // namespace

TEST(EmployerRecord, AmountsStoredAsTextReadWithoutTheirSpaces) {
    // Plain spaces are dropped before the number is read: "1 500 000" gives 1500000 and "-2 000"
    // gives -2000. Text that still is not a whole number gives 0, which includes "1,5" and a
    // number grouped with a no-break space.
    struct Case {
        const char* key;
        Value stored;
        qint64 read;
    } cases[] = {
        {"salaire_base", Value("1 500 000"), 1500000}, {"salaire_base", Value("abc"), 0},
        {"salaire_base", Value(), 0},                  {"salaire_base", Value(250000), 250000},
        {"duree_contrat", Value("12"), 12},            {"prime_logement", Value("-2 000"), -2000},
        {"impot_revenu", Value("1,5"), 0},             {"prime_transport", Value("1\u00a0000"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + std::string(" ") + c.stored.debugString().toStdString());
        Map m{{"nom", "Ali"}};
        // A null case leaves the key out of the map, so that row tests an absent amount and not a
        // stored null.
        if (!c.stored.isNull()) m.insert(c.key, c.stored);
        const Employer e = Employer::fromJson("e1", m);
        // The static reader over the raw map and the full record must agree. The record then
        // writes the amount back as a number, even where it was stored as text.
        EXPECT_EQ(Employer::amountOf(m, c.key), c.read);
        EXPECT_EQ(e.toJson().value(c.key), Value(c.read));
    }
}

TEST(EmployerRecord, AValueOfTheWrongKindMakesTheMapUnreadable) {
    // The leniency for amounts covers text only: "abc" reads as 0, but the fractional number
    // 1500.5 throws. Each pair spoils a single field of an otherwise readable map, so the
    // exception can come from that field alone.
    for (const auto& [key, value] : std::vector<std::pair<QString, Value>>{
             {"salaire_base", Value(1500.5)}, {"telephone", Value(620000000)}, {"date_engagement", Value("2025-01-01")},
             {"competences", Value(docdb::Array{Value(3)})}, {"nom", Value()}}) {
        SCOPED_TRACE(key.toStdString());
        Map m{{"nom", "Ali"}};
        m.insert(key, value);
        EXPECT_THROW(Employer::fromJson("e1", m), records::RecordError);
    }
}

TEST(EmployerRecord, AnEmptyAbsentOrUnknownStatusReadsActifEverywhere) {
    struct Case {
        // nullopt leaves the field out of the map, while QString() stores it empty; both must read
        // as actif.
        std::optional<QString> stored;
        EmployerStatus read;
    } cases[] = {{QString(), EmployerStatus::actif},
                 {std::nullopt, EmployerStatus::actif},
                 {"Actif", EmployerStatus::actif},
                 {"conge", EmployerStatus::conge},
                 {"suspendu", EmployerStatus::suspendu}};
    for (const Case& c : cases) {
        Map m{{"nom", "Ali"}};
        if (c.stored) m.insert("status", *c.stored);
        SCOPED_TRACE(c.stored.value_or("(absent)").toStdString());
        EXPECT_EQ(Employer::fromJson("e1", m).status, c.read);
        // The record, the static reader and the filter must give the same status for the same map,
        // or an employee could show one status and be filtered under another.
        EXPECT_EQ(Employer::statusFromData(m), c.read);
        EXPECT_TRUE(Employer::matchesStatus(m, c.read));
        // No status asked for means no filter, so each of these records matches.
        EXPECT_TRUE(Employer::matchesStatus(m, std::nullopt));
    }
}

TEST(EmployerRecord, ItsCompanyIsItsOwnMapElseItsShopsAndToJsonWritesItInOrder) {
    // The employee's own company is an empty map, so the id comes from the company inside its
    // boutique map, and toJson then writes that company at the top level.
    const Employer viaShop = Employer::fromJson(
        "e1", Map{{"nom", "Ali Camara"}, {"entreprise", Map{}}, {"boutique", Map{{"id", "B1"}, {"entreprise", Map{{"id", "E1"}}}}}});
    EXPECT_EQ(viaShop.entrepriseId(), QString("E1"));
    const Map json = viaShop.toJson();
    EXPECT_EQ(json.value("entreprise"), Value(Map{{"id", "E1"}}));
    // Pins the number of keys written: a field added to toJson or taken from it has to be
    // reflected here.
    EXPECT_EQ(json.size(), 41);
    EXPECT_EQ(json.keys().first(), "id");
    EXPECT_EQ(json.keys().at(1), "nom");
    EXPECT_EQ(json.keys().last(), "search_terme");
    // The search terms include beginnings of words in lower case: "cam" is found for Camara.
    EXPECT_TRUE(hrHolds(json.value("search_terme"), Value("cam")));
    // An embedded copy reads back as the same employee.
    EXPECT_EQ(Employer::fromJson("e1", json).toJson(), json);

    // With a company on both levels the employee's own wins: E2, not the E1 of its shop.
    const Employer own = Employer::fromJson(
        "e2", Map{{"nom", "Binta"}, {"entreprise", Map{{"id", "E2"}}}, {"boutique", Map{{"entreprise", Map{{"id", "E1"}}}}}});
    EXPECT_EQ(own.entrepriseId(), QString("E2"));

    // A company stored as plain text is ignored. It is neither taken as an id nor refused, unlike
    // the wrongly typed fields above that make the whole map unreadable.
    const Employer none = Employer::fromJson("e3", Map{{"nom", "Cheick"}, {"entreprise", "E1"}, {"boutique", Map{{"id", "B1"}}}});
    EXPECT_FALSE(none.entrepriseId());
    EXPECT_TRUE(none.toJson().value("entreprise").isNull());
}

TEST(EmployerRecord, APhoneIsAnOptionalPlusThenEightDigitsOrMore) {
    // Eight digits is the boundary: "62000000" passes and "6200000", with seven, fails. The case
    // with a final line break matters because a pattern ending in $ would accept it.
    struct Case {
        std::optional<QString> text;
        bool valid;
    } cases[] = {{"+224620000000", true}, {"62000000", true},     {"6200000", false},  {"620 00 00 00", false},
                 {"6200a0000", false},    {std::nullopt, false}, {"62000000\n", false}, {"++62000000", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)").toStdString());
        EXPECT_EQ(Employer::validatePhoneStatic(c.text), c.valid);
    }
}

class EmployerServiceTest : public EmployerFixture {
protected:
    // Initialised after the base fixture, so sources() is ready to use. The service is built once
    // per test, and rights narrowed later still apply to it.
    EmployerService employers{sources()};

    // Shop B2 of E1 whose employees carry only its id; B9 of another enterprise.
    void seedShops() {
        set("boutiques/B1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        set("boutiques/B2", Map{{"nom", "Matoto"}, {"entreprise", Map{{"id", "E1"}}}});
        set("boutiques/B9", Map{{"nom", "Ailleurs"}, {"entreprise", Map{{"id", "E9"}}}});
    }
    // Keeps the order of the result, so comparisons made through it check the order as well as the
    // content.
    QStringList ids(const std::vector<docdb::DocumentSnapshot>& docs) {
        QStringList out;
        for (const auto& d : docs) out << d.id();
        return out;
    }
};

TEST_F(EmployerServiceTest, CreatingAnEmployeeCommitsItWithItsFirstUnsignedContract) {
    // The counter runs on through the whole test, so the commits are measured as a difference from
    // this point.
    const int commits = calls(HrCall::Commit);
    const docdb::DocumentReference ref = await(employers.create(shop(), Map{{"nom", "Ali Camara"}, {"salaire_base", 800000}}));
    EXPECT_EQ(calls(HrCall::Commit) - commits, 1) << "one batch";
    const Map stored = get(ref.path()).data();
    // The form carries no company; it is copied from the shop passed to create.
    EXPECT_EQ(stored.value("entreprise"), Value(shop().entreprise));
    EXPECT_EQ(stored.findPath("boutique.id")->toString(), "B1");
    // The copy of the shop inside the employee must leave out these two client fields, since
    // whoever can read the employee can read the copy.
    EXPECT_FALSE(stored.value("boutique").toMap().contains("djomy_client_id"));
    EXPECT_FALSE(stored.value("boutique").toMap().contains("djomy_client_secret"));
    EXPECT_TRUE(hrHolds(stored.value("search_terme"), Value("ali")));
    EXPECT_TRUE(stored.value("created_at").isTimestamp());

    const auto contracts = await(world.db().collection("contrats_employes").get()).docs();
    ASSERT_EQ(contracts.size(), 1u);
    const Map c = contracts.front().data();
    EXPECT_EQ(c.value("employer_id"), Value(ref.id()));
    EXPECT_EQ(c.value("entreprise_id"), Value("E1"));
    // The form gives no contract type, so the contract falls back to CDD, with a duration of 0 and
    // no end date.
    EXPECT_EQ(c.value("type_contrat"), Value("CDD"));
    EXPECT_EQ(c.value("date_effet").toDateTime(), world.clock.now()) << "effective now without a hiring date";
    EXPECT_EQ(c.value("duree_mois"), Value(0));
    EXPECT_EQ(c.value("salaire_base"), Value(800000));
    // The end dates must be absent as keys, not stored as nulls.
    EXPECT_FALSE(c.contains("date_fin_prevue"));
    EXPECT_FALSE(c.contains("date_fin"));
    EXPECT_EQ(c.value("actif"), Value(false));
    // The contract embeds three fields of the employee, not its full map, and photo is written as
    // null when there is none.
    EXPECT_EQ(c.value("employer"), Value(Map{{"id", ref.id()}, {"nom", "Ali Camara"}, {"photo", Value()}}));
}

TEST_F(EmployerServiceTest, ARefusedBatchLeavesNeitherTheEmployeeNorItsContract) {
    // The failure stays in force until it is cleared, which happens before the unreadable forms
    // are tried; their empty counts therefore come from the check of the form and not from a
    // refused commit.
    world.faulty->failWith(HrCall::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    EXPECT_THROW(await(employers.create(shop(), Map{{"nom", "Ali Camara"}})), std::exception);
    EXPECT_EQ(count("employes"), 0);
    EXPECT_EQ(count("contrats_employes"), 0);
    // A form the record cannot read writes nothing either.
    world.faulty->clearFailure(HrCall::Commit);
    // A fractional salary and a missing name are both refused, so create must check the form by
    // the rules for reading a record before it writes.
    EXPECT_THROW(await(employers.create(shop(), Map{{"nom", "Ali"}, {"salaire_base", 1.5}})), records::RecordError);
    EXPECT_THROW(await(employers.create(shop(), Map{{"salaire_base", 10}})), records::RecordError);
    EXPECT_EQ(count("employes"), 0);
    EXPECT_EQ(count("contrats_employes"), 0);
}

TEST_F(EmployerServiceTest, AnUpdateKeepsWhatItDoesNotNameAndARenameItsTerms) {
    const docdb::DocumentReference ref = await(employers.create(shop(), Map{{"nom", "Ali Camara"}}));
    const Employer ali = *await(employers.find(ref.id()));
    // Taken before the update so that it can be compared afterwards: changing the salary must not
    // rebuild or drop the search terms.
    const Value terms = get(ref.path()).data().value("search_terme");
    // update gives nothing to await, so the test polls the stored document until the write shows.
    employers.update(ali, Map{{"salaire_base", 900000}});
    waitFor([&] { return get(ref.path()).data().value("salaire_base") == Value(900000); }, "the new salary");
    Map stored = get(ref.path()).data();
    EXPECT_EQ(stored.value("nom"), Value("Ali Camara"));
    EXPECT_EQ(stored.value("search_terme"), terms);
    EXPECT_TRUE(stored.value("updated_at").isTimestamp());

    // A value the file could not read back is refused, the file left as it is.
    for (const Map& bad : {Map{{"salaire_base", 1.5}}, Map{{"nom", 3}}, Map{{"nom", docdb::FieldValue::deleteField()}},
                           Map{{"date_engagement", "2025-01-01"}}}) {
        // The exception comes from the call itself. Removing nom is refused as well, since the
        // file could no longer be read without it.
        EXPECT_THROW(employers.update(ali, bad), records::RecordError);
    }
    // Leaves time for a stray write to arrive; checked at once, the old salary would prove
    // nothing.
    settleFor(50);
    EXPECT_EQ(get(ref.path()).data().value("salaire_base"), Value(900000));

    employers.update(ali, Map{{"nom", "Binta Sow"}});
    waitFor([&] { return get(ref.path()).data().value("nom") == Value("Binta Sow"); }, "the new name");
    // A new name brings new terms, so the employee can be found under "sow".
    EXPECT_TRUE(hrHolds(get(ref.path()).data().value("search_terme"), Value("sow")));
}

TEST_F(EmployerServiceTest, TheCompanyFetchListsEachEmployeeOnceInTheOrderFirstFound) {
    seedShops();
    // e1 is found by its own company and again by its shop; e2 by its shop's company; e3 and
    // e4 only through their shop's id.
    set("employes/e1", employerDoc("Ali", {{"entreprise", Map{{"id", "E1"}}}, {"boutique", Map{{"id", "B2"}}}}));
    set("employes/e2", employerDoc("Binta", {{"status", "conge"}, {"boutique", Map{{"id", "B1"}, {"entreprise", Map{{"id", "E1"}}}}}}));
    set("employes/e3", employerDoc("Cheick", {{"status", ""}, {"boutique", Map{{"id", "B2"}}}}));
    set("employes/e4", employerDoc("Djene", {{"status", "inactif"}, {"boutique", Map{{"id", "B1"}}}}));
    set("employes/x1", employerDoc("Autre", {{"boutique", Map{{"id", "B9"}, {"entreprise", Map{{"id", "E9"}}}}}}));

    EXPECT_EQ(ids(await(employers.fetchByEntrepriseScope("E1"))), (QStringList{"e1", "e2", "e3", "e4"}));
    EXPECT_EQ(ids(await(employers.fetchByEntrepriseScope("E1", EmployerStatus::conge))), QStringList{"e2"});
    // An empty status is actif here, once per document.
    EXPECT_EQ(ids(await(employers.fetchByEntrepriseScope("E1", EmployerStatus::actif))), (QStringList{"e1", "e3"}));
    // The fetch by shop filters too: e2 is also in B1, but is on conge.
    EXPECT_EQ(ids(await(employers.fetchByBoutique("B1", EmployerStatus::inactif))), QStringList{"e4"});
}

TEST_F(EmployerServiceTest, ShopIdsAreQueriedThirtyAtATime) {
    // Two-digit ids keep the order of the texts equal to the order of the numbers, so the chunk
    // limits are known: S00 to S29, S30 to S59, S60 to S64.
    for (int i = 0; i < 65; ++i)
        set(QStringLiteral("boutiques/S%1").arg(i, 2, 10, QLatin1Char('0')), Map{{"nom", "S"}, {"entreprise", Map{{"id", "E5"}}}});
    // One employee at each end of the first chunk, one at the start of the second and one at the
    // end of the last, where an off-by-one in the split would lose somebody.
    for (int i : {0, 29, 30, 64})
        set(QStringLiteral("employes/s%1").arg(i), employerDoc("Emp", {{"boutique", Map{{"id", QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'))}}}}));
    int before = calls(HrCall::QueryRead);
    EXPECT_EQ(ids(await(employers.fetchByEntrepriseScope("E5"))), (QStringList{"s0", "s29", "s30", "s64"}));
    EXPECT_EQ(calls(HrCall::QueryRead) - before, 3 + 3) << "two company queries, the shops, then chunks of 30, 30 and 5";

    before = calls(HrCall::QueryRead);
    EXPECT_TRUE(await(employers.fetchByEntrepriseScope("E0")).empty());
    EXPECT_EQ(calls(HrCall::QueryRead) - before, 3) << "no shop, no chunk";
}

TEST_F(EmployerServiceTest, TheShopQueryComparesTheStoredStatusAndSearchesInLowerCase) {
    set("employes/e1", employerDoc("Ali Camara", {{"status", ""}, {"boutique", Map{{"id", "B1"}}}, {"search_terme", docdb::Array{"ali"}}}));
    set("employes/e2", employerDoc("Binta", {{"status", "actif"}, {"boutique", Map{{"id", "B1"}}}, {"search_terme", docdb::Array{"bin"}}}));
    const auto run = [&](docdb::Query q) { return ids(await(q.get()).docs()); };
    // The query compares the text as stored, so e1 with its empty status is missing here, although
    // the record reads as actif and fetchByEntrepriseScope would return it.
    EXPECT_EQ(run(employers.paginate(shop(), EmployerStatus::actif)), QStringList{"e2"});
    EXPECT_EQ(run(employers.paginate(shop())), (QStringList{"e1", "e2"}));
    // The term is put in lower case before it is matched against the stored terms, so "Ali" finds
    // "ali". An empty term, as in the next line, means no search.
    EXPECT_EQ(run(employers.paginate(shop(), std::nullopt, QString("Ali"))), QStringList{"e1"});
    EXPECT_EQ(run(employers.paginate(shop(), std::nullopt, QString())), (QStringList{"e1", "e2"}));
    EXPECT_EQ(run(employers.paginate(shop(), EmployerStatus::actif, QString("Bin"))), QStringList{"e2"});
}

TEST_F(EmployerServiceTest, TheCompanyQueryFindsEmployeesByTheirShopsCompany) {
    set("employes/e1", employerDoc("Ali", {{"boutique", Map{{"id", "B1"}, {"entreprise", Map{{"id", "E1"}}}}}, {"search_terme", docdb::Array{"ali"}}}));
    set("employes/e2", employerDoc("Binta", {{"entreprise", Map{{"id", "E1"}}}, {"search_terme", docdb::Array{"bin"}}}));
    // e2 has E1 as its own company but no boutique map, so this query does not see it;
    // fetchByEntrepriseScope also covers employees found by their own company.
    EXPECT_EQ(ids(await(employers.paginateByEntreprise("E1").get()).docs()), QStringList{"e1"});
    EXPECT_EQ(ids(await(employers.paginateByEntreprise("E1", QString("ALI")).get()).docs()), QStringList{"e1"});
}

TEST_F(EmployerServiceTest, TheOwnFileFallsBackToTheAccountLinkWhenTheLinkedFileIsGone) {
    set("employes/mine", employerDoc("Awa", {{"compte_utilisateur_id", "u1"}}));
    set("employes/linked", employerDoc("Awa Linked"));
    Utilisateur u = manager();
    // Points at a file that does not exist, so the lookup has to go on to the file whose
    // compte_utilisateur_id is the user's id, u1.
    u.employerId = QStringLiteral("gone");
    session.setUser(u);
    ASSERT_TRUE(await(employers.currentForAuth()));
    EXPECT_EQ(await(employers.currentForAuth())->id, "mine");
    u.employerId = QStringLiteral("linked");
    session.setUser(u);
    // An existing linked file wins over the account link, even though "mine" still points to u1.
    EXPECT_EQ(await(employers.currentForAuth())->id, "linked");
    u.id = QStringLiteral("u2");
    u.employerId = std::nullopt;
    session.setUser(u);
    // No employee id and no file that names u2: the answer is empty, as it is with nobody signed
    // in.
    EXPECT_FALSE(await(employers.currentForAuth()));
    session.setUser(std::nullopt);
    EXPECT_FALSE(await(employers.currentForAuth()));
}

TEST_F(EmployerServiceTest, DeletingAnEmployeeLeavesItsRecordsAndTheirCopies) {
    const docdb::DocumentReference ref = await(employers.create(shop(), Map{{"nom", "Ali Camara"}, {"salaire_base", 800000}}));
    const Employer ali = *await(employers.find(ref.id()));
    set("bulletins/b1", Map{{"employer_id", ref.id()}, {"employer", ali.toJson()}});
    set("absences/a1", Map{{"employer_id", ref.id()}, {"employer", ali.toJson()}});
    // remove is not awaited either, hence the wait for the document to disappear.
    employers.remove(ali);
    waitFor([&] { return !exists(ref.path()); }, "the deletion");
    EXPECT_FALSE(await(employers.find(ref.id())));
    // The contract written along with the employee stays after the deletion.
    EXPECT_EQ(count("contrats_employes"), 1);
    EXPECT_TRUE(exists("absences/a1"));
    const Map copy = get("bulletins/b1").data().value("employer").toMap();
    // The id comes from inside the copy, since the employee's own document is gone; the payslip
    // must remain readable from its copy alone.
    const Employer fromPayslip = Employer::fromJson(copy.value("id").toString(), copy);
    EXPECT_EQ(fromPayslip.nom, "Ali Camara");
    EXPECT_EQ(fromPayslip.salaireBase, 800000);
}

TEST_F(EmployerServiceTest, EachWriteWithoutItsRightIsRefusedBeforeAnythingIsWritten) {
    const docdb::DocumentReference ref = await(employers.create(shop(), Map{{"nom", "Ali Camara"}}));
    const Employer ali = *await(employers.find(ref.id()));
    // Created while the fixture's rights were still in force, so the contract cases below have a
    // real document to aim at.
    const QString contrat = await(world.db().collection("contrats_employes").get()).docs().front().id();
    const ContratEmployerService contrats(sources());
    using A = UserAction;
    struct Case {
        const char* write;
        std::set<UserAction> held;  // every right but the one the write needs
        // Runs the write only when called, after grantOnly has set the rights for its case, and
        // gives back the text of the refusal.
        std::function<QString()> attempt;
    };
    const std::vector<Case> cases{
        {"create", {A::supprimerEmployes, A::gererContratsEmployes},
         [&] { return hrRefusal(employers.create(shop(), Map{{"nom", "Binta"}})); }},
        {"update", {A::supprimerEmployes, A::gererContratsEmployes},
         [&] { return hrRefusalOf([&] { employers.update(ali, Map{{"nom", "Binta"}}); }); }},
        // The settled right: editing employees does not delete them.
        {"delete", {A::ajouterModifierEmployes, A::gererContratsEmployes},
         [&] { return hrRefusalOf([&] { employers.remove(ali); }); }},
        {"amendment", {A::ajouterModifierEmployes, A::supprimerEmployes},
         [&] { return hrRefusal(contrats.createAvenant(Map{{"type_contrat", "CDI"}}, ali, true)); }},
        {"activation", {A::ajouterModifierEmployes, A::supprimerEmployes},
         [&] { return hrRefusal(contrats.activateWithSignedDocument(contrat, "https://files/c.pdf", ali.id)); }},
        {"removal of the signed copy", {A::ajouterModifierEmployes, A::supprimerEmployes},
         [&] { return hrRefusalOf([&] { contrats.deactivateSignedDocument(contrat); }); }},
    };
    // Whole documents are kept, so the comparison at the end would catch any changed field,
    // including a time stamp.
    const Map employeeBefore = get(ref.path()).data();
    const Map contractBefore = get("contrats_employes/" + contrat).data();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        grantOnly(c.held);
        // The right has to be checked first: a refused write that had already fetched a document
        // would raise this sum.
        const int reads = calls(HrCall::QueryRead) + calls(HrCall::DocumentRead);
        EXPECT_EQ(c.attempt(), "permission_denied");
        EXPECT_EQ(calls(HrCall::QueryRead) + calls(HrCall::DocumentRead), reads) << "refused before any read";
    }
    grantOnly({});
    EXPECT_EQ(hrRefusal(employers.create(shop(), Map{{"nom", "Binta"}})), "permission_denied");
    // Some of the attempted writes are not awaited, so they get time to land before the counts and
    // documents are compared.
    settleFor(50);
    EXPECT_EQ(count("employes"), 1);
    EXPECT_EQ(count("contrats_employes"), 1);
    EXPECT_EQ(get(ref.path()).data(), employeeBefore);
    EXPECT_EQ(get("contrats_employes/" + contrat).data(), contractBefore);
}
