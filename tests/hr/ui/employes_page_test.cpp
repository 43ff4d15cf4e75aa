// The employees page on screen: cards with the detail pane and the table, the counts, the
// buttons each right shows, the empty view's actions, at desktop and phone widths in both
// languages.
#include "hr_ui_fixture.h"
#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "hr/employes_page_state.h"
#include "hr/ui/employes_page.h"
#include "platform/key_value_store.h"
#include "ui/model_status_view.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

namespace {
class EmployesPageTest : public HrUiFixture {
protected:
    std::unique_ptr<EmployesPage> page(QSize size) {
        auto p = std::make_unique<EmployesPage>(uiSources(), shop(), nav);
        showAt(*p, size);
        EmployesPageState& s = p->state();
        waitOrFail(
            [&] {
                if (s.list()->status() == QueryListModel::Status::loading) return false;
                for (const auto& c : s.counts())
                    if (!c.value) return false;
                return true;
            },
            "the employees and their counts");
        settlePosted();
        return p;
    }
    void seed() {
        add("Ali Camara", "actif", {{"departement", "Ventes"}});
        add("Aminata Sow", "conge");
        add("Binta Diallo", "suspendu", {{"poste", docdb::Value()}});
    }
    static bool visible(QWidget* root, const char* name) {
        auto* w = root->findChild<QWidget*>(name);
        return w && w->isVisible();
    }
};
}  // namespace

TEST_F(EmployesPageTest, Renders) {
    seed();
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            TestWorld::kv().write(LocalKeys::viewTypeRhEmployes, "grid");
            auto p = page(size);
            const QStringList counts{tr("total"), tr("active"), tr("inactive"), tr("on_leave")};
            shoot(*p, "employes_cards_" + tag, {counts + QStringList{tr("employees"), "Ali Camara", tr("status_conge")},
                                                {"employesSearch", "employesCards", "employesAdd"}, {}});
            EXPECT_EQ(p->detailPaneShown(), size == renders::desktop);
            if (size == renders::desktop) {
                p->tapRow(0);
                settlePosted();
                shoot(*p, "employes_selected_" + tag, {{"Ali Camara"}, {"employerDetail", "employerEdit", "employerDelete"}, {}});
                p->state().toggleLayout();
                settlePosted();
                shoot(*p, "employes_table_" + tag,
                      {counts + QStringList{"Ali Camara", tr("name").toUpper(), tr("actions").toUpper()},
                       {"employesTableCard"}, {}});
            }
        }
    }
}

TEST_F(EmployesPageTest, APhoneShowsCardsWithoutToggleNorPaneWhateverIsStored) {
    seed();
    TestWorld::kv().write(LocalKeys::viewTypeRhEmployes, "table");
    auto p = page(renders::phone);
    EXPECT_TRUE(p->state().tableView());
    EXPECT_TRUE(visible(p.get(), "employesCards"));
    EXPECT_FALSE(visible(p.get(), "employesTableCard"));
    EXPECT_FALSE(visible(p.get(), "employesLayout"));
    EXPECT_FALSE(p->detailPaneShown());
    auto wide = page(renders::desktop);
    EXPECT_TRUE(visible(wide.get(), "employesTableCard"));
    EXPECT_TRUE(visible(wide.get(), "employesLayout"));
}

TEST_F(EmployesPageTest, WithoutTheRightsNothingThatChangesEmployeesShows) {
    seed();
    TestWorld::kv().write(LocalKeys::viewTypeRhEmployes, "table");
    grantOnly({UserAction::consulterLesEmployes});
    auto p = page(renders::desktop);
    EXPECT_FALSE(p->findChild<QToolButton*>("employesExport"));
    EXPECT_FALSE(p->findChild<QPushButton*>("employesAdd"));
    settlePosted();
    const QString findings = QString::fromStdString(renders::findingsIn(p.get(), {{"Ali Camara", tr("status").toUpper()}, {}, {}}));
    EXPECT_EQ(findings, "");
    for (QLabel* l : p->findChildren<QLabel*>()) EXPECT_NE(l->text(), tr("actions").toUpper());
    p->state().clearFilters();
    p->state().setSearchText("zz");
    waitOrFail([&] { return p->state().list()->status() == QueryListModel::Status::empty; }, "the empty list");
    settlePosted();
    EXPECT_FALSE(p->findChild<QPushButton*>("employesEmptyAdd"));
}

TEST_F(EmployesPageTest, ASearchWithoutMatchOffersToClearTheFilters) {
    seed();
    TestWorld::kv().write(LocalKeys::viewTypeRhEmployes, "grid");
    auto p = page(renders::phone);
    p->state().setSearchText("zz");
    waitOrFail([&] { return p->state().list()->status() == QueryListModel::Status::empty; }, "the empty list");
    settlePosted();
    shoot(*p, "employes_empty_fr_FR_390", {{tr("no_employee_found"), tr("clear_filters")}, {}, {}});
    auto* clear = p->findChild<QPushButton*>("employesClearFilters");
    ASSERT_TRUE(clear);
    clear->click();
    waitOrFail([&] { return p->state().list()->rowCount() == 3; }, "the whole list again");
    EXPECT_FALSE(p->state().filtersSet());
}
