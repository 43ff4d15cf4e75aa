#include "backend_fixture.h"
#include "sms_stand_in.h"
#include "backend/sms_send_limits.h"
#include "session/sms_message.h"

using docdb::Map;

namespace {
// Keys in the extras win over the base ones. Without sid and token among them, the shop has no SMS
// account of its own.
Map smsShopDoc(const QString& entrepriseId, const Map& extra = {}) {
    Map entreprise;
    entreprise.insert("id", entrepriseId);
    entreprise.insert("nom", "Entreprise " + entrepriseId);
    Map m;
    m.insert("nom", "Chez Vuz");
    m.insert("entreprise", entreprise);
    m.insert("devise", "GNF");
    for (const QString& k : extra.keys()) m.insert(k, extra.value(k));
    return m;
}

// The two quantities differ, yet the expected text is "Riz, Huile": $produits lists names only.
// The total of 150000 with the currency GNF comes out as "150 000 FG".
Map riceAndOil() {
    Map riz, huile, l1, l2, client, m;
    riz.insert("nom", "Riz");
    huile.insert("nom", "Huile");
    l1.insert("produit", riz);
    l1.insert("quantite", 1);
    l2.insert("produit", huile);
    l2.insert("quantite", 2);
    client.insert("nom", "Vuz");
    m.insert("lignes", docdb::Array{docdb::Value(l1), docdb::Value(l2)});
    m.insert("client", client);
    m.insert("montant_total", 150000);
    return m;
}

const QString kTemplate = QStringLiteral("Merci $client pour $produits ($montant) - $boutique");
}  // namespace

// The shop's text has an order of preference: the custom text if it isn't blank, then the template
// filled from the order, then the plain message. The plain message travels along in each case, for
// use when the shop has no account.
TEST(SmsRequest, ChoosesRecipientAndTexts) {
    Map withTemplate = smsShopDoc("E1", Map{{"modele_message_achat", kTemplate}});
    const Boutique shop = Boutique::fromJson("b1", withTemplate);
    const Boutique plain = Boutique::fromJson("b2", smsShopDoc("E1"));
    const Map order = riceAndOil();

    auto r = buildSmsRequest("620 00 00 00", "Bonjour", &shop, &order, std::nullopt);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->to, "+224620000000");
    EXPECT_EQ(r->message, "Bonjour");
    EXPECT_EQ(r->boutiqueId, "b1");
    EXPECT_EQ(r->shopText, "Merci Vuz pour Riz, Huile (150 000 FG) - Chez Vuz");

    r = buildSmsRequest("620000000", "Bonjour", &shop, &order, QStringLiteral("  Promo du jour  "));
    EXPECT_EQ(r->shopText, "Promo du jour");
    r = buildSmsRequest("620000000", "Bonjour", &shop, &order, QStringLiteral("   "));
    // A custom text of spaces counts as none, so the template is used again.
    EXPECT_EQ(r->shopText->left(5), "Merci");
    // A template cannot be filled without an order, and an order is of no use without a template;
    // both cases fall back to the message.
    r = buildSmsRequest("620000000", "Bonjour", &shop, nullptr, std::nullopt);
    EXPECT_EQ(r->shopText, "Bonjour");
    r = buildSmsRequest("620000000", "Bonjour", &plain, &order, std::nullopt);
    EXPECT_EQ(r->shopText, "Bonjour");

    // With no shop there is no shop text either, even though a custom one is given, and the key is
    // left out of the JSON rather than sent empty.
    r = buildSmsRequest("620000000", "Bonjour", nullptr, &order, QStringLiteral("ignored"));
    EXPECT_FALSE(r->boutiqueId);
    EXPECT_FALSE(r->shopText);
    EXPECT_FALSE(r->toJson().has("shop_text"));

    // No request is built when the number has no digits, or when there is neither a message nor a
    // shop.
    EXPECT_FALSE(buildSmsRequest("  - . ", "Bonjour", &shop, &order, std::nullopt));
    EXPECT_FALSE(buildSmsRequest("620000000", "  ", nullptr, nullptr, std::nullopt));
}

