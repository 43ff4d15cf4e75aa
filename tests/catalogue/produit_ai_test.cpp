/*
 * Exercises the AI job service from end to end: starting a job through a callable function,
 * reading job documents, retrying, deleting and watching them. Documents are read leniently, with
 * defaults for absent or odd values, whereas failures of an action reach the caller as one
 * exception type with a displayable text. AiWorld joins an in-memory catalogue to a scripted
 * callable and a scripted HTTP client, and CatalogueSources carries all three into the service.
 * HTTP answers and callable failures must be scripted before the action that meets them.
 */
#include "catalogue/produit_ai_service.h"
#include "catalogue_world.h"
#include "foundation/app_translations.h"
#include "support/fake_http_client.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

namespace Ai = ProduitAiService;
namespace AiK = ProduitAiKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
// Records each call and answers what was scripted: a map, or a failure to throw.
struct FakeCallable : CallableFunctions {
    std::vector<std::pair<QString, Map>> calls;
    Map answer{{"jobId", "job-9"}};
    std::function<void()> failure;
    QCoro::Task<Map> call(QString name, Map request) override {
        // Recording comes before the failure, so a call that throws is still counted.
        calls.emplace_back(name, request);
        // Thrown inside the coroutine, the failure surfaces where the service awaits the task. An
        // empty function means success.
        if (failure) failure();
        auto a = answer;
        co_return a;
    }
};

struct AiWorld {
    explicit AiWorld(TestWorld::Options o = {}) : cw(o) {}
    CatalogueSources sources() { return cw.sources(&callable, &http); }
    void putJob(const QString& id, Map m) { cw.put(AiK::collection + "/" + id, m); }
    // Times are relative to the test clock; a negative number of minutes lies in the past.
    Value at(int minutes) { return Value(docdb::Timestamp::fromDateTime(cw.world.clock.now().addSecs(60 * minutes))); }
    // Counts the jobs of all users, so a test can see that foreign ones survived.
    int jobCount() { return int(await(cw.db().collection(AiK::collection).get()).docs().size()); }

    CatalogueWorld cw;
    FakeCallable callable;
    FakeHttpClient http;
};

// Returns the text a user would see. Only ProduitAiException is caught: a callable or transport
// error that escaped untranslated would fail the test. Passing an empty function clears an earlier
// failure and leaves the scripted answer to decide.
QString startFailure(AiWorld& w, std::function<void()> failure) {
    w.callable.failure = std::move(failure);
    try {
        await(Ai::startAssist(w.sources(), {}));
    } catch (const ProduitAiException& e) {
        return e.message();
    }
    return QStringLiteral("(no failure)");
}
}  // namespace

TEST(ProduitAi, ErrorTextsShownForEachFailure) {
    struct Case {
        const char* name;
        CallableError error;
        QString expected;
    };
    // The code not-found wins over its message. Otherwise a message that merely says internal, in
    // either letter case, gives way to the details, which may be a text or a map with an error
    // entry. Texts are trimmed, and the generic text is the last resort.
    const std::vector<Case> cases = {
        {"not-found", CallableError("not-found", "whatever"), tr("product_ai_function_not_deployed")},
        {"INTERNAL with details", CallableError("internal", "internal", Value(Map{{"error", "Quota épuisé"}})), "Quota épuisé"},
        {"message trimmed", CallableError("invalid-argument", "  Photo trop lourde  "), "Photo trop lourde"},
        {"text details", CallableError("internal", "INTERNAL", Value(" délai dépassé ")), "délai dépassé"},
        {"nothing usable", CallableError("internal", ""), tr("product_ai_error_generic")},
    };
    for (const Case& c : cases) EXPECT_EQ(Ai::callableErrorMessage(c.error), c.expected) << c.name;

    AiWorld w;
    EXPECT_EQ(startFailure(w, [] { throw CallableError("not-found", "no such function"); }), tr("product_ai_function_not_deployed"));
    // A transport error has no code, so its text is searched: 404 or not found, in any letter
    // case, means that the function is not deployed. Other texts are passed on unchanged.
    EXPECT_EQ(startFailure(w, [] { throw CallableTransportError("HTTP 404 "); }), tr("product_ai_function_not_deployed"));
    EXPECT_EQ(startFailure(w, [] { throw CallableTransportError("Function NOT Found"); }), tr("product_ai_function_not_deployed"));
    EXPECT_EQ(startFailure(w, [] { throw CallableTransportError("connection refused"); }), "connection refused");
    // The call succeeds here, but an empty job id leaves nothing to follow, so it counts as a
    // failure.
    w.callable.answer = Map{{"jobId", ""}};
    EXPECT_EQ(startFailure(w, {}), tr("product_ai_error_generic"));
}

