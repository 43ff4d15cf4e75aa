/*
 * Builds shops and orders as the maps the database stores, and records what a screen asks of its
 * navigator and kitchen display. The map of a shop becomes a Boutique, whose JSON orderMap then
 * embeds in each order. OrderScreenTest sets these beside one test world, from which the till and
 * the cached figures are made, and its SetUp declares the indexes and signs the administrator in
 * before a test body runs.
 */
#pragma once

#include "../cash/cash_world.h"
#include "foundation/dates.h"
#include "foundation/navigator.h"
#include "order_management/commande_page_state.h"
#include "order_management/order_stats_cache.h"
#include "selling/selling_neighbours.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// What the order screen's tests share: a shop's stored orders, a navigator that records, and
// a kitchen display whose state a test sets.
namespace order_screen_fixture {

using docdb::Array;
using docdb::Map;
using docdb::Value;

struct RecordingNavigator : Navigator {
    std::vector<std::pair<QString, Map>> pushes;
    std::vector<std::pair<QString, Map>> replaced;
    std::vector<ScreenOpening> openings;
    void push(const QString& route, const Map& args) override { pushes.emplace_back(route, args); }
    void replaceAll(const QString& route, const Map& args) override { replaced.emplace_back(route, args); }
    // Going back leaves no trace, so a test cannot tell from this navigator that it happened.
    void back() override {}
    void pushOpening(ScreenOpening opening) override { openings.push_back(std::move(opening)); }
};

struct FakeKitchen : DisplayServices {
    std::optional<Map> state;
    std::map<QString, QString> statuses;
    int reads = 0;
    int syncs = 0;
    std::optional<Map> readState() override {
        // Counted before the answer is given, so a read that finds no state counts too.
        ++reads;
        return state;
    }
    std::optional<QString> statusForCommande(const QString& id) override {
        // Uses find because operator[] would add an empty status for an unknown order, and the
        // next question would then get an answer instead of nullopt.
        const auto it = statuses.find(id);
        if (it == statuses.end()) return std::nullopt;
        return it->second;
    }
    void ensureRemoteSync(const Boutique&) override { ++syncs; }
};

inline Map shopMap(const QString& id, const QString& type = {}, Map extra = {}) {
    Map m{{"id", id}, {"nom", QStringLiteral("Boutique ") + id}, {"caisse", false}, {"devise", "GNF"},
          {"entreprise", Map{{"id", "E1"}}}};
    // Without a type the field is left out altogether, not stored as an empty text.
    if (!type.isEmpty()) m.insert("type_activite", type);
    // The extras go in last so that a test can replace a default as well as add a field.
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

inline Boutique shop(const QString& id, const QString& type = {}, Map extra = {}) {
    return Boutique::fromJson(id, shopMap(id, type, std::move(extra)));
}

// A stored order of the shop, dated at, that moved no stock (its trash is one flag).
inline Map orderMap(const Boutique& shop, const QString& numero, const QDateTime& at, Map extra = {}) {
    // Two units at 1500 make the total of 3000, and the order counts as fully paid although its
    // list of payments is empty. A test that needs a credit must override montant_payer and add
    // credit.
    Map m{{"numero_commande", numero},
          {"lignes", Array{Map{{"id", "l1"},
                               {"produit", Map{{"id", "P"}, {"nom", "Riz"}, {"prix_vente", 1500}, {"prix_achat", 1000}}},
                               {"quantite", 2},
                               {"conditionnement", Map{{"nom", "Unité"}, {"total_unite", 1}, {"prix_vente", 1500}}}}}},
          {"boutique", shop.toJson()},
          {"caissier", Map{{"id", "U1"}, {"nom", "Awa"}}},
          {"client", Map{{"id", "K1"}, {"nom", "Mamadou Diallo"}}},
          {"date_commande", Value(docdb::Timestamp::fromDateTime(at))},
          {"date_only", Dates::dateTimeToInt(at)},
          {"paiements", Array{}},
          {"montant_total", 3000},
          {"montant_payer", 3000},
          {"affecter_stock", false},
          {"pro_format", false},
          {"trashed", false},
          {"search_terme", Array{numero.toLower()}}};
    // Inserted after the defaults for the same reason as in shopMap: {"trashed", true} has to win
    // over the false above.
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

// Waits for done(); a timeout fails at the caller's line.
inline void spin(const std::function<bool()>& done, std::source_location at = std::source_location::current()) {
    waitOrFail(done, "the condition spun for", at);
}

// A device with an administrator signed in, a recording navigator, the kitchen and the
// window's cached figures the screens are handed.
class OrderScreenTest : public ::testing::Test {
protected:
    // Must stay the first member: members are built in the order they are declared, and stats
    // takes this world's clock. In the same way admin has to stand before session.
    TestWorld world;
    RecordingNavigator nav;
    std::shared_ptr<FakeKitchen> kitchen = std::make_shared<FakeKitchen>();
    std::shared_ptr<OrderStatsCache> stats = std::make_shared<OrderStatsCache>(world.clock);
    Utilisateur admin = makeUser("U1", "Awa");
    FixedSessionUserSource session{admin};

    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(admin);
    }
    // The kitchen and the figures are passed as shared pointers, so a test can change or inspect
    // the very objects the screen is using.
    CommandePageSources sources(OrderListService::ArchiveLoader archive = {}) {
        return CommandePageSources{worldTill(world, session), kitchen, stats, nullptr, std::move(archive), {}};
    }
    void putShop(const Boutique& b) { await(world.db().collection("boutiques").doc(b.id).set(b.toJson())); }
    void put(const QString& id, const Map& m) { await(world.db().collection("commandes").doc(id).set(m)); }
};

}  // namespace order_screen_fixture
