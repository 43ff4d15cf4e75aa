// The order screen as a person sees it, in French and English, on a desktop and a phone: the
// table of each kind of shop, the cards, the dining-room grid, an archive, and the empty and
// error states. The PNGs are kept for a look.
#include "order_management/ui/commande_page.h"

#include "commande_render_fixture.h"
#include "foundation/app_translations.h"
#include "order_management/order_stats_cache.h"
#include "order_management/order_stats_state.h"
#include "order_management/ui/commande_filter_toolbar.h"
#include "order_management/ui/commande_report_menu.h"
#include "order_management/ui/order_stats_strip.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>

#include <functional>

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

// Draws the page for several shops and checks each drawing for expected texts and widgets. A test
// stores a shop and its orders, then calls shoot, which builds the pages, saves their pictures and
// reports what it finds wrong.
class CommandePageRenderTest : public CommandeRenderTest {
protected:
    // Shared with the pages that shoot builds, so a status set here under an order's id reaches
    // their cards and rows.
    std::shared_ptr<FakeKitchen> kitchen = std::make_shared<FakeKitchen>();

    void put(const QString& id, const Map& m) { await(world.db().collection("commandes").doc(id).set(m)); }
    void putShop(const Boutique& b) { await(world.db().collection("boutiques").doc(b.id).set(b.toJson())); }

    // A morning of orders of the shop, with what its kind shows.
    void fill(const Boutique& b) {
        const QDateTime now = world.clock.now();
        // Ids start with the shop's, as K1 gives K11 to K13 and K2 gives K21 to K23, so the shops
        // of one test do not overwrite each other's orders. This order carries a table, a waiter,
        // a pressing status and a shipment at once, so one set of orders serves the different
        // kinds of shop.
        put(b.id + "1", orderMap(b, "2601151001", now.addSecs(-70 * 60),
                                 {{"client", Map{{"nom", "Mamadou Diallo"}, {"nom_destinataire", "Aïssatou Barry"}}},
                                  {"table", Map{{"nom", "Table 4"}, {"section", Map{{"nom", "Terrasse"}}}}},
                                  {"serveur", Map{{"nom", "Ibrahima"}}},
                                  {"statut_pressing", "pret"}, {"statut_expedition", "en_transit"},
                                  {"reference_suivi", "GN-CKY-0042"}, {"montant_tva", 540}, {"status", true}}));
        put(b.id + "2", orderMap(b, "2601151002", now.addSecs(-25 * 60),
                                 {{"client", Map{{"nom", "Fanta Camara"}, {"nom_destinataire", "Kadiatou Sow"}}},
                                  {"credit", 1500}, {"montant_payer", 1500}, {"reduction", 200},
                                  {"statut_pressing", "en_traitement"}, {"statut_expedition", "livre"},
                                  {"table", Map{{"nom", "Table 9"}}}}));
        // The awkward case of the three: a client with an empty name, an online order, a pro-forma
        // where the shop is a restaurant, and no kitchen status.
        put(b.id + "3", orderMap(b, "2601151003", now.addSecs(-5 * 60),
                                 {{"client", Map{{"nom", ""}}}, {"vitrine", true}, {"pro_format", b.isHospitality()},
                                  {"restaurant", b.isHospitality()}}));
        kitchen->statuses[b.id + "1"] = "done";
        kitchen->statuses[b.id + "2"] = "preparing";
    }

