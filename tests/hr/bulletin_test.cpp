// Payslips: the lenient reading rules, the stored totals, the queries, and validation and
// deletion with their bonuses in one batch.
#include "employer_fixture.h"
#include "payroll_fixture.h"

#include "hr/bulletin_keys.h"

#include <cmath>
#include <limits>

using docdb::Map;
using docdb::Value;

namespace {

// Two kinds of test share this fixture: the reading tests build a payslip document in memory with
// document() and parse it with read(), while the others store documents and go through the
// service. Values read from the store are fetched again after a call, because a Bulletin is a copy
// that does not follow later writes.
class BulletinTest : public PayrollFixture {
protected:
    // The baseline is consistent with itself: one line of gain 1000 and retention 0 gives the
    // gross of 1000 and the net of 1000. A test therefore names just the keys it bends, and a
    // failure points at those.
    static Map document(std::initializer_list<std::pair<QString, Value>> changes = {}) {
        Map m{{"employe", awa().embedded()}, {"employer_id", "e1"}, {"entreprise_id", "E1"}, {"periode", "03"}, {"annee", 2025},
              {"date_bulletin", Value(day(3, 31))}, {"lignes", docdb::Array{Map{{"libelle", "Salaire de base"}, {"base", 1000},
                                                                                {"taux", 1}, {"gain", 1000}, {"retenue", 0},
                                                                                {"type", "normal"}}}},
              {"total_brut", 1000}, {"total_net", 1000}, {"total_retenues", 0}, {"statut", "brouillon"}};
        // A null value means "leave the key out", so {"annee", Value()} produces a document
        // without a year. The cast is needed because both arms of the conditional must have type
        // void. A key holding an actual null has to be inserted afterwards on the returned map.
        for (const auto& [key, value] : changes) value.isNull() ? (void)m.remove(key) : m.insert(key, value);
        return m;
    }
    // The last argument stands for the current year. It equals the baseline's own year, so the
    // fallback can be told from a real reading only when the stored value is something else, such
    // as 2024.
    static Bulletin read(const Map& m) { return Bulletin::fromJson("b", m, 2025); }
    // The map carries no "type", which lets a test see the default kind. Base and rate stay at 1
    // whatever the gain, so a gain of 1500.5 that reads back as 1500.5 was taken from its own key
    // and not from base times rate.
    static Map line(const Value& gain, const Value& retenue) {
        return Map{{"libelle", "l"}, {"base", 1}, {"taux", 1}, {"gain", gain}, {"retenue", retenue}};
    }
};

}  // namespace

