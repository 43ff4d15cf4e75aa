// An order's delivery, shipment and pressing statuses: the rights, the text box, the text first
// and the write after, a failed text that still stores the status.
#include "order_management/order_statuses.h"

#include "order_management/commande_detail_view.h"

#include "foundation/app_translations.h"
#include "order_management_fixture.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace {

using namespace order_screen_fixture;

// Drives OrderStatuses over an order stored in the test database and compares the outcome
// returned, the texts asked for and the document read back. The fake senders record their calls in
// sent and answer with accepts, which a test sets before the call it concerns. putOrder writes the
// order as c1 and returns the matching object, statuses builds the object under test for the
// session's user or a given one, and stored reads the result. The text box and chip row checks can
// work on orders that were never stored, since those answers come from the order and facts handed
// in.
class OrderStatusesTest : public OrderScreenTest {
protected:
    QStringList sent;  // "kind:statut"
    // Read when a sender runs, not when it is built, so a test can change the answer between two
    // calls on the same OrderStatuses.
    bool accepts = true;
    OrderStatuses::Senders senders() {
        const auto sender = [this](const char* kind) {
            // The captures live in the closure and not in the coroutine's frame. The body reads
            // them without suspending; a co_await added before those reads would need the closure
            // kept alive until the task ends.
            return [this, kind = QString::fromLatin1(kind)](Boutique, Commande, QString statut) -> QCoro::Task<bool> {
                // Recorded before the answer is given, so a refused text shows up in sent just
                // like an accepted one.
                sent << kind + ":" + statut;
                co_return accepts;
            };
        };
        return OrderStatuses::Senders{sender("cargo"), sender("pressing"), sender("online")};
    }
    OrderStatuses statuses(const Boutique& b, std::optional<Utilisateur> user = std::nullopt) {
        CashDevice device = worldTill(world, session);
        // Replaces the session's user only when one is given. The user is copied into the callback
        // because the parameter is gone once this method returns.
        if (user) device.user = [u = *user] { return std::optional<Utilisateur>(u); };
        return OrderStatuses(device, b, senders());
    }
    // Calls settlePosted before the read, so that work still waiting on the event loop is not
    // missed by the checks.
    Map stored(const QString& id) {
        settlePosted();
        return await(world.db().collection("commandes").doc(id).get()).data();
    }
    Commande putOrder(const Boutique& b, Map extra = {}) {
        Map m = orderMap(b, "N1", world.clock.now(), {{"client", Map{{"nom", "Awa"}, {"telephone", "+224620000001"}}}});
        // Extra keys replace the defaults whole: a client given here takes the place of Awa's,
        // phone included.
        for (const auto& [k, v] : extra) m.insert(k, v);
        put("c1", m);
        // Built from the same map that was stored, so the object and the document start out equal.
        return Commande::fromJson("c1", m, world.clock);
    }
};

}  // namespace

// The cases are successive steps on one document, while o stays the order as first put. Each
// update therefore starts from what the case before it stored, not from what o says.
TEST_F(OrderStatusesTest, AShipmentStatusTextsFirstAndKeepsTheDeliveredFlagInStep) {
    const Boutique b = shop("S", "Entreprise de cargo");
    const Commande o = putOrder(b);
    const OrderStatuses s = statuses(b);
    struct Case {
        const char* statut;
        bool sms;
        bool accepted;
        // The delivered flag expected in the document and in the returned order. It goes up with
        // "livre" and must come down again when the next case moves the shipment back to
        // "en_transit".
        bool status;
        QString lastLine;
    };
    const std::vector<Case> cases = {
        {"livre", true, true, true, T("cargo_sms_sent_ok")},
        {"en_transit", true, false, false, T("cargo_sms_sent_failed")},
        {"en_douane", false, true, false, BoutiqueCargo::statutExpeditionLabel(QString("en_douane"))},
        // The current status chosen again with the box ticked texts again.
        {"en_douane", true, true, false, T("cargo_sms_sent_ok")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statut);
        sent.clear();
        accepts = c.accepted;
        const OrderStatuses::Outcome out = await(s.updateCargo(o, c.statut, c.sms));
        ASSERT_TRUE(out.ok) << out.message.toStdString();
        // Depends on the ticked box alone: the "en_transit" case expects "cargo:en_transit" here
        // although its text is refused.
        EXPECT_EQ(sent, c.sms ? QStringList{QString("cargo:") + c.statut} : QStringList{});
        const Map m = stored("c1");
        EXPECT_EQ(m.value("statut_expedition"), Value(c.statut)) << "a failed text never stops the status";
        EXPECT_EQ(m.value("status"), Value(c.status));
        EXPECT_EQ(out.order->status, c.status);
        // Index -1 counts from the end, so this is the last line of a longer message, or the whole
        // of a one-line message.
        EXPECT_EQ(out.message.section('\n', -1), c.lastLine);
        // Checked only after an accepted text. In the other cases the key may still hold what an
        // earlier case wrote, as they share c1.
        if (c.sms && c.accepted) {
            EXPECT_EQ(m.value("sms_expedition_statut"), Value(c.statut));
        }
    }
}