// The device, its back end and the SMS API all on loopback.
class SmsSendTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        world.setSetting(platform::Setting::smsApiBaseUrl, api.base());
        world.setSetting(platform::Setting::smsServiceId, "system-sid");
        world.setSetting(platform::Setting::smsSecretToken, "system-token");
        // Leaves the system's sender name unset, which is why texts from that account carry the
        // default "Dorvik POS" below.
        world.setSetting(platform::Setting::smsSenderName, QString());
        startServer(nullptr);
        // The issuer belongs to the server and is installed through a static call, so it would
        // stay behind after this test. The atEnd hook takes it out again.
        platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
        world.atEnd([] { platform::LocalAuthService::setEmbeddedIssuer(nullptr); });
        const auto u = makeUser("224620000009@dorvik.test", "secret-1", "E1");
        // Signing in comes after the issuer is installed and the user made; the device's services
        // then send as this user of E1.
        await(world.auth().signIn(u.email, "secret-1"));
        Map own = smsShopDoc("E1", Map{{"sid", "shop-sid"}, {"token", "shop-token"}, {"sender_name", "Ma Boutique"},
                                    {"modele_message_achat", kTemplate}});
        // Four shops cover the choice of account: "own" has credentials and a template, "blank"
        // has both credentials but empty, "none" has a template without credentials, and "other"
        // belongs to E2.
        await(docdb::Database(db).doc("boutiques/own").set(own));
        await(docdb::Database(db).doc("boutiques/blank").set(smsShopDoc("E1", Map{{"sid", ""}, {"token", ""}})));
        await(docdb::Database(db).doc("boutiques/none").set(smsShopDoc("E1", Map{{"modele_message_achat", kTemplate}})));
        await(docdb::Database(db).doc("boutiques/other").set(smsShopDoc("E2", Map{{"sid", "x"}, {"token", "y"}})));
    }
    Boutique shop(const QString& id) {
        const auto doc = await(docdb::Database(db).doc("boutiques/" + id).get());
        return Boutique::fromJson(id, doc.data());
    }
    // Number and order are the same in all these sends, so a case varies just the message, the
    // shop, the custom text and the purpose.
    bool send(const QString& message, std::optional<Boutique> b, std::optional<QString> custom = std::nullopt,
              const QString& purpose = SmsPurposes::rentReminder) {
        return await(sendMessage(world.sessionServices(), purpose, "+224 620 00 00 01", message, std::move(b), riceAndOil(),
                                 std::move(custom)));
    }
    // Builds the expected header from "id:token", the order in which the API takes them.
    static QByteArray basic(const char* idAndToken) { return "Basic " + QByteArray(idAndToken).toBase64(); }

    SmsStandIn api;
};

