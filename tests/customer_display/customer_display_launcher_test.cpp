#include "customer_display/ui/customer_display_launcher.h"

#include <QCoreApplication>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Fake {
    QStringList screens{"HDMI-1"};
    std::optional<QString> pick;
    int choices = 0;
    bool windowFails = false;
    bool processFails = false;
    QStringList windows, processes;
    std::unique_ptr<QWidget> window;

    CustomerDisplayWindowLauncher::Seams seams() {
        CustomerDisplayWindowLauncher::Seams s;
        s.screens = [this] { return screens; };
        s.primary = [] { return QStringLiteral("HDMI-1"); };
        s.choose = [this](QStringList) -> QCoro::Task<std::optional<QString>> {
            ++choices;
            co_return pick;
        };
        s.openWindow = [this](QString screen) -> QWidget* {
            windows << screen;
            if (windowFails) return nullptr;
            window = std::make_unique<QWidget>();
            return window.get();
        };
        s.startProcess = [this](QString screen) {
            processes << screen;
            return !processFails;
        };
        return s;
    }
};

CustomerDisplayOpenResult openWith(CustomerDisplayWindowLauncher& l) {
    auto task = l.open(Boutique{});
    return QCoro::waitFor(task);
}

TEST(CustomerDisplayLauncher, OpensOnTheOtherScreenOrSaysWhyNot) {
    using R = CustomerDisplayOpenResult;
    Fake f;
    CustomerDisplayWindowLauncher one(nullptr, f.seams());
    EXPECT_FALSE(one.extraScreen());
    EXPECT_EQ(openWith(one), R::cancelled);
    EXPECT_TRUE(f.windows.isEmpty());

    f.screens = {"HDMI-1", "DP-2"};
    CustomerDisplayWindowLauncher two(nullptr, f.seams());
    EXPECT_TRUE(two.extraScreen());
    EXPECT_EQ(openWith(two), R::opened);
    EXPECT_EQ(f.windows, QStringList{"DP-2"});
    EXPECT_EQ(f.choices, 0) << "a single other screen needs no choice";
    EXPECT_EQ(openWith(two), R::alreadyOpen);
    f.window.reset();  // the cashier closed it
    EXPECT_EQ(openWith(two), R::opened);
}

TEST(CustomerDisplayLauncher, SeveralScreensAreChosenAndAFailedWindowFallsBackToAProcess) {
    using R = CustomerDisplayOpenResult;
    Fake f;
    f.screens = {"HDMI-1", "DP-2", "DP-3"};
    CustomerDisplayWindowLauncher l(nullptr, f.seams());
    EXPECT_EQ(openWith(l), R::cancelled) << "choice dismissed";
    EXPECT_TRUE(f.windows.isEmpty());
    f.pick = "DP-3";
    f.windowFails = true;
    EXPECT_EQ(openWith(l), R::opened);
    EXPECT_EQ(f.processes, QStringList{"DP-3"});
    f.processFails = true;
    EXPECT_EQ(openWith(l), R::failed);
}

}  // namespace