// None of the values here may throw: each mistyped one falls back to a default. The wrong shapes
// that do throw are in the next test.
TEST_F(BulletinTest, StoredValuesReadByTheirLenientRules) {
    // The year: a whole number, else its text; anything else the current year.
    struct YearCase {
        const char* name;
        Value stored;
        int read;
    };
    // The real 2024.0 is the telling case: it reads as 2025, the fallback, and not as 2024, so a
    // floating-point number is neither truncated nor converted through its text.
    for (const YearCase& c : std::vector<YearCase>{{"text 2024", Value("2024"), 2024}, {"real 2024.0", Value(2024.0), 2025},
                                                   {"letters", Value("deux"), 2025}, {"absent", Value(), 2025}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(document({{"annee", c.stored}})).annee, c.read);
    }
    // Paid-leave days the same, 0 by default.
    struct CountCase {
        const char* name;
        Value stored;
        qint64 read;
    };
    // The real 3.0 gives 0 while the text "3" gives 3: a count stored as a floating-point number
    // is lost, not rounded.
    for (const CountCase& c : std::vector<CountCase>{{"text 3", Value("3"), 3}, {"real 3.0", Value(3.0), 0},
                                                     {"letters", Value("x"), 0}, {"absent", Value(), 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(document({{"conges_payes", c.stored}})).congesPayes, c.read);
    }
    // Amounts: a finite number, else its text as a decimal number, else 0.
    struct AmountCase {
        const char* name;
        Value stored;
        double read;
    };
    for (const AmountCase& c : std::vector<AmountCase>{{"text 1500.5", Value("1500.5"), 1500.5},
                                                       {"letters", Value("mille"), 0},
                                                       {"infinite", Value(std::numeric_limits<double>::infinity()), 0},
                                                       {"text inf", Value("inf"), 0},
                                                       {"none", Value(), 0}}) {
        SCOPED_TRACE(c.name);
        const Bulletin b = read(document({{"lignes", docdb::Array{line(c.stored, 0)}}}));
        // A fatal check, because the next lines index the first element and would read past the
        // end of an empty list.
        ASSERT_EQ(b.lignes.size(), 1u);
        EXPECT_EQ(b.lignes[0].gain, c.read);
        EXPECT_EQ(b.lignes[0].type, "normal") << "a line without a kind";
    }
    // A year-to-date value: none only when absent.
    EXPECT_FALSE(read(document()).ytdNet);
    // A stored 0 must stay distinct from no value, so the field is an optional and the test
    // compares with 0.0 instead of testing for truth.
    EXPECT_EQ(read(document({{"ytd_net", Value(0)}})).ytdNet, 0.0);
    // Unreadable text counts as present: it becomes 0, not none.
    EXPECT_EQ(read(document({{"ytd_net", Value("n/a")}})).ytdNet, 0.0);
    EXPECT_EQ(read(document({{"ytd_net", Value("400.25")}})).ytdNet, 400.25);
    // Month and status by default, the employee's id from the copy without "employer_id".
    const Bulletin bare = read(document({{"periode", Value()}, {"statut", Value()}, {"employer_id", Value()}}));
    EXPECT_EQ(bare.periode, "01");
    EXPECT_EQ(bare.statut, "brouillon");
    EXPECT_EQ(bare.employe.id, "e1");
    // A numeric month becomes its plain text, without padding. "3" is not "03", and the period
    // lookup compares the text exactly, as the existsForPeriod checks below show.
    EXPECT_EQ(read(document({{"periode", Value(3)}})).periode, "3");
    EXPECT_FALSE(read(document({{"heures_estimees", Value("true")}})).heuresEstimees) << "only the boolean true";
}

// The counterpart of the lenient rules: a wrong type for a date, an optional text, a list or an
// embedded map rejects the whole document with a RecordError instead of giving a default.
TEST_F(BulletinTest, ADocumentOfTheWrongShapeCannotBeRead) {
    struct Case {
        const char* name;
        QString key;
        Value stored;
    };
    // A date written as text is refused even when it is well formed, and a list is refused as soon
    // as one element is not a map.
    for (const Case& c : std::vector<Case>{{"no payslip date", "date_bulletin", Value()},
                                           {"a text payslip date", "date_bulletin", Value("2025-03-31")},
                                           {"a text month start", "periode_debut", Value("2025-03-01")},
                                           {"a numeric comment", "commentaire", Value(12)},
                                           {"lines not a list", "lignes", Value("aucune")},
                                           {"a line not a map", "lignes", Value(docdb::Array{Value(1)})},
                                           {"absences not a list", "absences", Value(Map{})},
                                           {"an employee not a map", "employe", Value("Awa")}}) {
        SCOPED_TRACE(c.name);
        Map m = document();
        // Inserted directly and not through document(), so the first case keeps a "date_bulletin"
        // key that holds null instead of losing the key.
        m.insert(c.key, c.stored);
        EXPECT_THROW(read(m), records::RecordError);
    }
}

// Sets a few optional fields, writes the payslip, reads the result and writes it again. The two
// maps must be equal, so a field that toJson writes but fromJson forgets shows up as a difference
// unless its value is the default.
TEST_F(BulletinTest, AStoredPayslipReadsBackAsItWasWritten) {
    Bulletin b = read(document());
    b.id = "b";
    b.numeroBulletin = "202503-e1";
    b.ytdNet = 2500.5;
    b.periodeDebut = day(3, 1);
    // An absence uses its own keys, "employer" and "status", where the payslip has "employe" and
    // "statut"; the two spellings are not interchangeable.
    Absence a = Absence::fromJson("a1", Map{{"employer", awa().embedded()}, {"date_debut", Value(day(3, 10))},
                                            {"date_fin", Value(day(3, 12))}, {"type", "maladie"}, {"status", "approuve"}});
    b.absences.push_back(a);
    const Map m = b.toJson();
    // The order matters: a map sorted by key would put "annee" before "employe", so this pins the
    // order in which toJson writes its fields.
    EXPECT_EQ(m.keys().mid(0, 4), (QStringList{"employe", "employer_id", "entreprise_id", "periode"}));
    EXPECT_FALSE(m.contains("ytd_brut")) << "only the values it has";
    EXPECT_FALSE(m.contains("valide_par"));
    // An unset flag is written as false, unlike the optional values above, which are left out.
    EXPECT_EQ(m.value("heures_estimees"), Value(false));
    const Bulletin again = Bulletin::fromJson("b", m, 2025);
    EXPECT_EQ(again.toJson(), m);
    ASSERT_EQ(again.absences.size(), 1u);
    EXPECT_EQ(again.absences[0].id, "a1") << "an embedded absence keeps its id";
}

// The totals and owner ids in the caller's map are deliberately wrong, to show that create()
// derives them from the lines and the embedded employee and overwrites what it was given.
TEST_F(BulletinTest, CreationStoresTheLinesTotalsAndTheEmployeesCompany) {
    // Gains of 100 + 50 + 0 make a gross of 150, retentions of 0 + 0 + 30 make 30, and the net is
    // 150 - 30 = 120. The 9s inserted below must not survive.
    Map m = document({{"lignes", docdb::Array{line(100, 0), line(50, 0), line(0, 30)}}});
    m.insert("total_brut", 9);
    m.insert("total_net", 9);
    m.insert("total_retenues", 9);
    m.insert("employer_id", "someone");
    m.insert("entreprise_id", "E9");
    const Bulletin b = await(bulletins.create(m));
    // The id is built from employee, year and month, not generated, so employee e1 in March 2025
    // has one predictable document path.
    EXPECT_EQ(b.id, "e1_2025_03");
    // The qualifier is required: the variable being declared has the same name as the helper and
    // already hides it inside its own initializer.
    const Map stored = this->stored("bulletins/e1_2025_03");
    EXPECT_EQ(stored.value("total_brut"), Value(150.0));
    EXPECT_EQ(stored.value("total_retenues"), Value(30.0));
    EXPECT_EQ(stored.value("total_net"), Value(120.0));
    EXPECT_EQ(stored.value("employer_id"), Value("e1"));
    EXPECT_EQ(stored.value("entreprise_id"), Value("E1"));
    EXPECT_EQ(stored.value("statut"), Value("brouillon"));
    EXPECT_TRUE(stored.value("created_at").isTimestamp());

    // A copy without any company stores null, and no company's list shows it.
    Map orphan = awa("e2").embedded();
    // With the company gone, a shop with an id is put in its place, to prove that a shop is not
    // taken for the company.
    orphan.remove("entreprise");
    orphan.insert("boutique", Map{{"id", "B1"}});
    // The map still carries "entreprise_id" E1 from the baseline, yet null is stored below: the
    // embedded copy decides, even when it has nothing to offer. The employee id is taken from that
    // copy too, which gives the path e2_2025_03.
    Map other = document({{"employe", orphan}, {"employer_id", Value()}});
    await(bulletins.create(other));
    EXPECT_TRUE(this->stored("bulletins/e2_2025_03").value("entreprise_id").isNull());
    EXPECT_TRUE(this->stored("bulletins/e2_2025_03").contains("entreprise_id"));
    const auto listed = await(bulletins.paginateByEntreprise("E1").get());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.docs()[0].id(), "e1_2025_03");

    // A map without lines is refused before any write.
    Map noLines = document();
    noLines.remove("lignes");
    EXPECT_THROW(await(bulletins.create(noLines)), records::RecordError);
    // Still the two payslips created above, so the refusal left nothing behind.
    EXPECT_EQ(count("bulletins"), 2);
}

