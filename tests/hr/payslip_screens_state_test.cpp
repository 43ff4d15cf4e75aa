// The payroll screens without their widgets: the layout picker, one employee's payslip form and
// the month's payslips page, driven as the screens drive them.
#include "employer_fixture.h"
#include "payroll_fixture.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "hr/bulletin_generate_state.h"
#include "hr/bulletin_template_picker_state.h"
#include "hr/bulletin_templates.h"
#include "hr/bulletins_page_state.h"
#include "pdf/pdf_fonts.h"
#include "session/api_service.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"

namespace {

using docdb::Map;
using docdb::Value;

// What the documents tell the screen: the wait dialog's openings and closings.
class PssFeedback : public ApiFeedback {
public:
    // Kept in call order, so a test can compare openings with closings. Errors are recorded with
    // their message, and the second argument is dropped.
    QStringList calls;
    void showWait() override { calls << QStringLiteral("show"); }
    void closeWait() override { calls << QStringLiteral("close"); }
    void showError(const QString& message, const QString&) override { calls << QStringLiteral("error ") + message; }
};

// Runs the screens' state objects on the payroll fixture, with a recorder in place of the printer
// and of the wait dialog. Tests check three things: what an action returns, what the database
// holds afterwards, and what was printed or shared.
class PayslipScreensTest : public PayrollFixture {
protected:
    PayslipScreensTest() {
        // The locale is process-wide, and some checks compare literal French text such as "1
        // bulletin généré", so it must not depend on a test that ran earlier.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        (void)pdf::PdfFontTheme::load();
    }
    // The print service is global. Installing the recorder here and removing it in TearDown keeps
    // one test's prints out of the next.
    void SetUp() override { pdf::setPrintService(printer); }
    void TearDown() override { pdf::setPrintService(nullptr); }