TEST(ProduitAi, JobsReadAsTheBackEndLeftThem) {
    // These two lengths sit on either side of the threshold: an inline image counts as a source
    // photo from 100 characters on, and 99 are taken as none.
    const QString b64_99(99, QLatin1Char('A')), b64_100(100, QLatin1Char('A'));
    struct Case {
        const char* name;
        Map doc;
        ProduitAiJobStatus status;
        bool hasSource, analyze;
    };
    // Only the boolean false switches the analysis off; the text "false" leaves it on, as does an
    // absent value.
    const std::vector<Case> cases = {
        {"unknown status", Map{{"status", "queued"}, {"request", Map{}}}, ProduitAiJobStatus::pending, false, true},
        {"no status", Map{{"request", Map{{"imageBase64", b64_99}}}}, ProduitAiJobStatus::pending, false, true},
        {"100 characters", Map{{"status", "failed"}, {"request", Map{{"imageBase64", b64_100}}}}, ProduitAiJobStatus::failed, true, true},
        {"source address", Map{{"status", "completed"}, {"request", Map{{"sourceImageUrl", "https://cdn/p.jpg"}}}},
         ProduitAiJobStatus::completed, true, true},
        {"text false", Map{{"request", Map{{"analyzeFields", "false"}}}}, ProduitAiJobStatus::pending, false, true},
        {"boolean false", Map{{"request", Map{{"analyzeFields", false}}}}, ProduitAiJobStatus::pending, false, false},
    };
    for (const Case& c : cases) {
        const ProduitAiJob j = ProduitAiJob::fromMap("j1", c.doc);
        EXPECT_EQ(j.status, c.status) << c.name;
        EXPECT_EQ(j.hasSourceImage, c.hasSource) << c.name;
        EXPECT_EQ(j.analyzeFields, c.analyze) << c.name;
    }
    const ProduitAiJob done = ProduitAiJob::fromMap(
        "j2", Map{{"status", "completed"},
                  {"result", Map{{"analysis", Map{{"nom", " Jus de bissap "}, {"prix_vente_suggestion", 12.5},
                                                   {"prix_achat_suggestion", "12.5"}, {"categorie_nom", " boissons"}}},
                                 {"generatedImageBase64", QString::fromLatin1(QByteArray("png").toBase64())}}}});
    ASSERT_TRUE(done.analysis);
    EXPECT_EQ(done.analysis->nom, std::optional<QString>("Jus de bissap"));
    EXPECT_FALSE(done.analysis->prixVente);
    EXPECT_FALSE(done.analysis->prixAchat);
    EXPECT_EQ(done.generatedImageBytes, QByteArray("png"));
    // There is no product name in a request here, so the title comes from the trimmed name found
    // by the analysis.
    EXPECT_EQ(done.displayTitle(), "Jus de bissap");
    EXPECT_TRUE(done.autoApply && done.generateImage);  // no request: the flags default on
    EXPECT_EQ(ProduitAiJob::fromMap("j3", {}).displayTitle(), tr("product_ai_job_unnamed"));
    EXPECT_EQ(ProduitAiAnalysis::fromMap(Map{{"prix_vente_suggestion", "1500"}}).prixVente, std::optional<qint64>(1500));
}

