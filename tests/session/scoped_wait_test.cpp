/*
 * Records the calls made on an ApiFeedback while ScopedWait and ScopedFlag leave scope, after an
 * early close and through an exception.
 */
#include "foundation/scoped_flag.h"
#include "session/api_service.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {
struct Calls : ApiFeedback {
    QStringList log;
    void showWait() override { log << "wait"; }
    void closeWait() override { log << "close"; }
    void showError(const QString&, const QString&) override { log << "error"; }
};
}  // namespace

// The wait dialog closes once on every way out, early close and thrown failure included.
TEST(ScopedWait, ClosesOnceWhateverTheWayOut) {
    Calls early;
    {
        ScopedWait wait(early);
        wait.close();
        // Logged before the scope ends, so a second close from the destructor would show up after
        // it.
        early.showError({}, {});
    }
    EXPECT_EQ(early.log, QStringList({"wait", "close", "error"}));

    Calls thrown;
    bool busy = false;
    try {
        // Declared before the wait, so unwinding destroys the wait first and then resets the flag.
        ScopedFlag flag(busy);
        ScopedWait wait(thrown);
        EXPECT_TRUE(busy);
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(busy);
    EXPECT_EQ(thrown.log, QStringList({"wait", "close"}));
}
