// The contracts page on screen: cards and table, the sheet of a contract and the amendment form
// at desktop and phone widths in both languages; what a user without the managing right sees;
// a phone's cards; removing a signed copy once asked.
#include "../contrat_signed_copies_fake.h"
#include "hr_ui_fixture.h"
#include "foundation/local_keys.h"
#include "foundation/money_field.h"
#include "foundation/query_list_model.h"
#include "hr/avenant_form_state.h"
#include "hr/contrat_detail_sheet_state.h"
#include "hr/contrat_employer_service.h"
#include "hr/contrats_employes_page_state.h"
#include "hr/employer_service.h"
#include "hr/ui/avenant_form_page.h"
#include "hr/ui/contrat_detail_sheet.h"
#include "hr/ui/contrats_card_delegate.h"
#include "hr/ui/contrats_employes_page.h"
#include "hr/ui/hr_routes.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"
#include "platform/key_value_store.h"
#include "ui/field_box.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using docdb::Map;
using docdb::Value;

namespace {
// Puts the page, its sheet and the amendment form on real widgets over the test database, with a
// fake in place of the signed copies' storage. Tests seed first, then narrow the rights if they
// need to, then open the page.
class ContratsEmployesPageTest : public HrUiFixture {
protected:
    // The sources point at the fixture's own copies object, which outlives the pages because they
    // are locals of the tests.
    ContratsEmployesPageSources pageSources() { return ContratsEmployesPageSources{sources(), TestWorld::kv(), nullptr, &copies}; }
    // Shows a page at the given size and returns it once its list has left the loading state and
    // the posted events have run, so tests can look at the widgets straight away.
    std::unique_ptr<ContratsEmployesPage> page(QSize size) {
        auto p = std::make_unique<ContratsEmployesPage>(uiSources(), pageSources(), shop(), nav);
        showAt(*p, size);
        waitOrFail([&] { return p->state().list()->status() != QueryListModel::Status::loading; }, "the contracts");
        settlePosted();
        return p;
    }
    // Ali's signed first contract and a pending amendment; Binta's first contract.
    void seed() {
        // Six months from 15 March 2025 give the end date 15/09/2025 that the sheet is checked
        // for.
        ali = add("Ali Camara", "actif", {{"type_contrat", "CDD"}, {"duree_contrat", 6},
                                          {"date_engagement", Value(QDateTime(QDate(2025, 3, 15), QTime(0, 0)))}});
        add("Binta Diallo", "actif", {{"type_contrat", "CDI"}});
        // Adding an employee also creates the first contract. Its id is looked up now, while it is
        // still Ali's only one, so front() is sure to be it.
        const docdb::QuerySnapshot first =
            await(world.db().collection("contrats_employes").where("employer_id", docdb::Filter::Op::Eq, ali).get());
        aliFirst = first.docs().front().id();
        // Signed and activated before the amendment is created, which leaves Ali with one active
        // contract and one still pending.
        await(contrats.activateWithSignedDocument(aliFirst, "https://files.test/signed.pdf", ali));
        const Employer e = *await(EmployerService(sources()).find(ali));
        await(contrats.createAvenant(Map{{"type_contrat", "CTT"}, {"duree_mois", 0}, {"motif", "Mutation"}, {"poste", "Gérant"}}, e, false));
    }
    // Reads the stored document again, so a check made with it does not depend on what the page or
    // the sheet has in hand.
    ContratEmployer contract(const QString& id) {
        return ContratEmployer::fromJson(id, await(world.db().doc("contrats_employes/" + id).get()).data());
    }
    // False for a widget that is missing as well as for one that is hidden. Where a widget must
    // not exist at all, the tests use findChild instead.
    static bool visible(QWidget* root, const char* name) {
        auto* w = root->findChild<QWidget*>(name);
        return w && w->isVisible();
    }

    ContratSignedCopiesFake copies;
    ContratEmployerService contrats{sources()};
    QString ali;
    QString aliFirst;
};
}  // namespace

