// The employee's sheet without its widgets: the contact and job lines, the payslip form asked
// for with its right, the payslip history's query and rows, and the absence history with its
// decisions, on the application's indexes.
#include "hr/employer_sheet_state.h"

#include "employer_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/query_list_model.h"
#include "hr/absence_dialog_screen.h"
#include "hr/bulletin_generate_screen.h"
#include "support/fake_http_client.h"

#include <any>

using docdb::Map;
using docdb::Value;

namespace {

// Records the screens asked to open with their arguments; answers nothing.
struct EssTestNav : Navigator {
    // Kept in the order of the requests, so front() is the first screen asked for.
    std::vector<ScreenOpening> opened;
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
    // Completes at once with no result set, so a caller that awaits the screen carries on as if
    // nothing had been chosen in it.
    QCoro::Task<void> present(ScreenOpening opening) override {
        opened.push_back(std::move(opening));
        co_return;
    }
};

class EmployerSheetStateTest : public EmployerFixture {
protected:
    static QString tr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }
    // Lays extra over the data of awa(), so a test names just the fields that matter to it;
    // passing Value() stores a null for that field.
    static Employer employee(Map extra = {}) {
        Map m = awa().data;
        for (const auto& [k, v] : extra) m.insert(k, v);
        return Employer::fromJson(QStringLiteral("e1"), m);
    }
    std::unique_ptr<EmployerSheetState> sheet(Employer e = employee(), Boutique b = shop()) {
        return std::make_unique<EmployerSheetState>(EmployerSheetSources{sources(), http}, nav, std::move(b), std::move(e));
    }
    // The date and the annee/periode pair are separate arguments so that a test can make them
    // disagree and show which of them orders the history.
    void payslip(const QString& id, const QString& employer, int annee, const QString& periode, QDateTime date, const QString& statut,
                 const docdb::Value& entreprise) {
        set("bulletins/" + id, Map{{"employe", awa(employer).embedded()}, {"employer_id", employer}, {"entreprise_id", entreprise},
                                   {"annee", annee}, {"periode", periode}, {"date_bulletin", Value(date)}, {"lignes", docdb::Array{}},
                                   {"total_net", 1234567.5}, {"statut", statut}});
    }
    // Both dates are stored at midnight. The extra fields go in last and replace the defaults: the
    // record ax becomes another employee's by passing employer_id e2 over e1.
    void absence(const QString& id, const QString& status, QDate from, QDate to, Map extra = {}) {
        Map m{{"employer", awa().embedded()}, {"employer_id", "e1"}, {"entreprise_id", "E1"}, {"type", "maladie"}, {"status", status},
              {"date_debut", Value(QDateTime(from, QTime(0, 0)))}, {"date_fin", Value(QDateTime(to, QTime(0, 0)))}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        set("absences/" + id, m);
    }
    // Needs the exact number of rows as well as the end of loading. A model that has finished with
    // one row too many does not satisfy the wait, so a filter that lets a foreign record through
    // shows up here.
    static void loaded(QueryListModel* m, int rows) {
        waitOrFail([&] { return m->status() != QueryListModel::Status::loading && m->rowCount() == rows; }, "the rows");
    }
    // Reads a role from top to bottom as text, which keeps the order of the rows under test. A
    // boolean role comes out as "true" or "false", the form in which DecideRole is compared.
    static QStringList column(QueryListModel* m, int role) {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r), role).toString();
        return out;
    }

    // Members of the fixture, so they outlive the sheets, which are locals of the test bodies and
    // are built over them.
    EssTestNav nav;
    FakeHttpClient http;
};

}  // namespace