// The box cases build orders without storing them; the update at the end stores one. The box needs
// the gateway and a phone to be available, and starts ticked only in the row whose shop also has a
// ready template.
TEST_F(OrderStatusesTest, APressingStatusAndItsTextBox) {
    const Map gateway{{"sid", "AC1"}, {"token", "t0k"}, {"sender_name", "PRESSING"}};
    Map withTemplate = gateway;
    // The last row differs from the one before it in two ways: this template, and a recipient's
    // phone in place of the customer's.
    withTemplate.insert("modele_message_pret", "$client, votre linge est $statut");
    struct Case {
        const char* name;
        Map shopExtra;
        Map client;
        bool available, checked;
    };
    const std::vector<Case> cases = {
        {"NoGateway", {}, Map{{"telephone", "+224620000001"}}, false, false},
        {"NoPhone", gateway, Map{{"nom", "Awa"}}, false, false},
        {"GatewayAndPhone", gateway, Map{{"telephone", "+224620000001"}}, true, false},
        {"WithTheReadyTemplate", withTemplate, Map{{"telephone_destinataire", "+224620000002"}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Boutique b = shop("P", "Pressing & blanchisserie", c.shopExtra);
        const Commande o = Commande::fromJson("c1", orderMap(b, "N1", world.clock.now(), {{"client", c.client}}), world.clock);
        const OrderStatuses::SmsBox box = statuses(b).pressingSms(o);
        EXPECT_EQ(box.available, c.available);
        EXPECT_EQ(box.checked, c.checked);
    }
    const Boutique b = shop("P", "Pressing & blanchisserie", gateway);
    const Commande o = putOrder(b);
    // With accepts left at true the text goes through, which is what lets sms_pressing_statut be
    // written below.
    const OrderStatuses::Outcome out = await(statuses(b).updatePressing(o, BoutiquePressing::recupere, true));
    ASSERT_TRUE(out.ok);
    const Map m = stored("c1");
    EXPECT_EQ(m.value("statut_pressing"), Value("recupere"));
    // Collecting the laundry also marks the order as delivered.
    EXPECT_EQ(m.value("status"), Value(true));
    EXPECT_EQ(m.value("sms_pressing_statut"), Value("recupere"));
    EXPECT_EQ(out.title, T("pressing_update_status"));
}

// A shipment's box: the gateway and a phone, the recipient's or else the customer's.
TEST_F(OrderStatusesTest, AShipmentsTextBoxNeedsTheGatewayAndAPhone) {
    const Map gateway{{"sid", "AC1"}, {"token", "t0k"}, {"sender_name", "CARGO"}};
    struct Case {
        const char* name;
        Map shopExtra;
        Map client;
        bool available;
    };
    // The second row holds a phone made of two spaces, which must count as no phone at all.
    const std::vector<Case> cases = {
        {"NoGateway", {}, Map{{"telephone", "+224620000001"}}, false},
        {"NoPhone", gateway, Map{{"nom", "Awa"}, {"telephone", "  "}}, false},
        {"TheCustomersPhone", gateway, Map{{"telephone", "+224620000001"}}, true},
        {"TheRecipientsPhone", gateway, Map{{"telephone_destinataire", "+224620000002"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Boutique b = shop("C", "Entreprise de cargo", c.shopExtra);
        const OrderStatuses::SmsBox box =
            statuses(b).cargoSms(Commande::fromJson("c1", orderMap(b, "N1", world.clock.now(), {{"client", c.client}}), world.clock));
        EXPECT_EQ(box.available, c.available);
        // Unlike the pressing box, a shipment's box starts ticked whenever it is available; no
        // template is involved.
        EXPECT_EQ(box.checked, c.available);
    }
}

TEST_F(OrderStatusesTest, DeliveredAtTheMinuteAndUndone) {
    const Boutique b = shop("S", {}, {{"suivre_livraison", true}});
    const Commande o = putOrder(b);
    const OrderStatuses s = statuses(b);
    // The 45 seconds are there to be dropped: 10:17:45 must be stored as 10:17:00.
    const QDateTime at(QDate(2026, 1, 15), QTime(10, 17, 45));
    const OrderStatuses::Outcome delivered = await(s.setDelivered(o, at));
    ASSERT_TRUE(delivered.ok);
    EXPECT_EQ(stored("c1").value("date_livraison").toDateTime(), QDateTime(QDate(2026, 1, 15), QTime(10, 17)));
    EXPECT_TRUE(stored("c1").value("status").toBool());
    EXPECT_TRUE(delivered.message.contains("15/01/2026"));
    // No date means not delivered. The call goes on from the order the first outcome returned, as
    // a screen would after showing it.
    const OrderStatuses::Outcome undone = await(s.setDelivered(*delivered.order, std::nullopt));
    ASSERT_TRUE(undone.ok);
    EXPECT_TRUE(stored("c1").value("date_livraison").isNull());
    EXPECT_FALSE(stored("c1").value("status").toBool());
    EXPECT_EQ(undone.message, T("order_marked_not_delivered"));
}

TEST_F(OrderStatusesTest, ADeliveryThatCannotBeStoredIsToldWithItsError) {
    const Boutique b = shop("S", {}, {{"suivre_livraison", true}});
    const Commande o = putOrder(b);
    // An id that names no document: the write fails before it starts.
    Commande unnamed = o;
    // The slash turns the path into commandes/c1/lignes, three segments where a document is named
    // by pairs of collection and id.
    unnamed.id = "c1/lignes";
    const OrderStatuses::Outcome out = await(statuses(b).setDelivered(unnamed, world.clock.now()));
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.order) << "the sheet keeps the order as it was";
    EXPECT_EQ(out.title, "Erreur");
    const QString lead = QString::fromUtf8("Impossible de modifier le statut de livraison: ");
    ASSERT_TRUE(out.message.startsWith(lead)) << out.message.toStdString();
    // The lead is cut off first, so the match has to come from the error's part of the message.
    EXPECT_TRUE(out.message.mid(lead.size()).contains("c1/lignes")) << "the error's own words follow: " << out.message.toStdString();
    EXPECT_FALSE(out.message.contains("[invalid-argument]")) << "not the code the logs carry";
    // Reads the real c1, which the call on the malformed id must leave alone.
    EXPECT_FALSE(stored("c1").value("status").toBool());
}

TEST_F(OrderStatusesTest, AnOnlineOrdersFulfilmentTextsFirstAndAskForItsDeliveryPerson) {
    const Map gateway{{"sid", "AC1"}, {"token", "t0k"}, {"sender_name", "VUZ"}};
    const Boutique b = shop("W", {}, gateway);
    const Map delivery{{"nom", "Awa"}, {"telephone", "+224620000001"}, {"mode_retrait", "livraison"}};
    const Map pickup{{"nom", "Awa"}, {"telephone", "+224620000001"}, {"mode_retrait", "magasin"}};
    struct Case {
        const char* name;
        Map client;
        Map extra;
        const char* statut;
        bool sms, accepted;
        QString lastLine;
        // Expected in the first case alone: a delivery being prepared, with neither a person
        // assigned nor an offer pending. A pending offer, an assigned person, a pickup or a later
        // status each keep the picker closed.
        bool picker;
    };
    const std::vector<Case> cases = {
        {"PreparingAnUnassignedDelivery", delivery, {}, "en_preparation", true, true, T("cargo_sms_sent_ok"), true},
        {"PreparingADeliveryAlreadyOffered", delivery, {{"livraison_en_attente_livreur", true}}, "en_preparation", false, true,
         T("storefront_status_preparing"), false},
        {"PreparingADeliveryWithItsPerson", delivery, {{"livreur_id", "L1"}, {"livreur_nom", "Sory"}}, "en_preparation", false, true,
         T("storefront_status_preparing"), false},
        {"PreparingAPickup", pickup, {}, "en_preparation", false, true, T("storefront_status_preparing"), false},
        {"OnItsWayWithAFailedText", delivery, {}, "en_livraison", true, false, T("cargo_sms_sent_failed"), false},
        {"ReadyForPickupInItsWording", pickup, {}, "en_livraison", false, true, T("storefront_status_ready_pickup"), false},
        {"Delivered", delivery, {}, "livre", true, true, T("cargo_sms_sent_ok"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        accepts = c.accepted;
        Map extra{{"vitrine", true}, {"client", c.client}};
        for (const auto& [k, v] : c.extra) extra.insert(k, v);
        // Put afresh for each case. The second case relies on it, expecting no
        // sms_fulfillment_statut although the first case wrote one.
        const Commande o = putOrder(b, extra);
        // The box starts ticked whatever the case then sends; c.sms stands for what the user
        // leaves it at.
        EXPECT_EQ(statuses(b).fulfillmentSms(o).checked, true);
        const OrderStatuses::Outcome out = await(statuses(b).updateFulfillment(o, c.statut, c.sms));
        ASSERT_TRUE(out.ok) << out.message.toStdString();
        EXPECT_EQ(out.title, T("operation_successful"));
        EXPECT_EQ(sent, c.sms ? QStringList{QString("online:") + c.statut} : QStringList{});
        const Map m = stored("c1");
        EXPECT_EQ(m.value("statut_fulfillment"), Value(c.statut)) << "a failed text never stops the status";
        // Wrapped in a QString because comparing two char pointers with == would compare
        // addresses, not the text.
        EXPECT_EQ(m.value("status"), Value(QString(c.statut) == "livre"));
        // A text that was not asked for, or was refused, leaves the key without a value.
        EXPECT_EQ(m.value("sms_fulfillment_statut"), c.sms && c.accepted ? Value(c.statut) : Value());
        EXPECT_EQ(out.message.section('\n', -1), c.lastLine);
        EXPECT_EQ(out.openLivreurPicker, c.picker);
    }
    // No gateway, or no phone: no text box.
    const Commande noPhone = Commande::fromJson("c2", orderMap(b, "N2", world.clock.now(), {{"vitrine", true}, {"client", Map{{"nom", "Awa"}}}}), world.clock);
    // Here the shop has its gateway and the phone is what is lacking.
    EXPECT_FALSE(statuses(b).fulfillmentSms(noPhone).available);
    const Commande o = putOrder(b, {{"vitrine", true}, {"client", delivery}});
    // The reverse: the order has a phone, and the same shop is rebuilt without its gateway.
    EXPECT_FALSE(statuses(shop("W")).fulfillmentSms(o).available);
}

TEST_F(OrderStatusesTest, AUserWhoMayNotChangeOrdersIsRefused) {
    const Boutique b = shop("S", "Entreprise de cargo");
    // Starts with a known status, so that an update slipping through would show as a changed value
    // at the end.
    const Commande o = putOrder(b, {{"statut_expedition", "en_attente"}});
    const OrderStatuses s = statuses(b, makeUser("U5", "Fanta", QString("GestionnaireStock")));
    EXPECT_FALSE(s.mayChange());
    // Each of the four updates must refuse by itself; a caller that skipped mayChange gets no
    // further.
    EXPECT_FALSE(await(s.updateCargo(o, "livre", true)).ok);
    EXPECT_FALSE(await(s.updatePressing(o, "pret", true)).ok);
    EXPECT_FALSE(await(s.setDelivered(o, world.clock.now())).ok);
    EXPECT_FALSE(await(s.updateFulfillment(o, "livre", true)).ok);
    // Three of the calls asked for a text, so an empty list shows that the right is checked before
    // the texting.
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(stored("c1").value("statut_expedition"), Value("en_attente"));
}

TEST_F(OrderStatusesTest, TheChipRowByShopKind) {
    using C = CommandeDetailView::Chip;
    const Map plain = orderMap(shop("S"), "N1", world.clock.now());
    Map kitchen = plain;
    // One line whose product goes through the kitchen is what makes the kitchen ticket possible.
    kitchen.insert("lignes", Array{Map{{"produit", Map{{"id", "M"}, {"passage_cuisine", true}}}, {"quantite", 1}}});
    Map online = plain;
    online.insert("vitrine", true);
    online.insert("client", Map{{"nom", "Awa"}, {"mode_retrait", "livraison"}});
    Map pickup = online;
    // "retrait" here and "magasin" in the fulfilment test both count as pickup; the delivery
    // person's chip goes with "livraison".
    pickup.insert("client", Map{{"nom", "Awa"}, {"mode_retrait", "retrait"}});
    // Still a delivery, but once "livre" is stored there is nobody left to assign, so that chip
    // goes.
    Map delivered = online;
    delivered.insert("statut_fulfillment", "livre");
    struct Case {
        const char* name;
        Map order;
        CommandeDetailView::ChipFacts facts;
        std::vector<C> chips;
    };
    // The facts left out keep their defaults. In the archive rows the shop's kind no longer
    // counts: a cargo shop with a credit of 5 shows the receipt and the credit, and without mayPay
    // the receipt alone.
    const std::vector<Case> cases = {
        {"OrdinaryShop", plain, {}, {C::receipt}},
        {"DeliveryFollower", plain, {.suivreLivraison = true}, {C::receipt, C::delivery}},
        {"CargoAgentFollowingDeliveries", plain, {.isCargo = true, .suivreLivraison = true},
         {C::receipt, C::cargoSlip, C::delivery, C::cargoStatus}},
        {"DryCleaner", plain, {.isPressing = true}, {C::receipt, C::pressingStatus}},
        {"RestaurantWithAKitchenLine", kitchen, {.isHospitality = true, .mayPrintKitchen = true}, {C::receipt, C::kitchenTicket}},
        {"RestaurantWithoutTheRight", kitchen, {.isHospitality = true}, {C::receipt}},
        {"RestaurantWithoutKitchenLines", plain, {.isHospitality = true, .mayPrintKitchen = true}, {C::receipt}},
        {"OnlineDelivery", online, {}, {C::receipt, C::onlineStatus, C::livreur}},
        {"OnlinePickupHasNoDeliveryPerson", pickup, {}, {C::receipt, C::onlineStatus}},
        {"OnlineDelivered", delivered, {}, {C::receipt, C::onlineStatus}},
        {"ArchiveWithCredit", orderMap(shop("S"), "N1", world.clock.now(), {{"credit", 5}}),
         {.archiveMode = true, .isCargo = true, .mayPay = true}, {C::receipt, C::credit}},
        {"ArchiveWithoutTheRight", orderMap(shop("S"), "N1", world.clock.now(), {{"credit", 5}}), {.archiveMode = true}, {C::receipt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the vectors checks the order of the chips on the row as well as which ones
        // appear.
        EXPECT_EQ(CommandeDetailView::chips(Commande::fromJson("c1", c.order, world.clock), c.facts), c.chips);
    }
}
