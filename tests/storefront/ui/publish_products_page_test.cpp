// The publishing page, its product sheet, the creation sheet and the photos and options sheets
// offscreen at desktop and phone widths in both languages, each looked at as a person would,
// and the taps a manager makes on them.
#include "../publish_fixture.h"

#include "catalogue/produit_image_loader.h"
#include "session/callable_functions.h"
#include "platform/deployment_settings.h"
#include "foundation/local_keys.h"
#include "storefront/publish_entries_model.h"
#include "storefront/publish_products_state.h"
#include "storefront/ui/ecommerce_create_product_sheet.h"
#include "storefront/ui/product_images_vitrine_sheet.h"
#include "storefront/ui/product_options_vitrine_sheet.h"
#include "storefront/ui/publish_product_delegate.h"
#include "storefront/ui/publish_products_page.h"
#include "support/fake_file_picker.h"
#include "support/nowhere_nav.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/bottom_sheet.h"
#include "ui/modal_overlay.h"
#include "ui/route_table.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Answers each callable with an empty map and awaits nothing, so a sheet that calls the back end
// gets its reply without a network or a wait.
class PublishUiCallables : public CallableFunctions {
public:
    QCoro::Task<docdb::Map> call(QString, docdb::Map) override { co_return docdb::Map{}; }
};

// Seeds three products, builds the page in a real window with open(), and lets each test drive it
// through its state, its delegate's signals or its child widgets. Toasts, picker and callables are
// shared by the page and by the sheets opened over it, because both are built from sources().
class PublishPageTest : public PublishFixture {
protected:
    void SetUp() override {
        testui::installTheme();
        // p1 and p3 are online and p2 has no publie_en_ligne at all, which is where the "2 of 3"
        // of the progress line comes from. The tests also rely on the resulting order: entry 1 is
        // p2 and entry 2 is p3.
        put("p1", "Bissap glacé 50 cl", {{"publie_en_ligne", true}, {"delai_livraison", "24 h"}, {"prix_vente_en_ligne", 9000}},
            docdb::Value(category("c1", "Boissons")));
        put("p2", "Mangue séchée", {{"image", "https://files.test/mangue.jpg"}}, docdb::Value(category("c2", "Fruits")));
        // The one product with a running promotion, so its sheet opens with the promotion's price
        // box showing.
        put("p3", "Robe wax taille unique, coton imprimé", {{"publie_en_ligne", true}, {"promo_vitrine_actif", true}, {"prix_promo_vitrine", 7500}},
            docdb::Value(category("c3", "Mode")));
    }
    void TearDown() override {
        // closeTop() is called until it reports nothing left to close. Overlays go first because
        // the window they lie over is only destroyed later, with the fixture's members.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        // The locale is global to the process, so a test that ends in another language would
        // change the texts the next one reads.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    StorefrontUiSources sources() {
        return StorefrontUiSources{world.db(), TestWorld::kv(), world.clock, session, world.guard(), world.settings(), toasts,
                                   images, nullptr, picker, callables};
    }
    // May be called again within a test: assigning the new window deletes the previous one and the
    // page inside it, so pointers taken from an earlier open() are dead afterwards.
    PublishProductsPage* open(QSize size, const Boutique& b = shop()) {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        // The window is the parent and therefore the owner; the page member is only a way to reach
        // it.
        page = new PublishProductsPage(sources(), b, nav, window.get());
        l->addWidget(page);
        window->show();
        // Qt gives keyboard focus only inside the active window, which the test typing into a
        // row's box depends on.
        QApplication::setActiveWindow(window.get());
        // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
        // value. After a timeout the test goes on with a page that is still loading.
        EXPECT_TRUE(waitUntil([&] { return !page->state()->loading(); }, "the products"));
        QCoreApplication::processEvents();
        return page;
    }
    // Each picture also has every control within the window: a card's switch, a chip.
    void save(const QString& name) {
        // Callers put the locale and the width in the name; without both, one pass of the loops
        // would overwrite another's picture.
        window->grab().save(renders::renderDir("storefront") + "/" + name + ".png");
        // The check returns its findings as text, so comparing with "" prints the offending
        // controls when it fails.
        EXPECT_EQ(renders::controlsOutsideOf(window.get()), "") << name.toStdString();
    }
    QString names(const QStringList& keys) const {
        QStringList out;
        for (const QString& k : keys) out << AppTranslations::tr(k);
        return out.join(", ");
    }

