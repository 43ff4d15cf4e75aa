// The selling screen assembled: arrangements by width, the cart panel's buttons and badge, the
// view switch, and a shop's PAY handing the cart to the checkout.
#include "selling_halves_fixture.h"

#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "selling/ui/cart_panel.h"
#include "selling/ui/selling_page.h"
#include "shell/ui/module_page_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "support/render_check.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace selling_halves;

namespace {

// Fixture for the tests below. It stores a shop and two articles, then open builds a real
// SellingPage inside a ModulePageFrame, and tap and shoot work on that pair until close. The
// base's hooks, toasts and database are shared with the page, so a test can watch the effects from
// outside.
class SellingScreen : public Halves {
protected:
    std::unique_ptr<ModulePageFrame> frame;
    // Valid between open and close. The frame is given the page and takes it down with it, so this
    // pointer is nulled there and must not be deleted here.
    SellingPage* page = nullptr;

    void SetUp() override {
        shop = makeShop(QString(), false);
        storeShop();
        await(world.db().collection("categories").doc("boissons").set(categorie("boissons", "Boissons")));
        // Both articles have their stock flag off and a stock of 0. The till lists them all the
        // same, which lets tests tap them without bringing stock in first.
        storeProduct(inCategory("coca", "Coca", "boissons", 1000, false, 0));
        storeProduct(inCategory("jus", "Jus", "boissons", 1500, false, 0));
    }
    // The order matters: the page comes first because the frame takes it in its constructor, and
    // the bar actions come after because they are added to that frame. The compact override is set
    // before anything is shown.
    void open(QSize size, std::optional<bool> compact = std::nullopt, SellingArgs args = {}) {
        // An args without a shop id gets the fixture's shop as it stands at this moment, so a test
        // that replaces shop must do so before calling open.
        if (args.boutique.id.isEmpty()) args.boutique = shop;
        page = new SellingPage(args, nav, context(), neighbours(), toasts, hooks(), &wedge);
        // This tests whether a value was given, not which one: open(size, false) forces the wide
        // bar, while open(size) leaves the page to decide for itself.
        if (compact) page->setCompactOverride(compact);
        ModulePageSetup setup;
        setup.title = AppTranslations::tr("cash_register");
        setup.shop = shop;
        setup.tabIndex = 1;
        frame = std::make_unique<ModulePageFrame>(nav, setup, page);
        page->addBarActions(frame.get());
        frame->resize(size);
        frame->show();
        settle();
    }
    void close() {
        frame.reset();
        page = nullptr;
        settle();
    }
    // Adds an article by handing it to the catalogue's state, not by clicking a tile. A failed
    // ASSERT in here leaves tap alone and the calling test runs on, so tests that depend on the
    // cart check its size again.
    void tap(const QString& id) {
        ASSERT_TRUE(until([&] { return page->catalogueView()->panel() && page->catalogueView()->panel()->rowCount() > 0; }));
        const auto before = page->controller().panier().size();
        // The article is read back from the database, so what goes into the cart is the stored
        // document and not a copy made by the test.
        const auto doc = await(world.db().collection("produits").doc(id).get());
        page->catalogue().choose(Produit::fromJson(id, doc.data()));
        // Size counts lines, so a second Coca changes nothing to wait for. From an empty cart the
        // wait runs until 0 becomes 1; with before at 1 it ends at once, and the caller must wait
        // for any later line itself.
        ASSERT_TRUE(until([&] { return page->controller().panier().size() != before || before > 0; }));
        settle();
    }
    // The picture for a look, and what a person checks in it.
    void shoot(const QString& name, const renders::Expect& expect = expecting({}, {})) {
        settle();
        // Saved ahead of the check, so a failing screen still leaves its picture to look at.
        frame->grab().save(renders::renderDir("selling") + "/" + name + ".png");
        const auto findings = renders::check(frame.get(), expect);
        EXPECT_TRUE(findings.isEmpty()) << name.toStdString() << renders::report(findings);
    }
};

}  // namespace

