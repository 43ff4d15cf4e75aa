/*
 * Gives the notification tests one world: store, fake clock, session and the service under test,
 * wired to a window that records toasts and pushed routes instead of showing them. A test signs a
 * user in, writes notifications with put, lets posted work run with spin, then reads the recorded
 * vectors or the stored readers. What put writes goes through the same database the service was
 * built on, so running alerts see it arrive.
 */
#pragma once

#include "foundation/navigator.h"
#include "notifications/boutique_notification_service.h"
#include "notifications/fcm_token_keys.h"
#include "notifications/notification_keys.h"
#include "notifications/notification_ui.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "support/faulty_client.h"
#include "support/session_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

namespace notifications_fixture {

using docdb::Map;
using docdb::Value;
using docdb::Array;

struct RecordingNavigator : Navigator {
    std::vector<std::pair<QString, docdb::Map>> pushes;
    void push(const QString& route, const docdb::Map& args) override { pushes.emplace_back(route, args); }
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
};

struct RecordingUi : NotificationUi {
    bool screen = true;
    std::vector<std::pair<QString, QString>> successes;  // message, title
    std::vector<std::pair<QString, QString>> errors;
    RecordingNavigator nav;
    bool hasScreen() const override { return screen; }
    void success(const QString& m, const QString& t) override { successes.emplace_back(m, t); }
    void error(const QString& m, const QString& t) override { errors.emplace_back(m, t); }
    Navigator* navigator() override { return &nav; }
};

// The default argument is evaluated at the call, so settlePosted receives the test's own line.
inline void spin(std::source_location at = std::source_location::current()) { settlePosted(at); }

// A world with a signed-in user of shop "b1" and the recording window.
struct NotificationsWorld {
    // Declared first, hence built first and destroyed last: session and service are initialised
    // from it.
    TestWorld world;
    RecordingUi ui;
    const LocalSessionUserSource& session = world.session();
    // The world's own, as the application makes one for its process.
    BoutiqueNotificationService service{world.db(), world.guard(), world.clock, session, TestWorld::kv()};

    static TestWorld::Options options(bool faulty) {
        TestWorld::Options o;
        o.faulty = faulty;
        return o;
    }
    explicit NotificationsWorld(bool faulty = false) : world(options(faulty)) {
        useSession(world);
        service.setUi(&ui);
    }
    // A destructor body runs before the members go, so the alerts stop while service, ui and world
    // are still alive.
    ~NotificationsWorld() { service.stopRealtimeAlerts(); }
    // Can be called again within a test to swap the user or the preferences; till orders stay off
    // unless asked for.
    void signIn(const QString& uid, bool ordersCaisse = false, const QString& shop = QStringLiteral("b1")) {
        LocalSession::setSessionUser(world.kv(), Utilisateur::fromJson(
            uid, Map{{"nom", "Awa"},
                     {"boutique", Map{{"id", shop}, {"nom", "Boutique Kaloum"}}},
                     {"notification_prefs", Map{{"orders_site", true}, {"orders_caisse", ordersCaisse}}}}));
    }
    // A notification of shop b1 written as the back end writes it.
    void put(const QString& id, const QString& source, std::optional<QDateTime> at, Array readers = {}) {
        // The body says Caisse whatever the source is, so the two fields can disagree here.
        Map m{{"boutique_id", "b1"},
              {"type", "new_order"},
              {"commande_id", "c-" + id},
              {"numero_commande", id},
              {"title", "Nouvelle commande #" + id},
              {"body", "Dov Aruvev \u2014 250 000 GNF (Caisse)"},
              {"source", source},
              {"read_user_ids", readers}};
        // Without a date the field is left out altogether, not stored as null.
        if (at) m.insert("created_at", Value(*at));
        await(world.db().collection(NotificationKeys::collection).doc(id).set(m));
    }
    QStringList readers(const QString& id) {
        const auto doc = await(world.db().collection(NotificationKeys::collection).doc(id).get());
        QStringList out;
        for (const auto& v : doc.data().value("read_user_ids").toArray()) out << v.toString();
        return out;
    }
};

}  // namespace notifications_fixture