TEST_F(ContratsEmployesPageTest, Renders) {
    seed();
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // Written again on each pass so that every page opens on its cards, even after the
            // pass before switched to the table.
            TestWorld::kv().write(LocalKeys::viewTypeRhContrats, "grid");
            auto p = page(size);
            // Ali's signed contract, his pending amendment and Binta's contract.
            ASSERT_EQ(p->state().list()->rowCount(), 3);
            shoot(*p, "contrats_cards_" + tag,
                  {{tr("employment_contracts"), "Ali Camara", "Binta Diallo", tr("employee"), tr("all_employees")},
                   {"contratsCards", "contratsNewAmendment", "contratsEmployeeFilter"},
                   {}});
            EXPECT_FALSE(p->tableShown());
            // Only the wide page offers the table; a phone keeps its cards.
            if (size == renders::desktop) {
                p->state().toggleLayout();
                settlePosted();
                ASSERT_TRUE(p->tableShown());
                shoot(*p, "contrats_table_" + tag,
                      {{"Ali Camara", tr("contract_type").toUpper(), tr("contract_period").toUpper(), tr("status").toUpper()},
                       {"contratsTableCard"},
                       {}});
            }
            p->openSheet(contract(aliFirst));
            settlePosted();
            shoot(*p, "contrats_sheet_" + tag,
                  {{"Ali Camara", tr("start_date"), tr("end_date"), "15/09/2025", tr("print_contract_to_sign"), tr("replace_signed_contract")},
                   {"contratPrint", "contratOpenSigned", "contratRemoveSigned", "contratUploadSigned"},
                   {}});
            // Closes whatever is still open over this page before it is destroyed and the next
            // pass builds another. closeTop() returns false once nothing is left.
            while (ModalOverlay::closeTop()) {}
        }
    }
}

TEST_F(ContratsEmployesPageTest, TheAmendmentFormRenders) {
    add("Ali Camara", "actif", {{"type_contrat", "CDD"}, {"duree_contrat", 6}, {"salaire_base", 1500000}});
    // There is a single employee, so the first document of the collection is Ali's.
    const Employer e = *await(EmployerService(sources()).find(
        await(world.db().collection("employes").get()).docs().front().id()));
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // First checked with nobody chosen, then filled from Ali's record on the same form.
            AvenantFormPage form(uiSources(), AvenantFormScreen::Args{shop()}, nav, {});
            showAt(form, size);
            EXPECT_FALSE(visible(&form, "avenantDuration")) << "a CDI has no duration";
            shoot(form, "avenant_empty_" + tag,
                  {{tr("new_amendment"), tr("choose_employee"), tr("apply_to_employee_record_hint"), tr("save")},
                   {"avenantSave", "avenantApply"},
                   {}});
            // The switch paints its own label.
            auto* apply = form.findChild<SwitchButton*>("avenantApply");
            ASSERT_TRUE(apply);
            // The text is painted and not held in a QLabel, so the switch itself is asked for its
            // label and whether it fits.
            EXPECT_TRUE(apply->labelFits());
            EXPECT_EQ(apply->label(), tr("apply_to_employee_record"));
            // Choosing the employee brings in the record's type, duration and salary. With the
            // date set to 15 March 2025, the six months give the end shown below, 15/09/2025.
            form.state().chooseEmployee(e);
            form.state().setDate(QDate(2025, 3, 15));
            settlePosted();
            EXPECT_TRUE(visible(&form, "avenantDuration"));
            auto* salary = form.findChild<QLineEdit*>("avenantSalary");
            ASSERT_TRUE(salary);
            // The field holds an amount formatted for the shop's currency, so it is parsed back
            // before being compared.
            EXPECT_EQ(MoneyField::parse(salary->text(), shop().devise), 1500000);
            shoot(form, "avenant_filled_" + tag,
                  {{"Ali Camara", "CDD", "15/03/2025", "15/09/2025", tr("end_date"), tr("duration_months")},
                   {"avenantDuration", "avenantEnd", "avenantCurrency"},
                   {}});
            // Going back to a contract without an end must hide both the duration and the end date
            // that the CDD had shown.
            form.state().setType("CDI");
            settlePosted();
            EXPECT_FALSE(visible(&form, "avenantDuration"));
            EXPECT_FALSE(visible(&form, "avenantEnd"));
        }
    }
}

