// Employment contracts: the end-date rule, the read rules, amendments with the employee's new
// terms, and the activation and removal of signed copies.
#include "employer_fixture.h"
#include "hr/contrat_employer.h"
#include "hr/contrat_employer_service.h"
#include "hr/employer.h"
#include "hr/employer_service.h"

using docdb::Map;
using docdb::Value;

// Calls the end-date rule directly, without a database. Adding months keeps the day number and
// lets an overflowing day run into the next month: 31 January 2025 plus 1 is 31 February, three
// days past the 28th, so 3 March; in 2024, with 29 days, it is 2 March. An end exists when the
// duration is above 0, the type is not exactly "CDI" and the result is a date the calendar can
// hold.
TEST(ContratEmployerRecord, TheEndDateRule) {
    // Hour and minute default to midnight, so the expected ends also check that the start's time
    // of day is dropped: 14:30 on 15 November gives midnight on 15 February.
    const auto at = [](int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); };
    struct Case {
        const char* name;
        QDateTime start;
        std::optional<qint64> months;
        std::optional<QString> type;
        std::optional<QDateTime> end;
    } cases[] = {
        {"a day past February rolls forward", at(2025, 1, 31), 1, "CDD", at(2025, 3, 3)},
        {"in a leap year", at(2024, 1, 31), 1, "CDD", at(2024, 3, 2)},
        {"into the next year, at midnight", at(2025, 11, 15, 14, 30), 3, "CTT", at(2026, 2, 15)},
        {"31 August", at(2025, 8, 31), 1, "Stage", at(2025, 10, 1)},
        {"twenty-six months", at(2025, 1, 10), 26, std::nullopt, at(2027, 3, 10)},
        {"CDI has none", at(2025, 1, 1), 12, "CDI", std::nullopt},
        {"cdi is not CDI", at(2025, 1, 1), 6, "cdi", at(2025, 7, 1)},
        {"0 months", at(2025, 1, 1), 0, "CDD", std::nullopt},
        {"negative", at(2025, 1, 1), -3, "CDD", std::nullopt},
        {"absent", at(2025, 1, 1), std::nullopt, "CDD", std::nullopt},
        {"past every calendar", at(2025, 1, 1), qint64(1) << 40, "CDD", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are optionals: a case without an end passes when the rule returns nullopt,
        // not an invalid date.
        EXPECT_EQ(ContratEmployer::computeDateFinPrevue(c.start, c.months, c.type), c.end);
    }
}

// A wrong type is treated in two ways: a salary given as text reads as absent, whereas a text in
// date_effet or a number in poste throws RecordError, as does a missing date_effet. A missing
// employer_id reads as "" and a missing actif as false.
TEST(ContratEmployerRecord, ReadRules) {
    const QDateTime effet(QDate(2025, 1, 31), QTime(9, 0));
    // duree_mois is a real number here; it is cut down to 6, not rounded to 7.
    Map m{{"date_effet", Value(effet)}, {"duree_mois", 6.9}, {"salaire_base", "2000"}, {"type_contrat", "CDD"}};
    const ContratEmployer c = ContratEmployer::fromJson("c1", m);
    EXPECT_EQ(c.dureeMois, 6);
    EXPECT_FALSE(c.salaireBase) << "a text is no number";
    EXPECT_FALSE(c.actif);
    EXPECT_EQ(c.employerId, "");
    // No end is stored yet, so it is computed: 31 January plus 6 whole months is 31 July, at
    // midnight although the contract starts at 9:00.
    EXPECT_EQ(c.dateFinEffective(), QDateTime(QDate(2025, 7, 31), QTime(0, 0)));
    m.insert("date_fin_prevue", Value(QDateTime(QDate(2025, 5, 1), QTime(0, 0))));
    EXPECT_EQ(ContratEmployer::fromJson("c1", m).dateFinEffective(), QDateTime(QDate(2025, 5, 1), QTime(0, 0)))
        << "the stored end wins";
    // The map holds five keys by now, yet fourteen come out: toJson() also writes fields that the
    // source lacked.
    EXPECT_EQ(ContratEmployer::fromJson("c1", m).toJson().size(), 14);
    EXPECT_THROW(ContratEmployer::fromJson("c1", Map{{"employer_id", "e1"}}), records::RecordError);
    EXPECT_THROW(ContratEmployer::fromJson("c1", Map{{"date_effet", "2025-01-01"}}), records::RecordError);
    EXPECT_THROW(ContratEmployer::fromJson("c1", Map{{"date_effet", Value(effet)}, {"poste", 3}}), records::RecordError);
}

namespace {

class ContratEmployerServiceTest : public EmployerFixture {
protected:
    // Both services work on the fixture's database, so a contract stored by
    // EmployerService::create is seen by ContratEmployerService.
    EmployerService employers{sources()};
    ContratEmployerService contrats{sources()};

