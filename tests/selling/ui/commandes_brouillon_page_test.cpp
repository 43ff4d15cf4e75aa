// The drafts page: cards of the loaded drafts, the empty state, the details sheet with its
// buttons by status, and renders in both languages and widths.
#include "foundation/app_translations.h"
#include "selling/drafts_args.h"
#include "selling/ui/commandes_brouillon_page.h"
#include "selling/ui/selling_page.h"
#include "selling/ui/selling_ui.h"
#include "ui/route_table.h"
#include "../selling_world.h"
#include "session/session_user.h"
#include "ui/toast_layer.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/bottom_sheet.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedLayout>
#include <QTest>

using namespace selling_fixture;

namespace {

// Holds the World as a member and opens the page over the same database, so drafts are added first
// and the page is opened afterwards.
class DraftsPage : public ::testing::Test {
protected:
    void SetUp() override {
        testui::installTheme();
        LocalSession::setSessionUser(w.world.kv(), Utilisateur::fromJson("U1", Map{{"nom", "Awa"}}));
        w.storeShop();
    }
    // The page goes while the world and the toasts it uses still exist, and its posted events are
    // run before the next step. The locale is put back because it is shared by the whole process
    // and Renders changes it.
    void TearDown() override {
        page.reset();
        settle();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // The default line sells 3 at its own price of 1500, which makes the 4500 of montant_total.
    // The product's price of 1000 differs on purpose of comparison, so a test can tell which of
    // the two is shown.
    QString addDraft(const QString& numero, bool finalised = false, const Map& extra = {}) {
        Map m{{"numero_commande", numero},
              {"montant_total", 4500},
              {"lignes", Array{Map{{"produit", Map{{"id", "p1"}, {"nom", "Riz parfumé"}, {"prix_vente", 1000}}},
                                   {"prix_vente", 1500},
                                   {"quantite", 3}}}},
              {"boutique", Map{{"id", w.shop.id}, {"nom", w.shop.nom}}},
              {"caissier", Map{{"nom", "Awa"}}},
              {"client", Map{{"nom", "Mariama Diallo"}}}};
        // An extra "lignes" replaces the default lines as a whole; the two are not merged.
        for (const auto& [k, v] : extra) m.insert(k, v);
        const QString id = CommandeBrouillon::create(w.world.db(), w.world.guard(), w.session, w.world.clock, m).id();
        settle();
        // The draft is created first and its status changed directly in the stored document, so
        // the finalised state does not depend on a sale.
        if (finalised) await(w.world.db().collection("commandes_brouillon").doc(id).update(Map{{"statut", "finalisee"}}));
        // Each draft is a minute younger than the one before. The page lists the newest first, so
        // the last one added is at index 0.
        w.world.clock.advance(60000);
        return id;
    }
    // Replaces any page already open. The drafts load asynchronously, so it waits until loading
    // ends; a failed wait leaves only this helper, not the test.
    void open(QSize size) {
        page = std::make_unique<CommandesBrouillonPage>(w.shop, w.nav, w.world.db(), w.world.guard(), w.world.clock, w.world.http(), w.session,
                                                        *w.selling, toasts);
        page->resize(size);
        page->show();
        ASSERT_TRUE(waitUntil([&] { return !page->state().loading(); }, "the drafts read"));
        settle();
    }
    // The default argument is evaluated at the call, so the location passed on is that of the
    // caller and not of this line.
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // isVisibleTo leaves out labels hidden within root, but does not ask whether root itself is on
    // screen.
    static QStringList texts(QWidget* root) {
        QStringList out;
        for (auto* l : root->findChildren<QLabel*>())
            if (l->isVisibleTo(root)) out << l->text();
        return out;
    }
    // The picture for a look, and what a person checks in it.
    void shoot(QWidget* what, const QString& name, const renders::Expect& expect = {}) {
        settle();
        what->grab().save(renders::renderDir("selling") + "/" + name + ".png");
        const auto findings = renders::check(what, expect);
        EXPECT_TRUE(findings.isEmpty()) << name.toStdString() << renders::report(findings);
    }
    // Declaration order matters: toasts uses the world's clock and the page uses both, so
    // destruction in reverse order takes the page first.
    World w;
    ToastCenter toasts{w.world.clock};
    std::unique_ptr<CommandesBrouillonPage> page;
};

TEST_F(DraftsPage, EmptyShopShowsTheEmptyStateWithItsCreateButton) {
    open({1280, 800});
    EXPECT_EQ(page->list()->model()->rowCount(), 0);
    auto* create = page->findChild<QPushButton*>("createDraft");
    ASSERT_TRUE(create);
    EXPECT_TRUE(create->isVisible());
    // The button leads to the checkout, which World answers with no result since checkoutAnswer is
    // unset.
    create->click();
    settle();
    EXPECT_EQ(w.checkouts.size(), 1u);
    shoot(page.get(), "drafts_empty_fr_1280");
}

TEST_F(DraftsPage, DetailsSheetOffersResumeAndDeleteOnlyForAnOpenDraft) {
    addDraft("BR0001", true);
    addDraft("BR0002");
    open({1280, 800});
    ASSERT_EQ(page->list()->model()->rowCount(), 2);
    // BR0001 was added first and finalised, so the open draft BR0002 is at index 0 and the
    // finalised one at index 1.
    EXPECT_EQ(page->state().drafts().front().numeroCommande, "BR0002");

    BottomSheet* open = page->voirDetails(0);
    ASSERT_TRUE(open);
    settle();
    EXPECT_TRUE(open->findChild<QPushButton*>("resumeDraft"));
    EXPECT_TRUE(open->findChild<QPushButton*>("deleteDraft"));
    EXPECT_FALSE(open->findChild<QLabel*>("finalisedNotice"));
    // A line's own price wins over its product's.
    EXPECT_TRUE(texts(open).contains("3 × " + page->state().moneyText(1500)));
    shoot(page->window(), "drafts_sheet_fr_1280");
    open->close();
    settle();

    BottomSheet* done = page->voirDetails(1);
    ASSERT_TRUE(done);
    settle();
    EXPECT_FALSE(done->findChild<QPushButton*>("resumeDraft"));
    EXPECT_FALSE(done->findChild<QPushButton*>("deleteDraft"));
    // Sharing stays possible after a draft is finalised; only resuming and deleting go away.
    EXPECT_TRUE(done->findChild<QPushButton*>("shareDraft"));
    EXPECT_TRUE(done->findChild<QLabel*>("finalisedNotice"));
    done->close();
    settle();
}

TEST_F(DraftsPage, TappingACardsDetailsButtonOpensItsSheet) {
    addDraft("BR0003");
    open({1280, 800});
    QListView* v = page->list();
    // visualRect is in viewport coordinates, which is why the click below is sent to the viewport
    // and not to the list.
    const QRect r = v->visualRect(v->model()->index(0, 0));
    // The details button is the right half of the card's bottom row.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 60, r.bottom() - 30));
    settle();
    auto* sheet = page->findChild<BottomSheet*>("draftDetails");
    ASSERT_TRUE(sheet);
    sheet->close();
    settle();
}

TEST_F(DraftsPage, AResumedDraftFillsTheCartOfTheSellingScreen) {
    // A shop without cash lets the selling screen start without a cash sheet. It is stored again
    // because SetUp stored the default shop under the same id.
    w.shop = makeShop(QString(), false);
    w.storeShop();
    const Produit riz = produit("riz", 1000, false, 0);
    w.storeProduct(riz);
    Map productCopy = riz.toJson();
    productCopy.insert("id", "riz");
    addDraft("BR0004", false, Map{{"lignes", Array{Map{{"produit", productCopy}, {"quantite", 3}}}}});
    // The routes have to be registered before RouteTable::build is asked for the sale screen
    // further down.
    registerSellingRoutes(w.context(), w.neighbours(), toasts, w.selling);
    open({1280, 800});
    ASSERT_EQ(page->state().drafts().size(), 1u);
    page->resume(0);
    // The navigator only records the replacement, so the test builds the widget itself from the
    // recorded route and arguments.
    ASSERT_TRUE(waitUntil([&] { return !w.nav.replaced.empty(); }, "the sale screen"));
    const auto& [route, args] = w.nav.replaced.back();
    std::unique_ptr<QWidget> selling(RouteTable::build(route, args, w.nav));
    auto* screen = selling ? selling->findChild<SellingPage*>() : nullptr;
    ASSERT_TRUE(screen) << route.toStdString();
    selling->resize(1280, 800);
    selling->show();
    // Showing the screen is not enough: the basket is filled by its start-up, which finishes
    // later.
    ASSERT_TRUE(waitUntil([&] { return screen->controller().panier().size() == 1; }, "the draft in the basket"));
    EXPECT_EQ(screen->controller().panier().front().quantite, 3);
    EXPECT_EQ(screen->controller().panier().front().produit.value("id"), Value("riz"));
    selling.reset();
    settle();
}

// Goes through the typed opening, where the recorded entry carries its name, its arguments and a
// builder, and then runs that builder to see a real page.
TEST_F(DraftsPage, TheSellingScreenPushesItsShopAndThePageListsThatShopsDrafts) {
    addDraft("BR0005");
    registerSellingRoutes(w.context(), w.neighbours(), toasts, w.selling);
    w.nav.pushPage(DraftsArgs{w.shop});
    ASSERT_EQ(w.nav.opened.size(), 1u);
    const ScreenOpening& opening = w.nav.opened.back();
    EXPECT_EQ(opening.name, SellingRoutes::drafts);
    ASSERT_TRUE(opening.routeArgs<DraftsArgs>());
    EXPECT_EQ(opening.routeArgs<DraftsArgs>()->boutique.id, w.shop.id);
    ASSERT_TRUE(opening.build);
    std::unique_ptr<QWidget> built(opening.build(w.nav));
    // Here the built widget is the page itself, whereas the sale screen above is searched for
    // inside the widget built.
    auto* drafts = qobject_cast<CommandesBrouillonPage*>(built.get());
    ASSERT_TRUE(drafts);
    built->show();
    ASSERT_TRUE(waitUntil([&] { return !drafts->state().loading(); }, "the drafts read"));
    ASSERT_EQ(drafts->state().drafts().size(), 1u);
    EXPECT_EQ(drafts->state().drafts().front().numeroCommande, "BR0005");
    built.reset();
    settle();
}

// Two languages by two widths make four rounds, each saving the list and the sheet under names
// such as drafts_list_fr_ followed by the width.
TEST_F(DraftsPage, Renders) {
    addDraft("BR0001", true);
    addDraft("BR0002");
    addDraft("BR0003", false, Map{{"note", "Livrer avant midi"}});
    for (const QString& locale : {QStringLiteral("fr_FR"), QStringLiteral("en_US")}) {
        AppTranslations::setLocale(locale);
        const QString lang = locale.left(2);
        for (const QSize size : {renders::desktop, renders::phone}) {
            // The page is built anew after the locale is set, so its texts are made in that
            // language.
            open(size);
            const QString tag = lang + "_" + QString::number(size.width());
            shoot(page.get(), "drafts_list_" + tag, {{"BR0001", "BR0002", "BR0003"}, {"draftsList"}, {}});
            // Index 0 is BR0003, the last one added and the one with a note.
            BottomSheet* sheet = page->voirDetails(0);
            settle();
            // Three output buttons share a phone's row: the French "Télécharger" loses its last letter.
            const QList<renders::Accepted> cut = {{"downloadDraft", "three output buttons in one phone row"}};
            // The names looked for are stored data, so the same two are expected in both
            // languages. The accepted cut is passed in all four rounds, not just for the French
            // phone.
            shoot(page.get(), "drafts_sheet_open_" + tag, {{"Riz parfumé", "Mariama Diallo"}, {"draftDetails", "closeDetails"}, cut});
            sheet->close();
            settle();
            page.reset();
            settle();
        }
    }
}

}  // namespace