    // With company false the shop carries no entreprise at all, the case in which the screens must
    // offer no company-wide action.
    static Boutique shop(bool company = true) {
        Boutique b;
        b.id = QStringLiteral("B1");
        b.nom = QStringLiteral("Boutique Kaloum");
        b.adresse = QStringLiteral("Avenue de la République, Conakry");
        b.telephone = QStringLiteral("620112233");
        if (company) b.entreprise = Map{{"id", "E1"}, {"nom", "Kaloum SA"}};
        return b;
    }
    BulletinsPageSources pageSources() { return BulletinsPageSources{sources(), TestWorld::kv(), world.http()}; }
    // NFKC turns ligatures into plain letters: an "ﬁ" glyph drawn by the font becomes "fi", so
    // contains() finds words as they are typed.
    static QString text(const QByteArray& pdf) { return poppler::squeeze(poppler::text(pdf)).normalized(QString::NormalizationForm_KC); }
    QString T(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

    // Each test has a fresh recorder, so the counts of printed and shared documents start from
    // zero.
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    PssFeedback feedback;
};

// ---- Layout picker

TEST_F(PayslipScreensTest, ThePickerOpensOnTheStoredLayoutAndATapStoresNothingUntilSaved) {
    set("entreprises/E1", Map{{"nom", "Kaloum SA"}});
    set("boutiques/B1", shop().toJson());
    {
        // The inner scope destroys this picker without a save. What the next picker loads is then
        // what the database holds, not what was tapped.
        BulletinTemplatePickerState picker(sources(), world.http(), shop());
        EXPECT_TRUE(picker.loading());
        await(picker.load());
        EXPECT_FALSE(picker.loading());
        // The company document has no modele_bulletin, and the picker falls back to layout 1, the
        // classic one.
        EXPECT_EQ(picker.selectedId(), 1);
        EXPECT_EQ(picker.selectedTemplate().labelKey, QStringLiteral("bulletin_tpl_classic"));
        picker.select(6);
        EXPECT_EQ(picker.selectedId(), 6);
    }
    EXPECT_FALSE(stored("entreprises/E1").contains("modele_bulletin"));
    BulletinTemplatePickerState again(sources(), world.http(), shop());
    await(again.load());
    EXPECT_EQ(again.selectedId(), 1);
    again.select(7);
    const auto saved = await(again.save());
    EXPECT_EQ(saved.kind, BulletinTemplatePickerState::Outcome::Kind::saved);
    EXPECT_EQ(saved.message, T("bulletin_template_saved"));
    EXPECT_FALSE(again.saving());
    // The outcome of the save can come before the stored document changes, so the new layout is
    // waited for before a third picker reads it.
    waitFor([&] { return stored("entreprises/E1").value("modele_bulletin") == Value(7); }, "the company's layout");
    BulletinTemplatePickerState third(sources(), world.http(), shop());
    await(third.load());
    EXPECT_EQ(third.selectedId(), 7);
}

TEST_F(PayslipScreensTest, ThePickerGridHasTwoColumnsUpTo720PixelsAndThreeAbove) {
    // 720 and 721 are the two sides of the limit: 720 itself still has two columns.
    for (const auto& [width, columns] : std::vector<std::pair<int, int>>{{390, 2}, {720, 2}, {721, 3}, {1280, 3}})
        EXPECT_EQ(BulletinTemplatePickerState::columnsFor(width), columns) << width;
}

TEST_F(PayslipScreensTest, AShopWithoutCompanyOffersNeitherSaveNorPreview) {
    BulletinTemplatePickerState picker(sources(), world.http(), shop(false));
    // Without a company there is nothing to fetch, so the picker is not loading even before load()
    // is called.
    EXPECT_FALSE(picker.loading());
    EXPECT_FALSE(picker.hasEntreprise());
    await(picker.load());
    // The result is "ignored" and not "failed": the screen has no error to show, and no company
    // document is created.
    EXPECT_EQ(await(picker.save()).kind, BulletinTemplatePickerState::Outcome::Kind::ignored);
    EXPECT_EQ(count("entreprises"), 0);
}

TEST_F(PayslipScreensTest, APickerSaveRefusedSaysWhyAndKeepsTheChoice) {
    set("entreprises/E1", Map{{"nom", "Kaloum SA"}, {"modele_bulletin", 2}});
    // This right is enough to load the stored layout 2, but not to save, so the refusal can be
    // tested after a normal load.
    grantOnly({UserAction::consulterBulletins});
    BulletinTemplatePickerState picker(sources(), world.http(), shop());
    await(picker.load());
    EXPECT_EQ(picker.selectedId(), 2);
    picker.select(9);
    const auto out = await(picker.save());
    EXPECT_EQ(out.kind, BulletinTemplatePickerState::Outcome::Kind::failed);
    EXPECT_EQ(out.message, T("permission_denied"));
    // The choice survives the refusal while the database keeps 2, so the user can try again
    // without choosing anew.
    EXPECT_EQ(picker.selectedId(), 9);
    EXPECT_EQ(stored("entreprises/E1").value("modele_bulletin"), Value(2));
}

TEST_F(PayslipScreensTest, ThePreviewPrintsTheShopsSampleInTheSelectedLayoutNotTheStoredOne) {
    set("entreprises/E1", Map{{"nom", "Kaloum SA"}, {"modele_bulletin", 2}});
    BulletinTemplatePickerState picker(sources(), world.http(), shop());
    await(picker.load());
    // Stored layout 2 and selected layout 8 differ on purpose: a preview built from the stored one
    // would report 2 as its layoutId.
    picker.select(8);
    const BulletinTemplatePickerState::Preview out = await(picker.preview());
    ASSERT_TRUE(out.built()) << out.error.toStdString();
    EXPECT_FALSE(picker.previewing());
    EXPECT_EQ(out.layoutId, 8);
    // The shop's name, city and telephone must come from the shop given to the picker, while the
    // employee's name is a translated sample text.
    const QString t = text(out.bytes);
    EXPECT_TRUE(t.contains(QStringLiteral("Boutique Kaloum"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Conakry"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("620112233"))) << t.toStdString();
    EXPECT_TRUE(t.contains(T("preview_employee_name"))) << t.toStdString();
    // Nothing is written by a preview.
    EXPECT_EQ(count("bulletins"), 0);
    EXPECT_EQ(stored("entreprises/E1").value("modele_bulletin"), Value(2));
}

// ---- Generation form

TEST_F(PayslipScreensTest, TheFormOffersFourYearsAroundThisOneAndOpensOnThisMonth) {
    world.clock.setNow(QDateTime(QDate(2025, 3, 14), QTime(9, 0)));
    BulletinGenerateState form(sources(), world.http(), shop(), employee(300000));
    // The range runs from two years back to one year ahead: 2025 gives 2023 to 2026.
    EXPECT_EQ(form.years(), (QList<int>{2023, 2024, 2025, 2026}));
    EXPECT_EQ(form.year(), 2025);
    EXPECT_EQ(form.month(), QStringLiteral("03"));
    EXPECT_EQ(BulletinGenerateState::months().size(), 12);
    EXPECT_EQ(BulletinGenerateState::months().front(), QStringLiteral("01"));
    // 2031 is outside the years offered, so the setter leaves the year at 2025 instead of taking
    // or clamping it.
    form.setYear(2031);
    EXPECT_EQ(form.year(), 2025);
}

TEST_F(PayslipScreensTest, AnEmployeeWithoutBaseSalaryGetsNoPayslip) {
    // A base salary of 0 stops the form before any work: the wait dialog is not opened, and
    // nothing is stored or printed.
    BulletinGenerateState form(sources(), world.http(), shop(), employee(0));
    const auto out = await(form.generate(feedback));
    EXPECT_EQ(out.kind, BulletinGenerateState::Outcome::Kind::invalid);
    EXPECT_EQ(out.message, T("employee_salary_required"));
    EXPECT_EQ(out.title, T("invalid_form"));
    EXPECT_EQ(count("bulletins"), 0);
    EXPECT_TRUE(feedback.calls.isEmpty());
    EXPECT_TRUE(printer->printed.empty());
}

TEST_F(PayslipScreensTest, AMonthWithoutValidatedHoursMakesThePayslipWarnsAndPrintsIt) {
    const Employer awa = employee(300000);
    storeEmployee(awa);
    BulletinGenerateState form(sources(), world.http(), shop(), awa);
    // The clock stands at 2 April 2025, so the form would open on April. Choosing March gives the
    // payslip the id e1_2025_03: employee, year, month.
    form.setMonth(QStringLiteral("03"));
    form.setComment(QStringLiteral("   "));
    QStringList warnings;
    // Connected before generate(), because the warning is a signal sent while it runs and would be
    // lost to a later connection.
    QObject::connect(&form, &BulletinGenerateState::warned, [&](const QString& m, const QString&) { warnings << m; });
    const auto out = await(form.generate(feedback));
    ASSERT_EQ(out.kind, BulletinGenerateState::Outcome::Kind::generated) << out.message.toStdString();
    EXPECT_EQ(out.message, T("payslip_generated_success"));
    EXPECT_EQ(out.bulletinId, QStringLiteral("e1_2025_03"));
    // No time entry was seeded for March, which causes one warning. It does not block: the payslip
    // is still stored and printed.
    EXPECT_EQ(warnings, QStringList{T("payslip_no_validated_hours")});
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_TRUE(text(printer->printed.front().bytes).contains(QStringLiteral("Awa Camara")));
    // A comment of spaces is none.
    EXPECT_TRUE(stored("bulletins/e1_2025_03").value("commentaire").isNull());
    // Every wait dialog opened was closed.
    EXPECT_EQ(feedback.calls.count(QStringLiteral("show")), feedback.calls.count(QStringLiteral("close")));
    EXPECT_FALSE(form.busy());

    // The same month again is refused, the first payslip untouched.
    const auto twice = await(form.generate(feedback));
    // The second attempt stops on the existing id, so it neither stores nor prints: both counts
    // stay at 1.
    EXPECT_EQ(twice.kind, BulletinGenerateState::Outcome::Kind::refused);
    EXPECT_EQ(twice.message, T("payslip_already_exists"));
    EXPECT_EQ(count("bulletins"), 1);
    EXPECT_EQ(printer->printed.size(), 1u);
}

TEST_F(PayslipScreensTest, ACommentIsStoredWithoutItsSurroundingSpaces) {
    const Employer awa = employee(300000);
    storeEmployee(awa);
    // Two validated days, 3 and 4 February, are enough to keep the warning about missing hours
    // away, which the empty list below confirms.
    for (int d = 3; d <= 4; ++d) entry(QStringLiteral("t%1").arg(d), day(2, d), 8);
    BulletinGenerateState form(sources(), world.http(), shop(), awa);
    form.setMonth(QStringLiteral("02"));
    form.setComment(QStringLiteral("  Avance déduite  "));
    QStringList warnings;
    QObject::connect(&form, &BulletinGenerateState::warned, [&](const QString& m, const QString&) { warnings << m; });
    ASSERT_EQ(await(form.generate(feedback)).kind, BulletinGenerateState::Outcome::Kind::generated);
    EXPECT_TRUE(warnings.isEmpty());
    // Only the outer spaces go; the space between the words and the accent stay.
    EXPECT_EQ(stored("bulletins/e1_2025_02").value("commentaire"), Value("Avance déduite"));
}

// ---- Payslips page

TEST_F(PayslipScreensTest, ThePageMovesFromMonthToMonthAcrossTheYears) {
    world.clock.setNow(QDateTime(QDate(2025, 3, 14), QTime(9, 0)));
    BulletinsPageState page(pageSources(), shop());
    EXPECT_EQ(page.periodLabel(), QStringLiteral("03 / 2025"));
    const QString firstKey = page.listKey();
    // From March, two steps back reach January 2025. The third must lower the year as well and
    // give 12 / 2024, and one step forward undoes it.
    page.previousMonth();
    page.previousMonth();
    EXPECT_EQ(page.periodLabel(), QStringLiteral("01 / 2025"));
    // The key changes with the period, so whatever depends on it can tell one month's list from
    // another's.
    EXPECT_NE(page.listKey(), firstKey);
    page.previousMonth();
    EXPECT_EQ(page.periodLabel(), QStringLiteral("12 / 2024"));
    EXPECT_EQ(page.month(), QStringLiteral("12"));
    EXPECT_EQ(page.year(), 2024);
    page.nextMonth();
    EXPECT_EQ(page.periodLabel(), QStringLiteral("01 / 2025"));
}

TEST_F(PayslipScreensTest, TheListFollowsTheMonthShown) {
    // Of the four payslips, two belong to company E1 in March and one to E1 in February. The
    // fourth is a March payslip of company E9, which would make the count 3 if the list ignored
    // the company.
    payslip(QStringLiteral("e1_2025_03"), QStringLiteral("e1"), QStringLiteral("03"), 300000, QStringLiteral("brouillon"));
    payslip(QStringLiteral("e2_2025_03"), QStringLiteral("e2"), QStringLiteral("03"), 250000, QStringLiteral("valide"));
    payslip(QStringLiteral("e1_2025_02"), QStringLiteral("e1"), QStringLiteral("02"), 300000, QStringLiteral("valide"));
    payslip(QStringLiteral("x_2025_03"), QStringLiteral("x"), QStringLiteral("03"), 1, QStringLiteral("valide"), Value("E9"));
    world.clock.setNow(QDateTime(QDate(2025, 3, 14), QTime(9, 0)));
    BulletinsPageState page(pageSources(), shop());
    // The list loads asynchronously, so loaded state and row count are polled together. list() is
    // called again on each poll, which also holds if the page hands out another model after a
    // change of month.
    waitFor([&] { return page.list()->isLoaded() && page.list()->rowCount() == 2; }, "March's two payslips");
    page.previousMonth();
    waitFor([&] { return page.list()->isLoaded() && page.list()->rowCount() == 1; }, "February's payslip");
    const std::optional<Bulletin> feb = page.bulletinAt(0);
    ASSERT_TRUE(feb);
    EXPECT_EQ(feb->id, QStringLiteral("e1_2025_02"));
    const QModelIndex row = page.list()->index(0);
    // A row writes its period without spaces, 02/2025, unlike the page's label, 02 / 2025.
    EXPECT_EQ(row.data(BulletinsPageState::PeriodRole).toString(), QStringLiteral("02/2025"));
    EXPECT_EQ(row.data(QueryListModel::BadgeRole).toString(), T("validated"));
}

TEST_F(PayslipScreensTest, TheBatchSaysWhenEveryActiveEmployeeAlreadyHasHisPayslip) {
    storeEmployee(employee(300000));
    world.clock.setNow(QDateTime(QDate(2025, 3, 14), QTime(9, 0)));
    BulletinsPageState page(pageSources(), shop());
    EXPECT_EQ(page.generateConfirmText(), AppTranslations::trParams(QStringLiteral("generate_payslips_confirm"),
                                                                    {{"periode", "03"}, {"annee", "2025"}}));
    const auto first = await(page.generateBatch());
    EXPECT_TRUE(first.ok);
    // One active employee is stored, so the batch reports one payslip, in the singular.
    EXPECT_EQ(first.message, "1 bulletin généré");
    const auto second = await(page.generateBatch());
    // Finding nothing left to do is a success with its own message, not an error, and the count
    // stays at 1.
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(second.message, T("all_payslips_already"));
    EXPECT_EQ(count("bulletins"), 1);
    EXPECT_FALSE(page.busy());
}

TEST_F(PayslipScreensTest, WithoutCompanyThereIsNoBatchAndThePayrollStateDoesNothing) {
    storeEmployee(employee(300000));
    BulletinsPageState page(pageSources(), shop(false));
    EXPECT_FALSE(page.hasEntreprise());
    // No right was taken away in this test, so the missing company alone closes the batch.
    EXPECT_FALSE(page.mayGenerate());
    // An empty message means there is nothing to tell the user: the action is dropped quietly,
    // with no wait dialog and no print.
    EXPECT_TRUE(await(page.generateBatch()).message.isEmpty());
    EXPECT_EQ(await(page.printPayroll(false, feedback)), QString());
    EXPECT_EQ(count("bulletins"), 0);
    EXPECT_TRUE(feedback.calls.isEmpty());
    EXPECT_TRUE(printer->printed.empty());
}

TEST_F(PayslipScreensTest, EachRightOpensOnlyItsOwnActions) {
    payslip(QStringLiteral("e1_2025_03"), QStringLiteral("e1"), QStringLiteral("03"), 300000, QStringLiteral("brouillon"));
    payslip(QStringLiteral("e2_2025_03"), QStringLiteral("e2"), QStringLiteral("03"), 250000, QStringLiteral("valide"));
    const Bulletin draft = payslipAt(QStringLiteral("e1_2025_03"));
    const Bulletin validated = payslipAt(QStringLiteral("e2_2025_03"));
    BulletinsPageState page(pageSources(), shop());
    // The state of the payslip matters as well as the right: with the same rights, the draft can
    // be validated and deleted, the validated one neither.
    EXPECT_TRUE(page.mayValidate(draft));
    EXPECT_FALSE(page.mayValidate(validated));
    // A validated payslip offers no deletion; back to draft is the owner's only.
    EXPECT_TRUE(page.mayDelete(draft));
    EXPECT_FALSE(page.mayDelete(validated));
    EXPECT_FALSE(page.mayReturnToDraft(validated));

    // The page built above is kept, and its answers change at once, so it must look rights up on
    // each question and not keep them from construction.
    grantOnly({UserAction::consulterBulletins});
    EXPECT_TRUE(page.canConsult());
    EXPECT_FALSE(page.mayGenerate());
    EXPECT_FALSE(page.mayDelete(draft));
    EXPECT_FALSE(page.mayValidate(draft));
    // The actions check the right themselves, whether or not the screen hid their buttons. Called
    // directly they return an empty message and leave the draft as it was.
    EXPECT_TRUE(await(page.validate(draft)).message.isEmpty());
    EXPECT_TRUE(await(page.remove(draft)).message.isEmpty());
    EXPECT_EQ(stored("bulletins/e1_2025_03").value("statut"), Value("brouillon"));
    // The payslip's PDF needs no right.
    EXPECT_EQ(await(page.printBulletin(draft, feedback)), QString());
    EXPECT_EQ(printer->printed.size(), 1u);
}

TEST_F(PayslipScreensTest, AValidationOrDeletionThatFailsSaysWhy) {
    payslip(QStringLiteral("e1_2025_03"), QStringLiteral("e1"), QStringLiteral("03"), 300000, QStringLiteral("brouillon"));
    const Bulletin draft = payslipAt(QStringLiteral("e1_2025_03"));
    BulletinsPageState page(pageSources(), shop());
    // The failure stays in force until it is cleared, so it meets both the validation and the
    // deletion.
    world.faulty->failWith(HrCall::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    const auto validated = await(page.validate(draft));
    EXPECT_FALSE(validated.ok);
    EXPECT_FALSE(validated.message.isEmpty());
    EXPECT_EQ(validated.title, T("error"));
    const auto removed = await(page.remove(draft));
    EXPECT_FALSE(removed.ok);
    EXPECT_FALSE(removed.message.isEmpty());
    // Must be lifted before the last part, whose validation needs a commit that works.
    world.faulty->clearFailure(HrCall::Commit);
    EXPECT_EQ(stored("bulletins/e1_2025_03").value("statut"), Value("brouillon"));

    // The same draft object is validated again after the failure: a failed attempt leaves nothing
    // behind that would block a retry.
    const auto ok = await(page.validate(draft));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.message, T("payslip_validated"));
    EXPECT_EQ(stored("bulletins/e1_2025_03").value("statut"), Value("valide"));
}

TEST_F(PayslipScreensTest, ThePayrollStatePrintsOrSharesTheMonthShown) {
    storeEmployee(employee(300000));
    world.clock.setNow(QDateTime(QDate(2025, 3, 14), QTime(9, 0)));
    BulletinsPageState page(pageSources(), shop());
    // The flag chooses the way out: false prints and true shares. Both return an empty string when
    // there is no error to show.
    EXPECT_EQ(await(page.printPayroll(false, feedback)), QString());
    EXPECT_EQ(printer->printed.size(), 1u);
    EXPECT_EQ(await(page.printPayroll(true, feedback)), QString());
    ASSERT_EQ(printer->shared.size(), 1u);
    // The file name carries the month before the year, 03_2025, taken from the period shown and
    // not from the day of printing.
    EXPECT_TRUE(printer->shared.front().first.startsWith(QStringLiteral("etat_salaires_03_2025")));
}

TEST_F(PayslipScreensTest, TheTableChoiceIsKeptOnTheDeviceAndAPhoneShowsCards) {
    {
        // The first page is destroyed at the end of this scope, so the next one can learn of the
        // choice just through the key-value store both receive from pageSources().
        BulletinsPageState page(pageSources(), shop());
        EXPECT_FALSE(page.tableView());
        page.toggleLayout();
        EXPECT_TRUE(page.showTable(false));
        // The argument stands for a phone and wins over the stored choice: with the table switched
        // on, showTable(false) is true and showTable(true) is false.
        EXPECT_FALSE(page.showTable(true));
    }
    BulletinsPageState again(pageSources(), shop());
    EXPECT_TRUE(again.tableView());
}

}  // namespace
