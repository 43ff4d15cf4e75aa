/*
 * Drives a real ModulePageFrame with mouse clicks and checks which screens it asks for, in which
 * shop, and what its drawer, bottom bar and shop sheet show afterwards. The fixture's signIn,
 * threeShops, setFavourite and grantRole fill the local store and the roles that the frame works
 * from. Clicks then go to drawer rows, bar tabs or sheet buttons, and what the frame asks of its
 * navigator lands in nav.steps as a kind, a route and arguments. Opening the cash register takes
 * another path, through a SellingEntry supplied by the navigator. Session keys and roles are
 * written before the frame is shown, except where a test changes them to see a live frame follow.
 */
#include "shell/selling_entry.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "ui_theme_once.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "shell/ui/dorvik_drawer.h"
#include "shell/ui/module_page_frame.h"
#include "shell/ui/shop_sheet.h"
#include "ui/route_table.h"
#include "shell_fixture.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"
#include "support/render_check.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QToolButton>

namespace {

// Adds to the signed-in session of ShellTest a theme, a recording navigator and one frame at a
// time, with helpers that find the shop sheet's buttons by object name.
class ShellWidgetsTest : public ShellTest {
protected:
    // The picture for a look, and what a person checks in it.
    static void shoot(QWidget* w, const QString& name, const renders::Expect& expect) {
        // The picture is saved before the check, so a look with findings still leaves an image to
        // open. The findings are reported with EXPECT, which lets the test go on to its later
        // pictures.
        w->grab().save(renders::renderDir("shell") + "/" + name + ".png");
        const auto findings = renders::check(w, expect);
        EXPECT_TRUE(findings.isEmpty()) << name.toStdString() << renders::report(findings);
    }
    void SetUp() override {
        ShellTest::SetUp();
        testui::installTheme();
    }
    void TearDown() override {
        // The frame goes first: the base's TearDown cancels the session's listeners and clears
        // g_shellSession, which the navigator hands to the frame as its session.
        frame.reset();
        ShellTest::TearDown();
    }
    // The fixture owns the returned frame, so the pointer is good until the next show() or the end
    // of the test. The default size is wide enough for the bottom bar; PhoneWidth_NoBar passes a
    // narrow one.
    ModulePageFrame* show(ModulePageSetup setup, QSize size = QSize(1280, 800)) {
        frame = std::make_unique<ModulePageFrame>(nav, setup, new QLabel(QStringLiteral("contenu")));
        frame->resize(size);
        frame->show();
        // Lets the pending show and layout events run, so that callers can read visibility and
        // sizes straight away.
        QCoreApplication::processEvents();
        return frame.get();
    }
    static void click(QWidget* w, Qt::MouseButton b = Qt::LeftButton) {
        // The lookups below return null when a button is not there, and this turns that into a
        // test failure instead of a crash. ASSERT leaves click() alone, so the calling test still
        // runs on to its next line.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, b, Qt::NoModifier, w->rect().center());
        QCoreApplication::processEvents();
    }
    // Every shop's button in the sheet has the same object name, so the shopId property tells them
    // apart. Null means that no sheet is up or that the shop is not offered in it.
    QPushButton* shopAction(const QString& id) {
        auto* sheet = frame->shopSheet().sheet();
        if (!sheet) return nullptr;
        for (auto* b : sheet->findChildren<QPushButton*>(QStringLiteral("shopAction")))
            if (b->property("shopId").toString() == id) return b;
        return nullptr;
    }
    QPushButton* quitAction() {
        auto* sheet = frame->shopSheet().sheet();
        return sheet ? sheet->findChild<QPushButton*>(QStringLiteral("shopSheetQuit")) : nullptr;
    }