    // Creating an employee also stores its first contract, so a test starts with one contract per
    // hire. The record is read back by its id and so carries what was stored, not what was passed
    // in.
    Employer hire(Map data = Map{{"nom", "Ali Camara"}}) {
        const docdb::DocumentReference ref = await(employers.create(shop(), std::move(data)));
        return *await(employers.find(ref.id()));
    }
    // The query has no filter and no order, so the answer is certain only while a single contract
    // is stored. Call it after one hire and before any amendment; front() needs at least one
    // document.
    QString firstContract() { return await(world.db().collection("contrats_employes").get()).docs().front().id(); }
    Map contract(const QString& id) { return get("contrats_employes/" + id).data(); }
};

}  // namespace

// The terms of the employee file reach the contract under other names: date_engagement becomes
// date_effet and duree_contrat becomes duree_mois. The duration goes in as the text "3" and comes
// out as the number 3.
TEST_F(ContratEmployerServiceTest, TheFirstContractIsDrawnFromTheFile) {
    const QDateTime hired(QDate(2025, 1, 31), QTime(0, 0));
    const Employer ali = hire(Map{{"nom", "Ali Camara"}, {"date_engagement", Value(hired)}, {"type_contrat", "CTT"},
                                  {"duree_contrat", "3"}, {"poste", "Vendeur"}, {"temps_travail", "Temps plein"}});
    const Map c = contract(firstContract());
    EXPECT_EQ(c.value("date_effet").toDateTime(), hired);
    EXPECT_EQ(c.value("type_contrat"), Value("CTT"));
    EXPECT_EQ(c.value("duree_mois"), Value(3));
    EXPECT_EQ(c.value("poste"), Value("Vendeur"));
    EXPECT_EQ(c.value("temps_travail"), Value("Temps plein"));
    EXPECT_TRUE(c.value("motif").isNull());
    EXPECT_TRUE(c.value("cree_par").isNull());
    // 31 January plus 3 months is 31 April, which rolls forward to 1 May.
    EXPECT_EQ(c.value("date_fin_prevue").toDateTime(), QDateTime(QDate(2025, 5, 1), QTime(0, 0)));
    EXPECT_EQ(c.value("date_fin"), c.value("date_fin_prevue"));
    EXPECT_EQ(ContratEmployer::fromJson("c", c).employerId, ali.id);
}

// createAvenant() overrides the caller's actif, since a contract becomes active with its signed
// copy. CDI leaves both end keys out of the document in spite of the 12 months, and a missing
// date_effet is filled from the clock.
TEST_F(ContratEmployerServiceTest, AnAmendmentIsStoredPendingAndCdiHasNoEnd) {
    const Employer ali = hire();
    const docdb::DocumentReference ref = await(contrats.createAvenant(
        Map{{"type_contrat", "CDI"}, {"duree_mois", 12}, {"actif", true}, {"motif", "Titularisation"}, {"cree_par", "u1"}}, ali, false));
    const Map c = contract(ref.id());
    EXPECT_EQ(c.value("actif"), Value(false));
    EXPECT_FALSE(c.contains("date_fin_prevue"));
    EXPECT_FALSE(c.contains("date_fin"));
    EXPECT_EQ(c.value("date_effet").toDateTime(), world.clock.now());
    EXPECT_EQ(c.value("cree_par"), Value("u1"));
    EXPECT_EQ(c.value("entreprise_id"), Value("E1"));
    // Without the apply flag the file keeps its terms.
    EXPECT_FALSE(get("employes/" + ali.id).data().contains("updated_at"));
    // A contract the contracts page could not read is refused before anything is written.
    EXPECT_THROW(await(contrats.createAvenant(Map{{"date_effet", "demain"}}, ali, false)), records::RecordError);
    // One contract from the hire and one from the accepted amendment.
    EXPECT_EQ(count("contrats_employes"), 2);
}

