// The payroll screens on screen: the layout picker with its miniatures and sample PDF, one
// employee's payslip form and the month's payslips page as cards and as the table, at desktop
// and phone widths in both languages, and the controls each right shows.
#include "../employer_fixture.h"
#include "hr_ui_fixture.h"

#include "foundation/query_list_model.h"
#include "hr/bulletin_template_picker_state.h"
#include "hr/bulletin_templates.h"
#include "hr/bulletins_page_state.h"
#include "hr/ui/bulletin_generate_page.h"
#include "hr/ui/bulletin_template_picker_page.h"
#include "hr/ui/bulletin_template_preview.h"
#include "hr/ui/bulletins_page.h"
#include "hr/ui/hr_routes.h"
#include "pdf/pdf_fonts.h"
#include "pdf/ui/pdf_preview_view.h"
#include "platform/key_value_store.h"
#include "support/recording_print_service.h"
#include "ui/bottom_sheet.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

namespace {

using docdb::Map;
using docdb::Value;

class PayslipScreensUiTest : public HrUiFixture {
protected:
    // Fixes the month the tests speak of: with the clock on 14 March 2025, the pages open on 03 /
    // 2025 and a generated payslip gets an id ending in _2025_03. The recording service takes the
    // place of the real printing for the whole process, so a test can count what was printed.
    void SetUp() override {
        HrUiFixture::SetUp();
        world.clock.setNow(QDateTime(QDate(2025, 3, 14), QTime(9, 0)));
        (void)pdf::PdfFontTheme::load();
        pdf::setPrintService(printer);
    }
    // The print service is global, so it is taken away again before the rest is torn down;
    // otherwise the next test would print into this one's recorder.
    void TearDown() override {
        pdf::setPrintService(nullptr);
        HrUiFixture::TearDown();
    }
    HrUiSources withHttp() { return uiSources(); }
    // A shop like the usual one, but with an empty company, under which payslips and layouts are
    // kept.
    static Boutique noCompany() {
        Boutique b = shop();
        b.entreprise = Map{};
        return b;
    }
    // Writes a finished payslip straight into the store, without going through the generation.
    // Gross and net are the same figure, which agrees with deductions of 0.
    void payslip(const QString& employer, const QString& nom, const QString& statut, double net, double heures = 151.5,
                 double sup = 0) {
        // The embedded copy starts from Awa's data and then takes the given name and id, so that
        // two payslips can be told apart on screen.
        Map copy = awa(employer).data;
        copy.insert("nom", nom);
        copy.insert("id", employer);
        set("bulletins/" + employer + "_2025_03",
            Map{{"employe", copy}, {"employer_id", employer}, {"entreprise_id", "E1"}, {"periode", "03"}, {"annee", 2025},
                {"date_bulletin", Value(QDateTime(QDate(2025, 3, 31), QTime(18, 0)))}, {"lignes", docdb::Array{}},
                {"total_brut", net}, {"total_net", net}, {"total_retenues", 0}, {"statut", statut},
                {"heures_travaillees", heures}, {"heures_supplementaires", sup}});
    }
    // One draft with four hours of overtime and one validated payslip, both of March 2025: the
    // tests need the two states side by side.
    void seed() {
        payslip("e1", "Awa Camara", "brouillon", 1500000, 151.5, 4);
        payslip("e2", "Binta Diallo", "valide", 1200000);
    }
    std::unique_ptr<BulletinsPage> page(QSize size, const Boutique& at = shop()) {
        auto p = std::make_unique<BulletinsPage>(withHttp(), at, nav);
        showAt(*p, size);
        // An empty month ends this wait too, as it is no longer loading.
        waitOrFail([&] { return p->state().list()->status() != QueryListModel::Status::loading; }, "the month's payslips");
        settlePosted();
        return p;
    }
    // Inside this class the name hides the fixture's file picker of the same name. uiSources()
    // belongs to the base and still passes the file picker on.
    std::unique_ptr<BulletinTemplatePickerPage> picker(QSize size, const Boutique& at = shop()) {
        auto p = std::make_unique<BulletinTemplatePickerPage>(withHttp(), BulletinTemplatePickerScreen::Args{at}, nav, nullptr);
        showAt(*p, size);
        waitOrFail([&] { return !p->state().loading(); }, "the company's layout");
        settlePosted();
        return p;
    }
    static bool visible(QWidget* root, const char* name) {
        auto* w = root->findChild<QWidget*>(name);
        return w && w->isVisible();
    }
    static QStringList locales() { return {AppTranslations::fallbackLocale, AppTranslations::englishLocale}; }

    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
};

}  // namespace