// One page is resized through the three arrangements with the compact override held at false, so
// the changes up to the last block come from the width alone: 1280 is desktop, 900 tablet and 390
// mobile.
TEST_F(SellingScreen, WidthsChooseTheArrangementAndTheBarFollowsTheCompactTest) {
    open({1280, 800}, false);
    EXPECT_EQ(page->arrangement(), SellingScreenLayout::Arrangement::desktop);
    ASSERT_NE(page->cartPanel(), nullptr);
    frame->resize(900, 800);
    settle();
    EXPECT_EQ(page->arrangement(), SellingScreenLayout::Arrangement::tablet);
    EXPECT_NE(page->cartPanel(), nullptr);
    frame->resize(390, 800);
    settle();
    EXPECT_EQ(page->arrangement(), SellingScreenLayout::Arrangement::mobile);
    // The accessor gives null in the mobile arrangement, so whoever uses the panel must be ready
    // for that after a resize.
    EXPECT_EQ(page->cartPanel(), nullptr);
    ASSERT_EQ(page->mobileButtons().size(), 2);
    // Without a cart panel the cart is behind the bar's icon, compact test or not.
    EXPECT_TRUE(page->cartBadge()->parentWidget()->isVisible()) << "narrow: the cart icon";
    frame->resize(1280, 800);
    settle();
    EXPECT_FALSE(page->cartBadge()->parentWidget()->isVisible()) << "not compact: no cart icon";
    // A wide window may still be compact.
    page->setCompactOverride(true);
    frame->resize(1280, 800);
    settle();
    // The width still gives desktop while the override turns the cart icon on: the arrangement and
    // the bar's compactness are two separate decisions.
    EXPECT_EQ(page->arrangement(), SellingScreenLayout::Arrangement::desktop);
    EXPECT_TRUE(page->cartBadge()->parentWidget()->isVisible());
}

// The bar's shop name shows whole where the window leaves it room, cut with an ellipsis where it
// does not, and never loses its end without a sign.
TEST_F(SellingScreen, TheBarShowsTheShopsNameWhole) {
    shop = makeShop(QString(), false, Map{{"nom", "Boutique Kaloum MC"}});
    storeShop();
    const auto shown = [&] {
        auto* name = frame->findChild<QLabel*>("shopName");
        // EXPECT, because ASSERT returns without a value and cannot stand in a lambda that returns
        // a pointer. The callers test for null before using the label.
        EXPECT_TRUE(name);
        return name;
    };
    // The screen is built anew for each width, so a text cut at one size cannot linger into the
    // next.
    for (const int width : {1280, 1024, 900}) {
        open({width, 800}, false);
        QLabel* name = shown();
        ASSERT_TRUE(name && name->isVisibleTo(frame.get())) << width;
        EXPECT_EQ(name->text(), "BOUTIQUE KALOUM MC") << width;
        // The text alone would not prove that it is readable: its drawn width must also fit in the
        // space the label has.
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->contentsRect().width()) << width;
        close();
    }
    shop = makeShop(QString(), false, Map{{"nom", "Boutique Kaloum Marché Central Madina Conakry"}});
    storeShop();
    open({900, 800}, false);
    QLabel* name = shown();
    ASSERT_TRUE(name);
    // The shortened text is set on the label itself, ending in the single ellipsis character
    // U+2026, and the full name stays reachable in the tooltip. Code that needs the real name must
    // not read it from this label.
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->contentsRect().width());
    EXPECT_EQ(name->toolTip(), "BOUTIQUE KALOUM MARCHÉ CENTRAL MADINA CONAKRY");
}

