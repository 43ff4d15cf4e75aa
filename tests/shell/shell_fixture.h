#pragma once

#include "clock/clock.h"
#include "docdb/database.h"
#include "docdb/json.h"
#include "docdb/local_client.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "foundation/write_guard_service.h"
#include "platform/auth_service.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"
#include "platform/key_value_store.h"
#include "platform/reachability.h"
#include "roles/role_permission_service.h"
#include "session/local_session.h"
#include "session/session_listeners.h"
#include "session/session_services.h"
#include "shell/selling_entry.h"
#include "shell/shell_session_host.h"
#include "shell/shell_routes.h"
#include "support/local_auth_for_tests.h"
#include "support/test_util.h"
#include "support/todays_menus.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

inline const QString kEntrepriseId = QStringLiteral("ent-kaloum");

// What a screen asked of the window.
// The session of the running shell test, which the frames of its screens work in.
inline const SessionServices* g_shellSession = nullptr;

struct RecordingNavigator : Navigator, ShellSessionHost {
    // The session the module frames work in; none: the running test's.
    const SessionServices* session = nullptr;
    const SessionServices* shellSession() const override { return session ? session : g_shellSession; }
    struct Step {
        QString kind;  // "push", "replaceAll", "back"
        QString route;
        Map args;
    };
    std::vector<Step> steps;
    void push(const QString& r, const Map& a) override { steps.push_back({"push", r, a}); }
    void replaceAll(const QString& r, const Map& a) override { steps.push_back({"replaceAll", r, a}); }
    void back() override { steps.push_back({"back", {}, {}}); }
};

// Counts what the shell asked of the cash sessions; the selling screen opens at once, or as
// the test's onNavigate says.
struct RecordingCash : SellingEntry {
    QStringList open;    // shops with a session open today
    QStringList opened;  // shops opened by the shell, with their amount
    std::function<QCoro::Task<void>(Navigator&, Boutique, Options)> onNavigate;
    bool haveOpenCashRegister(const QString& id) override { return open.contains(id); }
    void openDailyCashRegister(const Boutique& b, qint64 amount) override {
        opened << b.id + QStringLiteral(":") + QString::number(amount);
    }
    QCoro::Task<void> navigateToHome(Navigator& nav, Boutique shop, Options o) override {
        if (onNavigate) return onNavigate(nav, std::move(shop), std::move(o));
        const docdb::Map args = ModuleArgs::forSellingEntry(shop, o.fromBottom, o.commande, o.remboursement, o.commandeBrouillon);
        if (o.replaceAll) nav.replaceAll(ModuleRoutes::boutiqueSale, args);
        else nav.push(ModuleRoutes::boutiqueSale, args);
        return []() -> QCoro::Task<void> { co_return; }();
    }
};

// A signed-in account, an in-memory database, a local store and the session keys the test
// writes: the shell reads nothing else.
class ShellTest : public ::testing::Test {
public:
    void SetUp() override {
        installTodaysMenus();  // as the application's faces give them
        ASSERT_TRUE(dir.isValid());
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        const QString folder = dir.path();
        auth = localAuthIn(folder, clock);
        await(auth->createAccount(QStringLiteral("224620000001@signin.test"),
                                                              QStringLiteral("secret-1")));
        local = docdb::LocalClient::openInMemory(clock);
        settings.load();
        store.open(folder + QStringLiteral("/kv"));
        LocalSession::resetHooksForTests();
        reach = std::make_shared<platform::FakeReachability>();
        reach->setReachable(true);
        await(guard.init(reach));
        roles = std::make_unique<RolePermissionService>(docdb::Database(local), kv(), clock, guard, *auth);
        session = std::make_unique<SessionServices>(
            SessionServices{docdb::Database(local), kv(), *auth, clock, settings, *roles, listeners, guard, http});
        g_shellSession = session.get();
    }
    void TearDown() override {
        await(LocalSession::cancelSessionListeners(*session));
        await(roles->dispose());
        g_shellSession = nullptr;
        reach->release();
        guard.reset();
        store.close();
    }

    platform::KeyValueStore& kv() { return store; }
    static QString json(const Map& m) { return QString::fromUtf8(docdb::json::write(Value(m))); }

    static Map entreprise(Map extra = {}) {
        Map m{{"id", Value(kEntrepriseId)}, {"nom", Value("Kaloum SARL")}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    }
    // A shop record's map; extra keys are laid over.
    static Map shop(const QString& id, const QString& nom, Map extra = {}) {
        Map m{{"id", Value(id)}, {"nom", Value(nom)}, {"caisse", Value(true)}, {"entreprise", Value(entreprise())},
              {"devise", Value("GNF")}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    }
    // The owner (no personal code) of the enterprise, working in his first shop.
    static Map owner(Map extra = {}) {
        Map m{{"id", Value("u-owner")}, {"nom", Value("Mamadou Diallo")}, {"code", Value("")},
              {"role", Value("Administrateur")}, {"boutique", Value(shop("b-1", "Madina"))},
              {"entreprise", Value(entreprise())}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    }
    // A staff account bound to one shop, with the given role.
    static Map staff(const QString& role, const QString& shopId = QStringLiteral("b-2"),
                     const QString& shopName = QStringLiteral("Taouyah")) {
        return Map{{"id", Value("u-staff")}, {"nom", Value("Fatoumata Camara")}, {"code", Value("4821")},
                   {"role", Value(role)}, {"boutique", Value(shop(shopId, shopName))},
                   {"entreprise", Value(entreprise())}};
    }

    void signIn(const Map& user) {
        kv().write(LocalKeys::user, json(user));
        kv().write(LocalKeys::connected, true);
    }
    void setShops(const std::vector<Map>& shops) {
        docdb::Array list;
        for (const Map& s : shops) list.emplace_back(json(s));
        kv().write(LocalKeys::boutiques, list);
    }
    void threeShops() {
        setShops({shop("b-1", "Madina"), shop("b-2", "Taouyah"), shop("b-3", "Kipé")});
    }
    void setFavourite(const Map& s) { kv().write(LocalKeys::favoris, s); }

    // Stores a role of the enterprise and loads the roles as the session does.
    void grantRole(const QString& name, const QStringList& permissions) {
        docdb::Array perms;
        for (const QString& p : permissions) perms.emplace_back(p);
        await(docdb::Database(local).collection(QStringLiteral("roles")).doc(QStringLiteral("r-") + name).set(
            Map{{"nom", Value(name)}, {"permissions", Value(perms)}, {"entreprise", Value(Map{{"id", Value(kEntrepriseId)}})},
                {"is_system", Value(false)}}));
        auto task = roles->initialize(Map{{"id", Value(kEntrepriseId)}});
        ASSERT_TRUE(waitUntil(clock, 200, [&] { return task.isReady(); }, "the task to finish"));
        await(std::move(task));
        clock.advance(0);
    }

    platform::FakeClock clock;
    WriteGuardService guard{clock};
    platform::DeploymentSettings settings;
    platform::KeyValueStore store{clock};
    std::shared_ptr<platform::AuthService> auth;
    QTemporaryDir dir;
    std::shared_ptr<docdb::LocalClient> local;
    std::shared_ptr<platform::FakeReachability> reach;
    std::shared_ptr<RecordingCash> cash = std::make_shared<RecordingCash>();
    SessionListeners listeners;
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};  // the session's back-end requests
    std::unique_ptr<RolePermissionService> roles;
    std::unique_ptr<SessionServices> session;
};
