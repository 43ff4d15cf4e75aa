// Registration on a shared server whose sign-in domain is not the devices' built-in one, on
// both engines: the server says its domain, and a number's account is made with its records
// or not at all.
#include "backend_fixture.h"
#include "docdb/types.h"
#include "support/faulty_client.h"
#include "support/pg_test_cluster.h"

using docdb::Map;
using docdb::Value;

namespace {

// Differs from the fixture's kDomain, so an address built with the wrong one of the two shows up
// in the checks.
const QString kServerDomain = QStringLiteral("autre.exemple");

class SharedRegistrationTest : public SharedServerTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        // The store and the domain are chosen before the base SetUp, which starts the server with
        // them. For the other engine the fixture's own db stays.
        if (GetParam() == Engine::Postgres) db = openTestEngine(Engine::Postgres, world.clock);
        serverDomain = kServerDomain;
        SharedServerTest::SetUp();
    }
    // The telephone has to be the number being registered; a refused case further down passes
    // another one.
    Map records(const QString& phone) const {
        return Map{{"nom", "Mariama Camara"}, {"entreprise", "Boutique Kaloum"}, {"telephone", phone}};
    }
    // "user/register" with the records, as a till sends it now.
    ApiReply registerWith(const QString& phone, const QString& token, Map body) {
        // The body is a copy, so the caller's records stay as they were. The three sign-in fields
        // sit beside the records at the top level.
        body.insert("phone_number", phone);
        body.insert("password", "secret-1");
        body.insert("verification_token", token);
        return post("user/register", body);
    }
    // Reads db directly and not through the server, so a failure injected into the server's store
    // does not touch these checks.
    Map stored(const QString& path) { return await(docdb::Database(db).doc(path).get()).data(); }
    int count(const QString& collection) { return int(await(docdb::Database(db).collection(collection).get()).size()); }
};

TEST_P(SharedRegistrationTest, TheServerTellsItsDomainAndMakesTheAccountThereWithItsRecords) {
    ApiService api(world.http());
    const ApiReply config = await(api.get("config"));
    EXPECT_EQ(field(config, "sign_in_email_domain"), kServerDomain);

    const ApiReply out = registerWith("+224620000600", verifiedToken("+224620000600"), records("+224620000600"));
    ASSERT_EQ(out.status, 200) << docdb::json::write(out.body).toStdString();
    EXPECT_EQ(field(out, "email"), "224620000600@" + kServerDomain);
    const auto account = admin->byEmail("224620000600@" + kServerDomain);
    ASSERT_TRUE(account);
    EXPECT_FALSE(admin->byEmail("224620000600@" + kDomain)) << "named at the devices' domain";
    // The uid ties the account to its user document, and the shop id in the reply has to match
    // both the user's shop and the stored shop's path.
    const Map user = stored("utilisateurs/" + account->uid);
    EXPECT_EQ(user.value("is_root"), Value(true));
    const Map shop = out.body.toMap().value("boutique").toMap();
    EXPECT_EQ(user.value("boutique").toMap().value("id"), shop.value("id"));
    EXPECT_EQ(stored("boutiques/" + shop.value("id").toString()).value("nom"), Value("Boutique Kaloum"));
    EXPECT_EQ(signIn(field(out, "email"), "secret-1").status, 200);
}

// An account an older till or a cut-short attempt left without records: the next attempt with
// the number's proof finishes it under the new password, and writes one enterprise only.
TEST_P(SharedRegistrationTest, AnAccountLeftWithoutRecordsIsFinishedByTheNextAttempt) {
    const QString phone = "+224620000601";
    const ApiReply older = post("user/register", Map{{"phone_number", phone}, {"password", "first-1"},
                                                      {"verification_token", verifiedToken(phone)}});
    ASSERT_EQ(older.status, 200);
    const QString uid = field(older, "uid");
    // The request carried no names, so it succeeded with an account alone and no user document.
    EXPECT_FALSE(await(docdb::Database(db).doc("utilisateurs/" + uid).get()).exists());

    const ApiReply out = registerWith(phone, verifiedToken(phone), records(phone));
    ASSERT_EQ(out.status, 200) << docdb::json::write(out.body).toStdString();
    // The same uid shows that the account was taken up again and not made a second time. The
    // sign-ins below show that its password was replaced.
    EXPECT_EQ(field(out, "uid"), uid);
    EXPECT_EQ(stored("utilisateurs/" + uid).value("is_root"), Value(true));
    EXPECT_EQ(count("entreprises"), 1);
    EXPECT_EQ(signIn(field(out, "email"), "secret-1").status, 200);
    EXPECT_NE(signIn(field(out, "email"), "first-1").status, 200);
    // Complete now: the number is taken.
    EXPECT_EQ(sendCode(phone).status, 400);
}

TEST_P(SharedRegistrationTest, RecordsThatCannotBeWrittenTakeTheAccountBackAndRefusedFieldsKeepTheToken) {
    const QString phone = "+224620000602";
    // Wraps the same db, so commits through the server's store fail while the test can still look
    // at what was really written.
    auto faulty = std::make_shared<docdb::FaultyClient>(db, world.servicesClock());
    faulty->failWith(docdb::FaultyClient::Kind::Commit, docdb::Error(docdb::Code::Unavailable, "the disk is gone"));
    // Has to be set before startServer(), which brings the server up again on the failing store.
    serverDb = faulty;
    startServer(nullptr);  // no device feed: it follows a store of its own kind
    const ApiReply failed = registerWith(phone, verifiedToken(phone), records(phone));
    EXPECT_EQ(failed.status, 503);
    // The account must be gone again once its records could not be committed, otherwise the number
    // would be left half registered.
    EXPECT_FALSE(admin->byEmail("224620000602@" + kServerDomain)) << "an account without its records stayed";
    EXPECT_EQ(count("entreprises"), 0);

    faulty->clearFailure(docdb::FaultyClient::Kind::Commit);
    // One token serves both refused cases and the final registration, so the last call succeeds
    // only if no refusal used it up.
    const QString token = verifiedToken(phone);
    struct Case {
        const char* name;
        Map body;
        int status;
    };
    const std::vector<Case> refused = {
        {"another number's records", records("+224620000603"), 403},
        {"no shop name", Map{{"nom", "Mariama"}, {"entreprise", " "}, {"telephone", phone}}, 400},
    };
    // Records naming another number give 403. An enterprise name of a single space counts as
    // missing and gives 400.
    for (const Case& c : refused) EXPECT_EQ(registerWith(phone, token, c.body).status, c.status) << c.name;
    EXPECT_FALSE(admin->byEmail("224620000602@" + kServerDomain));
    const ApiReply out = registerWith(phone, token, records(phone));
    ASSERT_EQ(out.status, 200) << "the refusals spent the token: " << docdb::json::write(out.body).toStdString();
    EXPECT_EQ(stored("utilisateurs/" + field(out, "uid")).value("is_root"), Value(true));
}

// Runs each TEST_P above once per engine that testEngines() returns, with the engine's name in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, SharedRegistrationTest, ::testing::ValuesIn(testEngines()), engineName);

}  // namespace