TEST_F(EmployerSheetStateTest, TheSectionsShowWhatTheFileHolds) {
    // Compares the label keys instead of translated text, which checks both the presence and the
    // order of the lines in any language.
    const auto keys = [](const QList<EmployerSheetState::Line>& lines) {
        QStringList out;
        for (const auto& l : lines) out << l.labelKey;
        return out;
    };
    // Three ways of having nothing to show: an empty text, a null and a text of blanks. Each must
    // drop its contact line.
    auto bare = sheet(employee({{"email", ""}, {"telephone", Value()}, {"adresse", "  "}}));
    EXPECT_TRUE(bare->contactLines().isEmpty()) << "the section says no_contact_info instead";
    EXPECT_EQ(keys(bare->professionalLines()), (QStringList{"department", "contract_type", "base_salary"})) << "no hiring date, no line";
    // Department and contract type keep their line and show a dash when empty, unlike the hiring
    // date, whose whole line goes.
    EXPECT_EQ(bare->professionalLines()[0].value, "—");
    EXPECT_EQ(bare->professionalLines()[1].value, "—");

    auto full = sheet(employee({{"email", "awa@kaloum.gn"}, {"telephone", "622000000"}, {"adresse", "Kaloum"},
                                {"departement", "Caisse"}, {"type_contrat", "cdd"},
                                {"date_engagement", Value(QDateTime(QDate(2024, 2, 9), QTime(0, 0)))}}));
    EXPECT_EQ(keys(full->contactLines()), (QStringList{"email", "phone", "address"}));
    const QList<EmployerSheetState::Line> job = full->professionalLines();
    EXPECT_EQ(keys(job), (QStringList{"department", "contract_type", "hire_date_optional", "base_salary"}));
    EXPECT_EQ(job[1].value, "CDD");
    EXPECT_EQ(job[2].value, "09/02/2024");
    // Looks for a digit only, so the check does not depend on how the amount is grouped or which
    // currency follows it.
    EXPECT_TRUE(job[3].value.contains("1")) << job[3].value.toStdString();
    EXPECT_EQ(sheet(employee({{"poste", ""}}))->posteOrDash(), "—");
}

TEST_F(EmployerSheetStateTest, ThePayslipFormOpensOnlyForAPayrollManager) {
    auto s = sheet();
    // The sheet already exists when the rights are narrowed, so generateBulletin must look at them
    // when it is called and not when the sheet is built. Consulting payslips does not include
    // producing them.
    grantOnly({UserAction::consulterBulletins});
    EXPECT_EQ(s->generateBulletin(), "permission_denied");
    // Gives work already queued the chance to run; without it the next check could pass before a
    // wrongly requested screen had reached the navigator.
    settlePosted();
    EXPECT_TRUE(nav.opened.empty());
    grantOnly({UserAction::gererBulletins});
    EXPECT_EQ(s->generateBulletin(), "");
    waitOrFail([&] { return !nav.opened.empty(); }, "the form asked");
    EXPECT_EQ(nav.opened.front().name, BulletinGenerateScreen::name);
    // any_cast throws when the arguments are of another type, so this also checks that the form
    // receives its own Args.
    const auto args = std::any_cast<BulletinGenerateScreen::Args>(nav.opened.front().args);
    EXPECT_EQ(args.employee.id, "e1");
    EXPECT_EQ(args.shop.id, "B1");
}