    // Members are destroyed in reverse order of declaration. The window stands after the toasts,
    // images, picker, callables and nav, so the page goes while all of these still exist; keep it
    // below them.
    ToastCenter toasts{world.clock};
    ProduitImageLoader images{world.http(), QString()};
    FakeFilePicker picker;
    PublishUiCallables callables;
    NowhereNav nav;
    std::unique_ptr<QWidget> window;
    PublishProductsPage* page = nullptr;
};

// The label goes into traces and picture names, and the list check compares it with "desktop" to
// choose how many boxes to expect, so renaming an entry changes more than a file name.
const QList<std::pair<QString, QSize>> kPublishWidths{{"desktop", renders::desktop}, {"phone", QSize(390, 800)}, {"phone400", QSize(400, 800)}};

// Takes one page through its three row forms in turn, simple, grid and full, then opens a
// product's sheet over it. The steps build on each other, so each picture depends on the state set
// just before it.
TEST_F(PublishPageTest, ListGridAndSimpleFormsRenderWhole) {
    for (const QString& locale : AppTranslations::locales())
        for (const auto& [name, size] : kPublishWidths) {
            SCOPED_TRACE((locale + " " + name).toStdString());
            AppTranslations::setLocale(locale);
            // Written before open(), so that the layout is already stored when the page is built.
            TestWorld::kv().write(LocalKeys::storefrontPublishProductLayout, QStringLiteral("grid"));
            open(size);
            // The grid stored but the advanced tools closed: simple rows, no layout toggle.
            EXPECT_EQ(page->delegate()->form(), PublishProductDelegate::Form::simple);
            EXPECT_FALSE(page->findChild<QWidget*>("publishLayoutGrid")->isVisible());
            EXPECT_EQ(page->list()->model()->rowCount(), 3);
            // p1 and p3 are published out of three products, hence 2 and 3 in the progress text.
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("storefront_publish_search"), "Bissap glacé 50 cl",
                                                                  trParams("storefront_publish_progress", {{"published", "2"}, {"total", "3"}})},
                                                         .objectNames = {"publishSave", "publishSummary"}}),
                      "");
            // Nothing has been changed yet, so there is nothing to save.
            EXPECT_FALSE(page->findChild<QWidget*>("publishSave")->isEnabled());
            save("publish_simple_" + locale + "_" + name);
            // No layout is set here: the grid that appears is the stored one, held back until now
            // by the closed tools.
            page->state()->setShowAdvanced(true);
            QCoreApplication::processEvents();
            EXPECT_EQ(page->delegate()->form(), PublishProductDelegate::Form::grid);
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("storefront_publish_bulk_delivery_title")}, .objectNames = {"publishBulk"}}), "");
            save("publish_grid_" + locale + "_" + name);
            page->state()->setLayout(PublishProductsState::Layout::list);
            QCoreApplication::processEvents();
            EXPECT_EQ(page->delegate()->form(), PublishProductDelegate::Form::full);
            // The boxes of the rows in view, shown for the online products.
            auto shownBoxes = [&] {
                int n = 0;
                // Hidden boxes are found by findChildren too, so each adds 1 only if it would show
                // within the list. On the desktop p1 and p3 give 2, and offline p2 adds nothing.
                for (QLineEdit* e : page->list()->findChildren<QLineEdit*>("publishRowPrice")) n += e->isVisibleTo(page->list());
                return n;
            };
            // On the phone the list shows one online row only: the boxes are made for the rows in view.
            const int inView = name == "desktop" ? 2 : 1;
            // Polled, because the boxes may need further turns of the event loop after the form
            // changes.
            EXPECT_TRUE(waitUntil([&] { return shownBoxes() == inView; }, "the online rows' boxes", 2)) << shownBoxes();
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {"Mangue séchée"}}), "");
            save("publish_list_" + locale + "_" + name);
            // The product's sheet, with its promotion open.
            page->openEntry(2);
            QCoreApplication::processEvents();
            // The promotion's price box is expected because entry 2 is p3, whose promotion is
            // active.
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("storefront_publish_promo"), T("storefront_publish_installment")},
                                                         .objectNames = {"publishPromoPrice", "publishSheetSave"}}),
                      "");
            // Looked up from the window, as the sheet lies over the page. Its button waits for a
            // change, like the page's own.
            EXPECT_FALSE(window->findChild<QWidget*>("publishSheetSave")->isEnabled());
            save("publish_tile_" + locale + "_" + name);
            // The sheet must be gone before the next pass replaces the window beneath it.
            while (ModalOverlay::closeTop()) {}
            // The store is reached statically rather than through this page, so the key is removed
            // instead of being left for tests that expect no stored layout.
            TestWorld::kv().remove(LocalKeys::storefrontPublishProductLayout);
        }
}