TEST_F(ContratsEmployesPageTest, AUserWhoOnlyConsultsPrintsAndOpensButChangesNothing) {
    seed();
    // Narrowed after the seeding, which writes contracts and needs the wider rights.
    grantOnly({UserAction::consulterContratsEmployes, UserAction::consulterLesEmployes});
    auto p = page(renders::desktop);
    // The button must not be built at all. Checking visible() would also accept one that is merely
    // hidden.
    EXPECT_FALSE(p->findChild<QWidget*>("contratsNewAmendment"));
    ContratDetailSheet* sheet = p->openSheet(contract(aliFirst));
    settlePosted();
    EXPECT_TRUE(visible(sheet, "contratPrint"));
    EXPECT_TRUE(visible(sheet, "contratOpenSigned"));
    EXPECT_FALSE(sheet->findChild<QWidget*>("contratRemoveSigned"));
    EXPECT_FALSE(sheet->findChild<QWidget*>("contratUploadSigned"));
}

TEST_F(ContratsEmployesPageTest, APhoneShowsCardsWithoutToggleWhateverIsStored) {
    // The table is stored as the preferred layout, yet a phone ignores it and shows no toggle to
    // change it.
    TestWorld::kv().write(LocalKeys::viewTypeRhContrats, "table");
    auto p = page(renders::phone);
    EXPECT_FALSE(p->tableShown());
    EXPECT_FALSE(visible(p.get(), "contratsLayout"));
    EXPECT_TRUE(visible(p.get(), "contratsCards"));
    // The period has the card's width under the name, not the room left beside the pill.
    const QRect row(0, 0, renders::phone.width() - 32, 120);
    const QFontMetrics fm(Theme::font(13, 500));
    // Both kinds of period must fit on one line: the open-ended one, whose words depend on the
    // language, and the one with two dates.
    EXPECT_GE(ContratsCardDelegate::textWidth(row), fm.horizontalAdvance("15/03/2025 → " + tr("indefinite_duration")));
    EXPECT_GE(ContratsCardDelegate::textWidth(row), fm.horizontalAdvance("15/03/2025 → 15/09/2025"));
}

TEST_F(ContratsEmployesPageTest, RemovingTheSignedCopyAsksThenShowsThePendingContract) {
    seed();
    auto p = page(renders::desktop);
    ContratDetailSheet* sheet = p->openSheet(contract(aliFirst));
    settlePosted();
    sheet->confirmRemove();
    settlePosted();
    // The top overlay must now be the question and no longer the sheet. The cast gives null
    // otherwise, and the test stops before using it.
    auto* dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(p.get()));
    ASSERT_NE(dialog, nullptr);
    bool asked = false;
    for (QLabel* l : dialog->findChildren<QLabel*>()) asked = asked || l->text() == tr("remove_signed_contract_confirm");
    EXPECT_TRUE(asked);
    EXPECT_TRUE(copies.removed.isEmpty()) << "nothing before the answer";
    // The answer button is found by its translated text. If none matches, nothing is clicked and
    // the wait below fails.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == tr("yes")) b->click();
    // The deletion ends some time after the click, so it is waited for before the sheet is
    // checked.
    waitOrFail([&] { return !copies.removed.isEmpty(); }, "the file deleted");
    settlePosted();
    EXPECT_TRUE(visible(sheet, "contratNoSigned"));
    auto* upload = sheet->findChild<QPushButton*>("contratUploadSigned");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->text(), tr("upload_signed_contract"));
    // Without its signed copy the contract is no longer active in the database either, not just on
    // the sheet.
    EXPECT_FALSE(contract(aliFirst).actif);
    const QAbstractItemModel* list = p->state().list();
    // The test does not reload the list: the page has to pick up the change by itself. A row that
    // is absent for the moment counts as not ready yet, and the wait goes on.
    waitOrFail(
        [&] {
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->index(r, 0).data(QueryListModel::IdRole) == aliFirst)
                    return list->index(r, 0).data(QueryListModel::BadgeRole).toString() == tr("pending_signature_status");
            return false;
        },
        "the list's pending contract");
}

