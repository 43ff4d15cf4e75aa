// The reminder SMS to a late tenant: its text, the shop's switch, the amount in the shop's
// currency, the fresh phone number of the tenant's record, and the trace of what was sent, from
// the device through the back end to the SMS API stand-in, all on loopback.
#include "backend_fixture.h"
#include "sms_stand_in.h"
#include "real_estate/immobilier_relance_service.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "support/faulty_client.h"
#include "support/wait_until.h"

#include <QJsonDocument>
#include <QJsonObject>

using docdb::Map;

namespace {

class ImmobilierRelanceTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        world.setSetting(platform::Setting::smsApiBaseUrl, api.base());
        // The system account differs from the shop's own below, so the Authorization header shows
        // which of the two was used.
        world.setSetting(platform::Setting::smsServiceId, "system-sid");
        world.setSetting(platform::Setting::smsSecretToken, "system-token");
        world.setSetting(platform::Setting::smsSenderName, QString());
        startServer(nullptr);
        platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
        // The issuer is set through a static call and would outlast this test's server, so it is
        // cleared at the end.
        world.atEnd([] { platform::LocalAuthService::setEmbeddedIssuer(nullptr); });
        const auto u = makeUser("224620000019@dorvik.test", "secret-1", "E1");
        await(world.auth().signIn(u.email, "secret-1"));
        Map shop{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}, {"nom", "Entreprise E1"}}}, {"devise", "GNF"}, {"auto_sms", true},
                 {"sid", "shop-sid"}, {"token", "shop-token"}, {"sender_name", "Kaloum Immo"}};
        await(docdb::Database(db).doc("boutiques/kaloum").set(shop));
        // The same map is changed and stored again, so "usd" differs from "kaloum" in currency
        // only, and "off" from "usd" only in its switch.
        shop.insert("devise", "USD");
        await(docdb::Database(db).doc("boutiques/usd").set(shop));
        shop.insert("auto_sms", false);
        await(docdb::Database(db).doc("boutiques/off").set(shop));
        await(docdb::Database(db).doc("acteurs_immobiliers/awa").set(
            Map{{"nom", "Bah"}, {"prenom", "Awa"}, {"type", "Locataire"}, {"telephone", "620 00 00 07"}}));
        Utilisateur agent;
        agent.id = QStringLiteral("agent-1");
        agent.isRoot = true;
        user.setUser(agent);
    }
    Boutique shop(const QString& id) {
        const auto doc = await(docdb::Database(db).doc("boutiques/" + id).get());
        return Boutique::fromJson(id, doc.data());
    }
    // Builds a late-payment alert as the service gets it, with a copy of the tenant inside. A null
    // montant leaves the field out altogether instead of storing a null.
    AlerteImmobiliere late(const Map& tenant, const docdb::Value& montant = qint64(1500000), const Map& bien = Map{{"nom", "Appt 2A"}}) {
        AlerteImmobiliere a;
        a.type = QStringLiteral("paiement_retard");
        a.id = QStringLiteral("t1");
        a.data = Map{{"id", "t1"}, {"locataire", tenant}, {"bien", bien}};
        if (!montant.isNull()) a.data.insert("montant", montant);
        return a;
    }
    bool remind(const AlerteImmobiliere& a, const QString& shopId = QStringLiteral("kaloum"),
                std::shared_ptr<docdb::Client> through = nullptr) {
        // A client given in through serves the service alone; shop() still reads through db. A
        // faulty client thus cannot fail the test's own reading of the shop.
        ImmobilierRelanceService service(ImmoSources{docdb::Database(through ? through : db), world.clock, user, world.guard()},
                                         world.sessionServices());
        return await(service.envoyerRappel(a, shop(shopId)));
    }
    QString sentText() const { return QJsonDocument::fromJson(api.body).object().value("message").toString(); }
    int reminders() { return int(await(docdb::Database(db).collection("immo_audit_events").get()).docs().size()); }

    SmsStandIn api;
    FixedSessionUserSource user;
};

