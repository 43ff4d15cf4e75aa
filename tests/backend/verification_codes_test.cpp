/*
 * Checks the life of a verification code: it is issued for a phone number and a purpose, exchanged
 * by check for a token, and the token is spent by consumeToken. Every test runs against both ways
 * of keeping this state, in memory and in shared tables, and must see the same answers. Time moves
 * only through the fake clock.
 */
#include "backend/verification_codes.h"

#include "clock/clock.h"
#include "platform/server_state_db.h"
#include "support/pg_test_cluster.h"

#include <gtest/gtest.h>

using backend::VerificationCodes;
using Purpose = VerificationCodes::Purpose;
using Result = VerificationCodes::CheckResult;

// Kept in the server's memory, or in the deployment's tables as shared servers keep them.
enum class Kept { InMemory, Shared };

class VerificationCodesTest : public ::testing::TestWithParam<Kept> {
protected:
    void SetUp() override {
        if (GetParam() != Kept::Shared) return;
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        // Done before any code is issued, on a fresh schema, so rows of another test cannot
        // interfere.
        codes.share(std::make_shared<platform::ServerStateDb>(testpg::freshSchema()));
    }
    // Must stay declared before codes, which is built from it: members are initialised in the
    // order of declaration.
    platform::FakeClock clock;
    VerificationCodes codes{clock};
};

INSTANTIATE_TEST_SUITE_P(Where, VerificationCodesTest, ::testing::Values(Kept::InMemory, Kept::Shared),
                         [](const ::testing::TestParamInfo<Kept>& i) { return i.param == Kept::Shared ? "Shared" : "InMemory"; });

TEST_P(VerificationCodesTest, RightCodeGivesOneTimeTokenBoundToNumberAndPurpose) {
    const QString code = codes.issue("+224 620 00 00 01", Purpose::ResetPassword);
    ASSERT_EQ(code.size(), VerificationCodes::kCodeDigits);
    QString token;
    // The number was issued with a plus and spaces and is checked without them, so both spellings
    // must lead to the same code.
    EXPECT_EQ(codes.check("224620000001", code, &token), Result::Ok);
    EXPECT_FALSE(token.isEmpty());
    EXPECT_FALSE(codes.consumeToken(token, "+224620000001", Purpose::Register));
    // A failed use spends the token too, so it cannot be probed.
    EXPECT_FALSE(codes.consumeToken(token, "+224620000001", Purpose::ResetPassword));

    const QString again = codes.issue("+224620000001", Purpose::ResetPassword);
    ASSERT_EQ(codes.check("+224620000001", again, &token), Result::Ok);
    EXPECT_FALSE(codes.consumeToken(token, "+224620000002", Purpose::ResetPassword));
    ASSERT_EQ(codes.check("+224620000001", again, &token), Result::NoCode);  // a code is used once
}

TEST_P(VerificationCodesTest, TokenIsSpentByFirstUse) {
    const QString code = codes.issue("+224620000001", Purpose::Register);
    QString token;
    ASSERT_EQ(codes.check("+224620000001", code, &token), Result::Ok);
    EXPECT_TRUE(codes.consumeToken(token, "+224620000001", Purpose::Register));
    EXPECT_FALSE(codes.consumeToken(token, "+224620000001", Purpose::Register));
}

TEST_P(VerificationCodesTest, CodesAndTokensExpire) {
    QString code = codes.issue("+224620000001", Purpose::Register);
    // Moves by exactly the lifetime, so a code is already expired at the limit itself. The cast
    // comes before the product to keep it in 64 bits.
    clock.advance(qint64(VerificationCodes::kCodeLifetimeSecs) * 1000);
    EXPECT_EQ(codes.check("+224620000001", code, nullptr), Result::Expired);

    code = codes.issue("+224620000001", Purpose::Register);
    QString token;
    ASSERT_EQ(codes.check("+224620000001", code, &token), Result::Ok);
    clock.advance(qint64(VerificationCodes::kTokenLifetimeSecs) * 1000);
    EXPECT_FALSE(codes.consumeToken(token, "+224620000001", Purpose::Register));
}

TEST_P(VerificationCodesTest, AttemptsAreLimited) {
    const QString code = codes.issue("+224620000001", Purpose::Register);
    // Chosen to differ from the issued code, even if that happens to be all zeros.
    const QString wrong = code == "000000" ? "111111" : "000000";
    for (int i = 0; i < VerificationCodes::kMaxAttempts; ++i)
        EXPECT_EQ(codes.check("+224620000001", wrong, nullptr), Result::Wrong);
    // Even the right code is refused once the attempts are used up.
    EXPECT_EQ(codes.check("+224620000001", code, nullptr), Result::NoCode);
}