TEST_F(SellingScreen, TheBadgeCountsLinesAndTheViewSwitchIsKept) {
    // Compact, so that the bar carries the cart icon and the badge can be seen at all.
    open({1280, 800}, true);
    EXPECT_FALSE(page->cartBadge()->isVisible()) << "hidden for an empty cart";
    tap("coca");
    tap("coca");
    tap("jus");
    // Three taps make two lines, since the second Coca raises the quantity of the first. The badge
    // therefore reads 2 and not 3.
    ASSERT_TRUE(until([&] { return page->controller().panier().size() == 2; }));
    settle();
    EXPECT_TRUE(page->cartBadge()->isVisible());
    EXPECT_EQ(page->cartBadge()->text(), "2");
    close();

    // The cashier's document is stored because the view choice is also written there, and the end
    // of the test reads it back.
    await(world.db().collection("utilisateurs").doc(cashier.id).set(cashier.toJson()));
    // Written while no page is open: the new page has to pick the mode up from the local store
    // when it starts.
    TestWorld::kv().write(LocalKeys::viewTypeProduit, QStringLiteral("list"));
    open({1280, 800}, false);
    ASSERT_TRUE(until([&] { return page->catalogue().savedMode() == ProduitViewMode::list; }));
    // The switch goes round the modes: from list the first click gives grid, the second gives
    // table.
    page->viewSwitch()->click();
    EXPECT_EQ(page->catalogue().savedMode(), ProduitViewMode::grid);
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeProduit).toString(), "grid");
    page->viewSwitch()->click();
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeProduit).toString(), "table");
    // The local key is checked straight after the click, but the user's document is written
    // asynchronously and has to be waited for.
    ASSERT_TRUE(until([&] {
        return await(world.db().collection("utilisateurs").doc(cashier.id).get()).data().value("viewTypeProduit").toString() == "table";
    }));
}

TEST_F(SellingScreen, AShopsPayHandsTheCartToTheCheckout) {
    open({1280, 800}, false);
    tap("coca");
    ASSERT_TRUE(until([&] { return page->controller().panier().size() == 1; }));
    // The buttons are used by position below, so their number and labels are checked first: 0 is
    // PAY and 1 is the proforma.
    const auto buttons = page->cartPanel()->orderButtons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), AppTranslations::tr("pay").toUpper());
    EXPECT_EQ(buttons[1]->text(), AppTranslations::tr("proforma").toUpper());
    buttons[0]->click();
    ASSERT_TRUE(until([&] { return !checkouts.empty(); }));
    EXPECT_EQ(checkouts.back().boutique.id, shop.id);
    // Both buttons end in the same checkout hand-over, and the proformat flag is what tells them
    // apart.
    EXPECT_FALSE(checkouts.back().proformat);
    buttons[1]->click();
    ASSERT_TRUE(until([&] { return checkouts.size() == 2; }));
    EXPECT_TRUE(checkouts.back().proformat);
}

// The app bar's texts are shown whole and every piece of the bar lies inside the window.
static std::vector<std::string> clippedInBar(QWidget* frame, QWidget* content) {
    std::vector<std::string> out;
    for (QWidget* w : frame->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(frame) || content->isAncestorOf(w) || w == content) continue;
        // findChildren also returns widgets that live in windows of their own, whose positions say
        // nothing about this bar.
        if (w->window() != frame->window()) continue;
        const QRect r(w->mapTo(frame, QPoint(0, 0)), w->size());
        if (r.top() > 80) continue;  // below the app bar
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        // QRect::right() is the last pixel inside, left + width - 1. In a 360 wide frame a widget
        // at 320 with width 40 ends at 359 and fits; with width 41 it ends at 360 and is reported.
        if (r.right() >= frame->width() || r.left() < 0) out.push_back(name.toStdString() + " out of the window");
        else if (!text.isEmpty() && w->width() < w->sizeHint().width())
            out.push_back(name.toStdString() + " clipped: " + text.toStdString());
    }
    return out;
}

