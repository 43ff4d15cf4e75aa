/*
 * Opens the real warehouse pages in a test world and acts on them as a user would, by clicking
 * buttons, opening sheets and stepping through the stock-in and transfer wizards. Pages reached by
 * navigation are built from the route table and kept on a small stack, while the warehouse list
 * page is created directly. Each action is followed by settle(), which moves the world's clock and
 * runs the event loop so that queries and sheet transitions can finish. One test also renders the
 * screens to image files in two languages and two sizes.
 */
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "stock/ui/entrepot_list_view.h"
#include "stock/ui/entrepot_page.h"
#include "stock/ui/entrepot_rows_delegate.h"
#include "stock/ui/entrepot_stock_in_page.h"
#include "stock/ui/entrepot_stock_page.h"
#include "stock/ui/entrepot_transfer_page.h"
#include "stock/ui/entrepot_ui_routes.h"
#include "stock/ui/entrepot_wizard_frame.h"
#include "stock/entrepot_page_state.h"
#include "stock/entrepot_routes.h"
#include "stock/entrepot_stock_in_state.h"
#include "stock/entrepot_stock_state.h"
#include "stock/entrepot_transfer_state.h"
#include "ui/bottom_sheet.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/primary_button.h"
#include "ui/route_table.h"

#include "../entrepot_fixture.h"
#include "ui_theme_once.h"
#include "support/render_dir.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include <memory>
#include <vector>

using docdb::Array;
using docdb::Map;

namespace {

// A page stack built from the route table, as the root window keeps it.
struct StackNavigator : Navigator {
    // Applied to each page before it is shown, so the layout starts out in its phone or desktop
    // form.
    QSize size{1280, 800};
    std::vector<std::unique_ptr<QWidget>> pages;
    QStringList pushed;
    void push(const QString& route, const Map& args) override {
        // Noted even when no page can be built, so pushed tells what was asked for and pages what
        // was opened.
        pushed << route;
        QWidget* page = RouteTable::build(route, args, *this);
        if (!page) return;
        page->resize(size);
        page->show();
        // The stack takes ownership of the raw pointer that the route table returned.
        pages.emplace_back(page);
    }
    void replaceAll(const QString&, const Map&) override {}
    void back() override {
        if (pages.empty()) return;
        // A page can call back() from its own code, as a wizard does on its first step. Deleting
        // it at once would destroy an object still in use, so it is released from the stack and
        // deleted later by the event loop.
        pages.back().release()->deleteLater();
        pages.pop_back();
    }
    QObject* topPage() const override { return pages.empty() ? nullptr : pages.back().get(); }
};

class EntrepotPagesTest : public EntrepotFixture {
protected:
    StackNavigator nav;
    ToastCenter toasts{world.clock};

