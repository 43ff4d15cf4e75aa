#pragma once

#include "../cash/cash_world.h"
#include "dashboard/dashbord_page_state.h"
#include "docdb/local_client.h"
#include "support/faulty_client.h"
#include "foundation/dates.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/navigator.h"
#include "selling/selling_neighbours.h"
#include "support/session_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// What the dashboard's tests share: a device with its shops in the local store, orders and
// expenses stored as the writers leave them, a navigator that records and a display that answers
// what a test says.
namespace dashboard_fixture {

using docdb::Array;
using docdb::Map;
using docdb::Value;

struct RecordingNavigator : Navigator {
    std::vector<std::pair<QString, Map>> pushes;
    void push(const QString& route, const Map& args) override { pushes.emplace_back(route, args); }
    void replaceAll(const QString&, const Map&) override {}
    void back() override {}
};

struct FakeDisplay : DisplayServices {
    std::optional<CustomerDisplayOpenResult> answer;
    std::vector<QString> asked;
    QCoro::Task<std::optional<CustomerDisplayOpenResult>> openOnLaunch(Boutique shop) override {
        asked.push_back(shop.id);
        co_return answer;
    }
};

inline Boutique shop(const QString& id, const QString& type = {}) {
    Map m{{"id", id}, {"nom", QStringLiteral("Boutique ") + id}, {"caisse", false}, {"devise", "GNF"},
          {"entreprise", Map{{"id", "E1"}}}};
    if (!type.isEmpty()) m.insert("type_activite", type);
    return Boutique::fromJson(id, m);
}

// Waits for done(); a timeout fails at the caller's line.
inline void spin(const std::function<bool()>& done, std::source_location at = std::source_location::current()) {
    waitOrFail(done, "the condition spun for", at);
}

class DashboardTest : public ::testing::Test {
protected:
    // faulty: the database answers through a client whose latency a test sets.
    explicit DashboardTest(bool faulty = false)
        : world(TestWorld::Options{QDateTime(QDate(2026, 3, 18), QTime(10, 0)), true, faulty}) {
        useSession(world);
    }

    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(admin);
    }

    // The shops this device knows, and its favourite.
    void keepShops(const std::vector<Boutique>& shops, const std::optional<Boutique>& favourite = {}) {
        Array list;
        for (const Boutique& b : shops) list.emplace_back(QString::fromUtf8(docdb::json::write(Value(b.toJson()))));
        world.kv().write(LocalKeys::boutiques, list);
        if (favourite) world.kv().write(LocalKeys::favoris, favourite->toJson());
    }

    // An order of the shop at that time, with its amounts.
    void order(const QString& id, const Boutique& b, const QDateTime& at, Map extra = {}) {
        Map m{{"boutique", b.toJson()},
              {"date_commande", Value(docdb::Timestamp::fromDateTime(at))},
              {"date_only", Dates::dateTimeToInt(at)},
              {"montant_total", 3000},
              {"montant_payer", 2000},
              {"credit", 1000},
              {"reduction", 500},
              {"pro_format", false},
              {"trashed", false}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().collection("commandes").doc(id).set(m));
    }

    // An expense (with its type) or a cash entry of the shop, today.
    void movement(const QString& id, const Boutique& b, qint64 montant, bool expense, Map extra = {}) {
        const QDateTime now = world.clock.now();
        Map m{{"numero_depense", id}, {"montant", montant}, {"date_depense", Value(now)},
              {"date_only", Dates::dateTimeToInt(now)}, {"source", "Caisse"}, {"caissier", admin.toJson()},
              {"boutique", b.toJson()}, {"annulee", false}};
        m.insert("type_mouvement_cash", expense ? Value(Map{{"id", "t1"}, {"nom", "Loyer"}, {"boutique", b.toJson()}}) : Value());
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().collection("depenses").doc(id).set(m));
    }

    DashboardSources sources() {
        return DashboardSources{world.db(), world.clock, session, TestWorld::kv(), world.guard(), cache, display, {}, {}};
    }
    std::unique_ptr<DashbordPageState> started() {
        auto s = std::make_unique<DashbordPageState>(nav, sources());
        s->start();
        // Without a shop nothing loads.
        spin([&] { return !s->loadingSummary() && !s->loadingWeek() && !s->loadingYear() && (s->year() || !s->boutique()); });
        return s;
    }

    TestWorld world;
    Utilisateur admin = makeUser("U1", "Awa");
    FixedSessionUserSource session{admin};
    RecordingNavigator nav;
    std::shared_ptr<DashboardSummaryCache> cache = std::make_shared<DashboardSummaryCache>(world.clock);
    std::shared_ptr<FakeDisplay> display = std::make_shared<FakeDisplay>();
};

}  // namespace dashboard_fixture
