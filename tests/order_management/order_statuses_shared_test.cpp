// The status texts of a till of the shared server, on both engines: the till reads its shop under
// the server's rules (the SMS token never reaches it, only that it is set), the back end texts
// from the shop's own account, and the gateway's stand-in receives each text whole.
#include "order_management/order_statuses.h"

#include "shared_till_fixture.h"

namespace {

using namespace order_screen_fixture;

const Map kAccount{{"sid", "shop-sid"}, {"token", "shop-token"}, {"sender_name", "VUZ"}};

// Keeps the two sides apart: writes and final checks go through the server, while the shop and the
// order handed to the service are those the till can read.
class OrderStatusesSharedTest : public SharedTillTest {
protected:
    // The shop and its order as the server stores them; the shop as the till reads it.
    Boutique seed(const QString& shopId, const QString& type, const Map& shopExtra, const Map& orderExtra) {
        onServer("boutiques/" + shopId, shopMap(shopId, type, shopExtra));
        onServer("commandes/c-" + shopId, orderMap(shop(shopId, type), "2601151201", world.clock.now(), orderExtra));
        return shopOnTill(shopId);
    }
    // Reads through the till's own connection and not from the server, so the service works on the
    // order as the till sees it.
    Commande orderOf(const QString& shopId) {
        return Commande::fromJson("c-" + shopId, await(docdb::Database(till).doc("commandes/c-" + shopId).get()).data(), world.clock);
    }
    // The key is a field the order is expected to carry once the update is done. Where no text was
    // sent, a test must name the status field, since the text's own field stays absent.
    Map stored(const QString& shopId, const QString& key) { return onServerWith("commandes/c-" + shopId, key); }
    OrderStatuses statuses(const Boutique& b) {
        return OrderStatuses(secondTill(till, ::makeUser("U1", "Awa"), world.clock, world.guard()), b,
                             OrderStatuses::Senders::defaults(&world.sessionServices()));
    }
    // The gateway takes its recipients as a list, even for a single number.
    static Value to(const char* phone) { return Value(docdb::Array{Value(QString::fromLatin1(phone))}); }
};

}  // namespace

// The client has two names and two numbers, so that a text to the sender of the parcel would be
// noticed: it must go to the recipient, by number and by name.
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
    // Basic authentication is the base64 form of the id and the token joined by a colon. The till
    // never holds the token, so a matching header shows that the server added it from the shop's
    // account.
    EXPECT_EQ(api.auth, "Basic " + QByteArray("shop-sid:shop-token").toBase64());
    // The number was stored without a country code, and +224 is put in front.
    EXPECT_EQ(sent().value("to"), to("+224620000002"));
    EXPECT_EQ(sent().value("sender_name"), Value("VUZ"));
    EXPECT_EQ(sent().value("message").toString(),
              QString::fromUtf8("Bonjour Mariama Bah, votre colis TR-9 est maintenant : En transit. Montant : 150 000 FG. Boutique C1"));
    // The outcome's message may have several lines; the last one tells what became of the text.
    EXPECT_EQ(out.message.section('\n', -1), AppTranslations::tr("cargo_sms_sent_ok"));
    // The order keeps the status its text was sent for, beside the status itself. The general
    // status stays false, because a parcel in transit is not yet delivered.
    const Map m = stored("C1", "sms_expedition_statut");
    EXPECT_EQ(m.value("statut_expedition"), Value("en_transit"));
    EXPECT_EQ(m.value("sms_expedition_statut"), Value("en_transit"));
    EXPECT_EQ(m.value("status"), Value(false));
}

