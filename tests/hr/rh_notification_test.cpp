// The HR alerts: contract ends within thirty days and their priority, last month's missing
// payslips (December in January), the names' fallbacks, the order by priority, every shop.
#include "rh_dashboard_fixture.h"

#include "foundation/app_translations.h"
#include "hr/rh_notification_service.h"

namespace {
// Runs the alert service for company E1 over the documents and the clock that each test prepares
// beforehand.
class RhNotificationTest : public RhDashboardFixture {
protected:
    std::vector<RhAlerte> alerts() { return await(RhNotificationService(sources()).getAlerts("E1")); }
    // Gathers all the alerts anew and keeps those of one type, in the order the service gave them.
    std::vector<RhAlerte> ofType(const QString& type) {
        std::vector<RhAlerte> out;
        for (const RhAlerte& a : alerts())
            if (a.type == type) out.push_back(a);
        return out;
    }
};
}  // namespace

TEST_F(RhNotificationTest, ContractsEndingWithinThirtyDaysAlertWithTheirDaysLeft) {
    struct Case {
        const char* id;
        qint64 secondsAhead;
        bool actif;
        const char* days;  // as said, in its number; none: no alert
        const char* priority;
    };
    // The offsets sit on both sides of each limit. Only whole days count: 7 days and 5 hours is
    // said as 7 and stays high, 8 days is medium, 29 days and 23 hours still alerts as 29, and
    // exactly 30 days is already out.
    const qint64 day = 24 * 3600;
    const std::vector<Case> cases{
        {"c7h5", 7 * day + 5 * 3600, true, "7 jours", "high"},
        {"c8", 8 * day, true, "8 jours", "medium"},
        {"c0", 3600, true, "0 jour", "high"},
        {"c1", day + 3600, true, "1 jour", "high"},
        {"c29", 29 * day + 23 * 3600, true, "29 jours", "medium"},
        {"c30", 30 * day, true, nullptr, nullptr},
        {"c45", 45 * day, true, nullptr, nullptr},
        {"past", -day, true, nullptr, nullptr},
        {"inactive", 3 * day, false, nullptr, nullptr},
    };
    // The employer's name is the case's id, which is how an alert is matched to its case below. No
    // id may therefore be part of another id or of the sentence's fixed words.
    for (const Case& c : cases)
        contrat(c.id, now().addSecs(c.secondsAhead), c.actif, docdb::Map{{"employer", docdb::Map{{"nom", QString::fromLatin1(c.id)}}}});
    contrat("none", std::nullopt);  // no end: skipped
    const std::vector<RhAlerte> found = ofType(RhAlerte::contratFin);
    for (const Case& c : cases) {
        const auto it = std::find_if(found.begin(), found.end(), [&](const RhAlerte& a) { return a.message.contains(QString::fromLatin1(c.id)); });
        // The iterator is end() for these cases, so the loop must go on before the checks that
        // read through it.
        if (!c.days) {
            EXPECT_EQ(it, found.end()) << c.id;
            continue;
        }
        ASSERT_NE(it, found.end()) << c.id;
        EXPECT_EQ(it->priority, QString::fromLatin1(c.priority)) << c.id;
        // The sentence is spelled out here rather than built from the translations, so a wrong
        // plural shows: "0 jour" and "1 jour", but "7 jours".
        EXPECT_EQ(it->message, QStringLiteral("Le contrat de %1 prend fin dans %2").arg(QString::fromLatin1(c.id), QString::fromUtf8(c.days))) << c.id;
        EXPECT_EQ(it->title, AppTranslations::tr("rh_alert_contract_end_title"));
    }
    // Five cases name their days. The total also catches an alert for the contract without an end,
    // which no case looks for.
    EXPECT_EQ(found.size(), 5u);
}