    // Declared before the frame, which records its steps here, so that it is also destroyed after
    // it.
    RecordingNavigator nav;
    std::unique_ptr<ModulePageFrame> frame;
};

TEST_F(ShellWidgetsTest, LongPressAsksAmongTheShops_TapOpensTheFavourite) {
    signIn(owner());
    threeShops();
    // The favourite differs from the shop in the owner's record, b-1, so the b-2 expected at the
    // end shows that the favourite is what a plain tap follows.
    setFavourite(shop("b-2", "Taouyah"));
    ModulePageFrame* f = show({QStringLiteral("Tableau de bord"), std::nullopt, true, std::nullopt, true});
    click(f->drawerButton());
    ASSERT_TRUE(f->drawerOpen());
    // The right button plays the long press: it brings up the sheet although a favourite is set.
    click(f->drawer()->row("articles"), Qt::RightButton);
    ASSERT_TRUE(f->shopSheet().shopSheetOpen());
    // b-3 is neither the favourite nor the owner's own shop, so finding it in the recorded step
    // proves that the pick was used.
    click(shopAction("b-3"));
    EXPECT_FALSE(f->shopSheet().shopSheetOpen());
    EXPECT_TRUE(f->drawerOpen());  // under the new screen
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(ModuleArgs::shopOf(nav.steps[0].args)->id, "b-3");

    // The drawer is still open from the pick, so the same row can be clicked again. Getting b-2
    // this time also shows that picking b-3 served that one opening and did not become the
    // favourite.
    click(f->drawer()->row("articles"));
    EXPECT_FALSE(f->drawerOpen());
    ASSERT_EQ(nav.steps.size(), 2u);
    EXPECT_EQ(nav.steps[1].route, ModuleRoutes::produits);
    EXPECT_EQ(ModuleArgs::shopOf(nav.steps[1].args)->id, "b-2");
}

// The root window is the host of the selling entry: a frame on its navigator opens selling
// through it, one on a navigator that is no host opens nothing.
TEST_F(ShellWidgetsTest, TheCashRegisterEntryGoesThroughTheNavigatorsSellingEntry) {
    // A navigator offers selling by also implementing SellingEntryHost. The fixture's plain
    // RecordingNavigator does not, which gives the second half of the test its contrast.
    struct HostNavigator : RecordingNavigator, SellingEntryHost {
        SellingEntry* entry = nullptr;
        SellingEntry* sellingEntry() const override { return entry; }
    };
    signIn(owner());
    // With a single shop there is nothing to ask, so the clicks below reach the selling entry
    // without a sheet in between.
    setShops({shop("b-1", "Madina")});
    QStringList calls;
    // Replaces the default of RecordingCash, which would push a route. The suffix tells the two
    // ways in apart: the drawer row gives "b-1" and the bar's tab 1 gives "b-1:bottom".
    cash->onNavigate = [&](Navigator&, Boutique b, SellingEntry::Options o) -> QCoro::Task<void> {
        calls << b.id + (o.fromBottom ? ":bottom" : "");
        co_return;
    };
    HostNavigator host;
    host.entry = cash.get();
    const ModulePageSetup setup{QStringLiteral("Tableau de bord"), std::nullopt, true, std::nullopt, true};
    ModulePageFrame onHost(host, setup, new QLabel(QStringLiteral("contenu")));
    onHost.resize(1280, 800);
    onHost.show();
    onHost.openDrawer();
    click(onHost.drawer()->row("cash_register"));
    click(onHost.bottomBar()->tabWidget(1));
    EXPECT_EQ(calls, (QStringList{"b-1", "b-1:bottom"}));
    EXPECT_TRUE(host.steps.empty());

    ModulePageFrame* f = show(setup);
    f->openDrawer();
    click(f->drawer()->row("cash_register"));
    // Still the two calls made through the host: the frame on the plain navigator added none.
    EXPECT_EQ(calls.size(), 2);
    EXPECT_TRUE(nav.steps.empty());
    // With no till to open, the tab's highlight goes back to the page's own.
    click(f->bottomBar()->tabWidget(1));
    // The setup names no tab of its own, and the highlight then rests on index 0.
    EXPECT_EQ(f->bottomBar()->selectedIndex(), 0);
}

TEST_F(ShellWidgetsTest, QuitOpensNothingAndLeavesTheDrawerOpen) {
    signIn(owner());
    // No favourite is set, so with three shops a tap on the clients row has to ask, even though
    // the owner's record names b-1.
    threeShops();
    ModulePageFrame* f = show({QStringLiteral("Tableau de bord"), std::nullopt, true, std::nullopt, true});
    f->openDrawer();
    click(f->drawer()->row("clients"));
    ASSERT_TRUE(f->shopSheet().shopSheetOpen());
    click(quitAction());
    EXPECT_FALSE(f->shopSheet().shopSheetOpen());
    EXPECT_TRUE(f->drawerOpen());
    EXPECT_TRUE(nav.steps.empty());
}

TEST_F(ShellWidgetsTest, ClientTabQuit_TheHighlightGoesBack) {
    signIn(owner());
    threeShops();
    ModulePageFrame* f = show({QStringLiteral("Articles"), std::nullopt, true, 5, true});
    DesktopBottomBar* bar = f->bottomBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->selectedIndex(), 5);
    click(bar->tabWidget(3));
    // The highlight moves as soon as the tab is clicked, while the sheet is still asking. Quitting
    // therefore has to undo it and bring back 5, the tab given in the setup.
    EXPECT_EQ(bar->selectedIndex(), 3);
    ASSERT_TRUE(f->shopSheet().shopSheetOpen());
    click(quitAction());
    EXPECT_EQ(bar->selectedIndex(), 5);
    EXPECT_TRUE(nav.steps.empty());
}