// Five payslips vary in company, year, month and type of net, so that each filter has something to
// leave out.
TEST_F(BulletinTest, TheQueriesFindTheMonthTheYearsMassAndTheCompanysList) {
    payslip("b1", "e1", "01", 1000, "brouillon");
    payslip("b2", "e1", "02", 2000, "valide");
    payslip("b3", "e2", "02", 500, "valide", Value("E2"));
    set("bulletins/b4", Map{{"employer_id", "e3"}, {"entreprise_id", "E1"}, {"annee", 2025}, {"periode", "03"}, {"total_net", "beaucoup"}});
    payslip("b5", "e1", "12", 700, "valide", Value("E1"), 2024);

    // 1000 from b1, 2000 from b2 and 0 for the text in b4 make 3000. b3 belongs to E2 and b5 to
    // 2024.
    EXPECT_DOUBLE_EQ(await(bulletins.masseSalarialeAnnee(2025, "E1")), 3000.0) << "drafts in, texts as 0, other years out";
    // The engine gives the same from its index rows, none of the year's payslips read.
    const qint64 fromRows = world.local->aggregatesFromIndexRows();
    EXPECT_DOUBLE_EQ(await(BulletinService(engineSources()).masseSalarialeAnnee(2025, "E1")), 3000.0);
    EXPECT_EQ(world.local->aggregatesFromIndexRows() - fromRows, 1);
    // Whichever company holds it.
    EXPECT_TRUE(await(bulletins.existsForPeriod(2025, "e2", "02")));
    // The month is matched as text: "2" does not find the payslip stored under "02".
    EXPECT_FALSE(await(bulletins.existsForPeriod(2025, "e2", "2")));
    EXPECT_FALSE(await(bulletins.existsForPeriod(2024, "e2", "02")));

    // Keeps the snapshot's order, so the comparisons below check the sorting as well as the
    // selection.
    const auto ids = [](const docdb::QuerySnapshot& s) {
        QStringList out;
        for (const auto& d : s.docs()) out << d.id();
        return out;
    };
    // Null strings mean no filter on employee or month. The latest month comes first: 03, 02, 01.
    EXPECT_EQ(ids(await(bulletins.paginateByEntreprise("E1", 2025, QString(), QString()).get())), (QStringList{"b4", "b2", "b1"}));
    // Without a year filter, the year ranks before the month. b5 is from December 2024 and comes
    // last; sorting by month alone would put its "12" first.
    EXPECT_EQ(ids(await(bulletins.paginateByEntreprise("E1", std::nullopt, "e1").get())), (QStringList{"b2", "b1", "b5"}));
    EXPECT_EQ(ids(await(bulletins.paginateByEntreprise("E1", 2025, "e1", "01").get())), QStringList{"b1"});
    // By employee alone, with neither company nor year: b1, b2 and b5.
    EXPECT_EQ(ids(await(bulletins.paginate("e1").get())).size(), 3);
}