TEST_F(RhNotificationTest, InJanuaryTheMissingPayslipsAreDecembersOfTheYearBefore) {
    // The month looked at is the one before the clock's. From January that is month 12, and the
    // year has to step back with it, to 2026.
    world.clock.setNow(at(2027, 1, 12, 9));
    employee("a1", "actif");
    employee("a2", "actif", "B2");  // another shop: still the company's
    employee("a3", "actif");
    employee("i1", "inactif");
    bulletin("s1", "a1", 2026, "12");                       // a draft is enough
    bulletin("s3", "a3", 2027, "12");                       // the wrong year
    set("bulletins/odd", docdb::Map{{"entreprise_id", "E1"}, {"annee", 2026}, {"periode", "12"}, {"employer_id", 42}});
    // The payslip whose employer_id is the number 42 must neither break the reading nor count for
    // anyone. With a1 covered and i1 inactive, a2 and a3 remain.
    const std::vector<RhAlerte> missing = ofType(RhAlerte::bulletinEnRetard);
    ASSERT_EQ(missing.size(), 2u);
    // The messages are looked up by content, since this test sets no order between the two
    // employees.
    QStringList messages;
    for (const RhAlerte& a : missing) {
        EXPECT_EQ(a.priority, RhAlerte::low);
        messages << a.message;
    }
    EXPECT_TRUE(messages.contains(AppTranslations::trParams("rh_alert_payslip_missing_msg", {{"name", "Employe a2"}, {"period", "12/2026"}})));
    EXPECT_TRUE(messages.contains(AppTranslations::trParams("rh_alert_payslip_missing_msg", {{"name", "Employe a3"}, {"period", "12/2026"}})));
}

TEST_F(RhNotificationTest, NamesFallBackWhenTheRecordCarriesNone) {
    conge("l1", "enAttente", std::nullopt);
    absence("x1", "a1", "en_attente", at(2026, 3, 20), at(2026, 3, 20), false);
    // Both contracts end within a week and so share the high priority. They keep their gathered
    // order, which lets the checks below ask for c1 as number 0 and c2 as number 1.
    contrat("c1", now().addDays(3));
    contrat("c2", now().addDays(4), true, docdb::Map{{"employer_nom", "Fanta"}});
    const std::vector<RhAlerte> all = alerts();
    // Finds the nth alert of a type, counted from 0. The counter moves only on a matching type,
    // because && stops before seen++ otherwise. An empty text comes back when there are too few,
    // and the comparison then fails.
    const auto message = [&](const QString& type, int nth) {
        int seen = 0;
        for (const RhAlerte& a : all)
            if (a.type == type && seen++ == nth) return a.message;
        return QString();
    };
    EXPECT_EQ(message(RhAlerte::congeAttente, 0), AppTranslations::trParams("rh_alert_leave_pending_msg", {{"name", "Employe"}}));
    EXPECT_EQ(message(RhAlerte::absenceAttente, 0), AppTranslations::trParams("rh_alert_absence_pending_msg", {{"name", "Employe"}}));
    // A contract without any name shows a dash, not the word "Employe" that leaves and absences
    // use. A flat employer_nom is read when there is no employer map.
    EXPECT_EQ(message(RhAlerte::contratFin, 0), AppTranslations::trParams("rh_alert_contract_end_msg", {{"name", "—"}, {"days", "3"}}));
    EXPECT_EQ(message(RhAlerte::contratFin, 1), AppTranslations::trParams("rh_alert_contract_end_msg", {{"name", "Fanta"}, {"days", "4"}}));
}

