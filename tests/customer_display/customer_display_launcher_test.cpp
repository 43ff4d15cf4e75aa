#include "customer_display/ui/customer_display_launcher.h"

#include <QTemporaryDir>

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

std::optional<CustomerDisplayOpenResult> launchWith(CustomerDisplayWindowLauncher& l, const QString& shopId) {
    Boutique b;
    b.id = shopId;
    auto task = l.openOnLaunch(b);
    return QCoro::waitFor(task);
}

TEST(CustomerDisplayLauncher, AtLaunchOpensOnceAndOnlyWhenAskedWithAnExtraScreen) {
    using R = CustomerDisplayOpenResult;
    struct Case {
        QStringList screens;
        bool wanted;
        std::optional<R> first;
    };
    const std::vector<Case> cases{{{"HDMI-1", "DP-2"}, true, R::opened},
                                  {{"HDMI-1", "DP-2"}, false, std::nullopt},
                                  {{"HDMI-1"}, true, std::nullopt}};
    for (const Case& c : cases) {
        Fake f;
        f.screens = c.screens;
        auto seams = f.seams();
        seams.launchOnStartup = [&c] { return c.wanted; };
        CustomerDisplayWindowLauncher l(nullptr, seams);
        EXPECT_EQ(launchWith(l, "B1"), c.first) << c.screens.size() << c.wanted;
        f.window.reset();
        EXPECT_EQ(launchWith(l, "B2"), std::nullopt) << "once per run";
        EXPECT_EQ(l.launchShop()->id, "B2") << "a later call remembers its shop";
        EXPECT_EQ(f.windows.size(), c.first ? 1 : 0);
    }
}

TEST(CustomerDisplayLauncher, TheLaunchPreferenceIsTheSharedFilesTrue) {
    QTemporaryDir dir;
    const platform::DorvikSharedStorage storage(dir.path());
    EXPECT_FALSE(CustomerDisplayWindowLauncher::launchOnStartup(storage)) << "no file";
    for (const QString& text : {QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("yes")}) {
        storage.writeSync(CustomerDisplayWindowLauncher::launchOnStartupFile, docdb::Value(text));
        EXPECT_EQ(CustomerDisplayWindowLauncher::launchOnStartup(storage), text == QLatin1String("true")) << text.toStdString();
    }
}

}  // namespace