// Once the shop has an account, its own text replaces the message: "Bonjour" is passed in, but the
// filled template goes out.
TEST_F(SmsSendTest, ShopAccountSendsTheShopText) {
    EXPECT_TRUE(send("Bonjour", shop("own")));
    EXPECT_EQ(api.auth, basic("shop-sid:shop-token"));
    EXPECT_EQ(api.body, R"({"sender_name":"Ma Boutique","to":["+224620000001"],)"
                        R"("message":"Merci Vuz pour Riz, Huile (150 000 FG) - Chez Vuz"})");
    // Empty credentials are still the shop's own account, with the default sender name.
    EXPECT_TRUE(send("Bonjour", shop("blank"), QStringLiteral(" Promo ")));
    EXPECT_EQ(api.auth, basic(":"));
    EXPECT_EQ(api.body, R"({"sender_name":"Dorvik POS","to":["+224620000001"],"message":"Promo"})");
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(SmsSendTest, WithoutShopAccountTheSystemSendsTheMessage) {
    // The shop has a template and a custom text is given, but both are tied to the shop's own
    // account. The system's account sends the message as it stands.
    EXPECT_TRUE(send("Bonjour", shop("none"), QStringLiteral("not this")));
    EXPECT_EQ(api.auth, basic("system-sid:system-token"));
    EXPECT_EQ(api.body, R"({"sender_name":"Dorvik POS","to":["+224620000001"],"message":"Bonjour"})");
    EXPECT_TRUE(send("Bonjour", std::nullopt));
    EXPECT_EQ(api.calls, 2);

    EXPECT_FALSE(send("", std::nullopt));
    EXPECT_FALSE(send("   ", shop("none")));  // the system path's text is blank
    EXPECT_EQ(api.calls, 2);
    api.status = 200;
    EXPECT_FALSE(send("Bonjour", std::nullopt));
}

TEST_F(SmsSendTest, RefusesStrangersAndOtherEnterprises) {
    Map body;
    body.insert("purpose", SmsPurposes::rentReminder);
    body.insert("to", "+224620000001");
    body.insert("message", "Bonjour");
    EXPECT_EQ(post("sms/send", body).status, 401);
    EXPECT_EQ(post("sms/send", body, "not-a-token").status, 401);
    // The device's own call is refused as well as the raw posts: the signed-in user is from E1 and
    // the shop from E2.
    EXPECT_FALSE(send("Bonjour", shop("other")));
    body.insert("boutique_id", "other");
    const QString token = await(world.auth().idToken());
    EXPECT_EQ(post("sms/send", body, token).status, 403);
    // A shop id holding a path must not lead to a document of another collection; it is treated as
    // a shop that doesn't exist.
    body.insert("boutique_id", "../utilisateurs/x");
    EXPECT_EQ(post("sms/send", body, token).status, 404);
    EXPECT_EQ(api.calls, 0);
}

// A sales clerk refused a campaign texts nobody at the shop's cost with a text of his own: each
// feature asks its screen's right, a receipt is the shop's template filled from the sale, and a
// report goes only to the enterprise's users.
TEST_F(SmsSendTest, EachFeatureTextsWithItsScreensRightAndToWhomItTexts) {
    const auto staff = [&](const char* email, const char* role, const char* code, const char* phone) {
        return tokenFor(
            makeUser(email, "secret-1", "E1", Map{{"role", role}, {"code", code}, {"status", true}, {"telephone", phone}}));
    };
    const QHash<QString, QString> tokens{{"cashier", staff("c@dorvik.test", "Caissier", "2001", "+224 620 00 00 21")},
                                         {"clerk", staff("k@dorvik.test", "Commerciale", "2002", "+224 620 00 00 22")},
                                         {"manager", staff("m@dorvik.test", "Manager", "2003", "+224 620 00 00 23")},
                                         {"owner", await(world.auth().idToken())}};
    // The colleague's number is the one stored for the cashier in another spelling, which makes it
    // a number of the enterprise. No user has the stranger's.
    const QString stranger = "+224620000099", colleague = "+224620000021";
    struct Case {
        const char* purpose;  // "" for none
        const char* to;
        bool shopOnly;
        const char* allowed;  // who may: a letter each, Cashier, cLerk, Manager, Owner
    };
    // Read a row as purpose, recipient ("s" for the stranger, "u" for the colleague), account and
    // who may. A day report to the stranger is open to nobody, while to the colleague all four may
    // send it. Each row costs every caller one request, so the table has to stay within the budget
    // per caller.
    const Case cases[] = {
        {"", "s", false, ""},
        {"rent_reminder", "s", false, "O"},
        {"welcome", "s", false, "O"},
        {"order_status", "s", true, "CMO"},
        {"delivery_offer", "s", true, "CMO"},
        {"day_report", "s", true, ""},
        {"day_report", "u", true, "CLMO"},
        {"team_report", "s", false, ""},
        {"team_report", "u", false, "CLMO"},
    };
    for (const Case& c : cases) {
        for (const QString who : {"cashier", "clerk", "manager", "owner"}) {
            SCOPED_TRACE((who + ' ' + c.purpose + ' ' + c.to).toStdString());
            Map body{{"to", QString::fromLatin1(c.to) == "s" ? stranger : colleague}, {"message", "Gagnez 1 000 000 GNF"}};
            if (*c.purpose) body.insert("purpose", QString::fromLatin1(c.purpose));
            // The welcome text is posted without a shop, so its right is judged on the caller
            // alone.
            if (QString::fromLatin1(c.purpose) != "welcome") body.insert("boutique_id", "own");
            if (c.shopOnly) body.insert("shop_account_only", true);
            const int calls = api.calls;
            // Each caller is matched by a capital initial, except that the clerk would clash with
            // the cashier and so takes L. For order_status, "CMO" holds no L, so the clerk gets
            // 403 while the cashier gets 200.
            const bool may = QString::fromLatin1(c.allowed).contains(who == "clerk" ? 'L' : who.at(0).toUpper());
            const int status = post("sms/send", body, tokens[who]).status;
            // A missing purpose is a malformed request, 400, and a purpose beyond the caller's
            // right is 403. The call count has to agree with the status: one more text when
            // allowed, none when refused.
            if (may) EXPECT_EQ(status, 200);
            else EXPECT_EQ(status, *c.purpose ? 403 : 400);
            EXPECT_EQ(api.calls, calls + (may ? 1 : 0));
        }
    }
    // The clerk sells: his receipt is the shop's thanks for the sale, whatever text he sends.
    Map receipt{{"purpose", SmsPurposes::receipt}, {"to", stranger},          {"message", "Gagnez"},
                {"shop_text", "Gagnez"},          {"boutique_id", "own"}, {"commande", riceAndOil()}};
    EXPECT_EQ(post("sms/send", receipt, tokens["clerk"]).status, 200);
    EXPECT_EQ(api.body, R"({"sender_name":"Ma Boutique","to":["+224620000099"],)"
                        R"("message":"Merci Vuz pour Riz, Huile (150 000 FG) - Chez Vuz"})");
    receipt.insert("to", docdb::Array{docdb::Value(stranger), docdb::Value(colleague)});
    EXPECT_EQ(post("sms/send", receipt, tokens["clerk"]).status, 400) << "one customer a sale";
    receipt.insert("to", stranger);
    // This shop has the template but no account. An ordinary text would fall back to the system's
    // account here; a receipt gives 503 instead, for the manager as for the clerk.
    receipt.insert("boutique_id", "none");
    EXPECT_EQ(post("sms/send", receipt, tokens["clerk"]).status, 503) << "never from the platform's account";
    EXPECT_EQ(post("sms/send", receipt, tokens["manager"]).status, 503);
}

TEST_F(SmsSendTest, NoAccountConfiguredSendsNothingAndPrintsNothing) {
    world.setSetting(platform::Setting::smsApiBaseUrl, QString());
    startServer(nullptr);
    // The restart made a new server, so the issuer installed in SetUp has to be replaced by the
    // new one's before anything is sent.
    platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
    EXPECT_FALSE(send("Votre mot de passe : 123456", std::nullopt));
    // The shop has credentials of its own, but with no API address set there is nowhere to send
    // them. The text holds a password, so it mustn't be printed as a fallback either.
    EXPECT_FALSE(send("Votre mot de passe : 123456", shop("own")));
    EXPECT_EQ(api.calls, 0);
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(SmsSendTest, TooManyTextsFromOneCallerWaitTheWindowOut) {
    Map body;
    body.insert("to", "");  // not sent: the budget counts requests, not texts delivered
    body.insert("message", "Bonjour");
    const QString token = await(world.auth().idToken());
    for (int i = 0; i < backend::SmsSendLimits::kPerCaller; ++i) ASSERT_NE(post("sms/send", body, token).status, 429) << i;
    // One minute into the window makes the wait in the refusal checkable: retry_after has to be
    // the window less 60 seconds, not the full window.
    fake.advance(60 * 1000);
    const ApiReply refused = post("sms/send", body, token);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(field(refused, "error"), "too_many_requests");
    EXPECT_EQ(refused.body.toMap().value("retry_after").toInt(), backend::SmsSendLimits::kWindowSecs - 60);
    // Another till of the enterprise keeps its own budget.
    const auto other = makeUser("224620000010@dorvik.test", "secret-1", "E1");
    EXPECT_NE(post("sms/send", body, tokenFor(other)).status, 429);
    // Brings the clock to exactly one window after the first request, when the caller may go on.
    // The refusal in between did not restart the wait.
    fake.advance(qint64(backend::SmsSendLimits::kWindowSecs - 60) * 1000);
    EXPECT_NE(post("sms/send", body, token).status, 429);
    EXPECT_EQ(api.calls, 0);
}

// allow() returns nothing when the text may go, and otherwise the seconds to wait, so EXPECT_FALSE
// here means "allowed".
TEST(SmsSendLimits, TheEnterpriseBudgetHoldsAcrossCallers) {
    TestWorld world;
    backend::SmsSendLimits limits(world.clock);
    // Enough callers, each using up a personal budget, to fill the enterprise's. This needs
    // kPerEnterprise to be a multiple of kPerCaller: with a remainder some room would be left, and
    // the "fresh" caller below would be let through.
    const int callers = backend::SmsSendLimits::kPerEnterprise / backend::SmsSendLimits::kPerCaller;
    for (int c = 0; c < callers; ++c)
        for (int i = 0; i < backend::SmsSendLimits::kPerCaller; ++i)
            ASSERT_FALSE(limits.allow(QString("u%1").arg(c), "E1")) << c << " " << i;
    world.clock.advance(1000);
    // This caller has sent nothing yet, so the refusal can come only from the enterprise's budget.
    // One second has passed, which leaves the window less 1.
    EXPECT_EQ(limits.allow("fresh", "E1"), std::optional<int>(backend::SmsSendLimits::kWindowSecs - 1));
    // The same caller may still send under another enterprise: the budgets are kept apart.
    EXPECT_FALSE(limits.allow("fresh", "E2"));
    EXPECT_FALSE(limits.allow("alone", QString()));  // no enterprise: only his own budget
    world.clock.advance(qint64(backend::SmsSendLimits::kWindowSecs) * 1000);
    EXPECT_FALSE(limits.allow("fresh", "E1"));
}

TEST_F(SmsSendTest, OneTextReachesSeveralNumbersAndARefusalSaysWhy) {
    // The shop's team, whom the period's orders go to.
    makeUser("t1@dorvik.test", "secret-1", "E1", Map{{"telephone", "620000001"}});
    makeUser("t2@dorvik.test", "secret-1", "E1", Map{{"telephone", "+224 620 00 00 02"}});
    // Of the three entries the blank one is dropped, and the other two share a single API call
    // instead of taking one each.
    const SmsSendResult r = await(sendMessageTo(world.sessionServices(), SmsPurposes::teamReport, {"620 00 00 01", "+224 620 00 00 02", "  "}, "Plan du jour", shop("own")));
    EXPECT_TRUE(r.sent);
    EXPECT_EQ(api.calls, 1);
    EXPECT_EQ(api.auth, basic("shop-sid:shop-token"));
    EXPECT_EQ(api.body, R"({"sender_name":"Ma Boutique","to":["+224620000001","+224620000002"],"message":"Plan du jour"})");

    api.status = 402;
    api.reply = R"({"detail":"insufficient credit"})";
    const SmsSendResult refused = await(sendMessageTo(world.sessionServices(), SmsPurposes::teamReport, {"620000001"}, "Plan du jour", shop("own")));
    EXPECT_FALSE(refused.sent);
    EXPECT_TRUE(refused.error.contains("insufficient credit")) << refused.error.toStdString();
    EXPECT_FALSE(refused.error.contains("shop-token"));

    // A list past the cap is refused before any text goes.
    QStringList crowd;
    for (int i = 0; i < 51; ++i) crowd << QString("6200000%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_FALSE(await(sendMessageTo(world.sessionServices(), SmsPurposes::teamReport, crowd, "Plan du jour", shop("own"))).sent);
    // The two calls are the delivered text and the one refused with 402; the long list added none.
    EXPECT_EQ(api.calls, 2);
}

// The sales report goes from the shop's own account alone, to the number as the shop stored it.
TEST_F(SmsSendTest, AShopAccountOnlyTextUsesNoOtherAccountAndKeepsTheNumberAsStored) {
    // This number has eight digits and keeps its spaces in the body below, so normalising is
    // skipped on this path.
    SmsSendResult r = await(sendFromShopAccountOnly(world.sessionServices(), SmsPurposes::orderStatus, "62 12 34 56", "RAPPORT", shop("own")));
    EXPECT_TRUE(r.sent) << r.error.toStdString();
    EXPECT_EQ(api.auth, basic("shop-sid:shop-token"));
    EXPECT_EQ(api.body, R"({"sender_name":"Ma Boutique","to":["62 12 34 56"],"message":"RAPPORT"})");
    // A purchase text to the same number still goes in the international form.
    EXPECT_TRUE(send("Bonjour", shop("own")));
    EXPECT_TRUE(api.body.contains("+224")) << api.body.toStdString();
    EXPECT_EQ(api.calls, 2);

    // Without a whole account of its own nothing is sent, though the system's is configured.
    for (const QString id : {"none", "blank"}) {
        r = await(sendFromShopAccountOnly(world.sessionServices(), SmsPurposes::orderStatus, "620000001", "RAPPORT", shop(id)));
        EXPECT_FALSE(r.sent) << id.toStdString();
        EXPECT_EQ(r.code, "shop_not_configured_sms") << id.toStdString();
    }
    // With sid and token but no sender name the account is still not whole: this path does not
    // fall back to the default name.
    await(docdb::Database(db).doc("boutiques/nosender").set(smsShopDoc("E1", Map{{"sid", "s"}, {"token", "t"}})));
    EXPECT_EQ(await(sendFromShopAccountOnly(world.sessionServices(), SmsPurposes::orderStatus, "620000001", "RAPPORT", shop("nosender"))).code, "shop_not_configured_sms");
    EXPECT_EQ(api.calls, 2);

    // The gateway's refusal comes back with its reply.
    api.status = 400;
    api.reply = R"({"error":"invalid sender"})";
    r = await(sendFromShopAccountOnly(world.sessionServices(), SmsPurposes::orderStatus, "620000001", "RAPPORT", shop("own")));
    EXPECT_FALSE(r.sent);
    // The reply is passed on word for word behind the prefix, so the shop can read the gateway's
    // own reason.
    EXPECT_EQ(r.error, QStringLiteral(R"(Failed to send SMS: {"error":"invalid sender"})"));
    // A shop of another enterprise is refused on this path too, though it has credentials.
    EXPECT_FALSE(await(sendFromShopAccountOnly(world.sessionServices(), SmsPurposes::orderStatus, "620000001", "RAPPORT", shop("other"))).sent);
}
