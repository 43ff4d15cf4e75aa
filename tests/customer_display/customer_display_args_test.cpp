/*
 * Runs argument lists through one table and compares two readings of each: whether it asks for the
 * customer display, and which screen id it carries.
 */
#include "customer_display/customer_display_window.h"

#include <gtest/gtest.h>

using namespace customer_display_window;

TEST(CustomerDisplayArgs, RoutingTable) {
    struct Case {
        QStringList args;
        bool display;
        std::optional<QString> id;
    };
    // The two answers are independent: --display=B alone gives the id B yet asks for no display.
    // In the multi_window form the third argument must be customer-display, alone or followed by |
    // and an id. An empty id, after = or after |, counts as none.
    const std::vector<Case> cases = {
        {{}, false, std::nullopt},
        {{"--customer-display"}, true, std::nullopt},
        {{"--customer-display", "--display=2"}, true, QString("2")},
        {{"--customer-display", "--display="}, true, std::nullopt},
        {{"multi_window", "7", "customer-display"}, true, std::nullopt},
        {{"multi_window", "7", "customer-display|HDMI-1"}, true, QString("HDMI-1")},
        {{"multi_window", "7", "customer-display|"}, true, std::nullopt},
        {{"multi_window", "customer-display"}, false, std::nullopt},
        {{"multi_window", "7", "kitchen"}, false, std::nullopt},
        {{"multi_window", "7", "customer-display|B"}, true, QString("B")},
        {{"multi_window", "7", "customer-displayX"}, false, std::nullopt},
        {{"multi_window", "7", "customer-display-B"}, false, std::nullopt},
        {{"--display=B"}, false, QString("B")},
        {{"other", "7", "customer-display"}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isCustomerDisplayEngine(c.args), c.display) << c.args.join(' ').toStdString();
        EXPECT_EQ(customerDisplayIdFromEngineArgs(c.args), c.id) << c.args.join(' ').toStdString();
    }
}
