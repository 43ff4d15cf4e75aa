/*
 * Checks the phone number rule, the reading of a payment response and the wait for a payment's
 * outcome. The wait asks for the status, reports the time elapsed, pauses and asks again until a
 * final word, a cancellation or the time limit ends it. WaitRig supplies its callbacks and a fake
 * clock, so two minutes of waiting pass without real time and a test can stop one millisecond
 * before a pause ends.
 */
#include "mobile_money/djomy_payment_response.h"

#include "docdb/json.h"
#include "test_util.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using docdb::Map;

TEST(DjomyShared, GuineaMobileNumbers) {
    struct Case {
        QString number;
        bool valid;
    };
    // Accepted are nine ASCII digits beginning with 62, 66, 67 or 69. Nothing is trimmed or
    // normalised first: a country code, a space or digits of another script make the number
    // invalid.
    const std::vector<Case> cases = {
        {"621234567", true},     {"661234567", true},      {"671234567", true},   {"691234567", true},
        {"611234567", false},    {"+224621234567", false}, {" 621234567", false}, {"62123456", false},
        {"6212345678", false},   {"62 12 34 56 7", false}, {"", false},           {"٦٢١٢٣٤٥٦٧", false},
    };
    for (const Case& c : cases) EXPECT_EQ(DjomyShared::isValidGuineaMobilePhone(c.number), c.valid) << c.number.toStdString();
}

TEST(DjomyShared, ResponseReadsTheEnvelope) {
    const Map full = docdb::json::read(R"({"success": true, "message": "ok", "data": {"transactionId": "TX-1",
        "status": "PENDING", "paidAmount": "1500", "merchantPaymentReference": "M-1"},
        "error": {"code": 7, "message": "m", "errors": ["a", "b"]}})").toMap();
    const DjomyPaymentResponse r = DjomyPaymentResponse::fromJson(full);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.transactionId, "TX-1");
    EXPECT_TRUE(r.isPending());
    EXPECT_EQ(r.paidAmount, 1500.0);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->code, 7);
    EXPECT_EQ(r.error->errors, (QStringList{"a", "b"}));
    // Read back from its own envelope, as the till reads the back end's answer.
    const DjomyPaymentResponse again = DjomyPaymentResponse::fromJson(r.toJson());
    EXPECT_EQ(again.merchantPaymentReference, "M-1");
    EXPECT_EQ(again.error->message, "m");

    // A null data or error block reads like an absent one, and a missing success flag reads as
    // false.
    const DjomyPaymentResponse bare =
        DjomyPaymentResponse::fromJson(docdb::json::read(R"({"data": null, "error": null})").toMap());
    EXPECT_FALSE(bare.success);
    EXPECT_FALSE(bare.status);
    EXPECT_FALSE(bare.error);
    DjomyPaymentResponse lower;
    // The comparison is case-sensitive, so a lower-case word does not end the wait as a success.
    lower.status = QStringLiteral("success");
    EXPECT_FALSE(lower.isSuccess());
}

// The wait on the fake clock: each status question answers the next scripted step.
struct WaitRig {
    platform::FakeClock clock;
    std::deque<std::optional<QString>> answers;  // none: a turn without status
    // Both faults are used up by one question: throwNext is cleared before the throw, and
    // firstDelayMs is exchanged for 0.
    bool throwNext = false;
    qint64 firstDelayMs = 0;
    int questions = 0;
    bool cancel = false;
    std::vector<qint64> reports;
    std::optional<DjomyWaitResult> result;

