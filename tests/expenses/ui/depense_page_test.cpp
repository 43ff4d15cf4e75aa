/*
 * Tests the expense page as a whole: its layout by width, the stored view choice, the way in by
 * route, the filters, row actions, the type breakdown and the archive view. putShop() gives
 * several tests the same three movements, and their expected counts and totals follow from these.
 * A test signs in the user it needs, builds a page for a size, acts on its widgets or its state,
 * settles the event loop and reads the result back. An archive page gets its movements from the
 * archive function instead.
 */
#include "expenses/ui/depense_page.h"

#include "expenses_ui_fixture.h"
#include "expenses/depense_page_state.h"
#include "expenses/depense_rows.h"
#include "expenses/ui/depense_filters_view.h"
#include "foundation/money.h"
#include "expenses/ui/expenses_routes.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/query_list_model.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "support/render_check.h"
#include "ui/bottom_sheet.h"
#include "ui/chip.h"
#include "ui/date_fields.h"
#include "ui/modal_overlay.h"
#include "ui/model_status_view.h"
#include "ui/route_table.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

using docdb::Array;
using docdb::Map;
using docdb::Value;
using Layout = DepensePageState::Layout;

namespace {

class DepensePageTest : public ExpensesUiTest {
protected:
    void put(const QString& id, qint64 montant, const Map& extra = {}) {
        Map m{{"description", "Facture " + id}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        putMovement(id, m, 0, montant);
    }
    // Three movements that the tests count on: a spends 150000, b has a null type and is therefore
    // money in, c spends 7500 under Transport and has a receipt. An unfiltered list shows 3 rows,
    // money in shows 1, and the breakdown has two totals.
    void putShop() {
        await(world.db().doc("type_mouvement_cash/t1").set(TypeMouvementCash::documentOf("Loyer", shop.toJson())));
        await(world.db().doc("type_mouvement_cash/t2").set(TypeMouvementCash::documentOf("Transport", shop.toJson())));
        put("a", 150000);
        put("b", 25000, {{"type_mouvement_cash", Value()}, {"description", ""}});
        put("c", 7500, {{"type_mouvement_cash", Map{{"id", "t2"}, {"nom", "Transport"}, {"boutique", Map{{"id", "B1"}}}}},
                        {"justificatif_url", "http://files.test/r.jpg"}});
    }
    // The top of each figure card, left to right.
    static QList<int> cardRows(DepensePage& p) {
        QList<int> tops;
        // Direct children only, so a widget nested in a card is not taken for a card. Two cards
        // with different tops stand on different rows.
        for (QWidget* w : p.statsStrip()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->objectName().startsWith("statCard_")) tops << w->y();
        return tops;
    }
};

}  // namespace

TEST_F(DepensePageTest, LayoutClassesByWidth) {
    putShop();
    struct Case {
        QSize size;
        Layout layout;
        bool table, strip, twoRows;
    };
    // Widths on both sides of each limit: 1023 is still compact and 1024 wide, with the table and
    // without the date strip; at 1099 the cards take two rows and at 1100 one.
    for (const Case& c : std::vector<Case>{{{390, 844}, Layout::phone, false, true, true},
                                           {{1000, 800}, Layout::compact, false, true, true},
                                           {{1023, 800}, Layout::compact, false, true, true},
                                           {{1024, 800}, Layout::wide, true, false, true},
                                           {{1099, 800}, Layout::wide, true, false, true},
                                           {{1100, 800}, Layout::wide, true, false, false}}) {
        SCOPED_TRACE(c.size.width());
        auto p = page(c.size);
        EXPECT_EQ(p->layout(), c.layout);
        EXPECT_EQ(p->showsTable(), c.table);
        EXPECT_EQ(p->dateStrip() != nullptr, c.strip);
        EXPECT_EQ(p->viewToggle()->isVisible(), c.layout == Layout::wide);
        const QList<int> rows = cardRows(*p);
        ASSERT_EQ(rows.size(), 4);
        // With four cards in two rows the third starts the second row, so its top differs from the
        // first; in a single row all tops are equal.
        EXPECT_EQ(rows[0] != rows[2], c.twoRows);
        EXPECT_EQ(p->list()->model()->rowCount(), 3);
    }
}

TEST_F(DepensePageTest, TheStoredChoiceAndTheToggle) {
    putShop();
    // The choice is read from the user, so the changed copy has to be signed in before the page is
    // built.
    Utilisateur u = awa;
    u.viewTypeInventaire = "grid";
    signIn(u);
    auto p = page(renders::desktop);
    EXPECT_FALSE(p->showsTable());
    // The tool tip names the view a click leads to, not the one on show: over the cards it offers
    // the table.
    EXPECT_EQ(p->viewToggle()->toolTip(), AppTranslations::tr("table_view"));
    p->viewToggle()->click();
    settle();
    EXPECT_TRUE(p->showsTable());
    EXPECT_EQ(p->viewToggle()->toolTip(), AppTranslations::tr("grid_view"));
    EXPECT_EQ(p->list()->objectName(), "depenseTable");
}

TEST_F(DepensePageTest, FromTheBarWithTheDrawerElsewhereWithTheWayBack) {
    for (bool drawer : {true, false}) {
        DepensePageArgs args;
        args.showDrawer = drawer;
        auto p = page(renders::desktop, args);
        EXPECT_EQ(p->frame()->findChild<QWidget*>("drawerButton") != nullptr, drawer);
        EXPECT_EQ(p->frame()->findChild<QWidget*>("backButton") != nullptr, !drawer);
    }
    // The owner may manage the expense types: the bar's entry opens their page.
    auto p = page(renders::desktop);
    auto* types = p->frame()->findChild<QToolButton*>("depenseTypes");
    ASSERT_TRUE(types);
    types->click();
    EXPECT_EQ(nav.pushed, QStringList{ModuleRoutes::typeMouvementCash});
}

TEST_F(DepensePageTest, TheRouteRefusesWithoutTheRightHoweverItIsReached) {
    // Routes are registered once, before the users change. The same route then gives a page, a
    // refusal and a page again, so the right must be checked when the route is built and not at
    // registration.
    registerExpensesRoutes(till(), receiptImages, toasts, filePicker);
    std::unique_ptr<QWidget> allowed(RouteTable::build(ModuleRoutes::depenses, ModuleArgs::forShop(shop, true), nav));
    EXPECT_TRUE(qobject_cast<DepensePage*>(allowed.get()));
    grant({"voirSolde"}, "U2", "Kadi");
    std::unique_ptr<QWidget> refused(RouteTable::build(ModuleRoutes::depenses, ModuleArgs::forShop(shop), nav));
    // A refusal is still a widget, not null, and holding voirSolde does not help.
    ASSERT_TRUE(refused);
    EXPECT_FALSE(qobject_cast<DepensePage*>(refused.get()));
    EXPECT_TRUE(refused->findChild<QWidget*>("depenseRefused"));
    grant({"voirDepenses"}, "U3", "Moussa");
    std::unique_ptr<QWidget> granted(RouteTable::build(ModuleRoutes::depenses, ModuleArgs::forShop(shop), nav));
    EXPECT_TRUE(qobject_cast<DepensePage*>(granted.get()));
}

TEST_F(DepensePageTest, TheMoneyInChipNarrowsTheListAndTheDropDownFollows) {
    putShop();
    auto p = page(renders::desktop);
    p->state().toggleFilters();
    settle();
    auto* chip = p->findChild<Chip*>("chip_money_in");
    ASSERT_TRUE(chip);
    chip->click();
    settle();
    // Only b has a null type, so one row of the three is left.
    EXPECT_EQ(p->list()->model()->rowCount(), 1);
    ASSERT_TRUE(p->filters()->kindDropDown());
    EXPECT_EQ(p->filters()->kindDropDown()->currentText(), AppTranslations::tr("money_in"));
    EXPECT_TRUE(p->findChild<Chip*>("chip_money_in")->isSelected());
    // Typing in a picker sets no filter.
    QLineEdit* user = p->filters()->pickerField(DepensePageState::Picker::user);
    ASSERT_TRUE(user);
    QTest::keyClicks(user, "zz");
    settle();
    // Text alone selects nobody: caissier stays empty and the count stays at 1, the money-in
    // filter.
    EXPECT_TRUE(p->state().filters().caissier.isEmpty());
    EXPECT_EQ(p->state().activeFilterCount(), 1);
}

TEST_F(DepensePageTest, RowActionsFollowTheRightsAndNoneInAnArchive) {
    putShop();
    grant({"voirDepenses"}, "U2", "Kadi");  // none of the movements is Kadi's
    auto p = page(renders::desktop);
    const QModelIndex first = p->list()->model()->index(0, 0);
    EXPECT_FALSE(first.data(DepenseRows::ActionsRole).toBool());
    // The rights are those of the new user from here on, so a second page is built to show the
    // owner's actions.
    signIn(awa);
    auto owner = page(renders::desktop);
    EXPECT_TRUE(owner->list()->model()->index(0, 0).data(DepenseRows::ActionsRole).toBool());
    QStringList asked;
    QObject::connect(owner.get(), &DepensePage::actionAsked, [&](const QString& a, const Depense&) { asked << a; });
    const QRect cell = owner->list()->visualRect(owner->list()->model()->index(0, 0));
    // One third of the width left of the centre is a sixth from the row's left edge: 100 in a row
    // 600 wide. A click there asks for the detail and selects the movement.
    QTest::mouseClick(owner->list()->viewport(), Qt::LeftButton, {}, cell.center() - QPoint(cell.width() / 3, 0));
    settle();
    EXPECT_EQ(asked, QStringList{"detail"});
    EXPECT_EQ(owner->state().selected()->id, "a");
}

TEST_F(DepensePageTest, TheBreakdownListsEveryTypeWithItsTotal) {
    putShop();
    auto p = page(renders::desktop);
    BottomSheet* sheet = p->openBreakdown();
    ASSERT_TRUE(sheet);
    settle();
    QStringList totals;
    for (QLabel* l : sheet->findChildren<QLabel*>("breakdownTotal")) totals << l->text();
    const QString total = AppTranslations::tr("total") + ": ";
    // One total for each type that was spent on, the larger first. The 25000 of b is money in and
    // has no type, so it does not appear.
    EXPECT_EQ(totals, (QStringList{total + Money::moneyFormat(Value(150000), "GNF"), total + Money::moneyFormat(Value(7500), "GNF")}));
}

TEST_F(DepensePageTest, Renders) {
    putShop();
    for (int i = 0; i < 8; ++i) put(QStringLiteral("m%1").arg(i), 1000 * (i + 1));
    const QDateTime now = world.clock.now();
    // A lambda that is a coroutine keeps its captures in the closure, not in the coroutine's
    // frame. archive holds that closure, so it must not be replaced while a load is still running.
    archive = [this, now](QString) -> QCoro::Task<Array> {
        Map snapshot = entry(98000, "Banque", true, "Loyer archivé", now);
        co_return Array{Value(Map{{"depense_id", "old1"}, {"snapshot", snapshot}})};
    };
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        const QString tr = AppTranslations::tr("expenses_period");
        for (const QSize size : {renders::desktop, QSize(1000, 800), renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(size);
            const auto shoot = [&](QWidget* w, const QString& name, const renders::Expect& expect) {
                settle();
                EXPECT_TRUE(w->grab().save(renders::renderDir("expenses") + "/depenses_" + name + "_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(w, expect), "") << name.toStdString() << " " << tag.toStdString();
            };
            // At 390 wide the page has the short title; the wider ones name the period.
            const QString periodTitle = size.width() == 390 ? AppTranslations::tr("expenses") : tr;
            shoot(p.get(), "list", {{periodTitle, AppTranslations::tr("search_filters"), AppTranslations::tr("money_in")},
                                    {"depenseStats", "depenseListArea"}, {}});
            // The view toggle shows in the wide layout only. The second click brings the table
            // back, so the later shots start from the same view.
            if (size == renders::desktop) {
                p->viewToggle()->click();
                shoot(p.get(), "cards", {{AppTranslations::tr("money_in")}, {"depenseCards"}, {}});
                p->viewToggle()->click();
            }
            p->state().toggleFilters();
            shoot(p.get(), "filters", {{AppTranslations::tr("search_by_reference"), AppTranslations::tr("search_by_user")},
                                       {"depenseFilters"}, {}});
            p->state().toggleFilters();
            p->openBreakdown();
            shoot(p.get(), "breakdown", {{AppTranslations::tr("expense_type_distribution"), "Loyer", "Transport"}, {}, {}});
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            p->state().setSearch("nothing");
            shoot(p.get(), "empty", {{AppTranslations::tr("no_results_found")}, {}, {}});

            DepensePageArgs args;
            // With an archive id the page takes its movements from archive, here a single
            // snapshot.
            args.archiveId = "arch1";
            args.archiveDevise = "XOF";
            auto a = page(size, args);
            shoot(a.get(), "archive", {{AppTranslations::tr("currency_archive_expenses_title"), AppTranslations::tr("orders")}, {}, {}});
        }
        // Armed before the page is built, because the page starts listening as it opens. It stays
        // armed until clearFailure(), which comes before the next page.
        world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error(docdb::Code::Unavailable, "down"));
        auto failed = page(renders::desktop);
        EXPECT_EQ(failed->findChild<ModelStatusView*>("depenseListStatus")->shown(), ModelStatusView::Shown::error);
        EXPECT_TRUE(failed->grab().save(renders::renderDir("expenses") + "/depenses_error_" + locale + ".png"));
        world.faulty->clearFailure(docdb::FaultyClient::Kind::Listen);
        archive = [](QString) -> QCoro::Task<Array> {
            throw docdb::Error(docdb::Code::Unavailable, "down");
            // Never reached, but its co_return makes the lambda a coroutine. The error is then
            // raised inside the task, where it is awaited; without this line the call itself would
            // throw.
            co_return Array{};
        };
        DepensePageArgs args;
        args.archiveId = "arch1";
        auto broken = page(renders::phone, args);
        EXPECT_TRUE(broken->findChild<QWidget*>("archiveError"));
        EXPECT_TRUE(broken->grab().save(renders::renderDir("expenses") + "/depenses_archive_error_" + locale + ".png"));
        // Puts a working loader back for the second language's round.
        archive = [this, now](QString) -> QCoro::Task<Array> {
            co_return Array{Value(Map{{"depense_id", "old1"}, {"snapshot", entry(98000, "Banque", true, "Loyer archivé", now)}})};
        };
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(DepensePageTest, TheWidePeriodFieldFollowsTheDayButtonsAndSuggestionsShowTheirDetailUnderTheName) {
    await(world.db().doc("produits/p1").set(Map{{"nom", "Savon"}, {"prix_vente", 2500}, {"categorie", Map{{"id", "c1"}, {"boutique", Map{{"id", "B1"}}}}}}));
    auto p = page(renders::desktop);
    p->state().toggleFilters();
    settle();
    auto* period = p->filterCard()->findChild<TapField*>("dateRange");
    ASSERT_TRUE(period);
    // Empty at opening, as the picker of a wide window is.
    EXPECT_EQ(period->text(), AppTranslations::tr("filter_by_date"));
    p->frame()->findChild<QToolButton*>("nextDay")->click();
    settle();
    // Fetched again, as the filter card may have been rebuilt by the change of day. Tomorrow is
    // counted from the fixture's clock, not the machine's: on the 14th the text must contain 15.
    period = p->filterCard()->findChild<TapField*>("dateRange");
    const QDate tomorrow = world.clock.now().date().addDays(1);
    EXPECT_NE(period->text(), AppTranslations::tr("filter_by_date"));
    EXPECT_TRUE(period->text().contains(QString::number(tomorrow.day()))) << period->text().toStdString();

    QLineEdit* product = p->filters()->pickerField(DepensePageState::Picker::product);
    ASSERT_TRUE(product);
    product->setFocus();
    QTest::keyClicks(product, "sav");
    settle(2);
    // completionModel() holds the filtered suggestions, so one row means that "sav" matched
    // "Savon" without regard to case. The detail follows a line break in the same string, and that
    // is how it comes to stand under the name.
    const QAbstractItemModel* rows = product->completer()->completionModel();
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->index(0, 0).data().toString(), "Savon\n" + AppTranslations::tr("price") + ": " + Money::moneyFormat(Value(2500), shop.devise));
}