// The company stored above already has layout 2, so the page must open with that one selected and
// not with a default.
TEST_F(PayslipScreensUiTest, ThePickerRenders) {
    set("entreprises/E1", Map{{"nom", "Kaloum SA"}, {"modele_bulletin", 2}});
    for (const QString& locale : locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = picker(size);
            // Three tiles side by side on a desktop, two on a phone.
            EXPECT_EQ(p->columns(), size == renders::desktop ? 3 : 2);
            EXPECT_EQ(p->state().selectedId(), 2);
            shoot(*p, "payslip_layouts_" + tag,
                  {{tr("bulletin_templates"), tr("choose_template"), tr("bulletin_tpl_modern"), tr("bulletin_preview_pdf"), tr("save")},
                   {"bulletinTemplatePanel", "bulletinTemplatePreview", "bulletinTemplateGrid", "bulletinTemplateSave"},
                   {}});
        }
    }
}

// Pins the exact width at which the grid changes: 720 still gives two columns, 721 gives three.
// The same page is resized, so it has to follow a change of width after it was built.
TEST_F(PayslipScreensUiTest, ThePickersGridFollowsTheWidthAndATapMovesOnlyTheChoice) {
    auto p = picker(QSize(720, 900));
    EXPECT_EQ(p->columns(), 2);
    p->resize(721, 900);
    settlePosted();
    EXPECT_EQ(p->columns(), 3);
    EXPECT_EQ(p->findChildren<BulletinTemplatePreview*>(QStringLiteral("bulletinTemplateMiniature")).size(), 10);
    auto* tile = p->findChild<QWidget*>("bulletinTemplateTile6");
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile, Qt::LeftButton);
    settlePosted();
    // The tap must reach three places together: the selected id, the name shown and the large
    // preview.
    EXPECT_EQ(p->state().selectedId(), 6);
    EXPECT_EQ(p->findChild<QLabel*>("bulletinTemplateChosen")->text(), tr("bulletin_tpl_corporate"));
    EXPECT_EQ(p->findChild<BulletinTemplatePreview*>("bulletinTemplatePreview")->layoutDefinition().id, 6);
    // Choosing is not saving: the company's document must still have no layout at this point.
    EXPECT_FALSE(stored("entreprises/E1").contains("modele_bulletin"));
}

TEST_F(PayslipScreensUiTest, ThePickersPreviewShowsTheSampleInThePdfView) {
    auto p = picker(renders::desktop);
    p->state().select(4);
    settlePosted();
    p->findChild<QPushButton*>("bulletinTemplatePreviewPdf")->click();
    // The sheet appears some time after the click, once the sample is ready, so it is waited for
    // before the view inside it is looked up.
    waitOrFail([&] { return p->previewSheet() != nullptr; }, "the sample's preview");
    settlePosted();
    auto* view = p->previewSheet()->findChild<PdfPreviewView*>("bulletinTemplatePdf");
    ASSERT_TRUE(view);
    EXPECT_GE(view->pageCount(), 1);
}

// Both buttons must be missing altogether, not just hidden, which is why they are looked up
// directly and not through visible().
TEST_F(PayslipScreensUiTest, APickerForAShopWithoutCompanyOffersNeitherSaveNorPreview) {
    for (const QString& locale : locales()) {
        AppTranslations::setLocale(locale);
        auto p = picker(renders::phone, noCompany());
        EXPECT_FALSE(p->findChild<QPushButton*>("bulletinTemplateSave"));
        EXPECT_FALSE(p->findChild<QPushButton*>("bulletinTemplatePreviewPdf"));
        shoot(*p, "payslip_layouts_no_company_" + locale, {{tr("rh_no_entreprise_warning")}, {"bulletinTemplateNoCompany"}, {}});
    }
}

// The year and month expected in the form, 2025 and 03, come from the fixture's clock; nothing is
// chosen here.
TEST_F(PayslipScreensUiTest, TheGenerationFormRenders) {
    const Employer employee = Employer::fromJson("e1", awa().data);
    for (const QString& locale : locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            BulletinGeneratePage p(withHttp(), BulletinGenerateScreen::Args{shop(), employee}, nav, nullptr);
            showAt(p, size);
            shoot(p, "payslip_form_" + tag,
                  {{tr("generate_payslip"), "Awa Camara", tr("select_period"), tr("year"), tr("month"), tr("comment_optional"), "2025",
                    "03"},
                   {"bulletinGenerateYear", "bulletinGenerateMonth", "bulletinGenerateComment"},
                   {}});
        }
    }
}