// Covers the order in which a page meets its real width late: filled and laid out while unshown,
// then put in a narrow window. It then checks widgets, chips and painted switches separately,
// since each needs its own way of measuring.
TEST_F(PublishPageTest, AtAPhonesWidthEachCardsSwitchAndEachChipStayInTheWindow) {
    // The long category name makes a chip wide enough to test the strip's edge, and it brings the
    // categories to four.
    put("p4", "Jus de gingembre", {}, docdb::Value(category("c4", "Boissons fraîches et jus naturels de la maison")));
    for (const QString& locale : AppTranslations::locales())
        for (const int width : {360, 400}) {
            SCOPED_TRACE((locale + " " + QString::number(width)).toStdString());
            AppTranslations::setLocale(locale);
            // Built and filled before it is shown, as the navigator builds a page, then shown narrow.
            window = std::make_unique<QWidget>();
            // Built without a parent, so no window limits its width yet; the layout adopts it
            // further down.
            auto* built = new PublishProductsPage(sources(), shop(), nav);
            page = built;
            ASSERT_TRUE(waitUntil([&] { return !built->state()->loading(); }, "the products"));
            // Its rows laid out at an unshown widget's default width.
            built->list()->doItemsLayout();
            // The narrow size is set on the window before the page enters it, so the page goes
            // straight from its unshown width to the phone's.
            window->resize(QSize(width, 800));
            (new QVBoxLayout(window.get()))->setContentsMargins(0, 0, 0, 0);
            window->layout()->addWidget(built);
            window->show();
            QCoreApplication::processEvents();
            // Unsaved changes lengthen the save button's label; the advanced tools open the bulk card.
            for (const int row : {0, 1}) emit page->delegate()->switchToggled(row);
            // Opened before the list layout is chosen, so the full rows and the bulk card are both
            // present in the first check.
            page->state()->setShowAdvanced(true);
            page->state()->setLayout(PublishProductsState::Layout::list);
            QCoreApplication::processEvents();
            // Open first, then closed: the second pass also shows that the page settles again
            // after the tools have gone.
            for (const bool advanced : {true, false}) {
                page->state()->setShowAdvanced(advanced);
                QCoreApplication::processEvents();
                EXPECT_EQ(renders::controlsOutsideOf(window.get()), "") << advanced;
                EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {"Boissons fraîches et jus naturels de la maison"}}), "") << advanced;
                // The category chips whole on screen, never cut at the edge of the tools' strip.
                int chips = 0;
                // Chips are recognised by their categoryId property, which sets them apart from
                // the window's other buttons.
                for (QAbstractButton* chip : window->findChildren<QAbstractButton*>())
                    if (chip->property("categoryId").isValid() && chip->isVisibleTo(window.get())) {
                        ++chips;
                        // Both rectangles are in the chip's own coordinates. A chip 120 wide with
                        // 20 cut off by the strip would report a visible width of 100 and fail.
                        EXPECT_EQ(chip->visibleRegion().boundingRect(), chip->rect()) << chip->text().toStdString();
                    }
                // c1 to c4 plus the chip for all. Without this count the loop above would also
                // pass if it found no chip.
                EXPECT_EQ(chips, 5) << "all categories and the four of the products";
                // Each card's switch, painted by the list, whole inside the list.
                QListView* list = page->list();
                for (int r = 0; r < list->model()->rowCount(); ++r) {
                    // visualRect() is in viewport coordinates, so a row scrolled out of view has a
                    // rectangle outside the viewport and is skipped.
                    const QRect cell = list->visualRect(list->model()->index(r, 0));
                    if (!cell.intersects(list->viewport()->rect())) continue;
                    // The switch is painted, not a widget, so controlsOutsideOf() cannot see it;
                    // the delegate gives the place where it draws it.
                    const QRect sw = page->delegate()->switchRect(cell);
                    // QRect::right() is the last pixel inside, hence the strict comparison: in a
                    // viewport 400 wide, 399 is the furthest that fits.
                    EXPECT_TRUE(sw.left() >= 0 && sw.right() < list->viewport()->width())
                        << "row " << r << " switch at " << sw.left() << ".." << sw.right() << " in " << list->viewport()->width();
                }
            }
            save("publish_phone_changes_" + locale + "_" + QString::number(width));
        }
}