TEST_F(ShellWidgetsTest, ClientTabTapOutside_ClosesAndTheHighlightGoesBack) {
    signIn(owner());
    threeShops();
    ModulePageFrame* f = show({QStringLiteral("Articles"), std::nullopt, true, 5, true});
    DesktopBottomBar* bar = f->bottomBar();
    click(bar->tabWidget(3));
    ASSERT_TRUE(f->shopSheet().shopSheetOpen());
    BottomSheet* sheet = f->shopSheet().sheet();
    // The sheet widget reaches beyond the panel with the shops, and its corner counts as outside.
    // The click() helper aims at the centre, so the corner is clicked directly.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(4, 4));
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->shopSheet().shopSheetOpen());
    EXPECT_EQ(bar->selectedIndex(), 5);
    EXPECT_TRUE(nav.steps.empty());
}

TEST_F(ShellWidgetsTest, StaffArticlesTab_ReplacesTheStackWithHisShopsList) {
    // Has to come before the frame is shown: grantRole stores the role and waits until the role
    // service has loaded it, and the tabs below depend on that permission.
    grantRole("Rayon", {"consulterLesProduits"});
    signIn(staff("Rayon"));
    threeShops();
    ModulePageFrame* f = show({QStringLiteral("Tableau de bord"), std::nullopt, true, std::nullopt, true});
    EXPECT_EQ(f->bottomBar()->tabLabels(), (QStringList{"Tableau de bord", "Articles"}));
    // The argument is the tab's fixed number and not its place among the visible ones: only two
    // tabs are shown here, yet Articles is still 5.
    click(f->bottomBar()->tabWidget(5));
    EXPECT_FALSE(f->shopSheet().shopSheetOpen());
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(nav.steps[0].kind, "replaceAll");
    EXPECT_EQ(nav.steps[0].route, ModuleRoutes::produits);
    EXPECT_EQ(ModuleArgs::shopOf(nav.steps[0].args)->id, "b-2");
    EXPECT_TRUE(nav.steps[0].args.value(ModuleArgs::withDrawer).toBool()) << "the list it opens offers the drawer";
}

TEST_F(ShellWidgetsTest, PhoneWidth_NoBar) {
    signIn(owner());
    ModulePageFrame* f = show({QStringLiteral("Articles"), std::nullopt, true, 5, true}, QSize(390, 800));
    EXPECT_FALSE(f->bottomBar()->isVisible());
    // The same frame is widened, which shows that the bar follows the current width and is not
    // settled when the frame is built.
    f->resize(1280, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->bottomBar()->isVisible());
    EXPECT_EQ(f->bottomBar()->height(), 68);
}

TEST_F(ShellWidgetsTest, ALongTitleIsCutToAPhonesBarAndTheWholeOfItShowsOnADesktop) {
    signIn(owner());
    const QString title = QStringLiteral("Paiements mobile money de la boutique de Kaloum");
    ModulePageFrame* f = show({title, std::nullopt, false, std::nullopt, false}, renders::phone);
    // The action takes room from the title in the same bar, so the title has to be cut to what is
    // left beside it.
    f->addBarAction(QStringLiteral("refresh"), QStringLiteral("barRefresh"), QStringLiteral("Actualiser"), [] {});
    QCoreApplication::processEvents();
    auto* label = f->findChild<QLabel*>(QStringLiteral("appBarTitle"));
    ASSERT_TRUE(label);
    // A label that insisted on its full text would force the window wider than the size asked for,
    // so an unchanged width shows that the title gave way. U+2026 is the ellipsis that marks the
    // cut; the tooltip and the accessible name keep the whole text.
    EXPECT_EQ(f->width(), renders::phone.width());
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_EQ(label->toolTip(), title);
    EXPECT_EQ(label->accessibleName(), title);
    shoot(f, "long_title_390", {{}, {"appBarTitle", "barRefresh"}, {}});

    // A title changed later is cut to the room the bar has then.
    const QString longer = title + QStringLiteral(" et de Matoto");
    f->setTitle(longer);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->width(), renders::phone.width());
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(label->toolTip(), longer);

    // Going wide must bring back the full text, so the frame has to keep the uncut title and not
    // work from the shortened one on the label.
    f->resize(renders::desktop);
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), longer);
}