// One call makes the payslip, prints it, answers its id and leaves. The wait is on the answer
// alone, so the step back and the single print must have happened by the time it arrives.
TEST_F(PayslipScreensUiTest, TheFormAnswersTheNewPayslipAndLeaves) {
    const Employer employee = Employer::fromJson("e1", awa().data);
    set("employes/e1", employee.toJson());
    QString answered;
    BulletinGeneratePage p(withHttp(), BulletinGenerateScreen::Args{shop(), employee}, nav, [&](QString id) { answered = id; });
    showAt(p, renders::desktop);
    p.generate();
    waitOrFail([&] { return !answered.isEmpty(); }, "the payslip's answer");
    // The id is made of the employee, the year and the two-digit month.
    EXPECT_EQ(answered, QStringLiteral("e1_2025_03"));
    EXPECT_EQ(nav.backs, 1);
    EXPECT_EQ(printer->printed.size(), 1u);
}

TEST_F(PayslipScreensUiTest, ThePayslipsPageRenders) {
    seed();
    for (const QString& locale : locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // Written at the start of a pass, because the desktop pass ends on the table and the
            // cards are pictured first.
            TestWorld::kv().write(BulletinsPageState::viewModeKey, "grid");
            auto p = page(size);
            const QStringList common{tr("payslips"), "03 / 2025", "Awa Camara", "Binta Diallo", tr("rh_bulletins_period_hint")};
            shoot(*p, "payslips_cards_" + tag, {common, {"bulletinsCards", "bulletinsGenerate", "bulletinsLayouts"}, {}});
            // Collected by name, so the check holds whatever order the rows come in.
            QMap<QString, QString> badges;
            for (int r = 0; r < p->state().list()->rowCount(); ++r) {
                const QModelIndex i = p->state().list()->index(r);
                badges.insert(i.data().toString(), i.data(QueryListModel::BadgeRole).toString());
            }
            EXPECT_EQ(badges.value("Awa Camara"), tr("draft"));
            EXPECT_EQ(badges.value("Binta Diallo"), tr("validated"));
            if (size == renders::desktop) {
                p->state().toggleLayout();
                settlePosted();
                shoot(*p, "payslips_table_" + tag,
                      {common + QStringList{tr("employee").toUpper(), tr("net").toUpper(), tr("actions").toUpper()}, {"bulletinsTableCard"}, {}});
            }
        }
    }
}

// The stored choice and the layout shown are two things. On a phone the state still says table
// while the cards are shown, and a desktop page opened on the same store gets its table back.
TEST_F(PayslipScreensUiTest, APhoneShowsCardsWhateverIsStored) {
    seed();
    TestWorld::kv().write(BulletinsPageState::viewModeKey, "table");
    auto p = page(renders::phone);
    EXPECT_TRUE(p->state().tableView());
    EXPECT_TRUE(visible(p.get(), "bulletinsCards"));
    EXPECT_FALSE(visible(p.get(), "bulletinsTableCard"));
    EXPECT_FALSE(visible(p.get(), "bulletinsLayout"));
    auto wide = page(renders::desktop);
    EXPECT_TRUE(visible(wide.get(), "bulletinsTableCard"));
}

// A holder of the consulting right may print the payroll state and open a PDF, but finds no button
// to generate or to choose a layout, and a row's menu is down to the PDF entry.
TEST_F(PayslipScreensUiTest, OnlyConsultingShowsThePayrollStateAndNothingThatChanges) {
    seed();
    grantOnly({UserAction::consulterBulletins});
    auto p = page(renders::desktop);
    EXPECT_TRUE(visible(p.get(), "bulletinsStateMenu"));
    EXPECT_TRUE(visible(p.get(), "bulletinsPrintState"));
    EXPECT_FALSE(p->findChild<QPushButton*>("bulletinsGenerate"));
    EXPECT_FALSE(p->findChild<QToolButton*>("bulletinsLayouts"));
    // Checked first, because the next line dereferences the payslip of that row.
    ASSERT_TRUE(p->state().bulletinAt(0));
    QMenu* menu = p->rowMenu(*p->state().bulletinAt(0));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), tr("pdf"));
    // The menu is handed to the caller, who has to delete it.
    delete menu;
    EXPECT_FALSE(p->state().list()->index(0).data(QueryListModel::MenuRole).toBool());
}

