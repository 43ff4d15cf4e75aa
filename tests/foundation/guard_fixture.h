#pragma once

#include "clock/clock.h"
#include "foundation/write_guard_service.h"
#include "platform/reachability.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

// A fake clock, a fake reachability service and a fresh guard on that clock for each test.
class GuardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        reach = std::make_shared<platform::FakeReachability>();
    }
    void TearDown() override {
        reach->release();
    }
    WriteGuardService& guard() { return guard_; }

    // Starts the guard with the given first answer; offline is confirmed 3 s later.
    void startGuard(WriteConnectivityState target) {
        reach->setReachable(target == WriteConnectivityState::online);
        await(guard().init(reach));
        if (target == WriteConnectivityState::offline) clock.advance(WriteGuardService::kConfirmDelayMs);
        ASSERT_EQ(guard().state(), target);
    }

    platform::FakeClock clock;
    std::shared_ptr<platform::FakeReachability> reach;

private:
    WriteGuardService guard_{clock};
};