TEST_F(RhNotificationTest, FortyPendingLeaveRequestsComeFirstAndEqualPrioritiesKeepTheirGatheredOrder) {
    employee("a1", "actif");                              // no payslip for February: low
    absence("x1", "a1", "en_attente", at(2026, 3, 20), at(2026, 3, 20));  // medium
    contrat("c1", now().addDays(2));                      // high, gathered after the leave
    contrat("c2", now().addDays(20));                     // medium
    // Many equal priorities are needed here: a sort that is not stable may well leave a short list
    // in order by luck.
    for (int i = 0; i < 40; ++i) conge(QStringLiteral("l%1").arg(i, 2, 10, QLatin1Char('0')), "enAttente");
    conge("done", "approuve");
    const std::vector<RhAlerte> all = alerts();
    // 40 pending leaves, 2 contracts, 1 absence and 1 missing payslip make 44. The approved leave
    // adds nothing.
    ASSERT_EQ(all.size(), 44u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(all[std::size_t(i)].type, RhAlerte::congeAttente) << i;
        EXPECT_EQ(all[std::size_t(i)].priority, RhAlerte::high);
    }
    // Within high, the contract follows the leaves. Within medium, the absence at 41 precedes the
    // contract at 42. The payslip is low and closes the list.
    EXPECT_EQ(all[40].type, RhAlerte::contratFin);
    EXPECT_EQ(all[40].priority, RhAlerte::high);
    EXPECT_EQ(all[41].type, RhAlerte::absenceAttente);
    EXPECT_EQ(all[42].type, RhAlerte::contratFin);
    EXPECT_EQ(all[43].type, RhAlerte::bulletinEnRetard);
    EXPECT_EQ(RhNotificationService::rank("urgent"), 3);
}

TEST_F(RhNotificationTest, AFailingReadFailsTheWholeCall) {
    conge("l1", "enAttente");
    // The leave request is stored first, so there is something to report. A refused read must come
    // out as an exception, since a shorter list would look like a company with little pending.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "denied"), false, -1);
    EXPECT_ANY_THROW(alerts());
}

TEST_F(RhNotificationTest, NoPayslipIsMissingForAMonthBeforeTheHire) {
    // From 25 December the month looked at is November 2026. Someone hired in its last minute, on
    // the 30th at 23:59, still owes a payslip for it; someone hired on 1 December does not.
    world.clock.setNow(at(2026, 12, 25, 9));
    struct Case {
        const char* id;
        std::optional<QDateTime> hired;
        bool missing;
    };
    const std::vector<Case> cases{
        {"dec1", at(2026, 12, 1), false},       // hired after November: nothing due for it
        {"dec25", at(2026, 12, 25, 8), false},
        {"nov30", at(2026, 11, 30, 23, 59), true},
        {"unknown", std::nullopt, true},        // no hire date: the month is due
    };
    for (const Case& c : cases) {
        employee(c.id, "actif");
        // The date is written only when the case has one, so "unknown" stays without the field.
        if (c.hired) await(world.db().doc("employes/" + QString::fromLatin1(c.id)).update(docdb::Map{{"date_engagement", *c.hired}}));
    }
    QStringList flagged;
    for (const RhAlerte& a : ofType(RhAlerte::bulletinEnRetard)) flagged << a.message;
    for (const Case& c : cases) {
        const QString message = AppTranslations::trParams(
            "rh_alert_payslip_missing_msg", {{"name", QStringLiteral("Employe ") + c.id}, {"period", "11/2026"}});
        // QStringList::contains compares whole messages, so one case's id cannot match inside
        // another's text.
        EXPECT_EQ(flagged.contains(message), c.missing) << c.id;
    }
}

TEST_F(RhNotificationTest, PrioritiesAreShownInTheUsersLanguage) {
    // The locale is shared by the whole process. The checks are EXPECT, which lets the test run on
    // after a failure and reach the last line, where the fallback is put back.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    EXPECT_EQ(RhNotificationService::priorityText(RhAlerte::high), "Haute");
    EXPECT_EQ(RhNotificationService::priorityText(RhAlerte::low), "Basse");
    AppTranslations::setLocale(AppTranslations::englishLocale);
    EXPECT_EQ(RhNotificationService::priorityText(RhAlerte::medium), "Medium");
    // A priority outside the known three has no translation and is shown as it is stored.
    EXPECT_EQ(RhNotificationService::priorityText("urgent"), "urgent");
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}