// With the flag set, the terms of the amendment also go into the employee file. A term given as
// null, like poste here, counts as not named and leaves the file's value alone.
TEST_F(ContratEmployerServiceTest, TheApplyFlagWritesExactlyTheNamedTermsInTheAmendmentsBatch) {
    const Employer ali = hire(Map{{"nom", "Ali Camara"}, {"poste", "Vendeur"}, {"salaire_base", 800000}});
    const Map before = get("employes/" + ali.id).data();
    // The hire has committed as well, so the amendment's own commits are counted as a difference
    // from this point.
    const int commits = calls(HrCall::Commit);
    await(contrats.createAvenant(Map{{"type_contrat", "CDI"}, {"salaire_base", 950000}, {"poste", Value()}}, ali, true));
    EXPECT_EQ(calls(HrCall::Commit) - commits, 1);
    const Map after = get("employes/" + ali.id).data();
    QStringList changed;
    // The comparison runs both ways: this loop finds added and altered keys, the next one finds
    // removed keys. The contains() test lets an added key count even when its value is null.
    for (const QString& key : after.keys())
        if (!before.contains(key) || !(before.value(key) == after.value(key))) changed << key;
    for (const QString& key : before.keys())
        if (!after.contains(key)) changed << key;
    changed.sort();
    EXPECT_EQ(changed, (QStringList{"salaire_base", "type_contrat", "updated_at"}));
    EXPECT_EQ(after.value("salaire_base"), Value(950000));
    EXPECT_EQ(after.value("poste"), Value("Vendeur"));

    // A real duration reaches the file whole, so that the file stays readable.
    await(contrats.createAvenant(Map{{"duree_mois", 6.9}}, ali, true));
    // The contract's duree_mois is the file's duree_contrat; 6.9 is cut to 6 on the way.
    EXPECT_EQ(get("employes/" + ali.id).data().value("duree_contrat"), Value(6));

    // A refused batch writes neither.
    world.faulty->failWith(HrCall::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    EXPECT_THROW(await(contrats.createAvenant(Map{{"salaire_base", 1}}, ali, true)), std::exception);
    EXPECT_EQ(get("employes/" + ali.id).data().value("salaire_base"), Value(950000));
    // One contract from the hire and two from the accepted amendments.
    EXPECT_EQ(count("contrats_employes"), 3);
}

TEST_F(ContratEmployerServiceTest, ActivationLeavesOneActiveContractAndRemovalNone) {
    const Employer ali = hire();
    const QString first = firstContract();
    await(contrats.activateWithSignedDocument(first, "https://files/1.pdf", ali.id));
    EXPECT_EQ(contract(first).value("actif"), Value(true));
    // Kept in order to show that activating the next contract leaves this date as it was.
    const Value firstSigned = contract(first).value("signed_at");
    EXPECT_TRUE(firstSigned.isTimestamp());

    const QString second = await(contrats.createAvenant(Map{{"motif", "Promotion"}}, ali, false)).id();
    // Without this step both signings would fall on the same clock time, and a signed_at rewritten
    // on the first contract would look unchanged.
    world.clock.advance(60 * 1000);
    await(contrats.activateWithSignedDocument(second, "https://files/2.pdf", ali.id));
    EXPECT_EQ(contract(first).value("actif"), Value(false));
    EXPECT_EQ(contract(first).value("document_url"), Value("https://files/1.pdf")) << "superseded, it keeps its copy";
    EXPECT_EQ(contract(first).value("signed_at"), firstSigned);
    EXPECT_EQ(contract(second).value("actif"), Value(true));
    EXPECT_EQ(contract(second).value("document_url"), Value("https://files/2.pdf"));

    // The active one again: a new copy and date, nothing else.
    const Map firstBefore = contract(first);
    const Value secondSigned = contract(second).value("signed_at");
    // The clock has to move again, or the renewed signed_at would equal the earlier one.
    world.clock.advance(60 * 1000);
    await(contrats.activateWithSignedDocument(second, "https://files/2b.pdf", ali.id));
    EXPECT_EQ(contract(second).value("actif"), Value(true));
    EXPECT_EQ(contract(second).value("document_url"), Value("https://files/2b.pdf"));
    EXPECT_NE(contract(second).value("signed_at"), secondSigned);
    EXPECT_EQ(contract(first), firstBefore);

    // The call returns before its write has landed, hence the polling. The checks after it count
    // on actif, document_url and signed_at changing in one write.
    contrats.deactivateSignedDocument(second);
    waitFor([&] { return contract(second).value("actif") == Value(false); }, "the removal");
    EXPECT_FALSE(contract(second).contains("document_url"));
    EXPECT_FALSE(contract(second).contains("signed_at"));
    EXPECT_EQ(contract(first).value("actif"), Value(false)) << "no earlier contract comes back";
    const auto active = await(world.db()
                                  .collection("contrats_employes")
                                  .where("employer_id", docdb::Filter::Op::Eq, ali.id)
                                  .where("actif", docdb::Filter::Op::Eq, true)
                                  .get());
    EXPECT_TRUE(active.empty());
}

// The hires start in 2024 and 2025, and the amendment, given no date, takes the clock's time. The
// expected order is therefore the amendment, Binta's contract, then Ali's first one.
TEST_F(ContratEmployerServiceTest, TheContractsOfAnEnterpriseNewestFirst) {
    const Employer ali = hire(Map{{"nom", "Ali"}, {"date_engagement", Value(QDateTime(QDate(2024, 1, 1), QTime(0, 0)))}});
    const Employer binta = hire(Map{{"nom", "Binta"}, {"date_engagement", Value(QDateTime(QDate(2025, 1, 1), QTime(0, 0)))}});
    const QString avenant = await(contrats.createAvenant(Map{}, ali, false)).id();
    QStringList employees;
    const docdb::QuerySnapshot all = await(contrats.paginate("E1").get());
    for (const auto& d : all.docs()) employees << d.data().value("employer_id").toString();
    EXPECT_EQ(employees, (QStringList{ali.id, binta.id, ali.id}));
    const auto alis = await(contrats.paginate("E1", ali.id).get()).docs();
    // Stops the test here on a wrong count, because front() on an empty list is undefined.
    ASSERT_EQ(alis.size(), 2u);
    EXPECT_EQ(alis.front().id(), avenant);
    EXPECT_TRUE(await(contrats.paginate("E9").get()).empty());
}