TEST_F(EmployerSheetStateTest, WithoutCompanyThePayslipsAreTheEmployeesNewestDateFirst) {
    // Stored out of date order, so the expected order cannot come from the order of writing. bx
    // belongs to e2 and has the latest date: without the employee filter it would head the list.
    payslip("b1", "e1", 2026, "01", QDateTime(QDate(2026, 1, 31), QTime(12, 0)), "valide", Value());
    payslip("b3", "e1", 2026, "03", QDateTime(QDate(2026, 3, 31), QTime(12, 0)), "brouillon", Value());
    payslip("b2", "e1", 2026, "02", QDateTime(QDate(2026, 2, 28), QTime(12, 0)), "brouillon", Value());
    payslip("bx", "e2", 2026, "03", QDateTime(QDate(2026, 4, 1), QTime(12, 0)), "brouillon", Value());
    Boutique bare = shop();
    // A company map with a name but no id counts as no company. The employee's own company and its
    // boutique copy are emptied too, since either could otherwise supply an id.
    bare.entreprise = Map{{"nom", "Sans id"}};
    auto s = sheet(employee({{"entreprise", Value()}, {"boutique", Map{{"id", "B1"}}}}), bare);
    EXPECT_EQ(s->bulletinsEntrepriseId(), "");
    grantOnly({UserAction::gererBulletins});
    EXPECT_EQ(s->openBulletinHistory(), "permission_denied");
    // A refused opening creates no model, so callers must expect null here until an opening has
    // succeeded.
    EXPECT_EQ(s->bulletins(), nullptr);
    grantOnly({UserAction::consulterBulletins});
    ASSERT_EQ(s->openBulletinHistory(), "");
    loaded(s->bulletins(), 3);
    EXPECT_EQ(column(s->bulletins(), Qt::DisplayRole), (QStringList{"03/2026", "02/2026", "01/2026"}));
    EXPECT_EQ(column(s->bulletins(), QueryListModel::BadgeRole), (QStringList{tr("draft"), tr("draft"), tr("validated")}));
    // Row 2 is b1, the January payslip and the single validated one of the three.
    EXPECT_EQ(s->bulletins()->data(s->bulletins()->index(2), QueryListModel::BadgeColorRole).value<QColor>(), QColor(0x0B, 0x8E, 0x36));
    EXPECT_TRUE(column(s->bulletins(), QueryListModel::DetailRole).front().startsWith(tr("net_salary") + ": "));
    ASSERT_TRUE(s->bulletinAt(0));
    // Row 0 is b3, so the name is built from the employee's name, the month 03 and the year 2026.
    EXPECT_EQ(EmployerSheetState::viewerFileName(*s->bulletinAt(0)), "bulletin_Awa Camara_03_2026.pdf");
}

TEST_F(EmployerSheetStateTest, WithACompanyThePayslipsAreTheCompanysForTheEmployee) {
    // Dates and months contradict each other on purpose: b1 is for 12/2025 but dated January 2026,
    // b2 is for 01/2026 but dated December 2025. Sorting by date would put b1 first, as would
    // sorting by month without the year. b3 fails on the company and b4 on the employee.
    payslip("b1", "e1", 2025, "12", QDateTime(QDate(2026, 1, 2), QTime(12, 0)), "valide", "E1");
    payslip("b2", "e1", 2026, "01", QDateTime(QDate(2025, 12, 1), QTime(12, 0)), "brouillon", "E1");
    payslip("b3", "e1", 2026, "02", QDateTime(QDate(2026, 2, 28), QTime(12, 0)), "brouillon", "E2");
    payslip("b4", "e2", 2026, "02", QDateTime(QDate(2026, 2, 28), QTime(12, 0)), "brouillon", "E1");
    auto s = sheet();
    EXPECT_EQ(s->bulletinsEntrepriseId(), "E1");
    ASSERT_EQ(s->openBulletinHistory(), "");
    loaded(s->bulletins(), 2);
    EXPECT_EQ(column(s->bulletins(), Qt::DisplayRole), (QStringList{"01/2026", "12/2025"})) << "newest month first";
    // The shop's company stands in for an employee without one.
    auto byShop = sheet(employee({{"entreprise", Value()}, {"boutique", Map{{"id", "B1"}}}}));
    EXPECT_EQ(byShop->bulletinsEntrepriseId(), "E1");
}