    // The theme and the routes must be in place before any page is built, since the navigator
    // finds its pages through the registered routes.
    EntrepotPagesTest() {
        testui::installTheme();
        registerWarehouseRoutes(sources(), toasts);
    }
    ~EntrepotPagesTest() override {
        // Overlays are closed first, while the pages below them still exist.
        while (ModalOverlay::closeTop()) {}
        // Members are destroyed in reverse order, which would take the toast centre away before
        // the navigator's pages. Clearing the stack here lets the pages go first.
        nav.pages.clear();
        QCoreApplication::processEvents();
    }
    // Twenty turns of 50 ms move the world's clock forward by one second. The events are run after
    // each small step, so work that one turn starts can complete in a later one.
    void settle(int turns = 20) {
        for (int i = 0; i < turns; ++i) {
            world.clock.advance(50);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // The size is set before showing because the page chooses its layout by width.
    std::unique_ptr<EntrepotPage> page(QSize size) {
        auto p = std::make_unique<EntrepotPage>(sources(), toasts, shop(), nav);
        p->resize(size);
        p->show();
        settle();
        return p;
    }
    static EntrepotRowsDelegate* delegateOf(EntrepotListView* v) {
        return qobject_cast<EntrepotRowsDelegate*>(v->list()->itemDelegate());
    }
    // Two warehouses of shop B1, the first shared with B2, and six articles with growing figures:
    // article 2 has 6 in the shop, 8 in w1 and a purchase price of 5000. The warehouse w2 gets no
    // rows and a long name that strains the narrow layouts.
    void sample() {
        set("boutiques/B1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        set("boutiques/B2", Map{{"nom", "Boutique Kipé"}, {"entreprise", Map{{"id", "E1"}}}});
        warehouse("w1", "Nord Dépôt", {shopRef("B1", "Boutique Kaloum"), shopRef("B2", "Boutique Kipé")});
        set("entrepots/w1", [&] {
            // Reads the stored warehouse back and adds the address, so the fields written just
            // before are kept when the document is set again.
            Map m = get("entrepots/w1").data();
            m.insert("adresse", "Route du Niger, Kaloum");
            return m;
        }());
        warehouse("w2", "Magasin central de la zone industrielle de Matoto", {shopRef("B1", "Boutique Kaloum")});
        for (int i = 1; i <= 6; ++i) {
            const QString id = QStringLiteral("P%1").arg(i);
            set("produits/" + id, Map{{"nom", QStringLiteral("Article %1").arg(i)}, {"stock", 3 * i}, {"prix_achat", 2500 * i},
                                     {"suivre_stock", true}, {"categorie", Map{{"boutique", Map{{"id", "B1"}}}, {"nom", "Épicerie"}}}});
            namedRow(id, "w1", 4 * i, QStringLiteral("Article %1").arg(i));
        }
    }
};

}  // namespace

TEST_F(EntrepotPagesTest, AViewerSeesTheListAndTheStockButNoAction) {
    sample();
    signInWith({"voirStockEntrepot"});
    auto p = page({1280, 800});
    // Without the right, the button and the transfer action are absent altogether, not merely
    // disabled.
    EXPECT_EQ(p->addButton(), nullptr);
    EXPECT_EQ(p->transferAction(), nullptr);
    ASSERT_EQ(p->state().rows()->rowCount(), 2);
    auto* delegate = delegateOf(p->listView());
    EXPECT_TRUE(delegate->actionRects(QRect(0, 0, 1200, 60)).isEmpty());
    p->openDetail(*p->state().entrepotAt(0));
    settle();
    BottomSheet* sheet = p->openSheet();
    ASSERT_NE(sheet, nullptr);
    QStringList actions;
    // Collects the sheet's buttons by name prefix, so an action added later without a rights check
    // would show up as an extra entry.
    for (auto* b : sheet->findChildren<QPushButton*>())
        if (b->objectName().startsWith("action_")) actions << b->objectName();
    EXPECT_EQ(actions, QStringList{"action_warehouse_stock"});
    // The form does not open without the right.
    p->openForm();
    settle();
    // The detail sheet is still the open one: the call to open the form was ignored and did not
    // replace it.
    EXPECT_EQ(p->openSheet(), sheet);

    // With nothing listed, the empty state offers no creation.
    EntrepotPage other(sources(), toasts, Boutique::fromJson("B9", Map{{"nom", "Ailleurs"}, {"entreprise", Map{{"id", "E1"}}}}), nav);
    other.resize(1280, 800);
    other.show();
    settle();
    EXPECT_EQ(other.listView()->shown(), EntrepotListView::Show::Empty);
    EXPECT_EQ(other.findChild<QPushButton*>("emptyCreate"), nullptr);
}

TEST_F(EntrepotPagesTest, APhoneHidesTheToggleAndDrawsCards) {
    sample();
    auto p = page({390, 844});
    EXPECT_FALSE(p->viewToggle()->isVisible());
    EXPECT_EQ(delegateOf(p->listView())->sizeHint(QStyleOptionViewItem(), {}).height(), EntrepotRows::kCompactCardHeight);
    // The cards come from the width alone; nothing has been written as the user's preferred view.
    EXPECT_FALSE(world.kv().read(LocalKeys::viewTypeEntrepot).isString());
    // The same page is widened, so toggle and row height must adapt to a resize and not only at
    // construction.
    p->resize(1280, 800);
    settle();
    EXPECT_TRUE(p->viewToggle()->isVisible());
    EXPECT_EQ(delegateOf(p->listView())->sizeHint(QStyleOptionViewItem(), {}).height(), EntrepotRows::kTableRowHeight);
}

TEST_F(EntrepotPagesTest, DeleteClosesTheSheetBeforeTheConfirmationOpens) {
    sample();
    auto p = page({1280, 800});
    p->openDetail(*p->state().entrepotAt(0));
    settle();
    // A guarded pointer, because closing may delete the sheet; the later check accepts either a
    // deleted sheet or a hidden one.
    QPointer<BottomSheet> sheet = p->openSheet();
    ASSERT_TRUE(sheet);
    auto* remove = sheet->findChild<QPushButton*>("action_delete");
    ASSERT_NE(remove, nullptr);
    remove->click();
    settle();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    // The confirmation has to be the topmost overlay, which it could not be with the sheet still
    // covering it.
    EXPECT_NE(qobject_cast<MessageBoxDialog*>(ModalOverlay::top(p.get())), nullptr);
}

TEST_F(EntrepotPagesTest, AStockInLeftFromItsFirstStepRefreshesNothing) {
    sample();
    auto p = page({1280, 800});
    // Kept only to compare addresses: the list is taken as not refreshed when the page still holds
    // the same model afterwards.
    const QueryListModel* before = p->state().documents();
    p->openAddStock(*p->state().entrepotAt(0));
    ASSERT_EQ(nav.pushed, QStringList{EntrepotRoutes::ajoutStock});
    auto* wizard = qobject_cast<EntrepotStockInPage*>(nav.topPage());
    ASSERT_NE(wizard, nullptr);
    // From the first step, going back leaves the wizard, so its page must also be gone from the
    // stack.
    wizard->back();
    settle();
    EXPECT_TRUE(nav.pages.empty());
    EXPECT_EQ(p->state().documents(), before);
}

// Twelve pictures for each of four combinations of language and size, 48 in all. The test asserts
// that each one can be saved and that the wizards open; it does not compare the images with a
// reference.
TEST_F(EntrepotPagesTest, Renders) {
    sample();
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            nav.size = size;
            const QString tag = locale + "_" + QString::number(size.width());
            // Waits for the screen to settle before grabbing it. The language and width at the end
            // of the file name keep one round from overwriting another.
            const auto shot = [&](QWidget* w, const QString& name) {
                settle();
                EXPECT_TRUE(w->grab().save(renders::renderDir("stock") + "/" + name + "_" + tag + ".png"));
            };
            // The view is toggled to cards below, so the stored choice is put back to table at the
            // start of each round.
            world.kv().write(LocalKeys::viewTypeEntrepot, "table");
            {
                auto p = page(size);
                shot(p.get(), "warehouses_table");
                p->state().toggleView();
                shot(p.get(), "warehouses_cards");
                p->openForm(p->state().entrepotAt(0));
                shot(p.get(), "warehouse_form");
                // Closes what is stacked over this page, so the next picture shows the detail
                // sheet and not the form.
                while (ModalOverlay::closeTop(QVariant(), p.get())) {}
                p->openDetail(*p->state().entrepotAt(0));
                shot(p.get(), "warehouse_detail");
                while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            }
            const Entrepot nord = Entrepot::fromJson("w1", get("entrepots/w1").data());
            nav.push(EntrepotRoutes::stock, EntrepotRoutes::args(shop(), nord));
            shot(nav.pages.back().get(), "warehouse_stock");
            nav.back();

            nav.push(EntrepotRoutes::ajoutStock, EntrepotRoutes::args(shop(), nord));
            auto* in = qobject_cast<EntrepotStockInPage*>(nav.pages.back().get());
            ASSERT_NE(in, nullptr);
            shot(in, "stock_in_0");
            // Sets the chosen products directly on the state, without going through the picker, so
            // the next step has lines to show.
            in->state().setSelection({Produit::fromJson("P1", get("produits/P1").data()), Produit::fromJson("P2", get("produits/P2").data())});
            in->next();
            shot(in, "stock_in_1");
            nav.back();

            nav.push(EntrepotRoutes::transfert, EntrepotRoutes::args(shop(), nord));
            auto* move = qobject_cast<EntrepotTransferPage*>(nav.pages.back().get());
            ASSERT_NE(move, nullptr);
            shot(move, "transfer_0");
            // False asks for the destination end of the transfer.
            move->pickLocation(false);
            shot(move, "transfer_0_locations");
            while (ModalOverlay::closeTop(QVariant(), move)) {}
            move->next();
            settle();
            move->state().setSelection({Produit::fromJson("P1", get("produits/P1").data()), Produit::fromJson("P3", get("produits/P3").data())});
            shot(move, "transfer_1");
            move->next();
            shot(move, "transfer_2");
            move->next();
            shot(move, "transfer_3");
            nav.back();
        }
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

// The transfer starts from w1, so w1 must be visible but not selectable as destination, or stock
// could be moved onto itself. Choosing w2 both closes the sheet and sets the destination.
TEST_F(EntrepotPagesTest, TheLocationSheetGreysTheOtherEndAndAChoiceClosesIt) {
    sample();
    nav.push(EntrepotRoutes::transfert, EntrepotRoutes::args(shop(), Entrepot::fromJson("w1", get("entrepots/w1").data())));
    auto* move = qobject_cast<EntrepotTransferPage*>(nav.topPage());
    ASSERT_NE(move, nullptr);
    settle();
    EXPECT_TRUE(move->wizard()->primaryButton()->isEnabled());
    QPointer<BottomSheet> sheet = move->pickLocation(false);
    settle();
    auto* source = sheet->findChild<QPushButton*>("location_entrepot_w1");
    auto* other = sheet->findChild<QPushButton*>("location_entrepot_w2");
    ASSERT_TRUE(source && other);
    EXPECT_FALSE(source->isEnabled());
    EXPECT_TRUE(other->isEnabled());
    other->click();
    settle();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    // The key joins the kind of place and its id, so a warehouse cannot be confused with another
    // kind of place.
    EXPECT_EQ(move->state().destination()->key(), "entrepot:w2");
}