TEST(ProduitAi, RetryStartsAgainFromTheRequest) {
    AiWorld w;
    // The request mixes good and bad entries to show the cleaning. Barcodes are trimmed, the empty
    // one is dropped and the number 456 becomes text. Of three categories only c1 remains, since
    // one has an empty id and one is no map. The company id is taken from inside the shop and
    // trimmed.
    const Map request{{"productName", "Savon"}, {"boutiqueId", "b1"}, {"barcodes", Array{Value(" 123 "), Value(""), Value(456)}},
                      {"categories", Array{Value(Map{{"id", "c1"}, {"nom", "SAVONS"}}), Value(Map{{"id", ""}, {"nom", "X"}}), Value("c2")}},
                      {"boutique", Map{{"entreprise", Map{{"id", " e1 "}}}}}, {"createProduct", "true"},
                      {"imageBase64", QString(200, QLatin1Char('A'))}};
    const ProduitAiJob job = ProduitAiJob::fromMap("old", Map{{"status", "failed"}, {"request", request}});
    EXPECT_EQ(await(Ai::retryJob(w.sources(), job)), "job-9");
    ASSERT_EQ(w.callable.calls.size(), 1u);
    const Map sent = w.callable.calls[0].second;
    EXPECT_EQ(w.callable.calls[0].first, "startProductAiAssist");
    // The stored request names neither currency nor locale, so these two are the defaults a retry
    // fills in.
    EXPECT_EQ(sent.value("currency"), Value("GNF"));
    EXPECT_EQ(sent.value("locale"), Value("fr"));
    EXPECT_EQ(sent.value("entrepriseId"), Value("e1"));
    EXPECT_EQ(sent.value("barcodes"), Value(Array{Value("123"), Value("456")}));
    EXPECT_EQ(sent.value("categories").toArray().size(), 1u);
    EXPECT_EQ(sent.value("createProduct"), Value(false));  // only the boolean true asks for it
    EXPECT_FALSE(sent.contains("imageBase64"));            // an inline photo is not sent again

    // The source photo is fetched again; a refusal starts nothing.
    Map withSource = request;
    withSource.insert("sourceImageUrl", "https://storage.example/ai/p1.jpg");
    w.http.script(404);
    EXPECT_THROW(
        {
            try {
                await(Ai::retryJob(w.sources(), ProduitAiJob::fromMap("old", Map{{"request", withSource}})));
            } catch (const ProduitAiException& e) {
                EXPECT_EQ(e.message(), tr("product_ai_retry_image_failed"));
                throw;
            }
        },
        ProduitAiException);
    // The count is still the one from the first retry: a failed download stops the action before
    // the callable is reached, rather than starting a job without its photo.
    EXPECT_EQ(w.callable.calls.size(), 1u);
    w.http.script(200, "jpeg bytes");
    // This job has no status and thus reads as pending, yet the service retries it. Restricting
    // retry to finished jobs is done by the tile actions, not here.
    await(Ai::retryJob(w.sources(), ProduitAiJob::fromMap("old", Map{{"request", withSource}})));
    ASSERT_EQ(w.callable.calls.size(), 2u);
    // The downloaded bytes travel as base64 text under the same key whose stored inline value was
    // left out above.
    EXPECT_EQ(w.callable.calls[1].second.value("imageBase64"), Value(QString::fromLatin1(QByteArray("jpeg bytes").toBase64())));

    // A request that is missing is no job to retry.
    EXPECT_THROW(await(Ai::retryJob(w.sources(), ProduitAiJob::fromMap("gone", {}))), ProduitAiException);
}

TEST(ProduitAi, PicturesComeOnlyFromWebAddressesWithinTheLimit) {
    AiWorld w;
    // Addresses that are not web addresses are refused before the client is used, which the empty
    // request list confirms. Refusal is an empty result, not an exception.
    EXPECT_FALSE(await(Ai::fetchPicture(w.http, "file:///etc/passwd")));
    EXPECT_FALSE(await(Ai::fetchPicture(w.http, "ftp://cdn/p.jpg")));
    EXPECT_TRUE(w.http.requests.empty());
    // One byte over the limit is enough for a refusal, even with status 200.
    w.http.script(200, QByteArray(Ai::kMaxPictureBytes + 1, 'x'));
    EXPECT_FALSE(await(Ai::fetchPicture(w.http, "https://cdn/p.jpg")));
    ASSERT_EQ(w.http.requests.size(), 1u);
    EXPECT_GT(w.http.requests[0].timeoutMs, 0);
    // The download itself stops at the limit rather than holding an endless body.
    EXPECT_EQ(w.http.requests[0].maxBodyBytes, Ai::kMaxPictureBytes);
}