// A page's floating button (its "add" at the bottom left) never shows through the open
// drawer, even when the page places it again while the drawer is open.
TEST_F(ShellWidgetsTest, OpenDrawer_CoversThePagesFloatingButtons) {
    signIn(owner());
    threeShops();
    QWidget page;
    auto* l = new QVBoxLayout(&page);
    l->setContentsMargins(0, 0, 0, 0);
    // The page takes ownership through its layout. As a local it is destroyed with the frame and
    // the button at the end of the test body, before TearDown takes the session away.
    auto* f = new ModulePageFrame(nav, {QStringLiteral("Articles"), std::nullopt, true, 3, true}, new QLabel("contenu"));
    l->addWidget(f);
    QPushButton* fab = ModulePageUi::fab(QStringLiteral("Ajouter un produit"), [] {});
    // The button becomes a sibling of the frame, not a child, so which of the two is drawn on top
    // depends on their stacking order in the page.
    fab->setParent(&page);
    page.resize(390, 844);
    page.show();
    QCoreApplication::processEvents();
    ModulePageUi::placeFabAboveBar(fab, f->bottomBar(), false);
    fab->show();
    const QPoint at = fab->geometry().center();
    // Makes sure the point really belongs to the button while the drawer is closed; otherwise the
    // hits below would prove nothing.
    ASSERT_EQ(page.childAt(at), fab);
    f->openDrawer();
    QCoreApplication::processEvents();
    // The first round checks the drawer just after it opened, the second after the button was
    // placed again under it.
    for (int placing = 0; placing < 2; ++placing) {
        QWidget* hit = page.childAt(at);
        ASSERT_NE(hit, nullptr);
        // childAt returns the innermost widget at the point, which may be a row or a label inside
        // the drawer, so descendants count as well as the drawer itself.
        EXPECT_TRUE(f->drawer()->isAncestorOf(hit) || hit == f->drawer()) << hit->metaObject()->className();
        ModulePageUi::placeFabAboveBar(fab, f->bottomBar(), false);  // the page's resize, drawer open
    }
    f->closeDrawer();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.childAt(at), fab);
}

TEST_F(ShellWidgetsTest, DrawerHeader_ShowsTheSessionUserOnAnotherShopsScreen) {
    signIn(owner());
    threeShops();
    // The page is about b-3 while the signed-in owner's record is in b-1; the header must keep to
    // the person and not follow the page's shop.
    ModulePageFrame* f = show({QStringLiteral("Clients"), Boutique::fromJson("b-3", shop("b-3", "Kipé")), true, 3, true});
    f->openDrawer();
    EXPECT_EQ(f->drawer()->headerName(), "Mamadou Diallo");
    EXPECT_EQ(f->drawer()->width(), 280);
}

