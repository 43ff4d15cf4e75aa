#include "backend_fixture.h"

#include "backend/djomy_payment_service.h"
#include "backend/djomy_stand_in/djomy_stand_in.h"

using docdb::Map;
using docdb::Value;

namespace {

const QString kId = QStringLiteral("client-42");
const QString kSecret = QStringLiteral("s3cr3t-value");
const QString kDomain = QStringLiteral("partner.dorvik.test");

// Entries in extra are inserted last and replace a default of the same name.
Map shopDoc(const QString& entrepriseId, const Map& extra = {}) {
    Map m{{"nom", "Chez Awa"}, {"devise", "GNF"}, {"entreprise", Map{{"id", entrepriseId}, {"nom", "E"}}}};
    for (const QString& k : extra.keys()) m.insert(k, extra.value(k));
    return m;
}

// The device's back end and the provider stand-in, both on loopback.
class MobileMoneyApiTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        ASSERT_NE(provider.listen(), 0);
        world.setSetting(platform::Setting::mobileMoneyApiHost, provider.host());
        world.setSetting(platform::Setting::mobileMoneyPartnerDomain, kDomain);
        cashier = tokenFor(makeUser("224620000001@dorvik.test", "pw-123456", "E1"));
        stranger = tokenFor(makeUser("224620000002@dorvik.test", "pw-123456", "E2"));
        // The role "Inconnu" is not seeded by this fixture, so this user is in the right
        // enterprise but is refused payments.
        noRight = tokenFor(makeUser("224620000003@dorvik.test", "pw-123456", "E1", Map{{"code", "1234"}, {"role", "Inconnu"}}));
        seed("boutiques/B1", shopDoc("E1"));
        // The secret is stored with a blank on each side on purpose: the payment for this shop
        // still has to succeed, so the blanks must be dropped before the secret is used.
        seed("boutiques/OWN", shopDoc("E1", Map{{"djomy_client_id", kId}, {"djomy_client_secret", " " + kSecret + " "}}));
        seed("boutiques/HALF", shopDoc("E1", Map{{"djomy_client_id", kId}}));
        seed("boutiques/B2", shopDoc("E2"));
    }
    void seed(const QString& path, const Map& m) { await(docdb::Database(db).doc(path).set(m)); }
    Map stored(const QString& path) { return await(docdb::Database(db).doc(path).get()).data(); }
    void useGlobal() { seed("app_config/djomy", Map{{"djomy_client_id", kId}, {"djomy_client_secret", kSecret}}); }
    // A valid request by default; a test overrides the one field it wants to be wrong.
    static Map create(const QString& shop, const Map& over = {}) {
        Map m{{"boutique_id", shop}, {"amount", 15000}, {"payment_method", "OM"}, {"phone", "621234567"}, {"reference", "M-1"}};
        for (const QString& k : over.keys()) m.insert(k, over.value(k));
        return m;
    }
    static QString error(const ApiReply& r) { return field(r, "error"); }

    DjomyStandIn provider{kId, kSecret, kDomain};
    QString cashier, stranger, noRight;
};

TEST_F(MobileMoneyApiTest, CreatesWithTheResolvedCredentialsAndStartsTheLedger) {
    // Without the platform's pair, a shop with only its client id has nothing usable.
    const ApiReply half = post("mobile-money/create", create("HALF"), cashier);
    EXPECT_EQ(half.status, 412);
    EXPECT_EQ(error(half), "djomy_global_not_configured");
    // The request fails before the provider is contacted, not even to authenticate.
    EXPECT_EQ(provider.authCalls, 0);

    const ApiReply own = post("mobile-money/create", create("OWN"), cashier);
    ASSERT_EQ(own.status, 200) << docdb::json::write(own.body).toStdString();
    EXPECT_EQ(own.body.toMap().value("success"), Value(true));
    // The global pair does not exist yet, so the shop's own credentials are the ones that worked.
    EXPECT_EQ(field(own, "credentials_source"), "boutique");
    // The caller sent M-1 but gets the provider's reference back, and the ledger entry is stored
    // under that one.
    EXPECT_EQ(field(own, "reference"), "TX-1");
    EXPECT_EQ(provider.lastPartnerDomain, kDomain);
    EXPECT_TRUE(provider.lastPaymentBody.contains(R"("description":"Vente Chez Awa")"));
    const Map entry = stored("paiements_djomy/TX-1");
    EXPECT_EQ(entry.value("status"), Value("PENDING"));
    EXPECT_EQ(entry.value("boutique_id"), Value("OWN"));
    EXPECT_EQ(entry.value("entreprise_id"), Value("E1"));
    EXPECT_EQ(entry.value("credentials_source"), Value("boutique"));
    EXPECT_EQ(entry.value("amount"), Value(15000));
    EXPECT_TRUE(entry.value("created_at").isTimestamp());

    // With the global pair in place the half-configured shop now works: an incomplete pair falls
    // back as a whole.
    useGlobal();
    const ApiReply global = post("mobile-money/create", create("HALF"), cashier);
    EXPECT_EQ(field(global, "credentials_source"), "global");
    // No secret, token or key travels back to the till.
    const QByteArray answered = docdb::json::write(global.body);
    EXPECT_FALSE(answered.contains(kSecret.toUtf8()));
    EXPECT_FALSE(answered.contains("tok-"));

    provider.createStatus = 400;
    const ApiReply refused = post("mobile-money/create", create("B1", Map{{"reference", "M-2"}}), cashier);
    // A refusal by the provider is a normal answer to the till: HTTP 200 with success false and
    // the provider's message, and no ledger entry under M-2.
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(refused.body.toMap().value("success"), Value(false));
    EXPECT_EQ(refused.body.toMap().value("error").toMap().value("message"), Value("Paiement refusé"));
    EXPECT_FALSE(await(docdb::Database(db).doc("paiements_djomy/M-2").get()).exists());
}

