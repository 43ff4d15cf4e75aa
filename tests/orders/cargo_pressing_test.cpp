#include "backend/backend_fixture.h"
#include "backend/sms_stand_in.h"
#include "docdb/json.h"
#include "foundation/app_translations.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders_fixture.h"

using namespace orders_fixture;
namespace C = BoutiqueCargo;
namespace P = BoutiquePressing;

namespace {

// Dates a record read without its date.
const platform::FakeClock kClock;

// A shop as its own document holds it, secrets included.
Map shopDoc(const QString& activite, const Map& extra = {}) {
    // The extra entries go in last, so a test can blank a credential that is filled in here, as
    // with a token of " " or null.
    Map m = shopCopy({{"type_activite", activite}, {"sid", "shop-sid"}, {"token", "shop-token"},
                      {"sender_name", "Cargo Vuz"}});
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

// The two numbers differ so that a test can tell which one was chosen.
const Map kClient{{"id", "k1"}, {"nom", "Awa"}, {"telephone", "620000001"}, {"telephone_destinataire", "620000002"},
                  {"nom_destinataire", ""}};

Commande orderFor(const Map& extra) {
    return Commande::fromJson("c1", order({}, extra), kClock);
}

}  // namespace

TEST(CargoRules, StatusesPricesAndFields) {
    TestWorld world;
    const Boutique cargo = Boutique::fromJson("b1", shopDoc("Entreprise de cargo"));
    EXPECT_TRUE(C::isCargoBoutique(cargo));
    EXPECT_TRUE(C::allowsFreeInvoiceBoutique(cargo));
    // The activity is matched exactly, capitals included.
    EXPECT_FALSE(C::isCargoBoutique(Boutique::fromJson("b1", shopDoc("entreprise de cargo"))));
    EXPECT_EQ(C::statutExpeditionLabel(QString("livre")), tr("cargo_status_livre"));
    // A status in the wrong case, empty or absent is shown as waiting, not as an error.
    for (const std::optional<QString>& other : {std::optional<QString>("LIVRE"), std::optional<QString>(""),
                                                std::optional<QString>()})
        EXPECT_EQ(C::statutExpeditionLabel(other), tr("cargo_status_en_attente"));
    // The old boolean follows the new status: true once delivered, false while the parcel is still
    // in customs.
    EXPECT_EQ(C::syncLegacyStatus(Map{{"statut_expedition", "en_douane"}}).value("status"), Value(false));
    EXPECT_EQ(C::syncLegacyStatus(Map{{"statut_expedition", "livre"}}).value("status"), Value(true));

    // The price is cut to a whole number before it is multiplied: 12500 x 3 = 37500. Multiplying
    // first would give 37502.7, hence 37502. The by-weight flag on the next check changes nothing
    // in the result.
    EXPECT_EQ(C::calculerMontantLigneCargo(Map{{"prix_vente", 12500.9}, {"tarif_au_poids", true}}, 3), 37500);
    EXPECT_EQ(C::calculerMontantLigneCargo(Map{{"prix_vente", 12500.9}}, 3), 37500);
    EXPECT_EQ(C::calculerMontantLigneCargo(Map{}, 3), 0);

    // With nothing given, all six keys are still present, null where there is no value, and the
    // status starts as waiting.
    const Map fields = C::cargoFieldsForNewCommande(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(fields.keys(), QStringList({"pays_provenance", "pays_destination", "reference_suivi", "poids_total_kg",
                                          "statut_expedition", "status"}));
    EXPECT_EQ(fields.value("statut_expedition"), Value("en_attente"));
    EXPECT_EQ(fields.value("status"), Value(false));
    EXPECT_TRUE(fields.value("pays_destination").isNull());

    // A blank tracking reference falls back on the order number; a real one is trimmed and takes
    // its place.
    EXPECT_EQ(C::cargoCommandeListReference("N1", QString("  ")), "N1");
    EXPECT_EQ(C::cargoCommandeListReference("N1", QString(" TR-9 ")), "TR-9");
}

TEST(CargoRules, SmsTextsAndRecipients) {
    TestWorld world;
    const Boutique shop = Boutique::fromJson(
        "b1", shopDoc("Entreprise de cargo", {{"modele_message_expedition", " $client: $statut, $reference "}}));
    EXPECT_TRUE(C::boutiqueSmsApiReady(shop));
    EXPECT_FALSE(C::boutiqueSmsConfigured(shop));  // no purchase template
    // A token of spaces counts as missing.
    EXPECT_FALSE(C::boutiqueSmsApiReady(Boutique::fromJson("b1", shopDoc("x", {{"token", " "}}))));
    EXPECT_FALSE(C::boutiqueSmsApiReady(Boutique::fromJson("b1", shopCopy())));

    // A shipping text goes to the recipient. Other texts go to the client and use the recipient's
    // number only when the client's own is blank.
    EXPECT_EQ(C::clientPhoneForExpeditionSms(kClient), "620000002");
    EXPECT_EQ(C::clientPhoneForSms(kClient), "620000001");
    EXPECT_EQ(C::clientPhoneForSms(Map{{"telephone", " "}, {"telephone_destinataire", "6"}}), "6");
    EXPECT_FALSE(C::clientPhoneForSms(std::nullopt));

    const Commande c = orderFor({{"client", kClient}, {"numero_commande", "N-7"}});
    // The template's outer spaces are trimmed, and $reference becomes the order number since this
    // order has no tracking reference.
    EXPECT_EQ(C::buildExpeditionStatusSmsMessage(shop, c, "en_transit"), "Awa: " + tr("cargo_status_en_transit") + ", N-7");
    // The order remembers the status its last text announced, not just that one was sent. When it
    // moves from en_transit to livre the two differ, so the new status counts as not yet
    // announced.
    Commande sent = orderFor({{"statut_expedition", "en_transit"}, {"sms_expedition_statut", "en_transit"}});
    EXPECT_TRUE(C::expeditionSmsSentForCurrentStatus(sent));
    sent.statutExpedition = "livre";
    EXPECT_FALSE(C::expeditionSmsSentForCurrentStatus(sent));
    EXPECT_FALSE(C::expeditionSmsSentForCurrentStatus(orderFor({})));
}

TEST(PressingRules, StatusesDatesAndLateness) {
    TestWorld world;
    EXPECT_TRUE(P::isPressingBoutique(Boutique::fromJson("b1", shopDoc("Pressing & blanchisserie"))));
    // The activity needs the "&"; the same words joined by "et" don't match.
    EXPECT_FALSE(P::isPressingBoutique(Boutique::fromJson("b1", shopDoc("Pressing et blanchisserie"))));
    EXPECT_EQ(P::statutPressingLabel(QString("pret")), tr("pressing_status_pret"));
    // "livre" is a freight status. It means nothing to a laundry and falls back on received, as an
    // absent one does.
    EXPECT_EQ(P::statutPressingLabel(QString("livre")), tr("pressing_status_recu"));
    EXPECT_EQ(P::statutPressingLabel(std::nullopt), tr("pressing_status_recu"));

    const Map fresh = P::pressingFieldsForNewCommande(Value(), std::nullopt);
    EXPECT_EQ(fresh.keys(), QStringList({"statut_pressing", "date_recuperation_prevue", "status"}));
    EXPECT_EQ(fresh.value("statut_pressing"), Value("recu"));
    EXPECT_TRUE(fresh.value("date_recuperation_prevue").isNull());
    EXPECT_EQ(fresh.value("status"), Value(false));
    // Collected is the laundry's final status, so an order created with it is already done in the
    // old boolean.
    EXPECT_EQ(P::pressingFieldsForNewCommande(Value(), QString("recupere")).value("status"), Value(true));

    // Seconds are dropped: 17:00:42 becomes 17:00. The day is yesterday, so the moment has passed
    // for the checks below.
    const QDateTime due = P::pickupMoment(world.clock.now().date().addDays(-1), QTime(17, 0, 42));
    EXPECT_EQ(due.time(), QTime(17, 0));
    // Late means that the planned moment has passed and the order isn't collected yet. The next
    // two checks take away one condition each: collected, then no date planned.
    EXPECT_TRUE(P::pressingOrderOverdue(orderFor({{"date_recuperation_prevue", Value(due)}, {"statut_pressing", "pret"}}), world.clock.now()));
    EXPECT_FALSE(P::pressingOrderOverdue(orderFor({{"date_recuperation_prevue", Value(due)}, {"statut_pressing", "recupere"}}), world.clock.now()));
    EXPECT_FALSE(P::pressingOrderOverdue(orderFor({{"statut_pressing", "pret"}}), world.clock.now()));
    EXPECT_EQ(P::formatDateRecuperationPrevue(orderFor({{"date_recuperation_prevue", Value(due)}})),
              due.toString("dd/MM/yyyy") + " 17:00");
    EXPECT_FALSE(P::formatDateRecuperationPrevue(orderFor({})));

    const Boutique shop = Boutique::fromJson("b1", shopDoc("Pressing & blanchisserie", {{"modele_message_pret", "$client [$date] $statut"}}));
    EXPECT_TRUE(P::boutiquePressingReadySmsConfigured(shop));
    // Without a planned date $date becomes empty text, leaving "[]"; the message is still built.
    EXPECT_EQ(P::buildPressingReadySmsMessage(shop, orderFor({{"client", kClient}}), "pret"), "Awa [] " + tr("pressing_status_pret"));
    Commande ready = orderFor({{"statut_pressing", "pret"}, {"sms_pressing_statut", "pret"}});
    EXPECT_TRUE(P::pressingSmsSentForCurrentStatus(ready));
    // As for freight, the text sent for "pret" doesn't count for the status that follows.
    ready.statutPressing = "recupere";
    EXPECT_FALSE(P::pressingSmsSentForCurrentStatus(ready));
}

// The device, its back end and the SMS gateway's stand-in, all on loopback.
class OrderSmsTest : public BackendTest {
protected:
    void SetUp() override {
        // Runs first because the lines below use the world and the database it prepares.
        BackendTest::SetUp();
        world.setSetting(platform::Setting::smsApiBaseUrl, api.base());
        startServer(nullptr);
        platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
        // The issuer is set for the whole process and belongs to this test's server, so it has to
        // be cleared before a later test could use it.
        world.atEnd([] { platform::LocalAuthService::setEmbeddedIssuer(nullptr); });
        const auto u = makeUser("224620000009@dorvik.test", "secret-1", "e1");
        await(world.auth().signIn(u.email, "secret-1"));
        // b1 has full credentials and a purchase template; b2 has its token set to null. The
        // sending tests tell the two apart by id alone.
        await(docdb::Database(db).doc("boutiques/b1").set(
            shopDoc("Entreprise de cargo", {{"modele_message_achat", "Merci $client - $boutique"}})));
        await(docdb::Database(db).doc("boutiques/b2").set(shopDoc("Pressing & blanchisserie", {{"token", Value()}})));
    }
    // What every screen holds: the embedded copy, without the token.
    static Boutique copyOf(const QString& id) {
        // The copy describes a freight shop whatever the id, so what differs between b1 and b2 can
        // come only from their documents.
        Map copy = shopDoc("Entreprise de cargo");
        copy.remove("token");
        return Boutique::fromJson(id, copy);
    }
    static QString message(const QByteArray& body) { return docdb::json::read(body).toMap().value("message").toString(); }
    // Takes the first number after "to":[" up to the next quote. It expects JSON without spaces
    // there and gives empty text when the marker is absent.
    static QString recipient(const QByteArray& body) {
        return QString::fromUtf8(body).section("\"to\":[\"", 1).section('"', 0, 0);
    }
    SmsStandIn api;
};

TEST_F(OrderSmsTest, SendsThroughTheShopsOwnAccount) {
    const Commande c = orderFor({{"client", kClient}, {"numero_commande", "N-1"}, {"montant_total", 150000}});
    EXPECT_TRUE(await(C::sendExpeditionStatusSms(world.sessionServices(), copyOf("b1"), c, "en_transit")));
    EXPECT_EQ(recipient(api.body), "+224620000002");
    EXPECT_EQ(api.auth, "Basic " + QByteArray("shop-sid:shop-token").toBase64());
    // b1 has no shipping template, so the built-in French text is used, with the amount grouped as
    // 150 000. The purchase text below does follow the shop's template.
    EXPECT_EQ(message(api.body), QString::fromUtf8("Bonjour Awa, votre colis N-1 est maintenant : En transit. Montant : 150 000 FG. Chez Vuz"));

    EXPECT_TRUE(await(C::sendOrderSmsToClient(world.sessionServices(), copyOf("b1"), c)));
    EXPECT_EQ(recipient(api.body), "+224620000001");
    EXPECT_TRUE(api.body.contains("Merci Awa - Chez Vuz"));
    EXPECT_TRUE(await(P::sendPressingStatusSms(world.sessionServices(), copyOf("b1"), c, "pret")));
    EXPECT_EQ(recipient(api.body), "+224620000001");
    // The order has no pickup date, so its place in the text stays empty and the message still
    // goes.
    EXPECT_EQ(message(api.body), QString::fromUtf8("Bonjour Awa, votre commande N-1 est : Prêt. Retrait prévu : . Montant : 150 000 FG. Chez Vuz"));
    // One request for each text, without repeats.
    EXPECT_EQ(api.calls, 3);
}

TEST_F(OrderSmsTest, NothingGoesWithoutTokenCustomerOrShop) {
    const Commande c = orderFor({{"client", kClient}});
    // The copy has an account id, but b2's document has no token: the send gives false and doesn't
    // throw.
    EXPECT_FALSE(await(C::sendExpeditionStatusSms(world.sessionServices(), copyOf("b2"), c, "livre")));
    EXPECT_FALSE(await(P::sendPressingStatusSms(world.sessionServices(), copyOf("b2"), c, "pret")));
    EXPECT_FALSE(await(C::sendOrderSmsToClient(world.sessionServices(), copyOf("b2"), c)));
    EXPECT_FALSE(await(C::sendExpeditionStatusSms(world.sessionServices(), copyOf("b1"), orderFor({}), "livre")));
    EXPECT_FALSE(await(C::sendExpeditionStatusSms(world.sessionServices(), copyOf("missing"), c, "livre")));
    // Each attempt stopped before the gateway; a false result alone could also mean a refused
    // request.
    EXPECT_EQ(api.calls, 0);
}

namespace {
// A message handler is a plain function and can't capture, so the lines are kept outside the test.
QStringList& logLines() {
    static QStringList lines;
    return lines;
}
void keepLogLine(QtMsgType, const QMessageLogContext&, const QString& line) { logLines() << line; }
}  // namespace

// The shop's document lends its token for one text: it stays in memory, never in the device's
// store nor in a log line, the gateway's refusal included.
TEST_F(OrderSmsTest, TheTokenIsNeitherStoredNorLogged) {
    // The list outlives a test, so it starts empty here.
    logLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepLogLine);
    const Commande c = orderFor({{"client", kClient}, {"numero_commande", "N-1"}});
    EXPECT_TRUE(await(C::sendExpeditionStatusSms(world.sessionServices(), copyOf("b1"), c, "en_transit")));
    // The second send is refused by the gateway, which covers the path where an error, and perhaps
    // the request with it, might be logged.
    api.status = 401;
    api.reply = R"({"error":"bad credentials"})";
    EXPECT_FALSE(await(P::sendPressingStatusSms(world.sessionServices(), copyOf("b1"), c, "pret")));
    // Writes still pending must reach the store before it is searched.
    world.kv().flush();
    // The former handler returns before the checks, so later messages go where they did before.
    qInstallMessageHandler(previous);
    // The token is searched for in both forms, plain and as the Base64 of the authorization
    // header, where the plain text would not be found.
    const QStringList secrets{"shop-token", QString::fromLatin1(QByteArray("shop-sid:shop-token").toBase64())};
    for (const QString& key : world.kv().keys()) {
        const QString value = QString::fromUtf8(docdb::json::write(world.kv().read(key)));
        for (const QString& secret : secrets) EXPECT_FALSE(value.contains(secret)) << key.toStdString();
    }
    for (const QString& line : logLines() + console)
        for (const QString& secret : secrets) EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