// Provokes stale row widths on purpose: the list is widened, forced to lay out, then returned to
// its first size. Rows that kept the 900 measure would put their switches beyond the right edge.
TEST_F(PublishPageTest, RowsMeasuredWhileTheListWasWiderFollowItOnAPhone) {
    open(QSize(400, 800));
    QListView* list = page->list();
    const QSize phone = list->size();
    // The list measured its rows at another width (an unshown widget's default), then got the phone's.
    list->resize(900, phone.height());
    list->doItemsLayout();
    list->resize(phone);
    QCoreApplication::processEvents();
    // Tests every row, scrolled out or not, because the right edge does not depend on the vertical
    // position.
    const auto rowsFit = [&] {
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            const QRect sw = page->delegate()->switchRect(list->visualRect(list->model()->index(r, 0)));
            if (sw.right() >= list->viewport()->width()) return false;
        }
        return true;
    };
    // The new layout may come a few turns after the resize; on failure the first row's width shows
    // which measure it kept.
    EXPECT_TRUE(waitUntil(rowsFit, "the rows at the phone's width", 2)) << list->visualRect(list->model()->index(0, 0)).width();
    EXPECT_EQ(renders::controlsOutsideOf(window.get()), "");
}

// The filter is applied to unsaved changes as well: the row leaves the tab as soon as its switch
// goes off, while its change still waits to be saved.
TEST_F(PublishPageTest, SwitchingAProductOffUnderThePublishedTabHidesItAndCountsIt) {
    open(renders::desktop);
    page->state()->setFilter(PublishProductsState::Filter::published);
    QCoreApplication::processEvents();
    ASSERT_EQ(page->list()->model()->rowCount(), 2);
    const QModelIndex first = page->list()->model()->index(0, 0);
    // The filtered list numbers its rows anew, while the switch's signal carries the entry's own
    // row, so the index is translated through the role.
    const int row = first.data(PublishEntriesModel::EntryRowRole).toInt();
    // Emitting the delegate's signal does what a tap on the painted switch would lead to.
    emit page->delegate()->switchToggled(row);
    QCoreApplication::processEvents();
    // Of the two published products, the one switched off is gone and one remains.
    EXPECT_EQ(page->list()->model()->rowCount(), 1);
    EXPECT_EQ(page->state()->dirtyCount(), 1);
    auto* save = page->findChild<QPushButton*>("publishSave");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(page->findChild<QWidget*>("publishUnsavedBar")->isVisible());
}