TEST(ProduitAi, OnlyTheUsersOwnJobsAreDeleted) {
    AiWorld w;
    w.putJob("mine", Map{{"uid", "u1"}});
    w.putJob("theirs", Map{{"uid", "u2"}});
    // The service is given no user id; it finds the owner through its sources and compares it with
    // the document's uid. A foreign job and a missing one raise the same exception type, and the
    // foreign document stays.
    EXPECT_THROW(await(Ai::deleteJob(w.sources(), "theirs")), ProduitAiException);
    EXPECT_THROW(await(Ai::deleteJob(w.sources(), "missing")), ProduitAiException);
    await(Ai::deleteJob(w.sources(), "mine"));
    EXPECT_FALSE(w.cw.exists(AiK::collection + "/mine"));
    EXPECT_TRUE(w.cw.exists(AiK::collection + "/theirs"));
}

TEST(ProduitAi, DeleteAllGoesInBatchesOf450) {
    // The counts are chosen around the batch size: 901 is 450 + 450 + 1 and needs three commits,
    // while 450 fills exactly one and must not cause an empty second commit.
    for (const int count : {901, 450}) {
        AiWorld w(TestWorld::Options{.faulty = true});
        // The setup writes in its own steps of 300, so 901 jobs take batches of 300, 300, 300 and
        // 1.
        for (int from = 0; from < count; from += 300) {
            docdb::WriteBatch batch = w.cw.db().batch();
            for (int i = from; i < std::min(count, from + 300); ++i)
                batch.set(w.cw.db().doc(AiK::collection + QStringLiteral("/j%1").arg(i)), Map{{"uid", "u1"}});
            await(batch.commit());
        }
        w.putJob("other", Map{{"uid", "u2"}});
        // Must follow the setup, whose own commits would otherwise be added to the number checked
        // below.
        w.cw.world.faulty->resetCalls();
        EXPECT_EQ(await(Ai::deleteAllJobs(w.sources())), count);
        EXPECT_EQ(w.cw.world.faulty->calls(docdb::FaultyClient::Kind::Commit), count == 901 ? 3 : 1) << count;
        // The one job left is the other user's.
        EXPECT_EQ(w.jobCount(), 1);
    }
}

TEST(ProduitAi, AShopSeesItsOwnAmongTheUsersThirtyNewest) {
    AiWorld w;
    // The limit of 30 applies to the user's jobs before the shop filter. The five B jobs are newer
    // and take five places, leaving 25 for A, a39 down to a15. Filtering by shop first would give
    // 30, and letting the newer foreign job take a place would give 24.
    for (int i = 0; i < 40; ++i) w.putJob(QStringLiteral("a%1").arg(i), Map{{"uid", "u1"}, {"createdAt", w.at(-100 + i)}, {"request", Map{{"boutiqueId", "A"}}}});
    for (int i = 0; i < 5; ++i) w.putJob(QStringLiteral("b%1").arg(i), Map{{"uid", "u1"}, {"createdAt", w.at(i)}, {"request", Map{{"boutiqueId", "B"}}}});
    w.putJob("foreign", Map{{"uid", "u2"}, {"createdAt", w.at(10)}, {"request", Map{{"boutiqueId", "A"}}}});
    std::vector<ProduitAiJob> seen;
    // The shop id is passed with spaces around it and must still match A, so it is trimmed before
    // comparing.
    auto reg = Ai::watchUserJobs(w.sources(), " A ", std::nullopt, [&](std::vector<ProduitAiJob> l) { seen = std::move(l); });
    w.cw.spin();
    // The callback writes to the local variable seen by reference, so the watch is removed before
    // that variable is read and goes out of scope.
    reg.remove();
    ASSERT_EQ(seen.size(), 25u);
    // The newest job comes first.
    EXPECT_EQ(seen.front().id, "a39");
}
