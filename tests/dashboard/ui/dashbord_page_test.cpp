/*
 * Shows the whole dashboard page over the fixture's stored data and checks what a person would see
 * and tap. page() builds it at a given size and returns once the summary and charts are loaded;
 * tests then find widgets by accessor or object name, click them and read the routes recorded in
 * nav, or grab pixels. Expense figures and chart animations finish later than page(), so tests
 * that depend on them wait again. The locale is shared by the whole process and is put back after
 * each test.
 */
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
#include "support/todays_menus.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace dashboard_fixture;

namespace {

class DashbordPageTest : public DashboardTest {
protected:
    // Pages are given this object at construction and are locals of the tests, so as a member it
    // outlives them.
    ToastCenter toasts{world.clock};
    void SetUp() override {
        DashboardTest::SetUp();
        installTodaysMenus();  // the bottom bar's tabs, as the application's faces give them
        testui::installTheme();
    }
    // setLocale is static, so without this the language left by the rendering test would carry
    // over into the next one.
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }
    // The default argument is evaluated where settle() is called, so the location passed on is the
    // caller's and not this line.
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // Waits for the year's figures and the end of the summary's loading, but not for the expense
    // total or the charts' animations. A test that reads those must wait for them itself.
    std::unique_ptr<DashbordPage> page(QSize size) {
        auto p = std::make_unique<DashbordPage>(nav, sources(), toasts);
        p->resize(size);
        p->show();
        spin([&] { return (p->state().year().has_value() || !p->state().boutique()) && !p->state().loadingSummary(); });  // without a shop nothing loads
        settle();
        return p;
    }
    // What the refresh button lies over, as the body is scrolled now: a chart, or a text or a
    // button a person reads or taps.
    static std::string coveredByRefresh(DashbordPage& p) {
        // geometry() is relative to the button's parent while the widgets below are mapped to the
        // page, so the two compare only as long as the button is a direct child of the page.
        const QRect fab = p.refreshButton()->geometry();
        auto* scroll = p.findChild<QScrollArea*>("dashboardScroll");
        const QRect view(scroll->viewport()->mapTo(&p, QPoint()), scroll->viewport()->size());
        QStringList out;
        for (QWidget* w : scroll->widget()->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<QLabel*>(w);
            // Panels and other containers are left out, as the button may lie over their bare
            // background; only charts, buttons and labels with text count.
            const bool shows = qobject_cast<QChartView*>(w) || qobject_cast<QAbstractButton*>(w) || (label && !label->text().isEmpty());
            if (!shows || !w->isVisibleTo(&p)) continue;
            // Cut to the visible part of the scroll area. With a view from y 100 to 699, a label
            // at 690 that is 30 high counts for its first 10 pixels, and one scrolled out entirely
            // becomes empty and meets nothing.
            const QRect at = QRect(w->mapTo(&p, QPoint()), w->size()) & view;
            if (at.intersects(fab)) out << QString::fromLatin1(w->metaObject()->className()) + "#" + w->objectName() + " " + (label ? label->text() : QString());
        }
        return out.join(QStringLiteral("; ")).toStdString();
    }
    // The chart's axis labels that the chart cut for want of room.
    static std::string cutAxisLabels(QChartView* chart) {
        // A label is taken as cut when it holds three dots or the single ellipsis character. An
        // empty result means that none was cut.
        QStringList out;
        for (QGraphicsItem* item : chart->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible()) {
                const QString t = text->toPlainText();
                if (t.contains(QStringLiteral("...")) || t.contains(QChar(0x2026))) out << t;
            }
        return out.join(QStringLiteral("; ")).toStdString();
    }
    // A shop with a few days of orders and today's expense.
    Boutique busyShop() {
        const Boutique b = shop("B1");
        // No favourite is given, so B1, the first stored, is the shop in use.
        keepShops({b, shop("B2")});
        const QDateTime now = world.clock.now();
        // Every second day from 60 days ago to today gets (d + 60) % 5 + 1 orders: 1, 3, 5, 2, 4,
        // then again from 1. Today, d = 0, gets one order of 125000. Adding 100 to d keeps the ids
        // free of a minus sign.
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
        // The sidebar is not created at all when absent, hence the null check; the menu button,
        // bottom bar and month card exist at every width and are only hidden.
        EXPECT_EQ(f->sidebar() != nullptr, c.sidebar) << c.size.width();
        EXPECT_EQ(f->drawerButton()->isVisible(), c.menu) << c.size.width();
        EXPECT_EQ(f->bottomBar()->isVisible(), c.bar) << c.size.width();
        EXPECT_EQ(p->monthCard()->isVisible(), c.month) << c.size.width();
        // Only the 390 case gets here. The chart must start more than 250 pixels below the top of
        // the sales panel, which shows it is under the panel and not beside it.
        if (c.size.width() < 600)
            EXPECT_GT(p->dayChart()->mapTo(p.get(), QPoint()).y(), p->salesPanel()->mapTo(p.get(), QPoint()).y() + 250)
                << "the panels are stacked";
    }
}