// Neither the page's own button nor the one of the empty state may exist, since without a company
// there is nothing to generate for.
TEST_F(PayslipScreensUiTest, AShopWithoutCompanyShowsTheBannerAndOffersNoGeneration) {
    for (const QString& locale : locales()) {
        AppTranslations::setLocale(locale);
        auto p = page(renders::phone, noCompany());
        EXPECT_FALSE(p->findChild<QPushButton*>("bulletinsGenerate"));
        EXPECT_FALSE(p->findChild<QPushButton*>("bulletinsEmptyGenerate"));
        shoot(*p, "payslips_no_company_" + locale, {{tr("no_payslip_period")}, {}, {}});
    }
}

// Nothing is seeded, so March 2025 is empty and the offer to generate stands in place of the list.
// It runs once, in the default language, hence the fixed picture name.
TEST_F(PayslipScreensUiTest, AnEmptyMonthOffersItsGeneration) {
    auto p = page(renders::desktop);
    EXPECT_EQ(p->state().list()->status(), QueryListModel::Status::empty);
    shoot(*p, "payslips_empty_fr_FR_1280", {{tr("no_payslip_period"), tr("generate_for_period")}, {"bulletinsEmptyGenerate"}, {}});
}

TEST_F(PayslipScreensUiTest, ThePayslipsPageIsBuiltForAHolderOfAPayslipRightOnly) {
    registerHrRoutes(withHttp());
    // Makes sure a factory was registered; the null page expected at the end then comes from the
    // missing right and not from a missing route.
    ASSERT_TRUE(RoutePages<BulletinsPageArgs>::factory());
    {
        std::unique_ptr<QWidget> built(RoutePages<BulletinsPageArgs>::factory()(BulletinsPageArgs{shop()}, nav));
        EXPECT_TRUE(qobject_cast<BulletinsPage*>(built.get()));
    }
    grantOnly({UserAction::consulterLesEmployes});
    EXPECT_EQ(RoutePages<BulletinsPageArgs>::factory()(BulletinsPageArgs{shop()}, nav), nullptr);
}

// Saves layout 7 for a company that has none yet. The answer is the id as text, "7", while the
// store keeps it as a number.
TEST_F(PayslipScreensUiTest, ThePickersSaveStoresTheChoiceAnswersItAndLeaves) {
    set("entreprises/E1", Map{{"nom", "Kaloum SA"}});
    QString answered;
    BulletinTemplatePickerPage p(withHttp(), BulletinTemplatePickerScreen::Args{shop()}, nav, [&](QString id) { answered = id; });
    showAt(p, renders::desktop);
    waitOrFail([&] { return !p.state().loading(); }, "the company's layout");
    p.state().select(7);
    p.save();
    waitOrFail([&] { return !answered.isEmpty(); }, "the picker's answer");
    EXPECT_EQ(answered, QStringLiteral("7"));
    EXPECT_EQ(nav.backs, 1);
    // Waited for on its own, as the answer alone does not show that the company's document has
    // changed.
    waitOrFail([&] { return stored("entreprises/E1").value("modele_bulletin") == Value(7); }, "the stored layout");
    ASSERT_FALSE(toasts.visible().isEmpty());
    EXPECT_EQ(toasts.visible().back().message, tr("bulletin_template_saved"));
}

TEST_F(PayslipScreensUiTest, ARefusedValidationShowsItsErrorToastAndTheDraftStays) {
    seed();
    auto p = page(renders::desktop);
    // The draft is searched for by its state, since this test assumes no order of rows.
    std::optional<Bulletin> draft;
    for (int r = 0; r < p->state().list()->rowCount(); ++r)
        if (auto b = p->state().bulletinAt(r); b && !b->isValide()) draft = b;
    ASSERT_TRUE(draft);
    // Set up after the payslips are stored and listed, so that the refusal meets the validation
    // and not the seeding.
    world.faulty->failWith(HrCall::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    p->validate(*draft);
    waitOrFail([&] { return !toasts.visible().isEmpty(); }, "the error toast");
    EXPECT_EQ(toasts.visible().back().kind, ToastCenter::Kind::Error);
    EXPECT_EQ(toasts.visible().back().title, tr("error"));
    EXPECT_FALSE(toasts.visible().back().message.isEmpty());
    // Lifted before the store is read. The payslip must still be a draft there, so the refused
    // write left nothing behind.
    world.faulty->clearFailure(HrCall::Commit);
    EXPECT_EQ(stored("bulletins/" + draft->id).value("statut"), Value("brouillon"));
}