TEST_P(OrderStatusesSharedTest, APressingTextReachesTheStandInWithEveryPlaceholderFilled) {
    const QDateTime due(QDate(2026, 1, 17), QTime(17, 0));
    // This number already has its country code and contains spaces: the spaces go and the code is
    // not added twice.
    const Boutique b = seed("P1", "Pressing & blanchisserie", kAccount,
                            {{"numero_commande", "P-42"}, {"montant_total", 45000}, {"date_recuperation_prevue", Value(due)},
                             {"client", Map{{"nom", "Kadiatou"}, {"telephone", "+224 623 00 11 22"}}}});
    // The service is a temporary here. The wait ends within the same statement, so it lives until
    // the update is finished.
    const OrderStatuses::Outcome out = await(statuses(b).updatePressing(orderOf("P1"), "pret", true));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // Asserted before the request is read, since without a call there would be no text to look at.
    ASSERT_EQ(api.calls, 1);
    EXPECT_EQ(sent().value("to"), to("+224623001122"));
    const QString message = sent().value("message").toString();
    // The expected date goes through the shared formatter, so the test follows the application's
    // date format instead of fixing one.
    EXPECT_EQ(message, QString::fromUtf8("Bonjour Kadiatou, votre commande P-42 est : Prêt. Retrait prévu : ") +
                           Dates::dateFormat(due.toString(Qt::ISODateWithMs)) +
                           QString::fromUtf8(". Montant : 45 000 FG. Boutique P1"));
    // A dollar sign left in the text would mean a placeholder that was not replaced.
    EXPECT_FALSE(message.contains('$'));
    EXPECT_EQ(stored("P1", "sms_pressing_statut").value("sms_pressing_statut"), Value("pret"));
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
    // The status code becomes its label, the amount is grouped by thousands, and the order's
    // tracking address is copied unchanged at the end.
    EXPECT_EQ(sent().value("message").toString(),
              QString::fromUtf8("Bonjour Fanta, votre commande W-12 chez Boutique W1 : En cours de livraison. Montant : 150 000 FG. "
                                "Suivi : https://suivi.example.gn/w12"));
    EXPECT_EQ(stored("W1", "sms_fulfillment_statut").value("sms_fulfillment_statut"), Value("en_livraison"));
}

TEST_P(OrderStatusesSharedTest, AShopWithoutItsOwnTokenTextsNobodyAndTheStatusStillChanges) {
    // Only the token is missing. An id and a sender name alone do not make an account that can
    // send.
    const Boutique b = seed("C2", "Entreprise de cargo", Map{{"sid", "shop-sid"}, {"sender_name", "VUZ"}},
                            {{"client", Map{{"nom", "Awa"}, {"telephone", "620000001"}}}});
    const OrderStatuses s = statuses(b);
    EXPECT_FALSE(s.cargoSms(orderOf("C2")).available);
    const OrderStatuses::Outcome out = await(s.updateCargo(orderOf("C2"), "livre", true));
    // The outcome is a success because the status was saved; only the last line of the message
    // reports the text that was not sent.
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.message.section('\n', -1), AppTranslations::tr("cargo_sms_sent_failed"));
    EXPECT_EQ(api.calls, 0);
    const Map m = stored("C2", "statut_expedition");
    EXPECT_EQ(m.value("statut_expedition"), Value("livre"));
    // Delivered closes the order, so the general status becomes true, unlike the parcel in transit
    // above.
    EXPECT_EQ(m.value("status"), Value(true));
    // No mark is written for a text that did not leave, so the order does not claim that the
    // client was told.
    EXPECT_FALSE(m.contains("sms_expedition_statut"));
}

// The till read the shop while its account was whole; the token went before the text, which the
// server then refuses instead of sending it from the system's account.
TEST_P(OrderStatusesSharedTest, AnAccountGoneSinceTheTillReadItIsRefusedByTheServer) {
    const Boutique b = seed("C3", "Entreprise de cargo", kAccount, {{"client", Map{{"nom", "Awa"}, {"telephone", "620000001"}}}});
    // Read while the till is still connected, together with the shop, so that both date from
    // before the account changed.
    const Commande order = orderOf("C3");
    await(till->disableNetwork());  // the till answers from what it read
    // Written after the till is cut off, so the till cannot learn of it: its copy of the shop
    // still says that the account is complete.
    onServer("boutiques/C3", shopMap("C3", "Entreprise de cargo", Map{{"sid", "shop-sid"}, {"sender_name", "VUZ"}}));
    const OrderStatuses::Outcome out = await(statuses(b).updateCargo(order, "en_douane", true));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.message.section('\n', -1), AppTranslations::tr("cargo_sms_sent_failed"));
    EXPECT_EQ(api.calls, 0) << api.auth.toStdString();
    // The status was changed while the till was cut off, so the connection has to be back before
    // the order is looked up on the server.
    await(till->enableNetwork());
    const Map m = stored("C3", "statut_expedition");
    EXPECT_EQ(m.value("statut_expedition"), Value("en_douane"));
    EXPECT_FALSE(m.contains("sms_expedition_statut"));
}

// Runs each test of the suite once per engine, so a rule that holds on only one of them shows up
// under that engine's name.
INSTANTIATE_TEST_SUITE_P(Engines, OrderStatusesSharedTest, ::testing::ValuesIn(testEngines()), engineName);