// Follows one payslip through a refusal, a failed commit, a success and a late second attempt. p1
// is linked to it and p2 to another payslip, so p2 shows that bonuses are chosen by "bulletin_id"
// and not by employee and month, which are the same for both.
TEST_F(BulletinTest, ValidationPaysItsBonusesInOneBatchOnceAndIsLogged) {
    payslip("b1", "e1", "03", 1000, "brouillon");
    set("primes/p1", Map{{"employer", awa().embedded()}, {"employer_id", "e1"}, {"entreprise_id", "E1"}, {"montant", 10000},
                         {"statut", "integree"}, {"bulletin_id", "b1"}, {"periode", "03"}, {"annee", 2025}});
    set("primes/p2", Map{{"employer", awa().embedded()}, {"employer_id", "e1"}, {"entreprise_id", "E1"}, {"montant", 5000},
                         {"statut", "integree"}, {"bulletin_id", "other"}, {"periode", "03"}, {"annee", 2025}});

    // Without the right, or with a refused commit, nothing changes.
    grantOnly({UserAction::gererBulletins});
    EXPECT_EQ(hrRefusal(bulletins.changerStatut(payslipAt("b1"))), "permission_denied");
    grantOnly({UserAction::validerBulletins});
    // The right is now granted, so this failure comes from the commit. It does not last: the same
    // call succeeds below without the fault being cleared.
    world.faulty->failWith(HrCall::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"), false, 1);
    EXPECT_ANY_THROW(await(bulletins.changerStatut(payslipAt("b1"))));
    EXPECT_EQ(payslipAt("b1").statut, "brouillon");
    // Payslip and bonus are checked together because a half-applied change, a paid bonus on a
    // draft payslip, is what the single batch rules out.
    EXPECT_EQ(statutOf("p1"), "integree");

    EXPECT_TRUE(await(bulletins.changerStatut(payslipAt("b1"))));
    const Bulletin b = payslipAt("b1");
    EXPECT_EQ(b.statut, "valide");
    EXPECT_EQ(b.validePar, QString("u1"));
    EXPECT_TRUE(b.dateValidation);
    EXPECT_EQ(statutOf("p1"), "payee");
    EXPECT_EQ(statutOf("p2"), "integree") << "another payslip's bonus";
    // Polled because the audit entry may be written after changerStatut() has finished.
    waitFor([&] { return count("rh_audit_events") == 1; }, "the trail's entry");
    const auto trail = await(world.db().collection("rh_audit_events").get());
    EXPECT_EQ(trail.docs()[0].data().value("target_id"), Value("b1"));

    // A second validator, from a copy read before the first: the first stays.
    Utilisateur other = manager();
    other.id = "u2";
    session.setUser(other);
    // The copy claims to be a draft although the stored payslip is validated. The service has to
    // decide on the stored status; trusting the copy would replace u1 and the validation date with
    // the second user's.
    Bulletin stale = b;
    stale.statut = "brouillon";
    // Being late is not an error: the call returns false and does not throw.
    EXPECT_FALSE(await(bulletins.changerStatut(stale)));
    EXPECT_EQ(payslipAt("b1").validePar, QString("u1"));
    EXPECT_EQ(payslipAt("b1").dateValidation, b.dateValidation);
    // Payroll moves no money.
    for (const char* c : {"caisses", "depenses", "commandes"}) EXPECT_EQ(count(c), 0) << c;
}

TEST_F(BulletinTest, ChangesAndDeletionNeedTheirRightsAndADeletedDraftReturnsItsBonuses) {
    payslip("draft", "e1", "03", 1000, "brouillon");
    payslip("paid", "e2", "03", 1000, "valide");
    // Stores a bonus tied to a payslip through "bulletin_id", the key that validation and deletion
    // follow to find the bonuses concerned.
    const auto linked = [&](const QString& id, const QString& statut, const QString& bulletin, const QString& employer) {
        set("primes/" + id, Map{{"employer", awa(employer).embedded()}, {"employer_id", employer}, {"entreprise_id", "E1"},
                                {"montant", 1000}, {"statut", statut}, {"bulletin_id", bulletin}, {"periode", "03"}, {"annee", 2025}});
    };
    linked("p1", "integree", "draft", "e1");
    linked("p2", "payee", "paid", "e2");

    // Other changes are a payroll manager's, the validation's keys a validator's as well.
    grantOnly({UserAction::gererBulletins});
    await(bulletins.update(payslipAt("draft"), Map{{"commentaire", "Avance déduite"}}));
    EXPECT_EQ(payslipAt("draft").commentaire, QString("Avance déduite"));
    // The right that allowed the comment is not enough for "statut". Otherwise a plain update
    // could validate a payslip without going through changerStatut().
    EXPECT_EQ(hrRefusal(bulletins.update(payslipAt("draft"), Map{{"statut", "valide"}})), "permission_denied");
    EXPECT_EQ(payslipAt("draft").statut, "brouillon");

    // The rights do not include one another: a validator without the manager's right cannot
    // delete, even a draft.
    grantOnly({UserAction::validerBulletins});
    EXPECT_EQ(hrRefusal(bulletins.remove(payslipAt("draft"))), "permission_denied");
    EXPECT_TRUE(get("bulletins/draft").exists());

    grantOnly({UserAction::gererBulletins});
    await(bulletins.remove(payslipAt("draft")));
    EXPECT_FALSE(get("bulletins/draft").exists());
    // The bonus steps back from "integree" to "validee" and loses its link, so it does not name a
    // payslip that no longer exists.
    EXPECT_EQ(statutOf("p1"), "validee");
    EXPECT_FALSE(stored("primes/p1").contains("bulletin_id"));

    // A validated payslip is settled: it stays, its bonuses paid.
    EXPECT_EQ(hrRefusal(bulletins.remove(payslipAt("paid"))), "payslip_validated_not_deleted");
    EXPECT_EQ(payslipAt("paid").statut, "valide");
    EXPECT_EQ(statutOf("p2"), "payee");
    EXPECT_EQ(stored("primes/p2").value("bulletin_id"), Value("paid"));
}

// Reverses a validation: the payslip becomes a draft again, its paid bonuses go back to
// "integree", and both can then be validated once more.
TEST_F(BulletinTest, OnlyTheOwnerSendsAValidatedPayslipBackToDraftWithAReason) {
    payslip("paid", "e2", "03", 1000, "valide");
    set("primes/p2", Map{{"employer", awa("e2").embedded()}, {"employer_id", "e2"}, {"entreprise_id", "E1"}, {"montant", 1000},
                         {"statut", "payee"}, {"bulletin_id", "paid"}, {"periode", "03"}, {"annee", 2025}});
    // Adds the validation's traces to the seeded payslip, so that finding them absent after the
    // return proves they were removed.
    await(world.db().doc("bulletins/paid").update(Map{{"valide_par", "u1"}, {"date_validation", Value(day(4, 1))}}));

    struct Case {
        const char* what;
        bool owner;
        QString motif;
        QString refusal;
    };
    // Each case breaks one condition only: the manager gives a proper reason, and the owner gives
    // one made of spaces, which counts as empty.
    for (const Case& c : {Case{"a manager, even with every right", false, "Erreur d'heures", "permission_denied"},
                          Case{"the owner without a reason", true, "  ", "payslip_draft_reason_required"}}) {
        Utilisateur u = manager();
        // An empty code is what makes this user the owner; the rest stays as manager() built it.
        if (c.owner) u.code.clear();
        session.setUser(u);
        EXPECT_EQ(hrRefusal(bulletins.revenirEnBrouillon(payslipAt("paid"), c.motif)), c.refusal) << c.what;
        EXPECT_EQ(payslipAt("paid").statut, "valide") << c.what;
    }

    Utilisateur owner = manager();
    owner.code.clear();
    session.setUser(owner);
    // The surrounding spaces are there to be trimmed: the stored reason is checked without them.
    EXPECT_TRUE(await(bulletins.revenirEnBrouillon(payslipAt("paid"), " Erreur d'heures ")));
    const Map back = stored("bulletins/paid");
    EXPECT_EQ(back.value("statut"), Value("brouillon"));
    EXPECT_EQ(back.value("motif_retour_brouillon"), Value("Erreur d'heures"));
    EXPECT_EQ(back.value("retour_brouillon_par"), Value("u1"));
    EXPECT_TRUE(back.contains("date_retour_brouillon"));
    EXPECT_FALSE(back.contains("valide_par"));
    EXPECT_FALSE(back.contains("date_validation"));
    // The bonus leaves "payee" but stays linked to the payslip, which is how the second validation
    // below finds it again.
    EXPECT_EQ(statutOf("p2"), "integree");
    // Once a draft, it goes back no further; validating again pays its bonuses again.
    EXPECT_FALSE(await(bulletins.revenirEnBrouillon(payslipAt("paid"), "encore")));
    EXPECT_TRUE(await(bulletins.changerStatut(payslipAt("paid"))));
    EXPECT_EQ(statutOf("p2"), "payee");
}
