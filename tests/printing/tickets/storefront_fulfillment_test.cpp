// An online order's fulfilment: its labels in pick-up and delivery wording, the status text's
// template and tracking link, and the text itself as the SMS gateway's stand-in receives it.
#include "printing/tickets/storefront_fulfillment.h"

#include "backend/backend_fixture.h"
#include "backend/sms_stand_in.h"
#include "docdb/json.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"

using docdb::Map;
using docdb::Value;
namespace F = StorefrontFulfillment;

namespace {

// Dates a record read without its date.
const platform::FakeClock kClock;

// A key in extra replaces the default of the same name at the top level, so a test can blank the
// token with a null value. Nested maps are not merged: a new "entreprise" would replace the whole
// one here.
Map shopDoc(const Map& extra = {}) {
    Map m{{"id", "b1"}, {"nom", "Chez Vuz"}, {"entreprise", Map{{"id", "e1"}, {"nom", "E1"}}}, {"devise", "GNF"},
          {"sid", "shop-sid"}, {"token", "shop-token"}, {"sender_name", "VUZ"}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

// The name and phone carry stray spaces on purpose. The message tests below expect the phone to be
// trimmed and the name to keep its trailing space. The mode sits inside "client", so passing a
// "client" in extra would drop it.
Commande online(const QString& mode, const Map& extra = {}) {
    Map m{{"numero_commande", "W-12"}, {"montant_total", 150000}, {"vitrine", true},
          {"client", Map{{"nom", "Awa "}, {"telephone", " 620000001 "}, {"mode_retrait", mode}}}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return Commande::fromJson("c1", m, kClock);
}

}  // namespace

TEST(StorefrontFulfillment, LabelsInPickupAndDeliveryWording) {
    struct Case {
        // An empty optional stands for an order that has no status recorded.
        std::optional<QString> statut;
        const char* pickup;
        const char* delivery;
    };
    // A missing status and an unrecognised one both fall back to the waiting label. The upper-case
    // row shows that status matching is case-sensitive. Preparing and cancelled share one wording,
    // while the other states differ between pick-up and delivery.
    const std::vector<Case> cases = {
        {QString("en_attente"), "storefront_status_pickup_waiting", "storefront_status_delivery_waiting"},
        {std::nullopt, "storefront_status_pickup_waiting", "storefront_status_delivery_waiting"},
        {QString("EN_PREPARATION"), "storefront_status_pickup_waiting", "storefront_status_delivery_waiting"},
        {QString("en_preparation"), "storefront_status_preparing", "storefront_status_preparing"},
        {QString("en_livraison"), "storefront_status_ready_pickup", "storefront_status_delivering"},
        {QString("livre"), "storefront_status_picked_up", "storefront_status_delivered"},
        {QString("annulee"), "storefront_status_cancelled", "storefront_status_cancelled"},
    };
    for (const QString& locale : {QStringLiteral("fr_FR"), QStringLiteral("en_US")}) {
        AppTranslations::setLocale(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.statut.value_or("none").toStdString() + " " + locale.toStdString());
            EXPECT_EQ(F::storefrontFulfillmentLabel(c.statut, true), T(c.pickup));
            EXPECT_EQ(F::storefrontFulfillmentLabel(c.statut, false), T(c.delivery));
            // The equalities above would also hold if T handed back the key itself for a missing
            // translation, so this line is what proves that the key exists in the locale.
            EXPECT_NE(T(c.pickup), QString::fromLatin1(c.pickup)) << "a translated label, no raw key";
        }
    }
    // The locale is shared by the whole process, so it is put back before anything that follows
    // reads a translation.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);

    // Of the inputs tried, only "livre" turns the old boolean on. "en_livraison" and a map without
    // any status both write an explicit false.
    EXPECT_EQ(F::syncStorefrontLegacyStatus(Map{{"statut_fulfillment", "livre"}}).value("status"), Value(true));
    EXPECT_EQ(F::syncStorefrontLegacyStatus(Map{{"statut_fulfillment", "en_livraison"}}).value("status"), Value(false));
    EXPECT_EQ(F::syncStorefrontLegacyStatus(Map{}).value("status"), Value(false));
    // The text counts as sent only when the status recorded at sending equals the present one, so
    // moving from "en_livraison" to "livre" makes a new text due.
    EXPECT_TRUE(F::storefrontFulfillmentSmsSentForCurrentStatus(online("livraison", {{"statut_fulfillment", "livre"}, {"sms_fulfillment_statut", "livre"}})));
    EXPECT_FALSE(F::storefrontFulfillmentSmsSentForCurrentStatus(online("livraison", {{"statut_fulfillment", "livre"}, {"sms_fulfillment_statut", "en_livraison"}})));
    // Two absent values are equal to each other, yet they must not count as a sent text.
    EXPECT_FALSE(F::storefrontFulfillmentSmsSentForCurrentStatus(online("livraison")));
}

// A recognised mode decides alone, and the tracking flag is consulted only when the mode is empty
// or unknown.
TEST(StorefrontFulfillment, DeliveryModeReadsTheTwoKnownModesElseTheTrackingFlag) {
    struct Case {
        const char* mode;
        bool suivre;
        bool delivery;
    };
    // Modes are compared after trimming and without regard to case. "Magasin" with the flag on
    // stays a pick-up, whereas "domicile" is not a known mode and so follows the flag both ways.
    const std::vector<Case> cases = {
        {"livraison", false, true}, {" LIVRAISON ", false, true}, {"Magasin", true, false},
        {"", true, true},           {"", false, false},           {"domicile", true, true},
        {"domicile", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.mode + "' suivre=" + (c.suivre ? "1" : "0"));
        const Commande commande = online(QString::fromUtf8(c.mode), {{"suivre_livraison", c.suivre}});
        EXPECT_EQ(F::isStorefrontDelivery(commande), c.delivery);
        // The two predicates must stay exact opposites, so that no order is both or neither.
        EXPECT_EQ(F::isStorefrontPickup(commande), !c.delivery);
    }
}

TEST(StorefrontFulfillment, TemplateAndTrackingLinkPrecedence) {
    // The padding and capitals are there to show the clean-up: the template comes back trimmed,
    // and the domain comes back trimmed and in lower case.
    const Map own{{"sms_templates", Map{{"fulfillment", "  Own $statut  "}}}, {"domaine_personnalise", " Shop.Example.GN "},
                  {"domaine_statut", "active"}};
    // The site's own template wins over "modele_message_expedition", which in turn wins over the
    // translated default.
    EXPECT_EQ(F::storefrontFulfillmentSmsTemplate(Boutique::fromJson("b1", shopDoc({{"site_web", own}, {"modele_message_expedition", "Exp"}}))),
              "Own $statut");
    EXPECT_EQ(F::storefrontFulfillmentSmsTemplate(Boutique::fromJson("b1", shopDoc({{"modele_message_expedition", " Exp $statut "}}))),
              "Exp $statut");
    EXPECT_EQ(F::storefrontFulfillmentSmsTemplate(Boutique::fromJson("b1", shopDoc())), T("storefront_sms_fulfillment_template"));

    const Map links{{"storefront_tracking_token", " AbC9 "}, {"storefront_tracking_short_url", "https://s.gn/x"},
                    {"storefront_tracking_url", "https://long.example/x"}};
    const Boutique live = Boutique::fromJson("b1", shopDoc({{"site_web", own}}));
    // Only the domain's status differs from the live shop, so the change of link below can have no
    // other cause.
    Map pendingSite = own;
    pendingSite.insert("domaine_statut", "pending");
    const Boutique pending = Boutique::fromJson("b1", shopDoc({{"site_web", pendingSite}}));
    // With a live domain and a token the link is built from both, ahead of the two stored
    // addresses: " AbC9 " becomes "abc9" under /suivi/.
    EXPECT_EQ(F::storefrontTrackingLinkForSms(live, online("livraison", links)), "https://shop.example.gn/suivi/abc9");
    EXPECT_EQ(F::storefrontTrackingLinkForSms(pending, online("livraison", links)), "https://s.gn/x") << "no link on a domain not yet live";
    // A live domain is not enough without a token, so the stored long address is used here, there
    // being no short one.
    EXPECT_EQ(F::storefrontTrackingLinkForSms(live, online("livraison", {{"storefront_tracking_url", "https://long.example/x"}})),
              "https://long.example/x");
    // With no token and no stored address the link is empty rather than a bare domain.
    EXPECT_EQ(F::storefrontTrackingLinkForSms(live, online("livraison")), "");
}

// The device, its back end and the SMS gateway's stand-in, all on loopback.
class StorefrontFulfillmentSmsTest : public BackendTest {
protected:
    // The order matters: the token issuer comes from the server, so the server has to be started
    // first, and the user has to exist before signing in. The issuer is held in static state,
    // hence the atEnd call that clears it for later tests.
    void SetUp() override {
        BackendTest::SetUp();
        world.setSetting(platform::Setting::smsApiBaseUrl, api.base());
        startServer(nullptr);
        platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
        world.atEnd([] { platform::LocalAuthService::setEmbeddedIssuer(nullptr); });
        const auto u = makeUser("224620000009@dorvik.test", "secret-1", "e1");
        await(world.auth().signIn(u.email, "secret-1"));
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // What every screen holds: the embedded copy, without the token.
    static Boutique copyOf(const Map& doc) {
        // Removing the token forces the sender to find it in the stored shop, so the check of the
        // authorization header below cannot pass on the copy alone.
        Map copy = doc;
        copy.remove("token");
        return Boutique::fromJson("b1", copy);
    }
    Map sent() const { return docdb::json::read(api.body).toMap(); }
    SmsStandIn api;
};

TEST_F(StorefrontFulfillmentSmsTest, TheStandInReceivesTheTextWithEveryPlaceholderFilled) {
    // The bars keep the fields apart, so a placeholder that is filled with nothing still shows.
    // The "verified" status counts as live here, as "active" does above.
    const Map site{{"sms_templates", Map{{"fulfillment", "$client|$boutique|$statut|$numero|$lien|$montant"}}},
                   {"domaine_personnalise", "shop.example.gn"}, {"domaine_statut", "verified"}};
    const Map doc = shopDoc({{"site_web", site}});
    await(docdb::Database(db).doc("boutiques/b1").set(doc));
    const QString amount = Money::moneyFormat(Value(150000), "GNF");

    ASSERT_TRUE(await(F::sendStorefrontFulfillmentSms(world.sessionServices(), copyOf(doc), online("livraison", {{"storefront_tracking_token", "TOK1"}}), "en_livraison")));
    EXPECT_EQ(sent().value("message"), Value("Awa |Chez Vuz|" + T("storefront_status_delivering") + "|W-12|https://shop.example.gn/suivi/tok1|" + amount));
    // " 620000001 " is trimmed and given the +224 prefix, and the recipient travels as a list of
    // one.
    EXPECT_EQ(sent().value("to"), Value(docdb::Array{Value("+224620000001")}));
    EXPECT_EQ(api.auth, "Basic " + QByteArray("shop-sid:shop-token").toBase64());

    // A pickup is told in its own wording.
    ASSERT_TRUE(await(F::sendStorefrontFulfillmentSms(world.sessionServices(), copyOf(doc), online("magasin"), "en_livraison")));
    // The same "en_livraison" status reads as ready for pick-up. This order has no token or stored
    // address, so $lien becomes empty and leaves two bars side by side.
    EXPECT_EQ(sent().value("message"), Value("Awa |Chez Vuz|" + T("storefront_status_ready_pickup") + "|W-12||" + amount));
    EXPECT_EQ(api.calls, 2);
}

TEST_F(StorefrontFulfillmentSmsTest, NothingGoesWithoutTheShopsAccountOrTheCustomersPhone) {
    const Map noToken = shopDoc({{"token", Value()}});
    await(docdb::Database(db).doc("boutiques/b1").set(noToken));
    EXPECT_FALSE(await(F::sendStorefrontFulfillmentSms(world.sessionServices(), copyOf(noToken), online("livraison"), "livre")));
    // The complete shop is stored again, so the second refusal can only come from the missing
    // phone.
    await(docdb::Database(db).doc("boutiques/b1").set(shopDoc()));
    Commande noPhone = online("livraison");
    noPhone.client = Map{{"nom", "Awa"}};
    EXPECT_FALSE(await(F::sendStorefrontFulfillmentSms(world.sessionServices(), copyOf(shopDoc()), noPhone, "livre")));
    // A refusal is reported as false rather than thrown, and it must come before any request
    // reaches the gateway.
    EXPECT_EQ(api.calls, 0);
}
