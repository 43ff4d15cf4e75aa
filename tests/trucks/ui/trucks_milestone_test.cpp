// The fleet as a manager meets it, through its pages on a navigator that keeps them: the drawer's
// dashboard, a truck added in two steps, found by its plate and its status, an expense under a new
// category and an income recorded on its page, the result and the breakdown, the new category
// offered again; then a driver-side user who may only record income.
#include "foundation/query_list_model.h"
#include "session/entreprise_keys.h"
#include "shell/shell_routes.h"
#include "trucks/camion_detail_state.h"
#include "trucks/camion_form_state.h"
#include "trucks/camion_operation_form_state.h"
#include "trucks/camions_dashboard_state.h"
#include "trucks/camions_list_state.h"
#include "trucks/ui/camion_choice_chip.h"
#include "trucks/ui/camion_detail_page.h"
#include "trucks/ui/camion_form_page.h"
#include "trucks/ui/camion_operation_form_page.h"
#include "trucks/ui/camions_dashboard_page.h"
#include "trucks/ui/camions_list_page.h"
#include "trucks/ui/trucks_routes.h"
#include "trucks_ui_fixture.h"
#include "ui/route_table.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Builds each page it is asked for and keeps it on a stack until back() lets it go.
struct StackNavigator : Navigator {
    QSize size = renders::desktop;
    // The pointers do not own the pages. A QPointer turns null when its widget is destroyed, so a
    // page that goes by itself leaves a null entry, not a dangling one.
    std::vector<QPointer<QWidget>> pages;
    // Opening a screen by route name does nothing here. The tests go through openings that bring
    // their own builder, or call RouteTable::build and keep the result.
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    // The page may be closing from its own button's handler, so it is deleted later, once control
    // is back in the event loop. It leaves the stack at once, so top() already shows the page
    // below. An empty stack is left alone.
    void back() override {
        if (pages.empty()) return;
        if (QWidget* p = pages.back().data()) p->deleteLater();
        pages.pop_back();
    }
    QObject* topPage() const override { return pages.empty() ? nullptr : pages.back().data(); }
    void pushOpening(ScreenOpening opening) override {
        if (opening.build) keep(opening.build(*this));
    }
    // Finishes when the page is destroyed, not when it is shown, so a caller awaiting it resumes
    // after back() and the delayed deletion. The page goes on the stack before the wait, otherwise
    // the test could not reach it.
    QCoro::Task<void> present(ScreenOpening opening) override {
        if (!opening.build) co_return;
        QWidget* page = opening.build(*this);
        keep(page);
        co_await untilDestroyed(page);
    }
    // Shown as well as stored, because isVisible() is false for the children of a window that was
    // not shown. A null page is ignored.
    void keep(QWidget* page) {
        if (!page) return;
        page->resize(size);
        page->show();
        pages.push_back(page);
    }
    // Null when the stack is empty or when the page on top is of another class, so comparing the
    // result with a known page also tells whether the pages above it have closed.
    template <class Page>
    Page* top() const {
        return pages.empty() ? nullptr : qobject_cast<Page*>(pages.back().data());
    }
};