TEST_F(ImmobilierRelanceTest, TheLateTenantGetsTheReminderFromTheShopsAccountAndItIsTraced) {
    // The alert's copy carries an old name and another number than the stored record, so the
    // checks below can tell which source was used.
    EXPECT_TRUE(remind(late(Map{{"id", "awa"}, {"nom", "Old"}, {"telephone", "620000001"}})));
    EXPECT_EQ(api.auth, "Basic " + QByteArray("shop-sid:shop-token").toBase64());
    EXPECT_EQ(sentText(), QString::fromUtf8("Bonjour Awa Bah, rappel: paiement en retard pour Appt 2A (1500000 GNF). Merci de régulariser. — Kaloum"));
    // The record's phone, not the copy's.
    EXPECT_TRUE(api.body.contains("+224620000007"));
    // Polled for, because a true result from remind() does not prove that the trace is stored yet.
    waitOrFail([&] { return reminders() == 1; }, "the reminder's trace");
    const Map event = await(docdb::Database(db).collection("immo_audit_events").get()).docs().front().data();
    EXPECT_EQ(event.value("action"), docdb::Value("relance.sms"));
    EXPECT_EQ(event.value("target_type"), docdb::Value("transaction"));
    EXPECT_EQ(event.value("target_id"), docdb::Value("t1"));
    // The trace keeps the number as the record has it, spaces included, while the SMS went to the
    // form with the country prefix.
    EXPECT_EQ(event.value("payload").toMap().value("telephone"), docdb::Value("620 00 00 07"));
}

TEST_F(ImmobilierRelanceTest, TheTextNamesWhatIsKnownAndACentsCurrencyIsWrittenInUnits) {
    // With no name, amount or property, the greeting loses its name, the bracketed amount
    // disappears and the property becomes "votre logement".
    EXPECT_TRUE(remind(late(Map{{"telephone", "620000001"}}, docdb::Value(), Map{})));
    EXPECT_EQ(sentText(), QString::fromUtf8("Bonjour, rappel: paiement en retard pour votre logement. Merci de régulariser. — Kaloum"));
    EXPECT_TRUE(remind(late(Map{{"telephone", "620000001"}}, qint64(150050)), "usd"));
    EXPECT_TRUE(sentText().contains("pour Appt 2A (1500.50 USD)."));
    // GNF amounts are stored whole, while USD and EUR are stored in hundredths: 5 becomes 0.05,
    // and -250 keeps its sign as -2.50.
    for (const auto& [stored, devise, text] : {std::tuple{qint64(1500000), "GNF", "1500000 GNF"}, std::tuple{qint64(5), "USD", "0.05 USD"},
                                               std::tuple{qint64(100), "EUR", "1.00 EUR"}, std::tuple{qint64(-250), "USD", "-2.50 USD"}})
        EXPECT_EQ(ImmobilierRelanceService::amountText(stored, devise), text);
}

TEST_F(ImmobilierRelanceTest, NothingIsSentOrTracedWhenTheReminderCannotGo) {
    // The same tenant has a usable number on record, so only the shop's switch can stop this one.
    EXPECT_FALSE(remind(late(Map{{"id", "awa"}}), "off"));
    EXPECT_FALSE(remind(AlerteImmobiliere{}));
    EXPECT_FALSE(remind(late(Map{{"nom", "Sans"}, {"telephone", "  "}})));
    // Not blank, but no digit is left to dial.
    EXPECT_FALSE(remind(late(Map{{"telephone", " - . "}})));
    // The tenant's record cannot be read: not sent either.
    auto unreadable = std::make_shared<docdb::FaultyClient>(db, world.clock);
    unreadable->failWith(docdb::FaultyClient::Kind::DocumentRead, docdb::Error("unavailable", "offline"));
    // The alert's copy holds a usable number, yet it must not stand in for a record that failed to
    // load.
    EXPECT_FALSE(remind(late(Map{{"id", "awa"}, {"telephone", "620000001"}}), "kaloum", unreadable));
    EXPECT_EQ(api.calls, 0);
    api.status = 400;
    api.reply = R"({"error":"refused"})";
    EXPECT_FALSE(remind(late(Map{{"id", "awa"}})));
    // The refused message was tried once and not sent again.
    EXPECT_EQ(api.calls, 1);
    // A trace could be written after remind() returns, so a late one gets time to show up before
    // the count.
    settleFor(200);
    EXPECT_EQ(reminders(), 0);
}

}  // namespace
