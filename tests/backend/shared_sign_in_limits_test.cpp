// How much guessing the shared server's accounts take: per account, then per address.
#include "backend_fixture.h"

using docdb::Map;

class SharedSignInLimitsTest : public SharedServerTest {
protected:
    static int retryAfter(const ApiReply& r) { return int(r.body.toMap().value("retry_after").toInt()); }
};

// The probe's run: 200 wrong passwords in 56 s, then the right one.
TEST_F(SharedSignInLimitsTest, WrongPasswordsBackOffUntilTheRightOneWaitsToo) {
    makeUser("224620000031@dorvik.test", "secret-1", "E1");
    int tried = 0, refused = 0;
    for (int i = 0; i < 200; ++i) {
        const ApiReply r = signIn("224620000031@dorvik.test", QStringLiteral("guess-%1").arg(i));
        if (r.status == 429) {
            ++refused;
            EXPECT_GE(retryAfter(r), 1);
            EXPECT_EQ(field(r, "error"), QString(platform::AuthCode::TooManyRequests));
        } else {
            ++tried;
            EXPECT_EQ(field(r, "error"), QString(platform::AuthCode::WrongPassword));
        }
        fake.advance(280);
    }
    EXPECT_LE(tried, backend::AccountLimits::kFreeFailures + 7) << "each guess after the free ones waits twice as long";
    EXPECT_EQ(tried + refused, 200);

    const ApiReply waiting = signIn("224620000031@dorvik.test", "secret-1");
    ASSERT_EQ(waiting.status, 429) << "the right password right after the guesses";
    fake.advance(qint64(retryAfter(waiting)) * 1000);
    EXPECT_EQ(signIn("224620000031@dorvik.test", "secret-1").status, 200);
    // Given, the right password clears the count: the holder's next typo costs no wait.
    EXPECT_EQ(signIn("224620000031@dorvik.test", "typo").status, 400);
    EXPECT_EQ(signIn("224620000031@dorvik.test", "secret-1").status, 200);
}

// One address guessing a few passwords of many accounts, or making accounts by the hundred.
TEST_F(SharedSignInLimitsTest, OneAddressHasABudgetOfWrongPasswordsAndOfSignUps) {
    const backend::AccountLimits::Budget budget;
    int wrong = 0;
    for (int i = 0; i < budget.failuresPerAddress + 10; ++i) {
        const ApiReply r = signIn(QStringLiteral("2246200%1@dorvik.test").arg(1000 + i), "guess-1");
        if (r.status == 429) break;
        EXPECT_EQ(field(r, "error"), QString(platform::AuthCode::UserNotFound));
        ++wrong;
    }
    EXPECT_EQ(wrong, budget.failuresPerAddress);
    makeUser("224620000032@dorvik.test", "secret-1", "E1");
    EXPECT_EQ(signIn("224620000032@dorvik.test", "secret-1").status, 429) << "this address is spent for the hour";
    fake.advance(qint64(backend::AccountLimits::kWindowSecs) * 1000);
    EXPECT_EQ(signIn("224620000032@dorvik.test", "secret-1").status, 200);

    int made = 0;
    for (int i = 0; i < 100; ++i) {
        const ApiReply r = post("auth/sign-up", Map{{"email", QStringLiteral("shop%1@elsewhere.test").arg(i)}, {"password", "secret-1"}});
        made += r.status == 200;
        EXPECT_TRUE(r.status == 200 || r.status == 429) << r.status;
    }
    EXPECT_EQ(made, budget.signUpsPerAddress);
}