// The screens are the real ones, linked through the route table and the stack, so a test crosses
// from page to page and sees each one react to what the others changed.
class TrucksMilestoneTest : public TrucksUiFixture {
protected:
    // The route table is shared by the whole program, so it is emptied before the truck routes are
    // registered, and again in TearDown, to keep other tests' routes out. The base set-up runs
    // first because the routes take the fixture's sources and toasts.
    void SetUp() override {
        TrucksUiFixture::SetUp();
        RouteTable::clear();
        registerTrucksRoutes(sources(), toasts);
    }
    void TearDown() override {
        while (!stack.pages.empty()) stack.back();
        // The pages were marked for deletion by back(); posted events are run here, before the
        // routes and the base fixture are taken down.
        settlePosted();
        RouteTable::clear();
        TrucksUiFixture::TearDown();
    }
    // A copy of the fixture's shop with the truck module switched on in its company data; shop()
    // itself is left as it was.
    static Boutique fleetShop() {
        Boutique b = shop();
        b.entreprise.insert(EntrepriseKeys::moduleCamions, true);
        return b;
    }
    // Clears the field and then types key by key, so the page sees each change as it would from a
    // user. A missing field ends this helper, not the calling test.
    void typeInto(QWidget* root, const char* field, const QString& text) {
        auto* edit = root->findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_TRUE(edit) << field;
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        settlePosted();
    }
    void tapChip(QWidget* root, const QString& name) {
        auto* chip = root->findChild<CamionChoiceChip*>(name);
        ASSERT_TRUE(chip) << name.toStdString();
        QTest::mouseClick(chip, Qt::LeftButton);
        settlePosted();
    }
    // A new chip or search brings its rows later, so the row count is read after this wait. It
    // ends when the list is neither loading nor still answering.
    void waitList(CamionsListPage& p) {
        waitOrFail([&] { return p.state().list()->status() != QueryListModel::Status::loading && !p.state().list()->answering(); },
                   "the trucks");
        settlePosted();
    }
    // Records one operation through the detail page's form.
    void recordThroughForm(CamionDetailPage& detail, CamionOperationType type, const QString& categorie, const QString& autre,
                           const QString& amount) {
        // Opens the form on top of the detail page, which is why the form is then looked up on the
        // stack.
        detail.record(type);
        settlePosted();
        auto* form = stack.top<CamionOperationFormPage>();
        ASSERT_TRUE(form);
        // Chips for the shop's own categories depend on this load, so no chip is tapped before it
        // is over.
        waitOrFail([&] { return !form->state().loadingCategories(); }, "the shop's categories");
        settlePosted();
        tapChip(form, "camionCategory_" + categorie);
        // Text is typed for a new category alone; with a ready-made one the autre argument is
        // empty and the field is left as it is.
        if (!autre.isEmpty()) typeInto(form, "categorie_autre", autre);
        typeInto(form, "montant", amount);
        form->findChild<QPushButton*>("sheetActionsConfirm")->click();
        settlePosted();
        // Waits until the very same detail page is on top again. A refused form would stay open
        // and be reported here.
        waitOrFail([&] { return stack.top<CamionDetailPage>() == &detail; }, "the form closed");
    }

    StackNavigator stack;
};

}  // namespace

