// Leave requests: calendar and working days, the stored kinds and statuses, decisions that keep
// a comment they are not given, and a period ending before it starts refused.
#include "hr/conge.h"
#include "hr/conge_service.h"
#include "hr_fixture.h"

using docdb::Map;
using docdb::Value;

namespace {

// March 2026: the 6th is a Friday.
QDateTime congeDay(int d) { return QDateTime(QDate(2026, 3, d), QTime(0, 0)); }

// Dates come from congeDay() in March 2026, where the 2nd is a Monday and the 7th and 8th are a
// weekend. form() stands for what a user submits, seeded() for a request already in the store.
class CongeTest : public HrFixture {
protected:
    // Does not check the order of the days, so a test can build a reversed period and let the
    // service refuse it.
    static Map form(int from, int to) {
        return Map{{"date_debut", Value(congeDay(from))}, {"date_fin", Value(congeDay(to))}, {"type", "paye"}, {"motif", "Famille"},
                   {"nb_jours_ouvres", Conge::joursOuvres(congeDay(from), congeDay(to))}};
    }
    // Adds the employee, company and status to the form, so a request can be put in a given state
    // without passing through the service.
    static Map seeded(int from, int to, const QString& statut) {
        Map m = form(from, to);
        m.insert("employer", awa().embedded());
        m.insert("employer_id", "e1");
        m.insert("entreprise_id", "E1");
        m.insert("statut", statut);
        return m;
    }

    CongeService service{sources()};
};

}  // namespace

TEST_F(CongeTest, CalendarAndWorkingDaysCountBothEndsMondayToFriday) {
    struct Case {
        const char* name;
        int from, to;
        qint64 calendar, working;
    };
    // From Friday 6 to Monday 9 there are 4 calendar days, 6, 7, 8 and 9; dropping the weekend
    // leaves 2 working days. A lone Saturday counts 1 and 0, so zero working days is a valid
    // result.
    for (const Case& c : std::vector<Case>{{"Friday to the next Monday", 6, 9, 4, 2},
                                           {"a single Saturday", 7, 7, 1, 0},
                                           {"a whole week", 2, 8, 7, 5},
                                           {"a single Monday", 9, 9, 1, 1}}) {
        SCOPED_TRACE(c.name);
        const Conge conge = Conge::fromJson("c", seeded(c.from, c.to, "enAttente"));
        EXPECT_EQ(conge.nbJoursCalendaires(), c.calendar);
        EXPECT_EQ(Conge::joursOuvres(congeDay(c.from), congeDay(c.to)), c.working);
    }
}

// Unknown words for the kind and status fall back to defaults, but a working-day count of the
// wrong type throws.
TEST_F(CongeTest, StoredKindsAndStatusesReadTheirValuesOrTheDefaults) {
    // A known status other than the default comes first; without it, a reader that returned
    // enAttente for everything would pass.
    Map m = seeded(6, 9, "annule");
    EXPECT_EQ(Conge::fromJson("c", m).statut, StatutConge::annule);
    m.insert("statut", "perdu");
    m.insert("type", "sabbatique");
    m.remove("entreprise_id");
    const Conge c = Conge::fromJson("c", m);
    EXPECT_EQ(c.statut, StatutConge::enAttente);
    EXPECT_EQ(c.type, TypeConge::paye);
    EXPECT_EQ(c.entrepriseId, "E1") << "the copy's company";
    // The map read here has 8 keys, so toJson also writes keys the document did not have. A field
    // added to what toJson writes changes this number.
    EXPECT_EQ(c.toJson().keys().size(), 14);
    m.insert("nb_jours_ouvres", "deux");
    // Stricter than the payslip's paid-leave count, where unreadable text gives 0.
    EXPECT_THROW(Conge::fromJson("c", m), records::RecordError);
}

TEST_F(CongeTest, ARequestIsStoredPendingForItsEmployeeAndAnEndBeforeTheStartIsRefused) {
    // The clock is fixed so that the request date, stamped by the service, can be compared
    // exactly.
    world.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    // create() returns the reference at once and not a task, so the test waits for the document to
    // appear before reading it.
    const docdb::DocumentReference ref = service.create(form(6, 9), awa());
    waitFor([&] { return get(ref.path()).exists(); }, "the request");
    const Conge c = Conge::fromJson(ref.id(), stored(ref.path()));
    EXPECT_EQ(c.statut, StatutConge::enAttente);
    EXPECT_EQ(c.employerId, "e1");
    EXPECT_EQ(c.entrepriseId, "E1");
    EXPECT_EQ(c.dateDemande, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    EXPECT_EQ(c.nbJoursOuvres, 2);

    // A try block instead of EXPECT_THROW, because the error's translation key is checked too. The
    // error leaves create() directly, before any reference is returned.
    try {
        service.create(form(9, 6), awa());
        FAIL() << "saved";
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.translationKey(), "end_before_start");
    }
    // Only the start changes, to the 10th, while the request ends on the 9th. The check must
    // therefore combine the partial change with the dates the request already has.
    EXPECT_THROW(service.update(c, Map{{"date_debut", Value(congeDay(10))}}), dorvik::Error);
    EXPECT_EQ(count("conges"), 1);
}

// Three requests, two pending and one cancelled. The count of pending ones goes from 2 to 0 as the
// two are decided, and the cancelled one is never part of it.
TEST_F(CongeTest, ADecisionWithoutCommentKeepsTheStoredOne) {
    Map m = seeded(6, 9, "enAttente");
    m.insert("commentaire", "Vu avec le gérant");
    set("conges/c1", m);
    set("conges/c2", seeded(16, 20, "enAttente"));
    set("conges/c3", seeded(23, 23, "annule"));
    EXPECT_EQ(await(service.countEnAttente("E1")), 2);

    // No comment is passed. Writing an empty one in its place would erase the text stored above.
    service.approuver(Conge::fromJson("c1", stored("conges/c1")));
    waitFor([&] { return stored("conges/c1").value("statut") == Value("approuve"); }, "the approval");
    EXPECT_EQ(stored("conges/c1").value("commentaire"), Value("Vu avec le gérant"));
    EXPECT_EQ(stored("conges/c1").value("valide_par"), Value("u1"));
    EXPECT_TRUE(stored("conges/c1").value("date_decision").isTimestamp());

    // Here a comment is given, and it is stored with the decision.
    service.refuser(Conge::fromJson("c2", stored("conges/c2")), QStringLiteral("Inventaire"));
    waitFor([&] { return stored("conges/c2").value("statut") == Value("refuse"); }, "the refusal");
    EXPECT_EQ(stored("conges/c2").value("commentaire"), Value("Inventaire"));
    EXPECT_EQ(await(service.countEnAttente("E1")), 0);
    // Approved and refused requests are in the same company, so finding c3 alone shows that the
    // status filter works.
    const docdb::QuerySnapshot cancelled = await(service.paginate("E1", StatutConge::annule, std::nullopt).get());
    ASSERT_EQ(cancelled.docs().size(), 1u);
    EXPECT_EQ(cancelled.docs().front().id(), "c3");
}
