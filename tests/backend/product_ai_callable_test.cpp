#include "ai_stand_in.h"
#include "backend_fixture.h"

#include "session/callable_functions.h"

#include <QEventLoop>
#include <QTimer>

using docdb::Map;
using docdb::Value;

namespace {

class ProductAiCallableTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        world.setSetting(platform::Setting::productAiServiceUrl, ai.url());
        world.setSetting(platform::Setting::productAiApiKey, "ai-key-1");
        // The value is the text "OUI " with a trailing space, and E1's jobs still run, so the
        // module check has to accept this spelling. E2 has no such field, which is why its user is
        // refused.
        seed("entreprises/E1", Map{{"nom", "E1"}, {"module_product_ai", "OUI "}});
        seed("entreprises/E2", Map{{"nom", "E2"}});
        manager = makeUser("224620000001@dorvik.test", "pw-123456", "E1");
        seller = makeUser("224620000002@dorvik.test", "pw-123456", "E1", Map{{"code", "1234"}, {"role", "Inconnu"}});
        other = makeUser("224620000003@dorvik.test", "pw-123456", "E2");
    }
    void seed(const QString& path, const Map& m) { await(docdb::Database(db).doc(path).set(m)); }
    Map job(const QString& id) { return await(docdb::Database(db).doc("product_ai_jobs/" + id).get()).data(); }
    Map call(const platform::AuthUser& who, const Map& request, const QString& name = "startProductAiAssist") {
        const QString token = tokenFor(who);
        ApiCallableFunctions fn(platform::httpClient(), [token]() -> QCoro::Task<QString> { co_return token; });
        return await(fn.call(name, request));
    }
    // Returns an empty string when the call goes through, so comparing with an expected code fails
    // if nothing was refused.
    QString refusal(const platform::AuthUser& who, const Map& request, const QString& name = "startProductAiAssist") {
        try {
            call(who, request, name);
        } catch (const CallableError& e) {
            return e.code();
        }
        return {};
    }
    // The job runs after the answer: the loopback exchanges need the loop to turn for real.
    bool finished(const QString& id) {
        // At most 400 rounds of 5 ms, about two seconds plus the reads. Both end states give true,
        // so the caller must still check which one was reached.
        for (int i = 0; i < 400; ++i) {
            const QString s = job(id).value("status").toString();
            if (s == "completed" || s == "failed") return true;
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return false;
    }

    AiStandIn ai;
    platform::AuthUser manager, seller, other;
};

TEST_F(ProductAiCallableTest, AJobIsWrittenThenWorkedToItsResult) {
    const Map request{{"productName", "Riz"}, {"locale", "fr"}, {"imageBase64", QString(120, 'A')}};
    const Map answer = call(manager, request);
    const QString id = answer.value("jobId").toString();
    ASSERT_FALSE(id.isEmpty());
    const Map started = job(id);
    EXPECT_EQ(started.value("uid"), Value(manager.uid));
    EXPECT_EQ(started.value("request").toMap().value("productName"), Value("Riz"));
    EXPECT_TRUE(started.value("createdAt").isTimestamp());
    ASSERT_TRUE(finished(id));
    const Map done = job(id);
    EXPECT_EQ(done.value("status"), Value("completed"));
    const Map result = done.value("result").toMap();
    EXPECT_EQ(result.value("analysis").toMap().value("nom"), Value("Riz parfumé 5 kg"));
    EXPECT_EQ(result.value("generatedImageUrl"), Value("https://img.test/r.png"));
    EXPECT_FALSE(result.contains("extra"));
    EXPECT_FALSE(result.contains("imageGenerationError"));
    EXPECT_EQ(ai.auth, "Bearer ai-key-1");
    EXPECT_TRUE(ai.body.contains(R"("productName":"Riz")"));

    // The call still answers with a job id when the service fails; the failure shows only in the
    // job document.
    ai.status = 500;
    const QString failing = call(manager, request).value("jobId").toString();
    ASSERT_TRUE(finished(failing));
    EXPECT_EQ(job(failing).value("status"), Value("failed"));
    EXPECT_FALSE(job(failing).value("error").toString().isEmpty());
    EXPECT_TRUE(job(failing).contains("request"));  // kept for a retry
}

TEST_F(ProductAiCallableTest, RefusalsAndAMissingService) {
    EXPECT_EQ(refusal(other, Map{}), "permission-denied");  // the module is off there
    EXPECT_EQ(refusal(seller, Map{{"createProduct", true}}), "permission-denied");
    EXPECT_EQ(refusal(manager, Map{}, "noSuchFunction"), "not-found");
    // The address changes come last: from here on even the manager, whose enterprise has the
    // module, gets the code of an unknown function.
    world.setSetting(platform::Setting::productAiServiceUrl, "http://ai.example.test/assist");  // in clear to elsewhere
    EXPECT_EQ(refusal(manager, Map{}), "not-found");
    world.setSetting(platform::Setting::productAiServiceUrl, QString());
    EXPECT_EQ(refusal(manager, Map{}), "not-found");
    // The refusals above come before any work: the service was never called and no job document
    // was written.
    EXPECT_EQ(ai.calls, 0);
    const auto jobs = await(docdb::Database(db).collection("product_ai_jobs").get());
    EXPECT_TRUE(jobs.docs().empty());
}

}  // namespace
