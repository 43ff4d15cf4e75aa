/*
 * Drives the state behind the AI jobs sheet without any interface: tile contents are computed from
 * a job, while retry, delete, clear and apply run as coroutines against a fake back end. The
 * sheet's outward effects, namely the apply and confirm callbacks and the toast and close signals,
 * are recorded by SheetWorld for the tests to compare. Actions on a job share a busy mark, so a
 * second one started before the first ends does nothing.
 */
#include "catalogue/produit_ai_jobs_sheet_state.h"
#include "catalogue/produit_ai_service.h"
#include "catalogue_world.h"
#include "foundation/app_translations.h"
#include "support/fake_http_client.h"

#include <gtest/gtest.h>

namespace AiK = ProduitAiKeys;
namespace Tiles = ProduitAiTiles;
using docdb::Map;
using docdb::Value;

namespace {
// Counts started jobs, which is how a test tells one retry from two; the name and the request are
// ignored.
struct CountingCallable : CallableFunctions {
    int calls = 0;
    QCoro::Task<Map> call(QString, Map) override {
        ++calls;
        co_return Map{{"jobId", "new"}};
    }
};

// The state receives pointers to callable and http and its callbacks capture this, so the object
// must stay where it was built. Those members are declared before state and are therefore
// destroyed after it.
struct SheetWorld {
    SheetWorld() {
        state = std::make_unique<ProduitAiJobsSheetState>(
            cw.sources(&callable, &http), "b1", std::nullopt, [this](ProduitAiJob j) -> QCoro::Task<void> {
                applied.append(j.id);
                co_return;
            },
            [this](QString, QString message, QString) -> QCoro::Task<bool> {
                // The question is recorded before the answer is given, so an empty list means that
                // nothing was asked, whatever yes holds.
                asked.append(message);
                co_return yes;
            });
        QObject::connect(state.get(), &ProduitAiJobsSheetState::toast,
                         [this](bool, const QString& m, const QString&) { toasts.append(m); });
        QObject::connect(state.get(), &ProduitAiJobsSheetState::closeRequested, [this] { ++closes; });
    }
    CatalogueWorld cw;
    CountingCallable callable;
    FakeHttpClient http;
    std::unique_ptr<ProduitAiJobsSheetState> state;
    QStringList applied, asked, toasts;
    bool yes = true;
    int closes = 0;
};
}  // namespace

// Both work options count as wanted unless the request holds false, so a job without a request
// shows two chips. A source photo turns the generate chip into the enhance chip. Apply needs a
// completed job, retry a failed or completed one, and a status that is not recognised is treated
// as pending.
TEST(ProduitAiJobsSheet, TilesReadTheJob) {
    struct Case {
        const char* name;
        Map doc;
        QString status;
        bool apply, retry;
        QStringList chips;
    };
    const Map photo{{"sourceImageUrl", "https://cdn/p.jpg"}};
    const std::vector<Case> cases = {
        {"pending", Map{{"status", "pending"}, {"request", photo}}, "product_ai_status_pending", false, false,
         {"product_ai_analyze_fields", "product_ai_enhance_image"}},
        {"processing", Map{{"status", "processing"}}, "product_ai_status_processing", false, false,
         {"product_ai_analyze_fields", "product_ai_generate_image"}},
        {"failed", Map{{"status", "failed"}, {"request", Map{{"analyzeFields", false}}}}, "product_ai_status_failed", false, true,
         {"product_ai_generate_image"}},
        {"completed", Map{{"status", "completed"}, {"request", Map{{"analyzeFields", false}, {"generateImage", false}}}},
         "product_ai_status_completed", true, true, {}},
        {"unknown status", Map{{"status", "queued"}}, "product_ai_status_pending", false, false,
         {"product_ai_analyze_fields", "product_ai_generate_image"}},
    };
    for (const Case& c : cases) {
        const ProduitAiJob j = ProduitAiJob::fromMap("j", c.doc);
        EXPECT_EQ(Tiles::statusKey(j.status), c.status) << c.name;
        EXPECT_EQ(Tiles::actionsFor(j).retry, c.retry) << c.name;
        EXPECT_EQ(Tiles::actionsFor(j).apply, c.apply) << c.name;
        EXPECT_TRUE(Tiles::actionsFor(j).remove) << c.name;
        EXPECT_EQ(Tiles::optionKeys(j), c.chips) << c.name;
    }
    const ProduitAiJob bare = ProduitAiJob::fromMap("j", {});
    EXPECT_EQ(Tiles::createdText(bare), "—");
    EXPECT_EQ(bare.displayTitle(), tr("product_ai_job_unnamed"));
    // A local time is used on purpose: it is stored as a timestamp and must come back as the same
    // wall-clock text, day before month, whatever the machine's time zone.
    const QDateTime at(QDate(2026, 3, 9), QTime(14, 5));
    EXPECT_EQ(Tiles::createdText(ProduitAiJob::fromMap("j", Map{{"createdAt", Value(docdb::Timestamp::fromDateTime(at))}})),
              "09/03/2026 14:05");
}