TEST_F(PublishPageTest, TheFullRowsBoxesEditTheirEntry) {
    open(renders::desktop);
    // No layout is chosen here, so this also relies on full rows being what the advanced tools
    // show when none is stored.
    page->state()->setShowAdvanced(true);
    ASSERT_TRUE(waitUntil([&] { return !page->list()->findChildren<QLineEdit*>("publishRowDelivery").isEmpty(); }, "the rows' boxes"));
    QLineEdit* delivery = page->list()->findChildren<QLineEdit*>("publishRowDelivery").first();
    delivery->setFocus();
    // The typed text must replace what the box holds; otherwise "48 h" would be added to the old
    // delay.
    delivery->selectAll();
    QTest::keyClicks(delivery, "48 h");
    // Four keystrokes, one changed entry: the count is of entries, not of edits.
    EXPECT_EQ(page->state()->dirtyCount(), 1);
    // The page reacts to each key, and that must not reset the box under the person typing.
    EXPECT_EQ(delivery->text(), "48 h");
}

// Follows one product from its sheet to the stored document, then checks that the page has no
// change left to save.
TEST_F(PublishPageTest, TheDetailsSheetSavesItsEntryOnly) {
    open(renders::desktop);
    page->openEntry(1);  // Mangue séchée, offline
    QCoreApplication::processEvents();
    auto* online = window->findChild<QCheckBox*>("publishOnlineSwitch");
    auto* saveBtn = window->findChild<QPushButton*>("publishSheetSave");
    ASSERT_TRUE(online && saveBtn);
    EXPECT_FALSE(saveBtn->isEnabled());
    online->setChecked(true);
    // Typed with a space between the thousands, as a person may write it; it must be stored as the
    // number 12500.
    window->findChild<QLineEdit*>("publishOnlinePrice")->setText("12 500");
    EXPECT_TRUE(saveBtn->isEnabled());
    saveBtn->click();
    // p2 began without this field, so finding it true can only come from the sheet's save.
    waitFor("p2", [](const docdb::Map& m) { return m.value("publie_en_ligne") == docdb::Value(true); });
    EXPECT_EQ(stored("p2").value("prix_vente_en_ligne"), docdb::Value(12500));
    // The entry was saved by the sheet itself, so the page's own save button has nothing left to
    // do for it.
    EXPECT_EQ(page->state()->dirtyCount(), 0);
}

TEST_F(PublishPageTest, AnEmptyShopShowsTheEmptyStateAndNoQuickActions) {
    // The same shop under another id: the seeded products belong to the first one, so this page
    // finds none.
    Boutique other = shop();
    other.id = "B2";
    open(renders::desktop, other);
    EXPECT_TRUE(page->findChild<QWidget*>("publishEmpty")->isVisible());
    // Hidden rather than disabled, since there is no product to act on.
    EXPECT_FALSE(page->findChild<QWidget*>("publishAllVisible")->isVisible());
    EXPECT_FALSE(page->findChild<QWidget*>("publishSave")->isEnabled());
    EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("storefront_publish_empty"), trParams("storefront_publish_progress", {{"published", "0"}, {"total", "0"}})}}),
              "");
}