    // Counts the question before it can fail, so questions includes those that threw. Once the
    // script is used up, further questions get no status, which keeps the wait going.
    QCoro::Task<std::optional<DjomyPaymentResponse>> ask(QString) {
        ++questions;
        if (firstDelayMs) clock.setNow(clock.now().addMSecs(std::exchange(firstDelayMs, 0)));  // a slow reply
        if (throwNext) {
            throwNext = false;
            throw std::runtime_error("no reply");
        }
        std::optional<QString> word;
        if (!answers.empty()) {
            word = answers.front();
            answers.pop_front();
        }
        if (!word) co_return std::nullopt;
        DjomyPaymentResponse r;
        r.success = true;
        r.status = *word;
        co_return r;
    }
    QCoro::Task<void> run() {
        // The callbacks are locals of this coroutine, so they live in its frame for as long as the
        // wait is suspended. They also capture the rig, which therefore has to outlive the running
        // task.
        DjomyShared::StatusCheck check = [this](QString ref) { return ask(std::move(ref)); };
        DjomyShared::Progress progress = [this](const std::optional<DjomyPaymentResponse>&, qint64 ms) { reports.push_back(ms); };
        DjomyShared::Cancelled cancelled = [this] { return cancel; };
        QCoro::Task<DjomyWaitResult> wait = DjomyShared::waitForValidation("TX-1", check, progress, cancelled, clock);
        result = co_await wait;
    }
};

TEST(DjomyWait, EndsOnTheFinalWordsOnly) {
    struct Case {
        std::vector<QString> words;
        DjomyWaitOutcome outcome;
        int questions;
    };
    // The last word of each row is the one that ends the wait, so the expected questions equal the
    // number of words. Lower-case "success" and EXPIRED are passed over like PENDING.
    const std::vector<Case> cases = {
        {{"PENDING", "SUCCESS"}, DjomyWaitOutcome::validated, 2},
        {{"CREATED", "CAPTURED"}, DjomyWaitOutcome::validated, 2},
        {{"success", "PENDING", "FAILED"}, DjomyWaitOutcome::failed, 3},
        {{"EXPIRED", "SUCCESS"}, DjomyWaitOutcome::validated, 2},
    };
    for (const Case& c : cases) {
        WaitRig rig;
        for (const QString& w : c.words) rig.answers.push_back(w);
        QCoro::Task<void> running = rig.run();
        ASSERT_TRUE(waitUntil(rig.clock, DjomyShared::kWaitPeriodMs, [&] { return rig.result.has_value(); }, "the payment's outcome"));
        EXPECT_EQ(rig.result->outcome, c.outcome);
        EXPECT_EQ(rig.questions, c.questions);
        ASSERT_TRUE(rig.result->response);
        EXPECT_EQ(rig.result->response->status, c.words.back());
    }
}

// The first question fails in transport and takes 2 s: the turns then end at 2, 5, ... 119 s, so
// one second is left after the 40th; the last pause is that second and no 41st question goes.
TEST(DjomyWait, TimesOutWithAShortLastPauseAndNoLastQuestion) {
    WaitRig rig;
    rig.throwNext = true;
    rig.firstDelayMs = 2000;
    QCoro::Task<void> running = rig.run();
    // The first question goes out at once, before the clock is advanced, and progress is reported
    // even though it threw.
    EXPECT_EQ(rig.questions, 1);
    EXPECT_EQ(rig.reports.back(), 2000);
    for (int i = 0; i < 39; ++i) rig.clock.advance(DjomyShared::kWaitPeriodMs);
    EXPECT_EQ(rig.questions, 40);
    EXPECT_EQ(rig.reports.back(), 119000);
    // 119 000 + 999 ms is one short of the 120 s limit. A full pause of 3 s would have run on to
    // 122 s.
    rig.clock.advance(999);
    EXPECT_FALSE(rig.result);
    rig.clock.advance(1);
    ASSERT_TRUE(rig.result);
    EXPECT_EQ(rig.result->outcome, DjomyWaitOutcome::timedOut);
    EXPECT_FALSE(rig.result->response);
    EXPECT_EQ(rig.questions, 40);
}

TEST(DjomyWait, CancellationIsReadOncePerTurn) {
    WaitRig rig;
    QCoro::Task<void> running = rig.run();
    EXPECT_EQ(rig.questions, 1);
    rig.cancel = true;  // pressed during the pause
    // Cancelling does not cut the pause short. The flag is read when the 3000 ms are over and
    // before the next question, so the count stays at 1.
    rig.clock.advance(2999);
    EXPECT_FALSE(rig.result);
    rig.clock.advance(1);
    ASSERT_TRUE(rig.result);
    EXPECT_EQ(rig.result->outcome, DjomyWaitOutcome::cancelled);
    EXPECT_FALSE(rig.result->response);
    EXPECT_EQ(rig.questions, 1);
}

}  // namespace
