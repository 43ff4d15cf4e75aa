// Absences: their days, a period that ends before it starts refused, the pending count on the
// stored status and decisions that replace each other.
#include "hr/absence.h"
#include "hr/absence_service.h"
#include "hr_fixture.h"

using docdb::Map;
using docdb::Value;

namespace {

// Midnight of a day in March 2026, so two dates in these tests differ only by whole days.
QDateTime absenceDay(int d) { return QDateTime(QDate(2026, 3, d), QTime(0, 0)); }

class AbsenceTest : public HrFixture {
protected:
    // The form's fields for Awa.
    static Map form(int from, int to, const QString& type = QStringLiteral("maladie")) {
        // Carries the employee's embedded copy but neither employer_id nor entreprise_id, which
        // the service has to work out from that copy.
        return Map{{"employer", awa().embedded()}, {"date_debut", Value(absenceDay(from))}, {"date_fin", Value(absenceDay(to))},
                   {"type", type}, {"justification", "Certificat"}};
    }
    // As stored by the record's creation, without its status.
    static Map seeded(int from, int to) {
        // These records are put in the store without going through the service, so the ids it
        // would add are set by hand.
        Map m = form(from, to);
        m.insert("employer_id", "e1");
        m.insert("entreprise_id", "E1");
        return m;
    }
    // Keeps the order of the query, so comparing the list checks the sorting as well as the
    // content.
    static QStringList ids(const docdb::QuerySnapshot& snap) {
        QStringList out;
        for (const docdb::DocumentSnapshot& d : snap.docs()) out << d.id();
        return out;
    }

    AbsenceService service{sources()};
};

}  // namespace

TEST_F(AbsenceTest, AnAbsenceIsStoredWithItsEmployeeCompanyAndPendingStatusAndCountsItsDays) {
    const docdb::DocumentReference ref = service.create(form(3, 5));
    // The creation hands back its reference without being awaited, so the record has to be waited
    // for before it is read.
    waitFor([&] { return get(ref.path()).exists(); }, "the absence");
    const Map m = stored(ref.path());
    EXPECT_EQ(m.value("employer_id"), Value("e1"));
    EXPECT_EQ(m.value("entreprise_id"), Value("E1"));
    EXPECT_EQ(m.value("status"), Value("en_attente"));
    EXPECT_TRUE(m.value("created_at").isTimestamp());
    const Absence a = Absence::fromJson(ref.id(), m);
    // Both ends count: 3 to 5 March is three days, and an absence that starts and ends on the 4th
    // is one.
    EXPECT_EQ(a.nombreJours(), 3);
    EXPECT_EQ(a.type, TypeAbsence::maladie);
    EXPECT_EQ(a.toJson().value("entreprise_id"), Value("E1"));
    EXPECT_EQ(Absence::fromJson("one", form(4, 4)).nombreJours(), 1);

    // The company of a copy that only its shop carries; none without either.
    Map shopOnly = form(3, 5);
    Map employee = awa().embedded();
    employee.remove("entreprise");
    shopOnly.insert("employer", employee);
    const auto shopRef = service.create(shopOnly);
    // A shop with nothing but an id removes the last source of the company. The absence is still
    // created, with a null entreprise_id.
    employee.insert("boutique", Map{{"id", "B1"}});
    Map neither = form(3, 5);
    neither.insert("employer", employee);
    const auto noneRef = service.create(neither);
    waitFor([&] { return get(noneRef.path()).exists() && get(shopRef.path()).exists(); }, "both absences");
    EXPECT_EQ(stored(shopRef.path()).value("entreprise_id"), Value("E1"));
    EXPECT_TRUE(stored(noneRef.path()).value("entreprise_id").isNull());
}

TEST_F(AbsenceTest, AnEndBeforeTheStartIsRefusedAndNothingWritten) {
    // Caught by hand because the error's key and code are checked too, which EXPECT_THROW cannot
    // do. The refusal comes from the call itself, with nothing to await.
    try {
        service.create(form(5, 4));
        FAIL() << "saved";
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.translationKey(), "end_before_start");
        EXPECT_EQ(e.code(), "invalid-argument");
    }
    // Nor a form an absence cannot be read back from.
    EXPECT_THROW(service.create(form(3, 5, "vacances")), records::RecordError);
    Map noEmployee = form(3, 5);
    noEmployee.remove("employer");
    EXPECT_THROW(service.create(noEmployee), records::RecordError);
    EXPECT_EQ(count("absences"), 0);

    set("absences/a1", seeded(3, 5));
    const Absence a = Absence::fromJson("a1", stored("absences/a1"));
    // The change holds only the new end, so it has to be compared with the start the absence
    // already has: 2 March falls before 3 March. The same kind of change to 6 March passes.
    EXPECT_THROW(await(service.update(a, Map{{"date_fin", Value(absenceDay(2))}})), dorvik::Error);
    EXPECT_EQ(stored("absences/a1").value("date_fin"), Value(absenceDay(5)));
    await(service.update(a, Map{{"date_fin", Value(absenceDay(6))}, {"commentaire", "Prolongée"}}));
    EXPECT_EQ(stored("absences/a1").value("date_fin"), Value(absenceDay(6)));
}

TEST_F(AbsenceTest, ADocumentWithoutStatusReadsPendingButIsNotCounted) {
    const Map unset = seeded(3, 5);
    set("absences/unset", unset);
    Map pending = seeded(6, 6);
    pending.insert("status", "en_attente");
    set("absences/pending", pending);
    Map elsewhere = seeded(7, 7);
    elsewhere.insert("status", "en_attente");
    elsewhere.insert("entreprise_id", "E2");
    set("absences/elsewhere", elsewhere);
    // Reading fills in the missing status, but the count and the filtered list look at the stored
    // field. Of the three records only "pending" qualifies: "unset" has no status to match and
    // "elsewhere" belongs to E2.
    EXPECT_EQ(Absence::fromJson("unset", unset).status, "en_attente");
    EXPECT_EQ(await(service.countEnAttente("E1")), 1);
    EXPECT_EQ(ids(await(service.paginateByEntreprise("E1", QStringLiteral("en_attente"), TypeAbsence::maladie).get())),
              QStringList{"pending"});
    // The list of one employee filters on neither status nor company, so all three records are in
    // it.
    EXPECT_EQ(ids(await(service.paginate("e1").get())), (QStringList{"elsewhere", "pending", "unset"}));
}

TEST_F(AbsenceTest, ALaterDecisionReplacesTheEarlierOneWithItsAuthor) {
    set("absences/a1", seeded(3, 5));
    // Read once and used for both decisions, so the approval works from a copy that still says
    // pending after the refusal was stored.
    const Absence a = Absence::fromJson("a1", stored("absences/a1"));
    world.clock.setNow(QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
    await(service.refuser(a));
    EXPECT_EQ(stored("absences/a1").value("status"), Value("refuse"));
    Utilisateur director = manager();
    director.id = "u2";
    // Another user decides the second time, and a day later, so an author or date left over from
    // the refusal would be noticed.
    session.setUser(director);
    world.clock.setNow(QDateTime(QDate(2026, 3, 7), QTime(9, 0)));
    await(service.approuver(a));
    const Map m = stored("absences/a1");
    EXPECT_EQ(m.value("status"), Value("approuve"));
    EXPECT_EQ(m.value("valide_par"), Value("u2"));
    EXPECT_EQ(m.value("date_decision"), Value(QDateTime(QDate(2026, 3, 7), QTime(9, 0))));
    EXPECT_EQ(m.value("justification"), Value("Certificat")) << "nothing else changes";
}
