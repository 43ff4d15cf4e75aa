// How much guessing the shared server's accounts take: per account and address, per account
// from all addresses, and per address.
#include "backend_fixture.h"
#include "raw_http_client.h"

using docdb::Map;

class SharedSignInLimitsTest : public SharedServerTest {
protected:
    static int retryAfter(const ApiReply& r) { return int(r.body.toMap().value("retry_after").toInt()); }

    // A sign-in from another loopback address: another client as far as the limits know.
    struct Reply {
        int status = 0;
        Map body;
    };
    Reply signInFrom(const QString& from, const QString& email, const QString& password) {
        ::RawHttpClient c(quint16(QUrl(server->apiBaseUrl()).port()), QHostAddress(from));
        const QByteArray body = docdb::json::write(docdb::Value(Map{{"email", email}, {"password", password}}));
        c.send("POST /api/auth/sign-in HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
               "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        Reply r;
        r.status = c.status();
        c.waitClosed();
        const qsizetype at = c.received.indexOf("\r\n\r\n");
        if (at >= 0) r.body = docdb::json::read(c.received.mid(at + 4)).toMap();
        return r;
    }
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

// A stranger's guesses from one address leave the holder free to sign in from another; the
// guessing address itself still waits, the holder's sign-in elsewhere notwithstanding.
TEST_F(SharedSignInLimitsTest, GuessesFromOneAddressBackOffThereOnlyAndTheOwnerSignsInFromAnother) {
    makeUser("224620000033@dorvik.test", "secret-1", "E1");
    const QString stranger = "127.0.0.2", owner = "127.0.0.3";
    for (int i = 0; i <= backend::AccountLimits::kFreeFailures; ++i)
        ASSERT_EQ(signInFrom(stranger, "224620000033@dorvik.test", QStringLiteral("guess-%1").arg(i)).status, 400) << i;
    const Reply waiting = signInFrom(stranger, "224620000033@dorvik.test", "secret-1");
    ASSERT_EQ(waiting.status, 429) << "the guessing address waits, the right password too";

    EXPECT_EQ(signInFrom(owner, "224620000033@dorvik.test", "secret-1").status, 200) << "at once, from an address without failures";
    EXPECT_EQ(signInFrom(stranger, "224620000033@dorvik.test", "secret-1").status, 429) << "the owner's sign-in clears his address only";
    fake.advance(qint64(waiting.body.value("retry_after").toInt()) * 1000);
    EXPECT_EQ(signInFrom(stranger, "224620000033@dorvik.test", "secret-1").status, 200);
}

// Guesses spread a few per address, none of them backing off: past the account's ceiling
// every address waits, the right password included, for that account only and for the window.
TEST_F(SharedSignInLimitsTest, TheAccountsCeilingThrottlesGuessesSpreadOverManyAddresses) {
    const backend::AccountLimits::Budget budget;
    ASSERT_EQ(budget.failuresPerAccount % backend::AccountLimits::kFreeFailures, 0);
    makeUser("224620000034@dorvik.test", "secret-1", "E1");
    makeUser("224620000035@dorvik.test", "secret-2", "E1");
    const qint64 firstGuess = fake.nowMs();
    int wrong = 0, address = 0;
    const auto nextAddress = [&address] { ++address; return QStringLiteral("127.0.%1.%2").arg(1 + address / 250).arg(1 + address % 250); };
    while (wrong < budget.failuresPerAccount) {
        const QString from = nextAddress();
        for (int i = 0; i < backend::AccountLimits::kFreeFailures; ++i, ++wrong)
            ASSERT_EQ(signInFrom(from, "224620000034@dorvik.test", QStringLiteral("guess-%1").arg(wrong)).status, 400) << wrong;
        fake.advance(1000);
    }
    const Reply throttled = signInFrom(nextAddress(), "224620000034@dorvik.test", "secret-1");
    EXPECT_EQ(throttled.status, 429) << "a fresh address, the right password, past the ceiling";
    EXPECT_EQ(throttled.body.value("error").toString(), QString(platform::AuthCode::TooManyRequests));
    const int wait = throttled.body.value("retry_after").toInt();
    EXPECT_EQ(wait, (firstGuess + qint64(backend::AccountLimits::kWindowSecs) * 1000 - fake.nowMs()) / 1000)
        << "until the first guess leaves the window";
    EXPECT_EQ(signInFrom(nextAddress(), "224620000035@dorvik.test", "secret-2").status, 200) << "another account";

    fake.advance(qint64(wait) * 1000);
    EXPECT_EQ(signInFrom(nextAddress(), "224620000034@dorvik.test", "secret-1").status, 200);
}