TEST_F(EmployerSheetStateTest, APendingAbsenceOffersItsDecisionToAValidatorUntilDecided) {
    absence("a1", "en_attente", QDate(2026, 3, 3), QDate(2026, 3, 5), {{"justification", "Certificat"}, {"commentaire", "Vu au bureau"}});
    absence("a2", "approuve", QDate(2026, 2, 3), QDate(2026, 2, 3));
    absence("a3", "refuse", QDate(2026, 1, 3), QDate(2026, 1, 4));
    absence("ax", "en_attente", QDate(2026, 3, 3), QDate(2026, 3, 5), {{"employer_id", "e2"}});
    // The right to manage absences does not open their history; consulting is a right of its own.
    grantOnly({UserAction::gererAbsences});
    auto s = sheet();
    EXPECT_EQ(s->openAbsenceHistory(), "permission_denied");
    grantOnly({UserAction::consulterAbsences, UserAction::validerAbsences});
    ASSERT_EQ(s->openAbsenceHistory(), "");
    // Deciding and managing are separate answers: a validator may approve or refuse without being
    // allowed to manage absences.
    EXPECT_TRUE(s->mayDecideAbsences());
    EXPECT_FALSE(s->mayManageAbsences());
    QueryListModel* m = s->absences();
    loaded(m, 3);
    EXPECT_EQ(column(m, Qt::DisplayRole).front(), tr("absence_type_maladie"));
    EXPECT_EQ(column(m, QueryListModel::BadgeRole), (QStringList{tr("pending"), tr("approved"), tr("refused")}));
    EXPECT_EQ(column(m, EmployerSheetState::DecideRole), (QStringList{"true", "false", "false"}));
    // Both end days count: from the 3rd to the 5th is 3 days, not 2.
    EXPECT_EQ(m->data(m->index(0), EmployerSheetState::DaysRole).toInt(), 3) << "the 3rd to the 5th";
    EXPECT_TRUE(column(m, QueryListModel::SubtitleRole).front().startsWith("03/03/2026 → 05/03/2026"));
    EXPECT_TRUE(column(m, QueryListModel::SubtitleRole).front().endsWith("3 " + tr("days_short")));
    EXPECT_EQ(column(m, QueryListModel::DetailRole), (QStringList{"Certificat", "", ""})) << "the comment is not shown";

    const QString keyBefore = s->absencesKey();
    world.clock.advance(1000);
    ASSERT_EQ(await(s->approve(*s->absenceAt(0))), "");
    EXPECT_NE(s->absencesKey(), keyBefore);
    // The model taken before the decision is still the one read here, so the row must change in
    // that model even though the key has changed.
    waitOrFail([&] { return m->data(m->index(0), QueryListModel::BadgeRole).toString() == tr("approved"); }, "the chip");
    EXPECT_FALSE(m->data(m->index(0), EmployerSheetState::DecideRole).toBool()) << "the buttons are gone";
    // The decision also records who took it, by the id of the signed-in user.
    EXPECT_EQ(stored("absences/a1").value("valide_par").toString(), "u1");

    // Without the right the decision is refused and said.
    grantOnly({UserAction::consulterAbsences});
    // A refused decision gives back the translated message, whereas opening a history gives back
    // the bare key; a caller must not treat the two results alike. A successful decision gives an
    // empty text.
    EXPECT_EQ(await(s->refuse(*s->absenceAt(0))), tr("permission_denied"));
    EXPECT_EQ(stored("absences/a1").value("status").toString(), "approuve");
}

TEST_F(EmployerSheetStateTest, TheAbsenceFormOpensThroughTheNavigatorForTheEmployee) {
    auto s = sheet();
    auto opening = s->openAbsenceDialog(std::nullopt);
    // The recording navigator supplies no result, so the answer is false, as when the dialog is
    // closed without saving. The task is moved because it cannot be copied.
    EXPECT_FALSE(await(std::move(opening)));
    ASSERT_EQ(nav.opened.size(), 1u);
    EXPECT_EQ(nav.opened.front().name, AbsenceDialogScreen::name);
    const auto args = std::any_cast<AbsenceDialogScreen::Args>(nav.opened.front().args);
    EXPECT_EQ(args.employee.id, "e1");
    // The nullopt passed in reaches the form as an empty absence, which means there is no existing
    // record to edit.
    EXPECT_FALSE(args.absence);
}
