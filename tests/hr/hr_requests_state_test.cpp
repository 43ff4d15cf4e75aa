// The absences, leave and bonuses pages and their forms without widgets: the filters' queries,
// who decides and records, the decisions, the forms' checks and what they store.
#include "employer_fixture.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/money_field.h"
#include "foundation/query_list_model.h"
#include "hr/absence_form_state.h"
#include "hr/absence_keys.h"
#include "hr/absences_page_state.h"
#include "hr/conge_form_state.h"
#include "hr/conges_page_state.h"
#include "hr/prime_form_state.h"
#include "hr/primes_page_state.h"
#include "platform/key_value_store.h"

using docdb::Map;
using docdb::Value;

namespace {

// Shared by the three request pages and their forms. The helpers store records through the real
// services, so they need the matching rights and must run before a test narrows these.
class HrRequestsStateTest : public EmployerFixture {
protected:
    // The bonus page and form take their default year and month from this clock, which is why the
    // tests below expect 2026 and "03".
    HrRequestsStateTest() { world.clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0))); }

    HrRequestPageSources pageSources() { return HrRequestPageSources{sources(), TestWorld::kv()}; }
    // Has the same id and data as the awa() copy, so records made through a form and through the
    // helpers belong to one employee.
    static Employer awaEmployer() { return Employer::fromJson("e1", awa().data); }
    static Value day(int y, int m, int d) { return Value(QDateTime(QDate(y, m, d), QTime(0, 0))); }

    // Waits until the list holds n rows and has settled.
    static void rows(const HrRequestPageState& s, int n, const char* what) {
        // Both conditions are needed: with n = 0, for example, the row count alone could pass
        // before the query has answered.
        waitOrFail([&] { return s.list()->status() != QueryListModel::Status::loading && s.list()->rowCount() == n; }, what);
    }
    // Lasts from the given day of March 2026 to the next one. create() returns the id before the
    // write has landed, so the helper waits for the document; a page opened afterwards can count
    // on it.
    QString absence(const QString& status, const QString& type = QStringLiteral("maladie"), int from = 3) {
        const QString id = AbsenceService(sources())
                               .create(Map{{"employer", awa().embedded()}, {"date_debut", day(2026, 3, from)},
                                           {"date_fin", day(2026, 3, from + 1)}, {"type", type}, {"status", status}})
                               .id();
        waitFor([&] { return exists("absences/" + id); }, "the absence");
        return id;
    }
    // Takes both dates, since the tests on leave depend on the weekdays covered and on the order
    // of the starts.
    QString conge(const QString& statut, const QDate& from, const QDate& to) {
        const QString id = CongeService(sources())
                               .create(Map{{"date_debut", Value(QDateTime(from, QTime(0, 0)))}, {"date_fin", Value(QDateTime(to, QTime(0, 0)))},
                                           {"type", "paye"}, {"statut", statut}},
                                       awa())
                               .id();
        waitFor([&] { return exists("conges/" + id); }, "the request");
        return id;
    }
    // The month is two-digit text, as stored under "periode", and the amount is stored as given,
    // without the form's conversion from typed text.
    QString prime(int annee, const QString& mois, qint64 montant, const QString& statut = QStringLiteral("validee"),
                  const QString& type = QStringLiteral("performance")) {
        const QString id = PrimeService(sources())
                               .create(Map{{"type", type}, {"montant", montant}, {"statut", statut}, {"annee", annee}, {"periode", mois}},
                                       awa())
                               .id();
        waitFor([&] { return exists("primes/" + id); }, "the bonus");
        return id;
    }
    static QString tr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }
    // Turns the narrow no-break space (U+202F) and the no-break space (U+00A0) into plain ones, so
    // that formatted amounts compare with ordinary literals.
    static QString spaced(QString s) {
        s.replace(QChar(0x202F), QLatin1Char(' '));
        s.replace(QChar(0x00A0), QLatin1Char(' '));
        return s;
    }
};

}  // namespace

TEST_F(HrRequestsStateTest, AbsenceFiltersNarrowTheListAndAllDropsTheCondition) {
    absence("en_attente");
    absence("approuve", "retard");
    absence("refuse");
    AbsencesPageState s(pageSources(), shop());
    rows(s, 3, "every absence");
    s.setStatusFilter(QStringLiteral("approuve"));
    rows(s, 1, "the approved one");
    // The badge carries the translated label, not the stored word "approuve".
    EXPECT_EQ(s.list()->index(0).data(QueryListModel::BadgeRole).toString(), tr("approved"));
    s.setStatusFilter(std::nullopt);
    // With the status condition gone, the type filter works alone and finds the pending and the
    // refused absence; the approved one is of type "retard".
    s.setTypeFilter(TypeAbsence::maladie);
    rows(s, 2, "the sick leaves of any status");
    s.setTypeFilter(std::nullopt);
    rows(s, 3, "all again");
}