TEST_F(ShellWidgetsTest, TheDrawersShopPickerMakesThePickedShopTheOneEveryEntryOpensIn) {
    signIn(owner());
    threeShops();
    setFavourite(shop("b-1", "Madina"));
    ModulePageFrame* f = show({QStringLiteral("Clients"), Boutique::fromJson("b-1", shop("b-1", "Madina")), true, 3, true});
    f->openDrawer();
    EXPECT_EQ(f->drawer()->shopInUseName(), "Madina");
    click(f->drawer()->findChild<QWidget*>(QStringLiteral("drawerShopInUse")));
    ASSERT_TRUE(f->shopSheet().shopSheetOpen()) << "the picker asks even with a shop in use";
    click(shopAction("b-3"));
    EXPECT_FALSE(f->shopSheet().shopSheetOpen());
    EXPECT_FALSE(f->drawerOpen());
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(nav.steps[0].kind, "replaceAll");
    EXPECT_EQ(nav.steps[0].route, ModuleRoutes::dashboard) << "the new shop's dashboard";
    // The pick is kept as the favourite, which is why the articles row further down opens in b-3
    // without asking.
    EXPECT_EQ(kv().read(LocalKeys::favoris).toMap().value("id"), Value("b-3"));

    f->openDrawer();
    EXPECT_EQ(f->drawer()->shopInUseName(), "Kipé");
    click(f->drawer()->row("articles"));
    ASSERT_EQ(nav.steps.size(), 2u);
    EXPECT_EQ(ModuleArgs::shopOf(nav.steps[1].args)->id, "b-3") << "asked nothing, opened in the shop in use";

    // A second shop made while a desktop's drawer stands beside the page brings the picker there.
    setShops({shop("b-1", "Madina")});
    f->setSidebar(true);
    QCoreApplication::processEvents();
    // A frame can hold both the drawer opened over it and the side one, each with a picker of this
    // name. Only one that would show inside the frame counts, so a hidden leftover is passed over.
    const auto pickerIn = [&]() -> QWidget* {
        for (QWidget* w : f->findChildren<QWidget*>(QStringLiteral("drawerShopInUse")))
            if (w->isVisibleTo(f)) return w;
        return nullptr;
    };
    EXPECT_FALSE(pickerIn()) << "one shop leaves nothing to pick";
    threeShops();
    // Nothing reopens the side drawer here: it has to notice the written shop list by itself, and
    // the wait gives it time to do so.
    EXPECT_TRUE(waitUntil([&] { return pickerIn() != nullptr; }, "the side drawer's shop picker"));
    f->setSidebar(false);

    // A staff account works in his shop alone: no picker.
    signIn(staff(QStringLiteral("Caissier")));
    // The frame was built for the owner; opening its drawer again must take the staff user just
    // written.
    f->openDrawer();
    EXPECT_EQ(f->drawer()->findChild<QWidget*>(QStringLiteral("drawerShopInUse")), nullptr);
}

TEST_F(ShellWidgetsTest, Logout_ShowsTheSignInPageWithTheSessionKeysGone) {
    signIn(owner());
    threeShops();
    ModulePageFrame* f = show({QStringLiteral("Tableau de bord"), std::nullopt, true, std::nullopt, true});
    f->openDrawer();
    click(f->drawer()->row("logout"));
    // Signing out runs asynchronously against the fixture's fake clock, so the wait is given that
    // clock. The keys are checked once the step is recorded, so they must be gone by the time the
    // sign-in page is asked for.
    ASSERT_TRUE(waitUntil(clock, 100, [&] { return !nav.steps.empty(); }, "the way to the sign-in"));
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(nav.steps[0].kind, "replaceAll");
    EXPECT_EQ(nav.steps[0].route, QStringLiteral("login"));
    EXPECT_FALSE(kv().hasData(LocalKeys::user));
    EXPECT_FALSE(kv().hasData(LocalKeys::connected));
    EXPECT_FALSE(kv().hasData(LocalKeys::boutiques));
}

// The drawer's entries of a frame: the permanent one, else the one opened over it.
QStringList drawerKeys(ModulePageFrame* f) {
    auto* drawer = f->sidebar() ? static_cast<DorvikDrawer*>(f->sidebar()) : f->drawer();
    QStringList out;
    // Without a drawer the list is empty, and agreeOn then fails on the missing orders or invoices
    // entry instead of crashing.
    if (!drawer) return out;
    // Label keys are compared rather than shown texts, so the result does not depend on the
    // locale.
    for (DrawerRow* r : drawer->rows()) out << r->entry().labelKey;
    return out;
}