TEST_F(SellingScreen, APhoneWidthShowsTheWholeBarAndReachesTheCartLines) {
    shop = makeShop(QString(), true, Map{{"nom", "Boutique Kaloum Centre"}});
    storeShop();
    storeProduct(inCategory("riz", "Riz", "boissons", 2000, false, 0, Map{{"prix_gros", 1800}}));
    for (const int width : {360, 400}) {
        // The cart is kept in the key-value store and outlives the page. The first pass leaves one
        // Coca behind; without this the second pass would reach three, and one minus would give
        // two where one is expected.
        await(Panier::empty(TestWorld::kv()));
        open({width, 800});  // a desktop window made narrow: not the phone device
        frame->resize(width, 800);  // as the window's stack does once the page is in it
        settle();
        // Contents that need more room would push the frame past the asked size, so the real width
        // is compared as well as the minimum hint.
        EXPECT_EQ(frame->width(), width) << "the screen fits the window";
        EXPECT_LE(frame->minimumSizeHint().width(), width);
        tap("coca");
        tap("coca");
        tap("jus");
        ASSERT_TRUE(until([&] { return page->controller().panier().size() == 2; }));
        settle();
        shoot(QStringLiteral("screen_shop_narrow_%1").arg(width));
        EXPECT_EQ(page->arrangement(), SellingScreenLayout::Arrangement::mobile);
        EXPECT_EQ(clippedInBar(frame.get(), page), std::vector<std::string>{}) << width;

        QToolButton* cart = frame->findChild<QToolButton*>("cartAction");
        ASSERT_TRUE(cart);
        ASSERT_TRUE(cart->isVisibleTo(frame.get())) << width;
        cart->click();
        settle();
        // The cart sheet is found as the topmost overlay over the page; the cast gives null if
        // something else is on top.
        auto* sheet = qobject_cast<BottomSheet*>(ModalOverlay::top(page));
        ASSERT_TRUE(sheet) << width;
        shoot(QStringLiteral("screen_shop_narrow_cart_%1").arg(width));
        // Gives 0 for an article without a line, so a removed line and a quantity of zero look the
        // same here. The line count is checked separately for that reason.
        const auto quantity = [&](const QString& id) {
            for (const Panier& l : page->controller().panier())
                if (l.produit.value("id").toString() == id) return l.quantite;
            return qint64(0);
        };
        // Looks the line up afresh on each call and returns right after the click, so nothing here
        // relies on a line widget outliving the cart change it starts.
        const auto minusOn = [&](const QString& title) {
            for (CartLineView* line : sheet->findChildren<CartLineView*>())
                if (line->isVisibleTo(sheet) && line->findChild<QLabel*>("cartLineTitle")->text().contains(title)) {
                    line->minusButton()->click();
                    return true;
                }
            return false;
        };
        EXPECT_EQ(sheet->findChildren<CartLineView*>().size(), 2) << width;
        // Lower the two Coca to one, then take the Jus out.
        ASSERT_TRUE(minusOn("Coca")) << width;
        ASSERT_TRUE(until([&] { return quantity("coca") == 1; })) << width;
        settle();
        ASSERT_TRUE(minusOn("Jus")) << width;
        // The Jus stood at one, so the same minus button that lowered the Coca removes this line
        // altogether.
        ASSERT_TRUE(until([&] { return page->controller().panier().size() == 1; })) << width;
        EXPECT_EQ(quantity("coca"), 1);
        sheet->close();
        close();
    }
}

// Empty, filled on a desktop and a phone, and editing a saved order: each picture in both
// languages, with what a person looks for in it.
TEST_F(SellingScreen, ATrackedArticleWithoutStockIsCountedWhereTheTillHidesIt) {
    // Here the stock flag is on with a stock of 0, so this article is hidden. Coca and Jus also
    // have 0 but their flag is off, so they are not counted, and the notice uses its text for a
    // single article.
    storeProduct(inCategory("riz", "Riz gras", "boissons", 25000, true, 0));
    open(QSize(1280, 800));
    auto* notice = page->catalogueView()->findChild<QWidget*>("outOfStockNotice");
    ASSERT_TRUE(notice);
    ASSERT_TRUE(until([&] { return notice->isVisible(); })) << "the till says what it hides";
    EXPECT_EQ(notice->findChild<QLabel*>("outOfStockText")->text(), AppTranslations::tr("selling_out_of_stock_hidden_one"));
    // Its stock comes in: the article is shown and nothing more is said.
    await(world.db().collection("produits").doc("riz").update(Map{{"stock", 4}}));
    EXPECT_TRUE(until([&] { return !notice->isVisible(); }));
    close();
}

