// The HR entry as a manager walks it in the window: the drawer's route opens the shop's hub,
// the hub the employees page, its add button the employee sheet; a saved employee shows in the
// list, is found by the first letters of its name and goes at once when deleted.
#include "app/app_routes.h"
#include "app/app_test_context.h"
#include "app/dorvik_pos.h"
#include "app_indexes/application_indexes.h"
#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "hr/employer_form_state.h"
#include "hr/employes_page_state.h"
#include "hr/ui/employer_form_page.h"
#include "hr/ui/employes_page.h"
#include "hr/ui/rh_dashboard_page.h"
#include "session/session_user.h"
#include "shell/shell_routes.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/wait_until.h"
#include "ui/modal_overlay.h"
#include "ui/surfaces.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using docdb::Map;

namespace {

// Runs the real routes and window over a test world, with the administrator signed in and the
// dashboard at the bottom of the stack. Each test gets its own world, so the employee list starts
// empty.
class HrFlow : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        declareApplicationIndexes(*world.local);
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        wiring = registerAppRoutes(appContextForTests(parts, *world.reach));
        Utilisateur owner;  // no role: the administrator
        owner.id = QStringLiteral("u1");
        owner.nom = QStringLiteral("Awa");
        owner.entreprise = Map{{"id", "E1"}};
        // The user is stored before the window is built, so the window never runs without someone
        // signed in.
        LocalSession::setSessionUser(world.kv(), owner);
        shop.id = QStringLiteral("B1");
        shop.nom = QStringLiteral("Boutique Kaloum");
        shop.entreprise = Map{{"id", "E1"}};
        pos = std::make_unique<DorvikPos>(world.kv(), world.guard(), world.sessionServices(), parts.toasts, nullptr);
        pos->setSellingEntry(wiring->selling);
        pos->resize(1280, 800);
        pos->show();
        pos->replaceAll(ShellRoutes::dashboard);
        settlePosted();
    }
    void TearDown() override {
        // Overlays are closed one after another until none is left, and the window goes while the
        // world and parts it was built on still exist.
        while (ModalOverlay::closeTop()) {}
        pos.reset();
    }
    template <typename T>
    T* top() const {
        // Gives null when the page on top is of another type, so the same call serves as a check
        // and as a condition to wait on.
        return qobject_cast<T*>(pos->topPage());
    }
    // Qt emits textEdited only for a person's typing, not for setText, so the signal is sent by
    // hand for a form that listens to it. A missing field ends this helper but not the test that
    // called it.
    static void type(QWidget* page, const char* name, const QString& text) {
        auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(edit) << name;
        edit->setText(text);
        emit edit->textEdited(text);
    }

    TestWorld world;
    // Built from the world, so it must stay declared after it; the window comes last and depends
    // on both.
    AppTestParts parts{deviceOf(world)};
    Boutique shop;
    std::unique_ptr<AppWiring> wiring;
    std::unique_ptr<DorvikPos> pos;
};

}  // namespace

TEST_F(HrFlow, AManagerAddsFindsAndDeletesAnEmployeeFromTheDrawersEntry) {
    pos->push(ModuleRoutes::rhDashboard, ModuleArgs::forShop(shop, true));
    settlePosted();
    auto* dashboard = top<RhDashboardPage>();
    ASSERT_TRUE(dashboard) << "the drawer's HR entry opens the HR dashboard";
    // The figures load on their own time, so the quick action is pressed only once loading is
    // over.
    waitOrFail([&] { return !dashboard->state().loading(); }, "the dashboard's figures");
    auto* entry = dashboard->findChild<QWidget*>("rhQuickEmployees");
    ASSERT_TRUE(entry);
    // The entry is looked up as a plain widget without a click() of its own, so a real mouse press
    // is sent to its centre.
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    settlePosted();
    auto* page = top<EmployesPage>();
    ASSERT_TRUE(page) << "the dashboard's quick action opens the employees page";

    auto* add = page->findChild<QPushButton*>("employesAdd");
    ASSERT_TRUE(add);
    add->click();
    waitOrFail([&] { return top<EmployerFormPage>() != nullptr; }, "the employee sheet");
    auto* form = top<EmployerFormPage>();
    type(form, "nom", "Ali Camara");
    type(form, "telephone", "620000001");
    type(form, "poste", "Vendeur");
    // Typed with spaces between the thousands; the saved salary is expected as the plain number
    // 1500000 further down.
    type(form, "salaire_base", "1 500 000");
    form->findChild<QPushButton*>("footerSave")->click();
    // Compares with the very page seen before, so the sheet must uncover that page rather than
    // open a new one. The state taken from it below relies on this.
    waitOrFail([&] { return top<EmployesPage>() == page; }, "the sheet closed on the save");

    EmployesPageState& s = page->state();
    // The row and the first counter are awaited together, as either could be updated before the
    // other.
    waitOrFail([&] { return s.list()->rowCount() == 1 && s.counts()[0].value == 1; }, "the new employee listed and counted");
    page->findChild<QLineEdit*>("employesSearch")->setText("ALI");
    // One row was already listed before the search, so the row count alone would pass at once; the
    // search text is checked with it. The capitals also show that ALI finds Ali Camara.
    waitOrFail([&] { return s.list()->rowCount() == 1 && s.searchText() == QString("ALI"); }, "the employee found by its first letters");
    const std::optional<Employer> ali = s.employerAt(0);
    ASSERT_TRUE(ali);
    EXPECT_EQ(ali->salaireBase, 1500000);
    // The deletion goes straight to the page's state, with no button or confirmation in between,
    // and the search is still on when the row has to vanish.
    s.remove(*ali);
    waitOrFail([&] { return s.list()->rowCount() == 0; }, "the deleted employee gone");
}