// Every screen's drawer and bar take the kind of shop from one reading, and follow it when it
// changes: the dashboard (a permanent drawer, no tab), the selling screen (its shop, tab 1, the
// drawer open over it) and the customers (tab 3). The owner's record keeps the copy of his shop
// made at registration, without a type; the device's shop list holds the shop as it is now.
TEST_F(ShellWidgetsTest, EveryScreensDrawerAndBarFollowTheShopsType) {
    // restaurant is what the first type should give. Each changedTo is of the other kind, so after
    // the change every case expects the opposite.
    struct Case {
        QString type, changedTo;
        bool restaurant;
    };
    const std::vector<Case> cases = {
        {"Restauration", "Commerce générale", true},
        {"Café & bar", "Supermarché & épicerie", true},
        {"Commerce générale", "Restauration", false},
        {"Boulangerie & pâtisserie", "Café & bar", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        // The shop in the owner's record has no type, and the dashboard's setup names no shop, so
        // its drawer and bar can only learn the kind from the shop list written below.
        signIn(owner());
        const Map madina = shop("b-1", "Madina", {{"type_activite", Value(c.type)}});
        setShops({madina, shop("b-2", "Taouyah")});
        const Boutique own = Boutique::fromJson("b-1", madina);

        std::vector<std::unique_ptr<ModulePageFrame>> frames;
        for (const ModulePageSetup& setup : {ModulePageSetup{"Tableau de bord", std::nullopt, true, std::nullopt, true},
                                             ModulePageSetup{"Caisse", own, true, 1, true},
                                             ModulePageSetup{"Clients", own, true, 3, true}}) {
            frames.push_back(std::make_unique<ModulePageFrame>(nav, setup, new QLabel(QStringLiteral("contenu"))));
            frames.back()->resize(1280, 800);
            frames.back()->show();
        }
        // Covers both forms of the drawer: the dashboard has the permanent one, the other two have
        // it opened over the page. drawerKeys reads whichever the frame uses.
        frames[0]->setSidebar(true);
        frames[1]->openDrawer();
        frames[2]->openDrawer();
        QCoreApplication::processEvents();

        const auto agreeOn = [&](bool restaurant) {
            for (const auto& f : frames) {
                const QStringList keys = drawerKeys(f.get());
                EXPECT_EQ(keys.contains("kitchen_display_menu"), restaurant) << f->setup().title.toStdString();
                EXPECT_TRUE(keys.contains(restaurant ? "orders" : "invoices")) << f->setup().title.toStdString();
                EXPECT_EQ(keys, drawerKeys(frames[0].get())) << f->setup().title.toStdString();
                const QStringList tabs = f->bottomBar()->tabLabels();
                // Guards the tabs[2] below. ASSERT leaves only the lambda, so the case goes on
                // after a failure.
                ASSERT_EQ(tabs.size(), 6);
                EXPECT_EQ(tabs[2], restaurant ? "Commandes" : "Factures") << f->setup().title.toStdString();
                EXPECT_EQ(tabs, frames[0]->bottomBar()->tabLabels());
            }
        };
        agreeOn(c.restaurant);

        // Saved from the shop's settings: the local copies change, the user's record does not.
        LocalSession::applyLocalBoutiqueUpdate(kv(), own, Map{{"type_activite", Value(c.changedTo)}});
        // Waits until no drawer gives the old answer. For "Restauration", where restaurant is
        // true, any drawer that still lists the kitchen display keeps the wait going.
        EXPECT_TRUE(waitUntil([&] {
            for (const auto& f : frames)
                if (drawerKeys(f.get()).contains("kitchen_display_menu") == c.restaurant) return false;
            return true;
        }, "every drawer following the kind"));
        agreeOn(!c.restaurant);
        frames.clear();
    }
}

TEST_F(ShellWidgetsTest, Renders) {
    signIn(owner());
    threeShops();
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // Set before the frame is built, so that its texts, and the title translated for its
        // setup, are in this language.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            // Locale and width together give each of the four rounds its own file names, so no
            // picture overwrites another.
            const QString tag = locale + QStringLiteral("_") + QString::number(size.width());
            frame = std::make_unique<ModulePageFrame>(
                nav, ModulePageSetup{AppTranslations::tr("dashboard"), std::nullopt, true, std::nullopt, true},
                new QLabel);
            frame->resize(size);
            frame->show();
            QCoreApplication::processEvents();
            frame->openDrawer();
            QCoreApplication::processEvents();
            shoot(frame.get(), "dashboard_drawer_" + tag, {{AppTranslations::tr("articles")}, {}, {}});
            frame->drawer()->row("articles");
            click(frame->drawer()->row("articles"), Qt::RightButton);
            QCoreApplication::processEvents();
            EXPECT_TRUE(frame->shopSheet().shopSheetOpen());
            shoot(frame.get(), "shop_sheet_" + tag, {{"Madina"}, {}, {}});
            frame.reset();
        }
    }
    // The locale is global to the process and would otherwise stay English after this test.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

}  // namespace