TEST_F(DashbordPageTest, ShowsTheDaysMoneyAndTheCounts) {
    const Boutique b = busyShop();
    auto p = page(renders::desktop);
    const DashbordTopCard* card = p->topCard();
    // Repeats busyShop's count for d = 0: 60 % 5 is 0, so one order and sales of 125000. Both must
    // change together.
    const qint64 today = (60 % 5) + 1;
    EXPECT_EQ(card->salesText(), Money::moneyFormat(Value(125000 * today), "GNF"));
    // The expense total comes from a live listener and may arrive after page() returns; until then
    // the card shows 0.
    spin([&] { return card->expensesText() != "0"; });
    EXPECT_EQ(card->expensesText(), Money::moneyFormat(Value(45000), "GNF"));
    EXPECT_EQ(p->dayChart()->values().size(), 7);
    EXPECT_EQ(p->monthChart()->points().size(), 12);
    // The dark sales panel and the week's cyan bars, as the design draws them.
    const QImage box = p->findChild<QWidget*>("salesBox")->grab().toImage();
    // One pixel at the exact centre is compared, so the check needs bare background there: text
    // drawn over that point would fail it.
    EXPECT_EQ(box.pixelColor(box.width() / 2, box.height() / 2), QColor(0x1B, 0x27, 0x28));
    // The bars grow in real time, which world.clock does not move, so a grab taken sooner could
    // catch them short.
    QTest::qWait(DayChart::animationMs + 150);
    settle();
    const QImage bars = p->dayChart()->grab().toImage();
    int cyan = 0;
    // Only exact matches of the colour are counted, so the blended pixels at a bar's edges add
    // nothing.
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
    // With no shop stored, page() does not wait for the year's figures, which would never come.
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
        // Set before the page is built, so that its texts are made in this language.
        AppTranslations::setLocale(locale);
        // Keeps the language part, so fr_FR gives a file such as dashboard_desktop_fr.png and the
        // two languages do not overwrite each other.
        const QString tag = locale.left(2);
        struct Shot {
            QSize size;
            const char* name;
            QStringList sections;
        };
        // The phone's list has no month card because the page hides it at that width.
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
            // The findings come back as text and an empty one means none, so a failure prints what
            // was found.
            EXPECT_EQ(renders::findingsIn(p.get(), {{AppTranslations::tr("total_sales"), AppTranslations::tr("view_sales")},
                                                    s.sections, {}}),
                      "")
                << s.name << " " << tag.toStdString();
            EXPECT_TRUE(p->grab().save(dir + "/dashboard_" + s.name + "_" + tag + ".png"));
            EXPECT_EQ(coveredByRefresh(*p), "") << s.name << " " << tag.toStdString();
            // Neither the refresh button's room nor a short card cuts the charts' labels.
            for (QChartView* chart : {static_cast<QChartView*>(p->dayChart()), static_cast<QChartView*>(p->monthChart())})
                if (chart->isVisibleTo(p.get())) EXPECT_EQ(cutAxisLabels(chart), "") << s.name << " " << tag.toStdString();
            QScrollBar* scroll = p->findChild<QScrollArea*>("dashboardScroll")->verticalScrollBar();
            // The button stays put while the body moves under it, so both ends of the scroll are
            // checked. Where everything fits, the maximum is 0 and the second check repeats the
            // first.
            scroll->setValue(scroll->maximum());
            settle();
            EXPECT_EQ(coveredByRefresh(*p), "") << s.name << " scrolled to its end " << tag.toStdString();
            if (s.size == renders::desktop) {
                EXPECT_TRUE(p->dayChart()->grab().save(dir + "/day_chart_" + tag + ".png"));
                EXPECT_TRUE(p->monthChart()->grab().save(dir + "/month_chart_" + tag + ".png"));
            }
            EXPECT_TRUE(p->findChild<QWidget*>("dashboardTitle")) << title.toStdString();
        }
    }
}

// Each default role sees the figures its rights allow, and no title of a figure it may not see.
TEST_F(DashbordPageTest, EachDefaultRoleSeesOnlyTheFiguresItsRightsAllow) {
    busyShop();
    struct Case {
        const char* who;
        std::optional<QString> role;  // none: the owner, who has no personal code
        bool sales, expenses;
    };
    const std::vector<Case> cases{{"owner", std::nullopt, true, true},         {"Administrateur", "Administrateur", true, true},
                                  {"Manager", "Manager", true, true},          {"Caissier", "Caissier", true, true},
                                  {"Commerciale", "Commerciale", true, false}, {"Collaborateur", "Collaborateur", true, false},
                                  {"Serveur", "Serveur", true, false},         {"Cuisinier", "Cuisinier", false, false}};
    // findChildren returns hidden labels too, so a matching text counts only if it is visible
    // within the page.
    const auto shows = [](QWidget* root, const QString& text) {
        for (const QLabel* l : root->findChildren<QLabel*>())
            if (l->text() == text && l->isVisibleTo(root)) return true;
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // The user is set before the page is built, so each page starts with that role's rights.
        session.setUser(makeUser("U2", "Fatoumata", c.role));
        auto p = page(renders::desktop);
        // Without the sales right the panel still exists but is hidden, whereas the expense
        // widgets below are not created at all, so those are checked for null.
        EXPECT_EQ(p->salesPanel()->isVisibleTo(p.get()), c.sales);
        // The title needs both rights, as it goes with the sales panel. No case here has expenses
        // without sales.
        EXPECT_EQ(shows(p.get(), AppTranslations::tr("total_expense")), c.sales && c.expenses);
        EXPECT_EQ(p->findChild<QWidget*>("expenseFigure") != nullptr, c.expenses);
        EXPECT_EQ(p->findChild<QWidget*>("viewExpenses") != nullptr, c.expenses);
    }
}
