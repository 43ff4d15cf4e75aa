/*
 * Checks how the order screen's opening arguments are read from the loose map an entry hands over,
 * and which view the screen starts on. Each table row adds its keys to a shop's base map, parses
 * the result and compares the mode, the order id and the label; the parsed arguments are then
 * written out with toMap() and parsed again to show that the round trip keeps them.
 */
#include "order_management/commande_page_args.h"

#include "foundation/app_translations.h"
#include "shell/shell_routes.h"

#include "order_management_fixture.h"

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

TEST(CommandePageArgs, OpeningInputsAsTheirEntriesHandThem) {
    const Boutique restaurant = shop("R1", "Restauration");
    struct Case {
        const char* from;
        Map extra;
        bool proformat, enCours, archive;
        std::optional<QString> commandeId;
        QString label;  // the documents' word; empty: the currency code
    };
    const QString orders = AppTranslations::tr("orders");
    const QString proFormats = AppTranslations::tr("pro_formats");
    // An empty or blank order id counts as none, and an empty archive id leaves archive mode off
    // even with a currency given. With open_restaurant_orders set the label is the orders' word
    // although proformat stays true. An archive is labelled by its currency, GNF when none is
    // handed in.
    const std::vector<Case> cases = {
        {"drawer orders", {{"pro_format", false}}, false, false, false, std::nullopt, orders},
        {"drawer pro-formas", {{"pro_format", true}}, true, false, false, std::nullopt, proFormats},
        {"restaurant's orders in progress", {{"pro_format", true}, {"open_restaurant_orders", true}}, true, true, false,
         std::nullopt, orders},
        {"dry cleaner's deposits", {{"pro_format", true}, {"open_restaurant_orders", false}}, true, false, false, std::nullopt,
         proFormats},
        {"empty order id", {{"commande_id", ""}}, false, false, false, std::nullopt, orders},
        {"blank order id", {{"commande_id", "  "}}, false, false, false, std::nullopt, orders},
        {"notification", {{"commande_id", "c1"}, {"pro_format", true}}, true, false, false, QString("c1"), proFormats},
        {"empty archive id", {{"archive_id", ""}, {"archive_devise", "XOF"}}, false, false, false, std::nullopt, orders},
        {"archive", {{"archive_id", "A1"}, {"archive_devise", "XOF"}}, false, false, true, std::nullopt, "XOF"},
        {"archive without its currency", {{"archive_id", "A1"}}, false, false, true, std::nullopt, "GNF"},
    };
    for (const Case& c : cases) {
        Map map = ModuleArgs::forShop(restaurant);
        // The extras go over the shop's own keys, since the shop has to be in the map for the
        // parse to succeed.
        for (const auto& [k, v] : c.extra) map.insert(k, v);
        const auto args = CommandePageArgs::fromMap(map);
        // Parsing gives an optional that is dereferenced from here on, so a failed parse must stop
        // the test; the case's name tells which one it was.
        ASSERT_TRUE(args) << c.from;
        EXPECT_EQ(args->proformat, c.proformat) << c.from;
        EXPECT_EQ(args->enCours, c.enCours) << c.from;
        EXPECT_EQ(args->archiveMode(), c.archive) << c.from;
        EXPECT_EQ(args->commandeId, c.commandeId) << c.from;
        EXPECT_EQ(args->documentsLabel(restaurant), c.label) << c.from;
        // The map it gives back opens the same screen.
        const auto again = CommandePageArgs::fromMap(args->toMap());
        ASSERT_TRUE(again) << c.from;
        EXPECT_EQ(again->commandeId, args->commandeId) << c.from;
        EXPECT_EQ(again->archiveId, args->archiveId) << c.from;
        EXPECT_EQ(again->enCours, args->enCours) << c.from;
    }
    // Without a shop there is no screen to open: the result is empty rather than arguments with a
    // default shop.
    EXPECT_FALSE(CommandePageArgs::fromMap(Map{{"pro_format", true}})) << "no shop";
}

TEST(CommandePageArgs, TheOrdersInProgressOpenOnTheGridUnlessTheTableWasChosen) {
    // An unset choice (the empty string) is what tells the two apart: the plain list then starts
    // on the table, the orders in progress on the grid. An explicit "table" or "grid" is followed
    // by both.
    CommandePageArgs list;
    CommandePageArgs inProgress;
    inProgress.enCours = true;
    EXPECT_TRUE(list.initialTableView("table"));
    EXPECT_TRUE(list.initialTableView(""));
    EXPECT_FALSE(list.initialTableView("grid"));
    EXPECT_TRUE(inProgress.initialTableView("table"));
    EXPECT_FALSE(inProgress.initialTableView(""));
    EXPECT_FALSE(inProgress.initialTableView("grid"));
}

}  // namespace