// Walks the creation sheet's three steps, then opens the options and photos sheets over the same
// page. Each group is closed before the next, so that findChild() from the window cannot meet an
// earlier sheet's widgets.
TEST_F(PublishPageTest, TheCreationOptionsAndPhotosSheetsRenderWhole) {
    // Stored as a document of its own: the categories inside the seeded products do not fill the
    // creation sheet's list.
    await(world.db().doc("categories/c1").set(docdb::Map{{"nom", "Boissons"}, {"description", ""}, {"boutique", shop().toJson()}}));
    for (const QString& locale : AppTranslations::locales())
        for (const auto& [name, size] : kPublishWidths) {
            SCOPED_TRACE((locale + " " + name).toStdString());
            AppTranslations::setLocale(locale);
            open(size);
            BottomSheet* create = EcommerceCreateProductSheet::show(sources(), shop(), page, {});
            ASSERT_TRUE(create);
            // The next button becomes usable once the categories have loaded, so it serves as the
            // sign that the sheet is ready.
            ASSERT_TRUE(waitUntil([&] { return window->findChild<QWidget*>("createNext")->isEnabled(); }, "the categories"));
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("ecommerce_create_step_info"), T("create_category")}}), "");
            save("create_info_" + locale + "_" + name);
            window->findChild<QLineEdit*>("createName")->setText("Jus de gingembre");
            auto* category = window->findChild<QComboBox*>("createCategory");
            // The only category stored, chosen explicitly so that the step does not depend on a
            // preselection.
            category->setCurrentIndex(0);
            window->findChild<QPushButton*>("createNext")->click();
            // The title's text is what tells one step from another, so each move is awaited on it.
            ASSERT_TRUE(waitUntil([&] { return window->findChild<QLabel*>("createStepTitle")->text() == T("ecommerce_create_step_price"); }, "step 2"));
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("track_stock_required")}}), "");
            save("create_price_" + locale + "_" + name);
            // Leaves the price step as it opened: nothing entered there is needed to reach the
            // photo.
            window->findChild<QPushButton*>("createNext")->click();
            ASSERT_TRUE(waitUntil([&] { return window->findChild<QLabel*>("createStepTitle")->text() == T("ecommerce_create_step_photo"); }, "step 3"));
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("visible_en_ligne"), T("from_gallery")}}), "");
            save("create_photo_" + locale + "_" + name);
            while (ModalOverlay::closeTop()) {}

            // Read back from the store as the sheet's starting point. p3 has no options, which
            // gives the empty text here and the locked stock switch on the second tab.
            const Produit robe = Produit::fromJson("p3", stored("p3"));
            ProductOptionsVitrineSheet::show(sources(), robe, {}, page);
            QCoreApplication::processEvents();
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("storefront_options_empty"), T("storefront_options_add")}}), "");
            save("options_" + locale + "_" + name);
            window->findChild<QTabBar*>("productOptionsTabs")->setCurrentIndex(1);
            QCoreApplication::processEvents();
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("storefront_variant_stock_need_options")}}), "");
            EXPECT_FALSE(window->findChild<QCheckBox*>("variantStockSwitch")->isEnabled());
            while (ModalOverlay::closeTop()) {}

            // p2 is the seeded product that has an image, so there is a photo to carry the primary
            // mark.
            ProductImagesVitrineSheet::show(sources(), Produit::fromJson("p2", stored("p2")), {}, page);
            QCoreApplication::processEvents();
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("storefront_images_primary"), T("storefront_images_add")}}), "");
            save("photos_" + locale + "_" + name);
            while (ModalOverlay::closeTop()) {}
        }
}

TEST_F(PublishPageTest, WithoutTheRightNoCreationSheetOpens) {
    // Signed in before open(), so that the page is built for a role that may not create products.
    signIn(RoleNames::caissier);
    open(renders::desktop);
    // A refusal is a null sheet, which callers have to expect from show().
    EXPECT_EQ(EcommerceCreateProductSheet::show(sources(), shop(), page, {}), nullptr);
    // The creation button must be absent altogether; a hidden one would still be found here.
    EXPECT_FALSE(page->findChild<QWidget*>("publishEmptyCreate"));
}

TEST_F(PublishPageTest, TheHubsRouteOpensThePageNotThePlaceholder) {
    // The table is static. It is emptied first so that only this test's routes answer, and again
    // at the end because they were registered with this fixture's objects.
    RouteTable::clear();
    registerStorefrontRoutes(sources());
    window = std::make_unique<QWidget>();
    // The built page has no parent, so the unique_ptr owns it and frees it before the fixture's
    // members go.
    std::unique_ptr<QWidget> built(RouteTable::build(ModuleRoutes::storefrontPublish, ModuleArgs::forShop(shop(), false), nav));
    // The cast gives null for any other widget, a placeholder included.
    EXPECT_TRUE(qobject_cast<PublishProductsPage*>(built.get()));
    // Without a shop in its arguments the route builds nothing, so the caller must handle null.
    EXPECT_EQ(RouteTable::build(ModuleRoutes::storefrontPublish, {}, nav), nullptr);
    RouteTable::clear();
}

}  // namespace