TEST_F(TrucksMilestoneTest, AManagerAddsATruckRecordsItsOperationsAndFindsItAgain) {
    // Built from the route table by the module's route and put on the stack by hand, as push()
    // does nothing in this navigator.
    stack.keep(RouteTable::build(ModuleRoutes::camionsDashboard, ModuleArgs::forShop(fleetShop()), stack));
    auto* dashboard = stack.top<CamionsDashboardPage>();
    ASSERT_TRUE(dashboard) << "the drawer's entry opens the fleet dashboard";
    waitOrFail([&] { return !dashboard->state().loading(); }, "the figures");

    // A truck in two steps.
    dashboard->addCamion();
    settlePosted();
    auto* form = stack.top<CamionFormPage>();
    ASSERT_TRUE(form);
    typeInto(form, "immatriculation", " ab-123 ");
    typeInto(form, "marque", "Renault");
    form->nextButton()->click();
    settlePosted();
    typeInto(form, "chauffeur_nom", "Mamadou Diallo");
    form->nextButton()->click();
    settlePosted();
    EXPECT_EQ(lastToast(), "Camion ajouté avec succès");
    // The form must be gone and the figure must have followed. The test asks for no reload, so the
    // dashboard has to refresh by itself after the form closes.
    waitOrFail([&] { return stack.top<CamionsDashboardPage>() == dashboard && dashboard->state().figures().camionsCount == 1; },
               "the figures with the new truck");

    // Found by its plate, and by its status.
    dashboard->openList();
    settlePosted();
    auto* list = stack.top<CamionsListPage>();
    ASSERT_TRUE(list);
    waitList(*list);
    // Part of the plate is enough to find the truck.
    list->searchField()->setText("AB-1");
    waitList(*list);
    ASSERT_EQ(list->state().list()->rowCount(), 1);
    // Emptied before a chip is tapped, because a search ignores the status and would hide the
    // chip's effect.
    list->searchField()->clear();
    tapChip(list, "camionStatut_en_panne");
    waitList(*list);
    // The truck was added without touching its status and counts as active: no row for "en_panne",
    // one for "actif".
    EXPECT_EQ(list->state().list()->rowCount(), 0);
    tapChip(list, "camionStatut_actif");
    waitList(*list);
    // Stops the test when the row is missing, as row 0 is opened next.
    ASSERT_EQ(list->state().list()->rowCount(), 1);

    // Its page: an expense under a new category, then an income.
    list->openRow(0);
    settlePosted();
    auto* detail = stack.top<CamionDetailPage>();
    ASSERT_TRUE(detail);
    waitOrFail([&] { return !detail->state().loading(); }, "the operations");
    // The new category goes through the "autre" chip and its text field; the income below takes a
    // chip that is already there.
    recordThroughForm(*detail, CamionOperationType::depense, "autre", "Lavage", "35000");
    recordThroughForm(*detail, CamionOperationType::recette, "transport", {}, "100000");
    // 100000 - 35000 = 65000. Waiting for two operations as well makes sure that the breakdown is
    // read from the full list.
    waitOrFail([&] { return detail->state().resultat() == 65000 && detail->state().operations().size() == 2; }, "the truck's result");
    const std::vector<CamionDetailState::BreakdownRow> breakdown = detail->state().breakdown();
    // Two operations but one row: the income is not part of the breakdown, which shows the expense
    // under its typed name.
    ASSERT_EQ(breakdown.size(), 1u);
    EXPECT_EQ(breakdown.front().label, "Lavage");
    EXPECT_EQ(breakdown.front().total, 35000);
    EXPECT_EQ(detail->findChild<QLabel*>("camionBalanceResult")->text(), detail->state().money(65000));

    // "Lavage" is offered the next time.
    detail->record(CamionOperationType::depense);
    settlePosted();
    auto* again = stack.top<CamionOperationFormPage>();
    ASSERT_TRUE(again);
    waitOrFail([&] { return !again->state().loadingCategories(); }, "the shop's categories");
    settlePosted();
    // The chip's name is built from the category's text, so finding it shows that "Lavage" was
    // kept for the shop and loaded by a new form.
    EXPECT_TRUE(again->findChild<CamionChoiceChip*>("camionCategory_Lavage"));
    // Closes the form without recording, so the figures stay as they were.
    stack.back();
    settlePosted();

    // Back on the list and the dashboard: the figures follow.
    stack.back();
    settlePosted();
    // The first step back closed the detail page and this one closes the list, leaving the
    // dashboard, which was kept alive underneath. Its earlier figures had no operations, so a
    // result of 65000 proves a fresh load.
    stack.back();
    waitOrFail([&] { return stack.top<CamionsDashboardPage>() == dashboard && dashboard->state().figures().resultat() == 65000; },
               "the dashboard's figures once the list closed");
}

TEST_F(TrucksMilestoneTest, ADriverSideUserRecordsIncomeAndSeesNoOtherAction) {
    const Camion truck = addTruck("AB-123");
    // The truck is added before the rights are narrowed to looking at trucks and recording income.
    signInWith({"consulterCamions", "gererCamionRecettes"});
    stack.pushPage(CamionDetailArgs{fleetShop(), truck});
    auto* detail = stack.top<CamionDetailPage>();
    ASSERT_TRUE(detail);
    waitOrFail([&] { return !detail->state().loading(); }, "the operations");
    settlePosted();
    // False for a widget that is missing as well as for one that is hidden, so the checks below
    // hold whichever way the page leaves an action out.
    const auto shown = [&](const char* name) {
        auto* w = detail->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisible();
    };
    EXPECT_TRUE(shown("camionActionRecette"));
    for (const char* name : {"camionActionDepense", "camionActionEdit", "camionDetailDelete", "camionBarDepense"}) EXPECT_FALSE(shown(name)) << name;
    // The same path as the manager's: the income right alone must be enough to open the form, save
    // and return to this page.
    recordThroughForm(*detail, CamionOperationType::recette, "livraison", {}, "80000");
    waitOrFail([&] { return detail->state().totalRecettes() == 80000; }, "the income");
    EXPECT_EQ(lastToast(), "Recette enregistrée");
}
