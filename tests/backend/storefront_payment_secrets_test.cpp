// A shop's own mobile-money pair saved through the back end's callable, and what the shop's
// devices then read of it, on both engines.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"
#include "session/boutique.h"
#include "session/callable_functions.h"
#include "session/storefront_payment_secrets_service.h"

using namespace docdb;
using namespace docapi;

namespace {

// Shop sa starts with other secrets but no mobile-money pair, and s2 with neither, so each test
// sees exactly what a save adds.
class StorefrontPaymentSecretsTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        owner = tokenFor(makeUser("owner@dorvik.test", "secret-o", "A", Map{{"is_root", true}}));
        // Tied to shop sa, so he can read it as a till does, though he may not save its settings.
        cashier = tokenFor(makeUser("cashier@dorvik.test", "secret-c", "A",
                                    Map{{"code", "3333"}, {"role", "Caissier"}, {"boutique", Map{{"id", "sa"}}}}));
        // The two extra secrets are there to show that a device's read hides them as well, not
        // only the mobile-money one.
        seed("boutiques/sa", Map{{"nom", "Boutique A"}, {"entreprise", entrepriseOf("A")}, {"djomy_actif", true},
                                 {"token", "sms-token-a"}, {"whatsapp_api_key", "wa-key"}});
        seed("boutiques/s2", Map{{"nom", "Boutique A2"}, {"entreprise", entrepriseOf("A")}});
    }
    // The capture copies the token, so the returned client does not depend on the caller's string.
    ApiCallableFunctions as(const QString& token) {
        return ApiCallableFunctions(world.http(), [token]() -> QCoro::Task<QString> { co_return token; });
    }
    // "code" of a refused save, "" when it is answered.
    QString save(const QString& token, const QString& shop, const QString& id, const QString& secret) {
        // Kept in a named variable so that the client outlives the awaited save.
        ApiCallableFunctions callable = as(token);
        try {
            await(StorefrontPaymentSecretsService::saveDjomySecrets(callable, shop, id, secret));
        } catch (const CallableError& e) {
            return e.code();
        }
        return {};
    }
    // Goes through the API with the caller's token, so it shows what that user is given, whereas
    // stored() shows the fields as saved.
    Map asDevice(const QString& path, const QString& token) { return get(path, token).body.value("data").toMap(); }
    QString owner, cashier;
};

}  // namespace

TEST_P(StorefrontPaymentSecretsTest, TheTrimmedPairReachesTheShopAndItsTillsSeeItReadyWithoutTheSecret) {
    EXPECT_EQ(save(owner, "sa", " id-a ", " secret-a "), "");
    EXPECT_EQ(stored("boutiques/sa").value("djomy_client_id"), Value("id-a"));
    EXPECT_EQ(stored("boutiques/sa").value("djomy_client_secret"), Value("secret-a"));

    const Map seen = asDevice("boutiques/sa", cashier);
    for (const char* secret : {"djomy_client_secret", "token", "whatsapp_api_key"}) EXPECT_FALSE(seen.contains(secret)) << secret;
    // Built only from what the till received, so the shop must count as configured without the
    // secret being present.
    const Boutique shop = Boutique::fromJson("sa", seen);
    EXPECT_TRUE(shop.djomyConfigured()) << "the till offers the shop's mobile-money methods";
    EXPECT_EQ(seen.value("djomy_client_secret_set"), Value(true)) << "the sheet says the secret is kept";
    // The save never touched this key, so its flag comes from the seeded value.
    EXPECT_EQ(seen.value("whatsapp_api_key_set"), Value(true));

    // An id alone keeps the stored secret; both blank clear the pair.
    EXPECT_EQ(save(owner, "sa", "id-b", ""), "");
    // The pair is now id-b with secret-a: a blank secret beside an id means "unchanged", not
    // "erase".
    EXPECT_EQ(stored("boutiques/sa").value("djomy_client_secret"), Value("secret-a"));
    EXPECT_EQ(stored("boutiques/sa").value("djomy_client_id"), Value("id-b"));
    EXPECT_EQ(save(owner, "sa", "", ""), "");
    EXPECT_TRUE(stored("boutiques/sa").value("djomy_client_id").isNull());
    EXPECT_TRUE(stored("boutiques/sa").value("djomy_client_secret").isNull());
    // After clearing, the flag is sent as false rather than left out.
    EXPECT_EQ(asDevice("boutiques/sa", cashier).value("djomy_client_secret_set"), Value(false));
}

TEST_P(StorefrontPaymentSecretsTest, ARefusedSaveWritesNothing) {
    EXPECT_EQ(save(cashier, "sa", "id-a", "secret-a"), "permission-denied") << "a cashier may not change the settings";
    EXPECT_EQ(save(tokenB, "sa", "id-a", "secret-a"), "permission-denied") << "another enterprise's shop";
    // An unknown shop gets the same code as a forbidden one.
    EXPECT_EQ(save(owner, "nowhere", "id-a", "secret-a"), "permission-denied");
    // The same request passes on sa in the test above because a secret is already stored there; s2
    // has none, so the pair would be incomplete.
    EXPECT_EQ(save(owner, "s2", "id-a", ""), "invalid-argument") << "an id with no secret to pair with";
    EXPECT_EQ(save(owner, "s2", "", "secret"), "invalid-argument");
    // Trimming only cuts the ends, so a space or slash inside the id is refused.
    EXPECT_EQ(save(owner, "s2", "id a/b", "secret"), "invalid-argument");
    // Checks for the key itself, so even a null written by a refused save would fail.
    EXPECT_FALSE(stored("boutiques/sa").contains("djomy_client_secret"));
    EXPECT_FALSE(stored("boutiques/s2").contains("djomy_client_id"));
}

// Runs both tests once on each engine, with engineName naming the runs.
INSTANTIATE_TEST_SUITE_P(Engines, StorefrontPaymentSecretsTest, ::testing::ValuesIn(testEngines()), engineName);
