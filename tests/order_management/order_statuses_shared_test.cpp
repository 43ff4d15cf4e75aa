// The status texts of a till of the shared server, on both engines: the till reads its shop under
// the server's rules (the SMS token never reaches it, only that it is set), the back end texts
// from the shop's own account, and the gateway's stand-in receives each text whole.
#include "order_management/order_statuses.h"

#include "app_indexes/application_indexes.h"
#include "backend/backend_fixture.h"
#include "backend/sms_stand_in.h"
#include "docdb/json.h"
#include "docdb/remote/remote_client.h"
#include "docdb/remote/remote_transport.h"
#include "foundation/app_translations.h"
#include "order_management_fixture.h"
#include "support/pg_test_cluster.h"

#include <QElapsedTimer>

namespace {

using namespace order_screen_fixture;

const Map kAccount{{"sid", "shop-sid"}, {"token", "shop-token"}, {"sender_name", "VUZ"}};

class OrderStatusesSharedTest : public BackendTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres) db = openTestEngine(Engine::Postgres);
        world.useEmbeddedSettings(kDomain);
        world.setSetting(platform::Setting::smsApiBaseUrl, api.base());
        world.atEnd([] { ApiService::setBaseUrl({}); });
        admin = world.makeAdmin();
        startServer(nullptr, true);
        declareApplicationIndexes(*db);
        platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
        world.atEnd([] { platform::LocalAuthService::setEmbeddedIssuer(nullptr); });
        const platform::AuthUser u = makeUser("224620000009@dorvik.test", "secret-1", "E1");
        await(world.auth().signIn(u.email, "secret-1"));
        AppTranslations::setLocale(AppTranslations::fallbackLocale);

        // The till: its documents from the server over HTTP and its feed, as the signed-in user.
        auto token = []() -> QCoro::Task<QString> { co_return co_await platform::AuthService::instance().idToken(); };
        auto transport = std::make_shared<docdb::remote::HttpTransport>(
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(QUrl(server->apiBaseUrl()).port())), token);
        docdb::remote::RemoteClient::Options o;
        o.retryFirstMs = 20;
        o.retryMaxMs = 200;
        till = docdb::remote::RemoteClient::create(docdb::LocalClient::openInMemory(), transport, o);
        QElapsedTimer bound;
        bound.start();
        while (!till->isReachable() && bound.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(till->isReachable());
        docdb::Database::setInstance(till);
    }
    void TearDown() override {
        docdb::Database::setInstance(world.local);
        if (till) {
            auto off = till->disableNetwork();
            (void)off;
        }
        till.reset();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // The shop and its order as the server stores them; the shop as the till reads it.
    Boutique seed(const QString& shopId, const QString& type, const Map& shopExtra, const Map& orderExtra) {
        await(docdb::Database(db).doc("boutiques/" + shopId).set(shopMap(shopId, type, shopExtra)));
        Map order = orderMap(shop(shopId, type), "2601151201", world.clock.now(), orderExtra);
        await(docdb::Database(db).doc("commandes/c-" + shopId).set(order));
        const docdb::DocumentSnapshot seen = await(docdb::Database(till).doc("boutiques/" + shopId).get());
        EXPECT_FALSE(seen.data().contains("token")) << "the till never holds the shop's SMS token";
        return Boutique::fromJson(shopId, seen.data());
    }
    Commande orderOf(const QString& shopId) {
        return Commande::fromJson("c-" + shopId, await(docdb::Database(till).doc("commandes/c-" + shopId).get()).data());
    }
    Map onServer(const QString& shopId) { return await(docdb::Database(db).doc("commandes/c-" + shopId).get()).data(); }
    OrderStatuses statuses(const Boutique& b) { return OrderStatuses(secondTill(till, ::makeUser("U1", "Awa"), world.clock), b); }
    Map sent() const { return docdb::json::read(api.body).toMap(); }
    static Value to(const char* phone) { return Value(docdb::Array{Value(QString::fromLatin1(phone))}); }

    SmsStandIn api;
    std::shared_ptr<docdb::remote::RemoteClient> till;
};

}  // namespace

