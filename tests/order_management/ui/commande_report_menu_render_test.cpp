// The report actions sheet over the order screen, in French and English, on a desktop and a
// phone. The PNGs are kept for a look.
#include "order_management/ui/commande_report_menu.h"

#include "../order_management_fixture.h"
#include "foundation/app_translations.h"
#include "order_management/order_stats_cache.h"
#include "order_management/ui/commande_page.h"
#include "support/render_check.h"
#include "ui/modal_overlay.h"
#include "ui_theme_once.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

class CommandeReportMenuRenderTest : public ::testing::Test {
protected:
    TestWorld world;
    RecordingNavigator nav;

    // Runs before the test body, so the theme is in place and the indexes are declared before the
    // first page is built or the first query is made.
    void SetUp() override {
        testui::installTheme();
        declareApplicationIndexes(*world.local);
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        // The locale is global to the process, so it is put back here; otherwise the test that
        // runs next would start in the last language shown.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        QCoreApplication::processEvents();
    }
    // The world's clock moves only when it is told to. Each round moves it by 50 and then handles
    // the waiting events, so the default 30 rounds move it by 1500 in small steps and not in one
    // jump.
    void settle(int rounds = 30) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(50);
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(CommandeReportMenuRenderTest, TheActionsSheetShowsEveryActionOfTheUser) {
    const Boutique b = shop("S1", "Supermarché & épicerie");
    await(world.db().collection("boutiques").doc(b.id).set(b.toJson()));
    const Utilisateur admin = Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa"}});
    signIn(admin);
    const FixedSessionUserSource session(admin);
    for (const QString locale : {QStringLiteral("fr_FR"), QStringLiteral("en_US")}) {
        // Set before the page is built, so that the page and the expected texts below are both
        // made in this language.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, QSize(390, 844)}) {
            CommandePageSources s{worldTill(world, session), nullptr, std::make_shared<OrderStatsCache>(world.clock), nullptr, {}, {}};
            CommandePage p(s, CommandePageArgs{b}, nav);
            p.resize(size);
            p.show();
            QApplication::setActiveWindow(&p);
            settle();
            CommandeReportMenu::open(p.state(), &p);
            settle();
            // "fr_FR" at a width of 390 gives "fr_390". Each pass has its own tag, so no picture
            // overwrites another.
            const QString tag = locale.left(2) + (size.width() > 600 ? "_1280" : "_390");
            EXPECT_TRUE(p.grab().save(renders::renderDir("order_management") + "/report_actions_" + tag + ".png"));
            renders::Expect e;
            e.objectNames << "reportActionTile";
            // The keys are translated on each pass, so the same list checks French and then
            // English.
            for (const char* key : {"what_to_print", "view_statistics", "sales_statistics", "retour_def_report", "print",
                                    "export_report_pdf", "export_report_pdf_subtitle", "view_stock_history", "print_stock_history",
                                    "export_stock_history_pdf"})
                e.texts << AppTranslations::tr(QString::fromLatin1(key));
            EXPECT_EQ(renders::findingsIn(&p, e), "") << tag.toStdString();
            // The sheet is closed while the page still exists, since p is destroyed at the end of
            // this pass.
            while (ModalOverlay::closeTop()) {}
            settle(5);
        }
    }
}

}  // namespace
