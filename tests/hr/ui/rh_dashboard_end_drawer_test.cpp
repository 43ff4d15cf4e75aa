// A module dashboard's end drawer: its entries and their count pills (99, "99+", none), the
// refusal when there are none, the close row, and a tap that closes before it runs the entry.
#include "foundation/app_translations.h"
#include "support/render_check.h"
#include "support/wait_until.h"
#include "hr/ui/rh_dashboard_end_drawer.h"
#include "ui/theme.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Holds what the three tests share: the theme, five entries covering the count cases, and helpers
// that read the pills and check a rendered picture.
class RhDashboardEndDrawerTest : public ::testing::Test {
protected:
    void SetUp() override { testui::installTheme(); }
    // The locale is shared by the whole process and the first test ends in English, so it goes
    // back to the fallback for whatever runs next.
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }

    // One entry per count case: no count, 99, 100, 0 and 1. The closures keep the caller's log by
    // pointer, so that list must still exist when a tile is tapped. A tap appends its plain key,
    // whatever the locale.
    std::vector<RhModuleMenuItem> items(QStringList* log) {
        const auto tap = [log](const char* what) { return [log, what] { log->append(QString::fromLatin1(what)); }; };
        return {
            {AppTranslations::tr("employees"), AppTranslations::tr("rh_mod_employees_sub"), "people", Theme::brand, tap("employees"), std::nullopt},
            {AppTranslations::tr("leaves"), AppTranslations::tr("rh_mod_leaves_sub"), "beach_access", QColor(0x00, 0x96, 0x88), tap("leaves"), 99},
            {AppTranslations::tr("absences"), AppTranslations::tr("rh_mod_absences_sub"), "event_busy", Theme::orange, tap("absences"), 100},
            {AppTranslations::tr("contracts"), AppTranslations::tr("rh_mod_contracts_sub"), "description", QColor(0x60, 0x7D, 0x8B), tap("contracts"), 0},
            {AppTranslations::tr("payslips"), AppTranslations::tr("rh_mod_payslips_sub"), "receipt_long", QColor(0x67, 0x3A, 0xB7), tap("payslips"), 1},
        };
    }
    // An entry without a pill adds nothing here, so the result is shorter than the entry list and
    // its positions don't match the tiles'.
    static QStringList badges(QWidget* drawer) {
        QStringList out;
        for (auto* b : drawer->findChildren<QLabel*>("rhMenuBadge")) out << b->text();
        return out;
    }
    // The findings are compared as text with an empty string, so a failure prints what the check
    // found, followed by the picture's name.
    static void shot(QWidget& host, const QString& name, const renders::Expect& expect) {
        settlePosted();
        host.repaint();
        EXPECT_TRUE(host.grab().save(renders::renderDir("hr") + "/" + name + ".png"));
        EXPECT_EQ(renders::findingsIn(&host, expect), "") << name.toStdString();
    }
};
}  // namespace

TEST_F(RhDashboardEndDrawerTest, EntriesShowTheirCountsUpTo99ThenPlusAndNoneForZero) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            QWidget host;
            host.resize(size);
            QStringList log;
            RhDashboardEndDrawer* drawer = RhDashboardEndDrawer::openOver(&host, "Boutique Kaloum", items(&log));
            host.show();
            ASSERT_TRUE(drawer);
            EXPECT_EQ(drawer->width(), RhDashboardEndDrawer::drawerWidth);
            // QRect::right() is left + width - 1, so a drawer flush with the host's edge ends at
            // host.width() - 1.
            EXPECT_EQ(drawer->geometry().right(), host.width() - 1) << "at the end edge";
            // Five entries give three pills: the missing count and the 0 have none.
            EXPECT_EQ(badges(drawer), (QStringList{"99", "99+", "1"}));
            shot(host, QStringLiteral("rh_end_drawer_%1_%2").arg(locale).arg(size.width()),
                 {{AppTranslations::tr("hr_modules"), "Boutique Kaloum", AppTranslations::tr("employees"), AppTranslations::tr("payslips"),
                   AppTranslations::tr("close"), "99+"},
                  {"rhDrawerHeader", "rhMenuBadge", "rhDrawerClose"},
                  {}});
        }
    }
    EXPECT_EQ(RhModuleMenuItem::badgeText(99), "99");
    EXPECT_EQ(RhModuleMenuItem::badgeText(100), "99+");
    EXPECT_EQ(RhModuleMenuItem::badgeText(250), "99+");
}

TEST_F(RhDashboardEndDrawerTest, WithoutEntriesItSaysPermissionDeniedUnderItsOwnTitle) {
    QWidget host;
    host.resize(renders::phone);
    // The empty list brings the refusal, and the fourth argument takes the place of the hr_modules
    // title seen in the first test.
    RhDashboardEndDrawer* drawer = RhDashboardEndDrawer::openOver(&host, "Résidence Kipé", {}, QStringLiteral("Immobilier"));
    host.show();
    ASSERT_TRUE(drawer);
    // The scrolling list isn't built at all, rather than built and left empty.
    EXPECT_FALSE(drawer->findChild<QWidget*>("rhDrawerScroll"));
    shot(host, "rh_end_drawer_empty_fr_FR_390", {{"Immobilier", "Résidence Kipé", AppTranslations::tr("permission_denied")}, {"rhDrawerEmpty"}, {}});
}

TEST_F(RhDashboardEndDrawerTest, ATapClosesTheDrawerBeforeItsEntryRunsAndTheCloseRowOrTheScrimClose) {
    QWidget host;
    host.resize(renders::desktop);
    host.show();
    QStringList log;
    RhDashboardEndDrawer* drawer = RhDashboardEndDrawer::openOver(&host, "B", items(&log));
    ASSERT_EQ(RhDashboardEndDrawer::openOn(&host), drawer);
    EXPECT_EQ(RhDashboardEndDrawer::openOver(&host, "B", items(&log)), drawer) << "one at a time";
    // The signal and the entries write to the same log, so its order shows which came first.
    QObject::connect(drawer, &RhDashboardEndDrawer::closeRequested, [&] { log << "closed"; });
    // Index 1 is the second entry, leaves.
    auto* tile = drawer->findChildren<QWidget*>("rhMenuTile").at(1);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    EXPECT_EQ(log, (QStringList{"closed", "leaves"}));
    // Checked straight after the click, with no wait: the drawer must already be unregistered from
    // its host by then.
    EXPECT_EQ(RhDashboardEndDrawer::openOn(&host), nullptr);

    drawer = RhDashboardEndDrawer::openOver(&host, "B", items(&log));
    auto* closeRow = drawer->findChild<QWidget*>("rhDrawerClose");
    QTest::mouseClick(closeRow, Qt::LeftButton, {}, closeRow->rect().center());
    EXPECT_EQ(RhDashboardEndDrawer::openOn(&host), nullptr);

    drawer = RhDashboardEndDrawer::openOver(&host, "B", items(&log));
    // The scrim is the drawer's parent. The drawer stands at the right edge, so a point near the
    // top left corner hits the scrim alone.
    QWidget* scrim = drawer->parentWidget();
    QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(RhDashboardEndDrawer::openOn(&host), nullptr);
    // The "closed" hook was connected to the first drawer only, so the two later closings leave
    // the log as it was; an entry run by mistake would lengthen it.
    EXPECT_EQ(log, (QStringList{"closed", "leaves"})) << "closing runs no entry";
}