TEST_F(HrRequestsStateTest, AValidatorDecidesPendingAbsencesOnlyAndAManagerOnlyRecords) {
    const QString pending = absence("en_attente");
    // Starts on the 10th, a week after the pending one, which fixes the order of the two rows.
    absence("approuve", "maladie", 10);
    // Narrowed only after both absences are stored, because this right alone lets its holder
    // decide but not record.
    grantOnly({UserAction::validerAbsences});
    AbsencesPageState s(pageSources(), shop());
    rows(s, 2, "both absences");
    EXPECT_FALSE(s.canManage());
    EXPECT_TRUE(s.canDecide());
    // Latest start first: the approved one of the 10th, then the pending one.
    EXPECT_FALSE(s.list()->index(0).data(HrRequestPageState::DecidableRole).toBool());
    EXPECT_TRUE(s.list()->index(1).data(HrRequestPageState::DecidableRole).toBool());
    // A decision on a row already decided must change nothing, even though the user holds the
    // right to decide.
    await(s.refuse(0));
    EXPECT_EQ(stored("absences/" + s.list()->document(0).id()).value("status").toString(), "approuve");
    await(s.approve(1));
    EXPECT_EQ(stored("absences/" + pending).value("status").toString(), "approuve");

    grantOnly({UserAction::gererAbsences});
    // Starts on the 20th, so it is row 0 of the next page. Creating it also shows that the
    // managing right is enough to record an absence.
    const QString other = absence("en_attente", "formation", 20);
    AbsencesPageState managing(pageSources(), shop());
    rows(managing, 3, "three absences");
    EXPECT_TRUE(managing.canManage());
    EXPECT_FALSE(managing.canDecide());
    EXPECT_FALSE(managing.list()->index(0).data(HrRequestPageState::DecidableRole).toBool());
    // The call completes without an error, but the absence stays pending because managing doesn't
    // include deciding.
    await(managing.approve(0));
    EXPECT_EQ(stored("absences/" + other).value("status").toString(), "en_attente");
}

TEST_F(HrRequestsStateTest, TheLayoutIsKeptUnderEachPagesOwnKey) {
    // Written directly under the leave page's key, so the absences page must still open without
    // the table.
    TestWorld::kv().write("viewTypeRhConges", "table");
    AbsencesPageState a(pageSources(), shop());
    CongesPageState c(pageSources(), shop());
    EXPECT_FALSE(a.tableView());
    EXPECT_TRUE(c.tableView());
    // The argument true rules the table out, although it is the stored choice.
    EXPECT_FALSE(c.showTable(true));
    a.toggleLayout();
    EXPECT_EQ(TestWorld::kv().read("viewTypeRhAbsences").toString(), "table");
    // A new page reads the toggled layout back from the store.
    EXPECT_TRUE(AbsencesPageState(pageSources(), shop()).tableView());
}