TEST_F(MobileMoneyApiTest, RefusesCallersAndBadRequests) {
    useGlobal();
    struct Case {
        const char* name;
        QString token;
        Map body;
        int status;
        QString error;
    };
    // Apart from the caller or shop under test, each request is valid except for one field, so the
    // expected code has a single cause. The number "62 12 34 56 7" has the right digits and fails
    // for its blanks alone.
    const std::vector<Case> cases = {
        {"no token", QString(), create("B1"), 401, {}},
        {"another enterprise's shop", cashier, create("B2"), 403, "other_enterprise"},
        {"the shop of another enterprise's caller", stranger, create("B1"), 403, "other_enterprise"},
        {"no right to take payments", noRight, create("B1"), 403, "permission_denied"},
        {"bad number", cashier, create("B1", Map{{"phone", "62 12 34 56 7"}}), 400, "phone_format_error"},
        {"prefixed number", cashier, create("B1", Map{{"phone", "+224621234567"}}), 400, "phone_format_error"},
        {"zero amount", cashier, create("B1", Map{{"amount", 0}}), 400, "invalid_amount"},
        {"real amount", cashier, create("B1", Map{{"amount", 10.5}}), 400, "invalid_amount"},
        {"unknown method", cashier, create("B1", Map{{"payment_method", "CARD"}}), 400, "invalid_payment_method"},
        {"path as reference", cashier, create("B1", Map{{"reference", "../x"}}), 400, "invalid_reference"},
        {"unknown shop", cashier, create("NOPE"), 404, "shop_not_found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ApiReply r = post("mobile-money/create", c.body, c.token);
        EXPECT_EQ(r.status, c.status);
        // An empty expected error means that the status alone is checked, as for the request
        // without a token.
        if (!c.error.isEmpty()) {
            EXPECT_EQ(error(r), c.error);
        }
    }
    // Checked after all cases, so it covers every one of them: none reached the provider's payment
    // call.
    EXPECT_EQ(provider.paymentCalls, 0);

    // A provider address in clear text to another machine is never used.
    world.setSetting(platform::Setting::mobileMoneyApiHost, "http://api.example.test");
    EXPECT_EQ(error(post("mobile-money/create", create("B1"), cashier)), "djomy_api_not_configured");
}

TEST_F(MobileMoneyApiTest, StatusFollowsOnlyTheShopsOwnPaymentsAndRecordsTheEnd) {
    useGlobal();
    ASSERT_EQ(post("mobile-money/create", create("B1"), cashier).status, 200);
    seed("boutiques/B3", shopDoc("E1"));
    const Map ask{{"boutique_id", "B1"}, {"reference", "TX-1"}};

    // Shop B3 belongs to the same enterprise, yet the payment was made for B1, so it is reported
    // as not found. The stranger gets the same through their own shop B2, but a 403 when naming
    // B1.
    EXPECT_EQ(error(post("mobile-money/status", Map{{"boutique_id", "B3"}, {"reference", "TX-1"}}, cashier)),
              "payment_not_found");
    EXPECT_EQ(post("mobile-money/status", Map{{"boutique_id", "B2"}, {"reference", "TX-1"}}, stranger).status, 404);
    EXPECT_EQ(post("mobile-money/status", ask, stranger).status, 403);
    EXPECT_EQ(provider.statusCalls, 0);

    // The scripted answers are used one per request, in order: a pending word, a provider error
    // given back as 200 with success false, an unreadable body that becomes 502, then the captured
    // word.
    provider.steps = {DjomyStandIn::Step::word("PENDING"), DjomyStandIn::Step::error(500),
                      DjomyStandIn::Step::notJson(), DjomyStandIn::Step::word("CAPTURED")};
    ApiReply r = post("mobile-money/status", ask, cashier);
    EXPECT_EQ(r.body.toMap().value("data").toMap().value("status"), Value("PENDING"));
    EXPECT_EQ(stored("paiements_djomy/TX-1").value("status"), Value("PENDING"));
    r = post("mobile-money/status", ask, cashier);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.toMap().value("success"), Value(false));
    EXPECT_EQ(post("mobile-money/status", ask, cashier).status, 502);
    r = post("mobile-money/status", ask, cashier);
    EXPECT_EQ(r.body.toMap().value("data").toMap().value("status"), Value("CAPTURED"));
    const Map entry = stored("paiements_djomy/TX-1");
    // The till sees the provider's word CAPTURED, while the ledger stores SUCCESS. The phone and
    // credentials source written at creation must survive that update.
    EXPECT_EQ(entry.value("status"), Value("SUCCESS"));
    EXPECT_EQ(entry.value("phone"), Value("621234567"));
    EXPECT_EQ(entry.value("credentials_source"), Value("global"));
}

}  // namespace