    // textKeys are looked up in each locale; objectNames must be visible.
    void shoot(const Boutique& b, const QString& name, Map extra, const QStringList& textKeys, const QStringList& objectNames,
               OrderListService::ArchiveLoader archive = {}, const QString& viewType = "table",
               const std::function<void(CommandePage&, bool desktop)>& before = {}) {
        // Two languages by two sizes make four pages and four pictures per call. The locale is set
        // before the page is built, so its texts and those looked up for the check come from the
        // same language.
        for (const QString locale : {QStringLiteral("fr_FR"), QStringLiteral("en_US")}) {
            AppTranslations::setLocale(locale);
            for (const QSize size : {renders::desktop, QSize(390, 844)}) {
                // The choice between table and grid is read from the user, so a fresh one is
                // signed in for each page.
                const Utilisateur user =
                    Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa"}, {"viewTypeCommande", viewType}});
                signIn(user);
                const FixedSessionUserSource session(user);
                // A new statistics cache per page, so no figure is carried over from the previous
                // drawing.
                CommandePageSources s{worldTill(world, session), kitchen, std::make_shared<OrderStatsCache>(world.clock), nullptr, archive, {}};
                // The arguments take the way of a map, which lets a test add keys such as
                // archive_id that the shop alone does not give.
                Map map = CommandePageArgs{b}.toMap();
                for (const auto& [k, v] : extra) map.insert(k, v);
                CommandePage p(s, toasts, *CommandePageArgs::fromMap(map), nav);
                p.resize(size);
                p.show();
                QApplication::setActiveWindow(&p);
                settle();
                // The hook runs once the page has loaded, as it clicks on what is there; the
                // second settle lets its effects show before the picture is taken.
                if (before) {
                    before(p, size.width() > 600);
                    settle();
                }
                // Makes names such as table_shop_fr_1280.png and table_shop_fr_390.png, so no
                // drawing of a call overwrites another.
                const QString tag = locale.left(2) + (size.width() > 600 ? "_1280" : "_390");
                // Saved before the check, so a page that fails it can still be looked at.
                EXPECT_TRUE(p.grab().save(renders::renderDir("order_management") + "/" + name + "_" + tag + ".png"));
                renders::Expect e;
                // A phone shows the cards in place of the table.
                for (const QString& n : objectNames)
                    if (size.width() > 600 || !n.startsWith("ordersTable")) e.objectNames << n;
                // On a phone the names starting with ordersTable were left out above, the header's
                // included, and the cards are asked for instead.
                if (size.width() <= 600 && objectNames.contains("ordersTable")) e.objectNames << "ordersCards";
                for (const QString& key : textKeys) e.texts << AppTranslations::tr(key);
                e.texts << AppTranslations::tr("order_history_title");
                // The findings come back as text and an empty one means none, so a failure prints
                // what is wrong along with the picture's name.
                EXPECT_EQ(renders::findingsIn(&p, e), "") << name.toStdString() << " " << tag.toStdString();
            }
        }
    }
};

TEST_F(CommandePageRenderTest, TheTableOfEachKindOfShop) {
    const std::vector<std::pair<QString, QString>> kinds = {{"shop", "Supermarché & épicerie"},
                                                            {"delivery", "Entreprise de livraison"},
                                                            {"pressing", "Pressing & blanchisserie"},
                                                            {"cargo", "Entreprise de cargo"},
                                                            {"restaurant", "Restauration"}};
    int n = 0;
    for (const auto& [name, type] : kinds) {
        // The counter gives the ids K1 to K5. Delivery tracking is turned on for the plain shop
        // alone.
        const Boutique b = shop(QStringLiteral("K%1").arg(++n), type, {{"suivre_livraison", name == "shop"}});
        putShop(b);
        fill(b);
        shoot(b, "table_" + name, {}, {}, {"ordersTable", "ordersTableHeader"});
    }
}

TEST_F(CommandePageRenderTest, TheCardsTheGridAndTheArchive) {
    const Boutique b = shop("S1", "Supermarché & épicerie");
    putShop(b);
    fill(b);
    // With the grid chosen by the user, the cards are expected on the desktop too and not just on
    // the phone.
    shoot(b, "cards", {}, {}, {"ordersCards"}, {}, "grid");
    const Boutique r = shop("R1", "Restauration");
    putShop(r);
    // The dining room's open orders are pro-formas: a table, one without, and one waiting long.
    const QDateTime now = world.clock.now();
    const Map open{{"pro_format", true}, {"restaurant", true}};
    // Joins the two marks of an open dining-room order with the fields of one case, on a copy, so
    // open stays as it is for the next.
    const auto with = [&open](Map extra) {
        Map m = open;
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    };
    put("g1", orderMap(r, "2601151101", now.addSecs(-65 * 60),
                       with({{"table", Map{{"nom", "Table 4"}, {"section", Map{{"nom", "Terrasse"}}}}},
                             {"serveur", Map{{"nom", "Ibrahima"}}}, {"credit", 3000}, {"montant_payer", 0}})));
    put("g2", orderMap(r, "2601151102", now.addSecs(-25 * 60), with({{"table", Map{{"nom", "Table 9"}, {"section", Map{{"nom", "Salle"}}}}}})));
    put("g3", orderMap(r, "2601151103", now.addSecs(-3 * 60), with({})));
    kitchen->statuses["g1"] = "preparing";
    kitchen->statuses["g2"] = "done";
    shoot(r, "restaurant_grid", {{"pro_format", true}, {"open_restaurant_orders", true}}, {}, {"ordersCards"}, {}, "grid");
    // Answers as the archive would, with orders that are never written to the database. A
    // coroutine lambda's captures live in the lambda and not in the running task, so the lambda
    // must outlive the tasks it starts; the shop is captured by copy.
    const auto archived = [b, this](QString) -> QCoro::Task<std::vector<Commande>> {
        std::vector<Commande> out;
        out.push_back(Commande::fromJson("a1", orderMap(b, "2501020001", world.clock.now().addDays(-300), {{"credit", 250000}}), world.clock));
        out.push_back(Commande::fromJson("a2", orderMap(b, "2502030002", world.clock.now().addDays(-250), {{"credit", 12000}}), world.clock));
        co_return out;
    };
    shoot(b, "archive", {{"archive_id", "A1"}, {"archive_devise", "XOF"}}, {}, {}, archived);
}