TEST_F(HrRequestsStateTest, TheAbsenceFormRefusesMissingFieldsAndAReversedSpanAndTrimsTheJustification) {
    AbsenceFormState f(sources(), shop());
    EXPECT_TRUE(f.canPickEmployee());
    f.setDebut(QDate(2026, 3, 5));
    f.setFin(QDate(2026, 3, 6));
    // The dates are valid here, so the missing employee alone causes the refusal.
    HrRequestFormState::Outcome o = f.save();
    EXPECT_EQ(o.kind, HrRequestFormState::Outcome::Kind::invalid);
    EXPECT_EQ(o.message, tr("fill_required_fields"));
    EXPECT_EQ(o.title, tr("invalid_form"));
    f.setEmployee(awaEmployer());
    // One day before the start. The form is now complete, so the message changes from missing
    // fields to reversed dates, and the title with it.
    f.setFin(QDate(2026, 3, 4));
    o = f.save();
    EXPECT_EQ(o.message, tr("end_before_start"));
    EXPECT_EQ(o.title, tr("invalid_dates"));
    EXPECT_EQ(count("absences"), 0);

    // Start and end on the same day are accepted: only an end before the start is refused.
    f.setFin(QDate(2026, 3, 5));
    f.setJustification("   ");
    o = f.save();
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_EQ(o.message, tr("absence_saved"));
    EXPECT_FALSE(f.saving());
    // A saved outcome already carries the id, but the document may land a little later.
    waitFor([&] { return exists("absences/" + o.id); }, "the absence");
    const Map a = stored("absences/" + o.id);
    EXPECT_EQ(a.value("justification").toString(), "");
    // The type and the pending status were never set by the test; they are the form's defaults.
    EXPECT_EQ(a.value("type").toString(), "maladie");
    EXPECT_EQ(a.value("status").toString(), "en_attente");
    // The employee's and the company's ids are stored at the top level of the record, beside the
    // embedded copy.
    EXPECT_EQ(a.value("employer_id").toString(), "e1");
    EXPECT_EQ(a.value("entreprise_id").toString(), "E1");
    EXPECT_EQ(a.value("date_debut").toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
}

TEST_F(HrRequestsStateTest, WithoutACompanyThePickerStaysShutAndTheListIsEmpty) {
    // Stored for company E1, so the empty list below comes from the shop having no company and not
    // from an empty collection.
    absence("en_attente");
    Boutique lone = shop();
    lone.entreprise = Map{};
    EXPECT_FALSE(AbsenceFormState(sources(), lone).canPickEmployee());
    EXPECT_FALSE(PrimeFormState(sources(), lone, std::nullopt).canPickEmployee());
    AbsencesPageState s(pageSources(), lone);
    EXPECT_EQ(s.entrepriseId(), "");
    rows(s, 0, "nothing");
}

TEST_F(HrRequestsStateTest, ALeaveRequestStoresItsWorkingDaysAndShowsItsCalendarDays) {
    CongeFormState f(sources(), shop());
    f.setEmployee(awaEmployer());
    struct Case {
        QDate from, to;
        qint64 working;
        QString shown;
    };
    // Friday to the next Monday; a Sunday alone.
    for (const Case& c : {Case{QDate(2026, 3, 6), QDate(2026, 3, 9), 2, "4"}, Case{QDate(2026, 3, 8), QDate(2026, 3, 8), 0, "1"}}) {
        f.setDebut(c.from);
        f.setFin(c.to);
        // The same form is saved twice and writes a new request each time, hence the two documents
        // counted at the end.
        const HrRequestFormState::Outcome o = f.save();
        ASSERT_TRUE(o.saved()) << o.message.toStdString();
        waitFor([&] { return exists("conges/" + o.id); }, "the request");
        EXPECT_EQ(stored("conges/" + o.id).value("nb_jours_ouvres").toInt(), c.working);
        EXPECT_EQ(stored("conges/" + o.id).value("statut").toString(), "enAttente");
        CongesPageState s(pageSources(), shop());
        waitOrFail([&] { return s.list()->rowCount() > 0; }, "the list");
        bool found = false;
        // Looked up by id, because on the second pass the first request is in the list too.
        for (int r = 0; r < s.list()->rowCount(); ++r)
            if (s.list()->document(r).id() == o.id) {
                found = true;
                EXPECT_EQ(s.list()->index(r).data(HrRequestPageState::CountRole).toString(), c.shown);
            }
        EXPECT_TRUE(found);
    }
    f.setDebut(QDate(2026, 3, 9));
    f.setFin(QDate(2026, 3, 6));
    const HrRequestFormState::Outcome reversed = f.save();
    EXPECT_EQ(reversed.message, tr("end_before_start"));
    EXPECT_EQ(reversed.title, tr("invalid_dates"));
    // The reversed span added no third request.
    EXPECT_EQ(count("conges"), 2);
}

TEST_F(HrRequestsStateTest, ACancelledRequestIsRedFoundByItsFilterAndNotDecidedACommentKeepsItsSpaces) {
    conge("annule", QDate(2026, 3, 2), QDate(2026, 3, 3));
    const QString pending = conge("enAttente", QDate(2026, 3, 16), QDate(2026, 3, 17));
    CongesPageState s(pageSources(), shop());
    rows(s, 2, "both requests");
    s.setStatusFilter(StatutConge::annule);
    rows(s, 1, "the cancelled one");
    EXPECT_EQ(s.list()->index(0).data(QueryListModel::BadgeColorRole).value<QColor>(), s.toneColor(StatutColor::red));
    EXPECT_FALSE(s.list()->index(0).data(HrRequestPageState::DecidableRole).toBool());
    // Copied out while the filter leaves only this row; once the filter is dropped, row 0 is
    // another request.
    const Conge cancelled = *s.congeAt(0);
    // Has no effect on a cancelled request, which the last check confirms after the other decision
    // has been stored.
    s.decide(cancelled, true, "");
    s.setStatusFilter(std::nullopt);
    rows(s, 2, "both again");
    // The latest start comes first, so the request of the 16th precedes the one of the 2nd. The
    // assertion on its id stops the test if that order changes.
    const Conge request = *s.congeAt(0);
    ASSERT_EQ(request.id, pending);
    // An empty comment becomes no comment at all, whereas one made of spaces is stored as typed;
    // the absence form, by contrast, trims its justification.
    EXPECT_EQ(CongesPageState::commentOf(""), std::nullopt);
    s.decide(request, true, "   ");
    waitFor([&] { return stored("conges/" + pending).value("statut").toString() == "approuve"; }, "the decision");
    EXPECT_EQ(stored("conges/" + pending).value("commentaire").toString(), "   ");
    EXPECT_EQ(stored("conges/" + cancelled.id).value("statut").toString(), "annule");
}

TEST_F(HrRequestsStateTest, TheBonusesFollowTheYearTheMonthAndTheChipsEachOnItsOwn) {
    prime(2025, "12", 1000);
    // Here "projet" is the status, not the type, so this bonus drops out when the list is limited
    // to validated ones.
    prime(2026, "03", 2000, "projet");
    prime(2026, "01", 3000, "validee", "transport");
    PrimesPageState s(pageSources(), shop());
    EXPECT_EQ(s.year(), 2026);
    EXPECT_EQ(s.periodChipText(), "2026");
    // The bonus of December 2025 is left out by the default year.
    rows(s, 2, "this year's");
    s.setMonth(QStringLiteral("03"));
    // The month narrows within the chosen year, and the chip then shows both.
    rows(s, 1, "March's");
    EXPECT_EQ(s.periodChipText(), "2026 / 03");
    s.setMonth(std::nullopt);
    rows(s, 2, "the year again");
    s.setStatusFilter(StatutPrime::validee);
    // Status and type apply together, and only January's bonus meets both.
    s.setTypeFilter(TypePrime::transport);
    rows(s, 1, "the validated transport bonus");
    EXPECT_EQ(s.typeChipText(), tr("prime_type_transport") + " ✕");
    // Clearing the type must leave the status in place. One row remains, since March's bonus isn't
    // validated.
    s.setTypeFilter(std::nullopt);
    EXPECT_EQ(s.statusFilter(), StatutPrime::validee);
    EXPECT_EQ(s.typeChipText(), tr("type"));
    rows(s, 1, "the validated ones still");
    s.setStatusFilter(std::nullopt);
    // The status filter was cleared just before, so the year is now the only condition left.
    s.setYear(2025);
    rows(s, 1, "last year's");
}

TEST_F(HrRequestsStateTest, ABonusAmountIsTypedInTheShopsCurrencyAndNothingOrZeroIsRefused) {
    Boutique usd = shop();
    // A currency with cents: the typed 1500.50 is stored as 150050, in hundredths.
    usd.devise = QStringLiteral("USD");
    PrimeFormState f(sources(), usd, std::nullopt);
    EXPECT_EQ(f.year(), 2026);
    EXPECT_EQ(f.month(), "03");
    EXPECT_EQ(f.statut(), StatutPrime::validee);
    // From three years before the clock's year to one year after it.
    EXPECT_EQ(f.yearChoices(), (QList<int>{2023, 2024, 2025, 2026, 2027}));
    f.setAmountText("1500.50");
    // The amount is valid here, so the refusal comes from the missing employee.
    EXPECT_EQ(f.save().message, tr("fill_required_fields"));
    f.setEmployee(awaEmployer());
    // Nothing, zero, blanks and a negative amount are all refused as an invalid form, and the
    // count below shows that none was written.
    for (const QString& refused : {QString(), QStringLiteral("0"), QStringLiteral("  "), QStringLiteral("-5")}) {
        f.setAmountText(refused);
        const HrRequestFormState::Outcome o = f.save();
        EXPECT_EQ(o.kind, HrRequestFormState::Outcome::Kind::invalid) << refused.toStdString();
        EXPECT_EQ(o.title, tr("invalid_form"));
    }
    EXPECT_EQ(count("primes"), 0);
    f.setAmountText("1500.50");
    // The label is trimmed before it is stored.
    f.setLibelle("  Objectif  ");
    const HrRequestFormState::Outcome o = f.save();
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_EQ(o.message, tr("bonus_saved"));
    waitFor([&] { return exists("primes/" + o.id); }, "the bonus");
    const Map p = stored("primes/" + o.id);
    EXPECT_EQ(p.value("montant").toInt(), 150050);
    EXPECT_EQ(p.value("libelle").toString(), "Objectif");
    EXPECT_EQ(p.value("annee").toInt(), 2026);
    EXPECT_EQ(p.value("periode").toString(), "03");

    // The way back: the stored 150050 reopens in the form as 1 500,50, with a decimal comma
    // although it was typed with a point.
    const Prime saved = Prime::fromJson(o.id, p, 2026);
    EXPECT_EQ(spaced(PrimeFormState(sources(), usd, saved).amountText()), "1 500,50");
    // A currency without cents takes the whole number typed.
    PrimeFormState gnf(sources(), shop(), std::nullopt);
    gnf.setEmployee(awaEmployer());
    gnf.setAmountText("250000");
    const HrRequestFormState::Outcome g = gnf.save();
    waitFor([&] { return exists("primes/" + g.id); }, "the GNF bonus");
    EXPECT_EQ(stored("primes/" + g.id).value("montant").toInt(), 250000);
}

TEST_F(HrRequestsStateTest, AnEditedBonusKeepsItsOddPeriodItsEmployeeAndItsPayslip) {
    set("primes/p1", Map{{"employer", awa().embedded()}, {"employer_id", "e1"}, {"entreprise_id", "E1"}, {"type", "anciennete"},
                         {"montant", 50000}, {"statut", "payee"}, {"annee", 2015}, {"periode", "13"}, {"bulletin_id", "b9"},
                         {"cree_par", "u0"}});
    // Year 2015 and period "13" both lie outside what a new bonus offers, and the payslip id is a
    // field the test never sets through the form.
    const Prime p = Prime::fromJson("p1", stored("primes/p1"), 2026);
    PrimeFormState f(sources(), shop(), p);
    EXPECT_TRUE(f.isEdit());
    // The employee is fixed once the bonus exists, even though this shop has a company.
    EXPECT_FALSE(f.canPickEmployee());
    EXPECT_EQ(f.employeeName().value_or(QString()), "Awa Camara");
    // The bonus's own year is added to the usual five, in ascending order. Its period likewise
    // follows the twelve months as a thirteenth choice, so an edit can keep both values.
    EXPECT_EQ(f.yearChoices(), (QList<int>{2015, 2023, 2024, 2025, 2026, 2027}));
    EXPECT_EQ(f.monthChoices().size(), 13);
    EXPECT_EQ(f.monthChoices().last(), "13");
    EXPECT_EQ(spaced(f.amountText()), "50 000");
    // The only change made; the checks after the save show that the other fields keep their stored
    // values.
    f.setStatut(StatutPrime::annulee);
    const HrRequestFormState::Outcome o = f.save();
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    waitFor([&] { return stored("primes/p1").value("statut").toString() == "annulee"; }, "the edit");
    const Map after = stored("primes/p1");
    EXPECT_EQ(after.value("annee").toInt(), 2015);
    EXPECT_EQ(after.value("periode").toString(), "13");
    EXPECT_EQ(after.value("montant").toInt(), 50000);
    EXPECT_EQ(after.value("bulletin_id").toString(), "b9");
    EXPECT_EQ(after.value("employer_id").toString(), "e1");
    EXPECT_EQ(after.value("cree_par").toString(), "u0");
}

TEST_F(HrRequestsStateTest, WithoutTheirRightsTheFormsWriteNothing) {
    // Rights to decide on absences and leave, but none to record absences or manage bonuses.
    grantOnly({UserAction::validerAbsences, UserAction::validerConges});
    AbsenceFormState a(sources(), shop());
    a.setEmployee(awaEmployer());
    a.setDebut(QDate(2026, 3, 5));
    a.setFin(QDate(2026, 3, 5));
    // The form is complete, so the outcome is "failed", the kind for a refused write, and not
    // "invalid", the kind for a wrong entry.
    EXPECT_EQ(a.save().kind, HrRequestFormState::Outcome::Kind::failed);
    PrimeFormState p(sources(), shop(), std::nullopt);
    p.setEmployee(awaEmployer());
    p.setAmountText("1000");
    const HrRequestFormState::Outcome o = p.save();
    EXPECT_EQ(o.kind, HrRequestFormState::Outcome::Kind::failed);
    EXPECT_EQ(o.message, tr("permission_denied"));
    EXPECT_FALSE(PrimesPageState(pageSources(), shop()).canManage());
    // Lets the posted work run before counting, so that a write still queued by one of the forms
    // would show up in the counts.
    settlePosted();
    EXPECT_EQ(count("absences"), 0);
    EXPECT_EQ(count("primes"), 0);
}
