#include "dashboard/ui/dashbord_page.h"

#include "../dashboard_fixture.h"
#include "dashboard/ui/dashbord_top_card.h"
#include "dashboard/ui/day_chart.h"
#include "dashboard/ui/month_chart.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "shell/shell_routes.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "shell/ui/module_page_frame.h"
#include "support/render_check.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace dashboard_fixture;

namespace {

class DashbordPageTest : public DashboardTest {
protected:
    void SetUp() override {
        DashboardTest::SetUp();
        testui::installTheme();
    }
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }
    static void settle(int rounds = 40) {
        for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    std::unique_ptr<DashbordPage> page(QSize size) {
        auto p = std::make_unique<DashbordPage>(nav, sources());
        p->resize(size);
        p->show();
        spin([&] { return p->state().year().has_value() && !p->state().loadingSummary(); });
        settle();
        return p;
    }
    // A shop with a few days of orders and today's expense.
    Boutique busyShop() {
        const Boutique b = shop("B1");
        keepShops({b, shop("B2")});
        const QDateTime now = world.clock.now();
        for (int d = -60; d <= 0; d += 2)
            for (int i = 0; i <= (d + 60) % 5; ++i)
                order(QStringLiteral("o%1_%2").arg(d + 100).arg(i), b, now.addDays(d), {{"montant_payer", 125000}});
        movement("rent", b, 45000, true);
        return b;
    }
};

}  // namespace

TEST_F(DashbordPageTest, LayoutFollowsTheWindowWidth) {
    busyShop();
    struct Case {
        QSize size;
        bool sidebar, menu, bar, month;
    };
    const std::vector<Case> cases{{{1280, 800}, true, false, true, true},
                                  {{800, 900}, false, true, true, true},
                                  {{700, 900}, false, true, false, true},
                                  {{390, 844}, false, true, false, false}};
    for (const Case& c : cases) {
        auto p = page(c.size);
        ModulePageFrame* f = p->frame();
        EXPECT_EQ(f->sidebar() != nullptr, c.sidebar) << c.size.width();
        EXPECT_EQ(f->drawerButton()->isVisible(), c.menu) << c.size.width();
        EXPECT_EQ(f->bottomBar()->isVisible(), c.bar) << c.size.width();
        EXPECT_EQ(p->monthCard()->isVisible(), c.month) << c.size.width();
        if (c.size.width() < 600)
            EXPECT_GT(p->dayChart()->mapTo(p.get(), QPoint()).y(), p->salesPanel()->mapTo(p.get(), QPoint()).y() + 250)
                << "the panels are stacked";
    }
}

TEST_F(DashbordPageTest, ShowsTheDaysMoneyAndTheCounts) {
    const Boutique b = busyShop();
    auto p = page(renders::desktop);
    const DashbordTopCard* card = p->topCard();
    const qint64 today = (60 % 5) + 1;
    EXPECT_EQ(card->salesText(), Money::moneyFormat(Value(125000 * today), "GNF"));
    spin([&] { return card->expensesText() != "0"; });
    EXPECT_EQ(card->expensesText(), Money::moneyFormat(Value(45000), "GNF"));
    EXPECT_EQ(p->dayChart()->values().size(), 7);
    EXPECT_EQ(p->monthChart()->points().size(), 12);
    // The dark sales panel and the week's cyan bars, as the design draws them.
    const QImage box = p->findChild<QWidget*>("salesBox")->grab().toImage();
    EXPECT_EQ(box.pixelColor(box.width() / 2, box.height() / 2), QColor(0x1B, 0x27, 0x28));
    QTest::qWait(DayChart::animationMs + 150);
    settle();
    const QImage bars = p->dayChart()->grab().toImage();
    int cyan = 0;
    for (int y = 0; y < bars.height(); ++y)
        for (int x = 0; x < bars.width(); ++x) cyan += bars.pixelColor(x, y) == QColor(0x10, 0xD9, 0xF1);
    EXPECT_GT(cyan, 100);
    auto* link = p->findChild<QPushButton*>("viewExpenses");
    ASSERT_TRUE(link);
    link->click();
    ASSERT_FALSE(nav.pushes.empty());
    EXPECT_EQ(nav.pushes.back().first, ModuleRoutes::depenses);
    EXPECT_EQ(nav.pushes.back().second.value(ModuleArgs::withDrawer), Value(false));
}

TEST_F(DashbordPageTest, WithoutAShopTheSalesPanelInvitesToCreateOne) {
    auto p = page(renders::desktop);
    auto* invite = p->findChild<QWidget*>("createShopInvitation");
    ASSERT_TRUE(invite);
    EXPECT_TRUE(invite->isVisible());
    EXPECT_FALSE(p->dayChart()->isVisible());
    p->findChild<QPushButton*>("createShopButton")->click();
    ASSERT_FALSE(nav.pushes.empty());
    EXPECT_EQ(nav.pushes.back().first, ModuleRoutes::boutiques);
}

TEST_F(DashbordPageTest, RendersInBothLanguagesAtEachWidth) {
    busyShop();
    const QString dir = renders::renderDir("dashboard");
    for (const QString& locale : {QStringLiteral("fr_FR"), QStringLiteral("en_US")}) {
        AppTranslations::setLocale(locale);
        const QString tag = locale.left(2);
        struct Shot {
            QSize size;
            const char* name;
            QStringList sections;
        };
        const std::vector<Shot> shots{{renders::desktop, "desktop", {"salesPanel", "weekPanel", "monthCard", "dayChart", "monthChart"}},
                                      {{800, 1000}, "tablet", {"salesPanel", "weekPanel", "monthCard"}},
                                      {renders::phone, "phone", {"salesPanel", "dayChart"}}};
        for (const Shot& s : shots) {
            auto p = page(s.size);
            spin([&] { return p->topCard()->expensesText() != "0"; });
            // The charts' animations run on the real clock.
            QTest::qWait(DayChart::animationMs + 150);
            settle();
            const QString title = AppTranslations::tr("dashboard_title").toUpper();
            EXPECT_EQ(renders::findingsIn(p.get(), {{AppTranslations::tr("total_sales"), AppTranslations::tr("view_sales")},
                                                    s.sections, {}}),
                      "")
                << s.name << " " << tag.toStdString();
            EXPECT_TRUE(p->grab().save(dir + "/dashboard_" + s.name + "_" + tag + ".png"));
            if (s.size == renders::desktop) {
                EXPECT_TRUE(p->dayChart()->grab().save(dir + "/day_chart_" + tag + ".png"));
                EXPECT_TRUE(p->monthChart()->grab().save(dir + "/month_chart_" + tag + ".png"));
            }
            EXPECT_TRUE(p->findChild<QWidget*>("dashboardTitle")) << title.toStdString();
        }
    }
}