TEST_F(CommandePageRenderTest, TheEmptyAndErrorStates) {
    const Boutique b = shop("E1", "Supermarché & épicerie");
    putShop(b);
    // The shop is stored but fill is not called, so the period has no orders and the message is
    // expected in both languages.
    shoot(b, "empty", {}, {"no_orders_found_period"}, {});
    const auto failing = [](QString) -> QCoro::Task<std::vector<Commande>> {
        throw dorvik::Error(dorvik::Code::Unavailable, dorvik::kUnknownErrorKey, "archive");
        // Never reached, but it makes the lambda a coroutine: the error is then kept in the task
        // and thrown where the page awaits it, not at the call.
        co_return std::vector<Commande>{};
    };
    shoot(b, "archive_error", {{"archive_id", "A1"}}, {}, {"archiveError", "archiveRetry"}, failing);
}

// The strip with the paid card turned to its profit and the credit card's toggle on, then the
// filter sheet: the desktop's with what the toolbar lacks, the phone's with every filter.
TEST_F(CommandePageRenderTest, TheToolbarTheStripAndBothFilterSheets) {
    const Boutique b = shop("F1", "Supermarché & épicerie", {{"site_web", Map{{"actif", true}}}, {"taux_us", 8600}, {"taux_euro", 9400}});
    putShop(b);
    fill(b);
    // The cards come with the loaded figures, so the step waits for them before it taps the third,
    // index 2, and turns the first two.
    const auto turned = [this](CommandePage& p, bool) {
        ASSERT_TRUE(waitUntil(world.clock, 50, [&] { return p.statsStrip()->cards().size() >= 4; }, "the four figure cards"));
        p.state().stats().tap(2);
        // The size is tested before the index, as the strip may be refilled after the tap.
        ASSERT_TRUE(waitUntil(world.clock, 50, [&] { return p.statsStrip()->cards().size() == 4 && p.statsStrip()->cards()[2]->card().active; },
                              "the tapped card active"));
        // Fetched after the wait, so that it holds the views on screen now and not those from
        // before the tap.
        QList<OrderStatCardView*> cards = p.statsStrip()->cards();
        ASSERT_GE(cards.size(), 2);
        cards[0]->setFlipped(true);
        cards[1]->setFlipped(true);
    };
    shoot(b, "strip_flipped", {}, {}, {"orderStatsStrip", "orderStatCard"}, {}, "table",
          [&](CommandePage& p, bool desktop) {
              turned(p, desktop);
              const QList<OrderStatCardView*> cards = p.statsStrip()->cards();
              // A failed ASSERT in turned leaves that lambda and not this one, so the count is
              // checked again before the indexes below.
              ASSERT_EQ(cards.size(), 4);
              EXPECT_TRUE(cards[2]->card().active) << "the credit toggle";
              EXPECT_EQ(cards[1]->shown().kind, OrderStatCard::Kind::profit);
              // A key without a translation would show as its own name, with underscores as in
              // by_article.
              for (OrderStatCardView* c : cards) EXPECT_FALSE(c->shown().titre.contains('_')) << "a raw key";
              if (desktop) EXPECT_TRUE(p.toolbar()->isVisible());
          });
    // Desktop and phone open the sheet by different buttons, but the same texts and controls are
    // expected in it on both.
    shoot(b, "filter_sheet", {}, {"search_filters", "by_article"}, {"orderFiltersSheet", "sheetWholesale", "sheetVitrine"}, {},
          "table", [](CommandePage& p, bool desktop) {
              if (desktop) p.toolbar()->filterButton()->click();
              else p.findChild<QPushButton*>("phoneFilterButton")->click();
          });
}

TEST_F(CommandePageRenderTest, TheReportActionsSheetShowsEveryActionOfTheUser) {
    const Boutique b = shop("S1", "Supermarché & épicerie");
    putShop(b);
    fill(b);
    // Opened directly on the page's state, the same way at both sizes. The ten texts are looked up
    // in each language, so a missing action shows up in all four drawings.
    shoot(b, "report_actions", {},
          {"what_to_print", "view_statistics", "sales_statistics", "retour_def_report", "print", "export_report_pdf",
           "export_report_pdf_subtitle", "view_stock_history", "print_stock_history", "export_stock_history_pdf"},
          {"reportActionTile"}, {}, "table", [](CommandePage& p, bool) { CommandeReportMenu::open(p.state(), &p); });
}

}  // namespace
