/*
 * Drives the phone-number sheet and the payment wait with a fake clock and a scripted status
 * source, so two minutes of waiting cost no real time. A Script hands its check to a
 * DjomyWaitState; start() asks the first question at once, and moving the clock by 3000 ms runs
 * the next turn. The outcome arrives through the finished signal, which the tests connect before
 * start() so that no report can be missed.
 */
#include "checkout/djomy_wait_state.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// A refused number leaves its error in place until edited() clears it or another submit replaces
// it. Surrounding spaces are trimmed, but spaces between the digits are refused even though nine
// digits are there.
TEST(DjomyPhoneSheetState, SubmitChecksTheNumber) {
    DjomyPhoneSheetState s;
    EXPECT_FALSE(s.submit("   "));
    EXPECT_EQ(s.error(), "phone_number_required");
    s.edited();
    EXPECT_FALSE(s.error());
    EXPECT_FALSE(s.submit("62 12 34 56 7"));
    EXPECT_EQ(s.error(), "phone_format_error");
    EXPECT_EQ(s.submit(" 621234567 "), "621234567");
    EXPECT_FALSE(s.error());
}

TEST(DjomyWaitState, Formatting) {
    using T = DjomyWaitState::Tone;
    struct Case {
        std::optional<QString> status;
        QString label;
        DjomyWaitState::Tone tone;
    };
    // The status is matched without regard to case, so "captured" succeeds. An absent or empty
    // status reads as pending, and an unlisted word such as "WEIRD" is shown unchanged with the
    // waiting tone.
    const std::vector<Case> cases = {
        {std::nullopt, "djomy_status_pending", T::waiting},       {QString("CREATED"), "djomy_status_pending", T::waiting},
        {QString("captured"), "djomy_status_success", T::success}, {QString("FAILED"), "djomy_status_failed", T::failure},
        {QString("Expired"), "Expired", T::waiting},              {QString(""), "djomy_status_pending", T::waiting},
        {QString("WEIRD"), "WEIRD", T::waiting},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DjomyWaitState::formatStatus(c.status), c.label);
        EXPECT_EQ(DjomyWaitState::toneOf(c.status), c.tone);
    }
    EXPECT_EQ(DjomyWaitState::formatRemaining(0), "02:00");
    // The limit is 120,000 ms: 118,000 elapsed leaves 2 seconds, and anything past the limit stays
    // at zero instead of going negative.
    EXPECT_EQ(DjomyWaitState::formatRemaining(118000), "00:02");
    EXPECT_EQ(DjomyWaitState::formatRemaining(121000), "00:00");
    EXPECT_EQ(DjomyWaitState::formatRemaining(125000), "00:00");
    EXPECT_DOUBLE_EQ(DjomyWaitState::progressOf(60000), 0.5);
    // Progress counts whole seconds over 120, so 999 ms is still zero; it is capped at 1.
    EXPECT_DOUBLE_EQ(DjomyWaitState::progressOf(999), 0.0);
    EXPECT_NEAR(DjomyWaitState::progressOf(118000), 118.0 / 120.0, 1e-9);
    EXPECT_DOUBLE_EQ(DjomyWaitState::progressOf(500000), 1.0);
}

// Each status question answers the next word at once.
struct Script {
    std::deque<QString> words;
    int asked = 0;
    DjomyShared::StatusCheck check() {
        // The lambda keeps a pointer to the Script, which must outlive the state using it. An
        // empty queue answers nothing, yet the question is still counted.
        return [this](QString) -> QCoro::Task<std::optional<DjomyPaymentResponse>> {
            ++asked;
            std::optional<DjomyPaymentResponse> r;
            if (!words.empty()) {
                r = DjomyPaymentResponse{};
                r->success = true;
                r->status = words.front();
                words.pop_front();
            }
            co_return r;
        };
    }
};

TEST(DjomyWaitState, ShowsEachReportAndEnds) {
    platform::FakeClock clock;
    Script script;
    script.words = {"CREATED", "CAPTURED"};
    DjomyWaitState s(script.check(), "TX-1", clock);
    std::optional<DjomyWaitResult> ended;
    QObject::connect(&s, &DjomyWaitState::finished, [&](const DjomyWaitResult& r) { ended = r; });
    EXPECT_FALSE(s.statusLabel());
    EXPECT_EQ(s.remaining(), "02:00");
    s.start();
    EXPECT_EQ(s.statusLabel(), "djomy_status_pending");
    EXPECT_EQ(s.statusTone(), DjomyWaitState::Tone::waiting);
    EXPECT_FALSE(s.progress());  // indeterminate until a report with a second elapsed
    clock.advance(3000);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->outcome, DjomyWaitOutcome::validated);
    EXPECT_EQ(s.statusLabel(), "djomy_status_success");
    EXPECT_EQ(s.statusTone(), DjomyWaitState::Tone::success);
    // One turn of 3 seconds has passed, hence 3/120.
    EXPECT_NEAR(*s.progress(), 3.0 / 120.0, 1e-9);
    EXPECT_FALSE(s.cancelEnabled());
}

TEST(DjomyWaitState, CancelTwiceAndAStateThatGoesEarly) {
    platform::FakeClock clock;
    Script script;
    DjomyWaitState s(script.check(), "TX-1", clock);
    std::optional<DjomyWaitResult> ended;
    QObject::connect(&s, &DjomyWaitState::finished, [&](const DjomyWaitResult& r) { ended = r; });
    s.start();
    s.cancel();
    // The second cancel changes nothing. The wait ends at its next turn without asking again, so
    // the count stays at the one question from start().
    s.cancel();
    EXPECT_EQ(s.cancelLabelKey(), "djomy_cancelling");
    EXPECT_FALSE(s.cancelEnabled());
    clock.advance(3000);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->outcome, DjomyWaitOutcome::cancelled);
    EXPECT_EQ(script.asked, 1);

    // A sheet removed mid-wait: its wait stops at the next turn and reports to nobody.
    Script other;
    auto gone = std::make_unique<DjomyWaitState>(other.check(), "TX-2", clock);
    gone->start();
    gone.reset();
    clock.advance(3000);
    EXPECT_EQ(other.asked, 1);
    // A timer left here would mean the destroyed state could still be woken.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

}  // namespace