TEST_F(ContratsEmployesPageTest, ThePageIsBuiltForItsRightOnly) {
    // The route table is shared by all tests. It is emptied before, to start from nothing, and
    // after, so that no route keeps sources from this test's fixture.
    RouteTable::clear();
    registerHrRoutes(uiSources());
    ASSERT_TRUE(RoutePages<ContratsEmployesPageArgs>::factory());
    // The factory hands over a bare pointer to a page without a parent, so the test takes
    // ownership of it.
    std::unique_ptr<QWidget> opened(RoutePages<ContratsEmployesPageArgs>::factory()(ContratsEmployesPageArgs{shop()}, nav));
    EXPECT_TRUE(qobject_cast<ContratsEmployesPage*>(opened.get()));
    EXPECT_TRUE(ScreenPages<AvenantFormScreen>::factory());

    grantOnly({UserAction::consulterLesEmployes});
    // The routes were registered under wider rights, so the right is checked each time a page is
    // asked for. Being allowed to see the employees is not enough for their contracts.
    EXPECT_EQ(RoutePages<ContratsEmployesPageArgs>::factory()(ContratsEmployesPageArgs{shop()}, nav), nullptr);
    RouteTable::clear();
}

TEST_F(ContratsEmployesPageTest, UploadingFromTheSheetMakesTheContractActiveAndOffersTheReplacement) {
    seed();
    auto p = page(renders::desktop);
    const docdb::QuerySnapshot all = await(world.db().collection("contrats_employes").where("employer_id", docdb::Filter::Op::Eq, ali).get());
    QString amendment;
    // Ali has exactly two contracts, so the one that is not the first is the pending amendment.
    for (const docdb::DocumentSnapshot& d : all.docs())
        if (d.id() != aliFirst) amendment = d.id();
    ASSERT_FALSE(amendment.isEmpty());
    ContratDetailSheet* sheet = p->openSheet(contract(amendment));
    settlePosted();
    EXPECT_TRUE(visible(sheet, "contratPendingHint"));
    auto* upload = sheet->findChild<QPushButton*>("contratUploadSigned");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->text(), tr("upload_signed_contract"));
    upload->click();
    // Both conditions are needed: the copy must be on the contract and the upload must have ended,
    // or the buttons could still show the state in between.
    waitOrFail([&] { return sheet->state().hasSignedCopy() && !sheet->state().uploading(); }, "the copy filed");
    settlePosted();
    // Stops here when there is no message, because back() on an empty list is undefined.
    ASSERT_FALSE(toasts.visible().isEmpty());
    EXPECT_EQ(toasts.visible().back().message, tr("signed_contract_uploaded_active"));
    // Looked up again rather than through the earlier pointer, which may no longer be valid if the
    // sheet rebuilt its buttons.
    EXPECT_EQ(sheet->findChild<QPushButton*>("contratUploadSigned")->text(), tr("replace_signed_contract"));
    EXPECT_TRUE(visible(sheet, "contratOpenSigned"));
    EXPECT_FALSE(visible(sheet, "contratPendingHint")) << "the filed copy made it active";
    // Filing the amendment's copy changes two documents: the amendment becomes active and Ali's
    // first contract stops being so, which leaves him one active contract.
    EXPECT_TRUE(contract(amendment).actif);
    EXPECT_FALSE(contract(aliFirst).actif) << "the earlier one is superseded";
}