TEST_F(SellingScreen, Renders) {
    for (const QString& locale : AppTranslations::locales()) {
        // Set before the page is built, so that its texts are created in this language.
        AppTranslations::setLocale(locale);
        const QString l = locale.left(2);
        const QString title = AppTranslations::tr("cash_register");
        // Clears what the previous language left, since the first picture must show an empty cart.
        await(Panier::empty(TestWorld::kv()));
        open(renders::desktop, false);
        shoot("screen_shop_empty_" + l + "_1280", expecting({title, "Coca", "Jus"}, {"catalogueSearch", "cartPanel"}));
        // The cart's header says its count in its number, as a cashier reads it all day.
        const bool fr = l == "fr";
        tap("coca");
        auto* count = page->findChild<QLabel*>("cartCount");
        ASSERT_TRUE(count);
        EXPECT_EQ(count->text(), fr ? QString("1 article dans le panier") : QString("1 item in the cart"));
        tap("jus");
        shoot("screen_shop_filled_" + l + "_1280",
              expecting({title, fr ? "2 articles dans le panier" : "2 items in the cart"}, {"cartPanel", "primaryOrderButton"}));
        close();
        // Nothing is tapped again: the two lines come from the stored cart, which survives closing
        // the desktop page. The badge asked for below would be hidden with an empty cart.
        open(renders::phone, true);
        shoot("screen_shop_filled_" + l + "_390", expecting({title}, {"mobilePrimary", "cartBadge"}));
        close();
        Commande edited = Commande::fromJson("C1", Map{{"numero_commande", "FAC-0042"}, {"boutique", shop.toJson()},
                                                       {"client", Map{{"id", "K1"}, {"nom", "Mariama Bah"}}}}, world.clock);
        // These args carry their own shop, so open passes them on unchanged, along with the order
        // being edited.
        open(renders::desktop, false, SellingArgs{shop, false, edited});
        shoot("screen_shop_editing_" + l + "_1280", expecting({"FAC-0042"}, {"editingBanner", "cancelEditing"}));
        close();
    }
    // The locale is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(SellingScreen, RestaurantRenders) {
    shop = makeShop("Restauration", false);
    storeShop();
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        const QString l = locale.left(2);
        const QString title = AppTranslations::tr("cash_register");
        await(Panier::empty(TestWorld::kv()));
        open(renders::desktop, false);
        shoot("screen_resto_empty_" + l + "_1280", expecting({title, "Coca"}, {"catalogueSearch", "cartPanel"}));
        tap("coca");
        tap("jus");
        shoot("screen_resto_filled_" + l + "_1280", expecting({title}, {"cartPanel", "primaryOrderButton"}));
        close();
        open(renders::phone, true);
        shoot("screen_resto_filled_" + l + "_390", expecting({title}, {"mobilePrimary", "cartBadge"}));
        close();
        // A restaurant order carries its table where the shop's order above carried a client.
        Commande edited = Commande::fromJson("C7", Map{{"numero_commande", "FAC-0107"}, {"boutique", shop.toJson()}, {"restaurant", true},
                                                       {"table", Map{{"id", "T4"}, {"nom", "Terrasse 4"}}}}, world.clock);
        open(renders::desktop, false, SellingArgs{shop, false, edited});
        shoot("screen_resto_editing_" + l + "_1280", expecting({"FAC-0107"}, {"editingBanner", "cancelEditing"}));
        close();
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}