TEST(ProduitAiJobsSheet, OneActionAtATimePerJob) {
    SheetWorld w;
    w.cw.put(AiK::collection + "/j1", Map{{"uid", "u1"}, {"status", "failed"}, {"request", Map{{"boutiqueId", "b1"}}}});
    // This copy carries the title and photo address that the stored document lacks, so the retry
    // is seen to work from the job it is handed.
    const ProduitAiJob job = ProduitAiJob::fromMap(
        "j1", Map{{"status", "failed"}, {"request", Map{{"productName", "Savon"}, {"sourceImageUrl", "https://cdn/p.jpg"}}}});
    // The retry waits on the source photo; meanwhile the job is busy.
    auto first = w.state->retryJob(job);
    // No HTTP answer is ready yet, so spinning lets the retry reach its download and stay
    // suspended there, with j1 marked busy.
    w.cw.spin();
    ASSERT_TRUE(w.state->isBusy("j1"));
    // Both calls return at once instead of queueing. A single HTTP request afterwards shows that
    // the second retry never reached its download.
    await(w.state->retryJob(job));
    await(w.state->deleteJob(job));
    EXPECT_EQ(w.http.requests.size(), 1u);
    EXPECT_TRUE(w.asked.isEmpty());  // the delete did not even ask
    platform::HttpResponse photo;
    photo.status = 200;
    photo.body = "jpeg";
    w.http.answer(photo);
    await(std::move(first));
    // The busy mark has to be cleared when the action ends, or the deletes below would be ignored
    // as the earlier one was.
    EXPECT_FALSE(w.state->isBusy("j1"));
    EXPECT_EQ(w.callable.calls, 1);
    EXPECT_EQ(w.toasts.last(), tr("product_ai_job_retried"));

    // Delete asks with the job's title; a refusal deletes nothing.
    w.yes = false;
    await(w.state->deleteJob(job));
    EXPECT_EQ(w.asked.last(), trParams("product_ai_delete_job_confirm", {{"name", "Savon"}}));
    // The document's presence also shows that a successful retry leaves the old job in place.
    EXPECT_TRUE(w.cw.exists(AiK::collection + "/j1"));
    w.yes = true;
    await(w.state->deleteJob(job));
    EXPECT_FALSE(w.cw.exists(AiK::collection + "/j1"));
    EXPECT_EQ(w.toasts.last(), tr("product_ai_job_deleted"));
    // Deleted meanwhile by another action: the error is shown.
    await(w.state->deleteJob(job));
    EXPECT_EQ(w.toasts.last(), tr("product_ai_job_not_found"));

    // Apply hands the job to the editor, then the sheet closes.
    await(w.state->applyJob(job));
    // Apply works from the job passed in, even though its document is already deleted. The exact
    // count of one close shows that the retry and the deletes left the sheet open.
    EXPECT_EQ(w.applied, QStringList{"j1"});
    EXPECT_EQ(w.closes, 1);
}

TEST(ProduitAiJobsSheet, ClearAllSaysHowManyWent) {
    SheetWorld w;
    // With nothing to delete, the user gets the empty-list text rather than a count of 0.
    await(w.state->clearAll());
    EXPECT_EQ(w.toasts.last(), tr("product_ai_jobs_empty"));
    for (const char* id : {"a", "b", "c"}) w.cw.put(AiK::collection + "/" + id, Map{{"uid", "u1"}});
    // Another user's job sits in the same collection: it must neither be deleted nor raise the
    // announced count to 4.
    w.cw.put(AiK::collection + "/theirs", Map{{"uid", "u2"}});
    await(w.state->clearAll());
    EXPECT_EQ(w.toasts.last(), trParams("product_ai_jobs_cleared", {{"count", "3"}}));
    EXPECT_TRUE(w.cw.exists(AiK::collection + "/theirs"));
    // The flag must drop once the work is over, so that the sheet does not stay in its clearing
    // state.
    EXPECT_FALSE(w.state->clearing());
}