TEST_P(OrderStatusesSharedTest, AShipmentsTextReachesTheStandInFromTheShopsOwnAccount) {
    const Boutique b = seed("C1", "Entreprise de cargo", kAccount,
                            {{"reference_suivi", "TR-9"}, {"montant_total", 150000},
                             {"client", Map{{"nom", "Awa"}, {"telephone", "620000001"}, {"telephone_destinataire", "620000002"},
                                            {"nom_destinataire", "Mariama Bah"}}}});
    const OrderStatuses s = statuses(b);
    ASSERT_TRUE(s.cargoSms(orderOf("C1")).available) << "the till sees the account is set, not the token";
    const OrderStatuses::Outcome out = await(s.updateCargo(orderOf("C1"), "en_transit", true));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(api.calls, 1);
    EXPECT_EQ(api.auth, "Basic " + QByteArray("shop-sid:shop-token").toBase64());
    EXPECT_EQ(sent().value("to"), to("+224620000002"));
    EXPECT_EQ(sent().value("sender_name"), Value("VUZ"));
    EXPECT_EQ(sent().value("message").toString(),
              QString::fromUtf8("Bonjour Mariama Bah, votre colis TR-9 est maintenant : En transit. Montant : 150 000 FG. Boutique C1"));
    EXPECT_EQ(out.message.section('\n', -1), AppTranslations::tr("cargo_sms_sent_ok"));
    const Map stored = onServer("C1");
    EXPECT_EQ(stored.value("statut_expedition"), Value("en_transit"));
    EXPECT_EQ(stored.value("sms_expedition_statut"), Value("en_transit"));
    EXPECT_EQ(stored.value("status"), Value(false));
}

TEST_P(OrderStatusesSharedTest, APressingTextReachesTheStandInWithEveryPlaceholderFilled) {
    const QDateTime due(QDate(2026, 1, 17), QTime(17, 0));
    const Boutique b = seed("P1", "Pressing & blanchisserie", kAccount,
                            {{"numero_commande", "P-42"}, {"montant_total", 45000}, {"date_recuperation_prevue", Value(due)},
                             {"client", Map{{"nom", "Kadiatou"}, {"telephone", "+224 623 00 11 22"}}}});
    const OrderStatuses::Outcome out = await(statuses(b).updatePressing(orderOf("P1"), "pret", true));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    ASSERT_EQ(api.calls, 1);
    EXPECT_EQ(sent().value("to"), to("+224623001122"));
    const QString message = sent().value("message").toString();
    EXPECT_EQ(message, QString::fromUtf8("Bonjour Kadiatou, votre commande P-42 est : Prêt. Retrait prévu : ") +
                           Dates::dateFormat(due.toString(Qt::ISODateWithMs)) +
                           QString::fromUtf8(". Montant : 45 000 FG. Boutique P1"));
    EXPECT_FALSE(message.contains('$'));
    EXPECT_EQ(onServer("P1").value("sms_pressing_statut"), Value("pret"));
}

TEST_P(OrderStatusesSharedTest, AnOnlineOrdersTextReachesTheStandInWithItsTrackingLink) {
    const Boutique b = seed("W1", {}, kAccount,
                            {{"numero_commande", "W-12"}, {"montant_total", 150000}, {"vitrine", true},
                             {"storefront_tracking_url", "https://suivi.example.gn/w12"},
                             {"client", Map{{"nom", "Fanta"}, {"telephone", "620000003"}, {"mode_retrait", "livraison"}}}});
    const OrderStatuses::Outcome out = await(statuses(b).updateFulfillment(orderOf("W1"), "en_livraison", true));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    ASSERT_EQ(api.calls, 1);
    EXPECT_EQ(sent().value("to"), to("+224620000003"));
    EXPECT_EQ(sent().value("message").toString(),
              QString::fromUtf8("Bonjour Fanta, votre commande W-12 chez Boutique W1 : En cours de livraison. Montant : 150 000 FG. "
                                "Suivi : https://suivi.example.gn/w12"));
    EXPECT_EQ(onServer("W1").value("sms_fulfillment_statut"), Value("en_livraison"));
}

TEST_P(OrderStatusesSharedTest, AShopWithoutItsOwnTokenTextsNobodyAndTheStatusStillChanges) {
    const Boutique b = seed("C2", "Entreprise de cargo", Map{{"sid", "shop-sid"}, {"sender_name", "VUZ"}},
                            {{"client", Map{{"nom", "Awa"}, {"telephone", "620000001"}}}});
    const OrderStatuses s = statuses(b);
    EXPECT_FALSE(s.cargoSms(orderOf("C2")).available);
    const OrderStatuses::Outcome out = await(s.updateCargo(orderOf("C2"), "livre", true));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.message.section('\n', -1), AppTranslations::tr("cargo_sms_sent_failed"));
    EXPECT_EQ(api.calls, 0);
    const Map stored = onServer("C2");
    EXPECT_EQ(stored.value("statut_expedition"), Value("livre"));
    EXPECT_EQ(stored.value("status"), Value(true));
    EXPECT_FALSE(stored.contains("sms_expedition_statut"));
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderStatusesSharedTest, ::testing::ValuesIn(testEngines()), engineName);
