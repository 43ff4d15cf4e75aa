// The returns page on screen: loaded, filtered and empty at desktop and phone widths in both
// languages, the print button and its toast on an empty list, and the route the order screen
// pushes opening it for the period it passes.
#include "stock_control/ui/retour_defectueux_page.h"

#include "../retour_screens_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "shell/shell_routes.h"
#include "stock_control/retour_rapport_model.h"
#include "stock_control/ui/retour_tile_delegate.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/chip.h"
#include "ui/modal_overlay.h"
#include "ui/route_table.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QListView>
#include <QTest>
#include <QToolButton>

using docdb::Map;
using C = CompensationRetourDefectueux;

namespace {

// The fixture's own product names, French as a shop writes them.
QList<renders::Accepted> ownNames() {
    // French product names stay French on the English pass too, so every render check in this file
    // is handed this list as accepted text. The literals are decoded as UTF-8 because one of them
    // carries accents.
    QList<renders::Accepted> out;
    for (const char* name : {"Produit P", "Produit Q", "Produit R", "Batterie externe 20 000 mAh à charge rapide"})
        out << renders::Accepted{QString::fromUtf8(name), "the fixture's own names"};
    return out;
}

// Each test opens a real page over the fixture's store and reads it through the widgets, the state
// or both. The world, its clock and the stored returns come from the base class, so they exist
// before the members below are built and outlive them.
class RetourPageTest : public RetourScreensFixture {
protected:
    // Swallows navigation: the page needs a navigator to be built, but no test here looks at where
    // it leads.
    struct QuietNav : Navigator {
        void push(const QString&, const docdb::Map&) override {}
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override {}
    };

    // One return per compensation, one a day from 5 to 7 March, so each filter leaves exactly one
    // row. The amounts add up to 250000 + 90000 + 18000 = 358000, the total the render test
    // expects.
    void SetUp() override {
        testui::installTheme();
        // Set before a page opens: with no period passed the page picks its own, and that one has
        // to take in 5 to 7 March for the count of 3 to hold.
        world.clock.setNow(QDateTime(QDate(2026, 3, 17), QTime(15, 0)));
        const QDateTime day(QDate(2026, 3, 5), QTime(10, 0));
        storeRapport({"r1", "P", 1, 250000, "echange", day});
        storeRapport({"r2", "Q", 2, 90000, "avoir", day.addDays(1)});
        // The extra map replaces the customer's name with a null value; the tile test relies on
        // this return having no customer.
        storeRapport({"r3", "R", 1, 18000, "remboursement", day.addDays(2), Map{{"client_nom", docdb::Value()}}});
    }
    void TearDown() override {
        // closeTop() returns false once no overlay is left, which ends the loop. An overlay left
        // open would still be there for the next test.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        // The locale is shared by the whole process, so a test that ends in English has to put it
        // back.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // The caller owns the page, which goes away at the end of the test body, before the toasts and
    // the navigator it was given.
    std::unique_ptr<RetourDefectueuxPage> open(QSize size, std::optional<RetourDefectueuxPageState::Period> period = std::nullopt) {
        auto p = std::make_unique<RetourDefectueuxPage>(screenSources(), toasts, shopOf("B1"), period, nav);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        // A gtest ASSERT cannot be used in a function that returns a value, hence waitOrFail.
        // Reading before the load ends would find neither the rows nor the figures.
        waitOrFail([&] { return !p->state().loading(); }, "the period's returns");
        QCoreApplication::processEvents();
        return p;
    }
    // Sends a real click to the middle of the widget, so the widget's own mouse handling is tested
    // and not just the state behind it. A null widget fails here, but the ASSERT leaves only this
    // helper: the test goes on with its next line.
    static void tap(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }
    static QString tr(const QString& key) { return AppTranslations::tr(key); }

    // Runs on the world's clock, so the toasts and the rest of the fixture share one time.
    ToastCenter toasts{world.clock};
    QuietNav nav;
};

}  // namespace

TEST_F(RetourPageTest, RendersLoadedFilteredAndEmptyAtDesktopAndPhoneWidthsInBothLanguages) {
    const QString dir = renders::renderDir("stock_control");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        // Four passes in all, two locales by two sizes, each with a page of its own, so a filter
        // or period set in one pass does not reach the next.
        for (const auto& [size, tag] : {std::pair{renders::desktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
            const std::string at = std::string(tag) + " " + locale.toStdString();
            const auto page = open(size);
            // Tag and language keep the four passes from overwriting each other's pictures: phone
            // with "en_US" ends in "_phone_en.png".
            const QString suffix = QString("_") + tag + "_" + locale.left(2) + ".png";
            // A phone's app bar cuts its title by design; the period and the rest stand whole.
            const QString title = QString(tag) == "phone" ? page->state().periodText() : tr("retour_def_report");
            // findingsIn answers with an empty string when it has nothing to report, so a failure
            // prints the findings themselves. The "3" and the 358000 cover all three returns, as
            // no filter is set yet.
            EXPECT_EQ(renders::findingsIn(page.get(), {.texts = {title, page->state().periodText(), tr("retour_def_report_all"),
                                                                 tr("retour_def_comp_avoir"), tr("retour_def_report_count"), "3",
                                                                 tr("retour_def_report_amount"), Money::moneyFormat(docdb::Value(358000), "GNF"),
                                                                 "Produit R", "Produit Q", "Produit P"},
                                                       .objectNames = {"filterPanel", "retourPageFigures", "retourPageList"}, .accepted = ownNames(), .english = true}),
                      "")
                << at;
            EXPECT_TRUE(page->grab().save(dir + "/retour_page" + suffix));

            // Only r2 is an "avoir", so the count drops from 3 to 1 and the amount shown becomes
            // its 90000. The chips exclude one another: choosing this one has to release the "all"
            // chip.
            tap(page->findChild<QWidget*>("retourFilter_avoir"));
            EXPECT_EQ(page->state().count(), 1) << at;
            EXPECT_TRUE(page->findChild<Chip*>("retourFilter_avoir")->isSelected());
            EXPECT_FALSE(page->findChild<Chip*>("retourFilterAll")->isSelected());
            EXPECT_EQ(renders::findingsIn(page.get(), {.texts = {"Produit Q", Money::moneyFormat(docdb::Value(90000), "GNF")}, .accepted = ownNames(), .english = true}), "") << at;
            EXPECT_TRUE(page->grab().save(dir + "/retour_page_avoir" + suffix));

            // Moves from one filter straight to another without passing by "all". The last one
            // tapped is the one that has to survive the change of period below.
            tap(page->findChild<QWidget*>("retourFilter_remboursement"));
            tap(page->findChild<QWidget*>("retourFilter_echange"));
            // The returns are dated 5, 6 and 7 March, so 10 to 12 March holds none whatever the
            // filter. The call is started without awaiting it, and loading() tells when it is
            // done.
            runInBackground(page->state().setPeriod(QDate(2026, 3, 10), QDate(2026, 3, 12)));
            ASSERT_TRUE(waitUntil([&] { return !page->state().loading(); }, "the empty period"));
            EXPECT_EQ(renders::findingsIn(page.get(), {.texts = {tr("retour_def_report_empty")}, .objectNames = {"retourPageEmpty"}, .accepted = ownNames(), .english = true}), "") << at;
            EXPECT_TRUE(page->findChild<Chip*>("retourFilter_echange")->isSelected()) << "a new period keeps the filter";
            EXPECT_TRUE(page->grab().save(dir + "/retour_page_empty" + suffix));
        }
    }
}

TEST_F(RetourPageTest, ATileShowsTheReturnAndOnlyTheNamesItKnows) {
    const auto page = open(renders::desktop);
    const RetourRapportModel* model = page->state().model();
    ASSERT_EQ(model->rowCount(), 3);
    // r3 is dated 7 March, the latest of the three, so it comes first although it was stored last.
    // The reference points into the model's row, so it is used before anything reloads the list.
    const RetourDefectueux& r3 = *model->at(0);
    EXPECT_EQ(r3.id, "r3") << "newest first";
    // The delegate gives its texts by position, and these indexes follow that order. value()
    // returns an empty string past the end, so a shorter list fails the comparison instead of
    // stopping the run.
    const QStringList texts = page->delegate()->texts(r3);
    EXPECT_EQ(texts.value(2), r3.numero + " · 1234");
    EXPECT_EQ(texts.value(4), tr("retour_def_motif_ecran"));
    EXPECT_EQ(texts.value(5), tr("retour_def_comp_remboursement"));
    // With a null client_nom the names text leaves the customer out, yet it must still end with
    // the operator.
    EXPECT_FALSE(texts.value(6).contains("Mamadou")) << "no customer named";
    EXPECT_TRUE(texts.value(6).endsWith(" · Awa Camara"));
}

TEST_F(RetourPageTest, PrintingAnEmptyListOnlyToastsAndAFullOnePrints) {
    auto printer = std::make_shared<RecordingPrintService>();
    // The print service is global. The recorder goes in before the first print and comes out at
    // the end, and the test keeps its own pointer to read what was printed.
    pdf::setPrintService(printer);
    const auto page = open(renders::desktop);
    EXPECT_TRUE(page->printButton()->isEnabled());
    // Leaves r2 alone in the list: one row is enough for a print, and no toast may come with it.
    tap(page->findChild<QWidget*>("retourFilter_avoir"));
    page->print();
    // print() hands nothing back to wait on, so the recorder is polled until a job arrives.
    ASSERT_TRUE(waitUntil([&] { return !printer->printed.empty(); }, "the printed report"));
    EXPECT_TRUE(toasts.visible().isEmpty());

    runInBackground(page->state().setPeriod(QDate(2026, 3, 10), QDate(2026, 3, 12)));
    ASSERT_TRUE(waitUntil([&] { return !page->state().loading(); }, "the empty period"));
    EXPECT_TRUE(page->printButton()->isEnabled()) << "enabled as soon as the load ends, even empty";
    // The toast is checked right after the call with no wait, so the empty case has to answer at
    // once, without going through the print service.
    page->print();
    ASSERT_EQ(toasts.visible().size(), 1);
    EXPECT_EQ(toasts.visible().back().message, tr("retour_def_report_empty"));
    EXPECT_EQ(toasts.visible().back().title, tr("retour_def_report"));
    // Gives a wrongly queued print the chance to show up. The count stays at 1, the job from the
    // filtered list above.
    QCoreApplication::processEvents();
    EXPECT_EQ(printer->printed.size(), 1u) << "nothing else happens";
    pdf::setPrintService(nullptr);
}

TEST_F(RetourPageTest, TheRouteOpensThePageForThePeriodItIsGiven) {
    // The route table is shared by the process. It is emptied first so that only this registration
    // answers, and again at the end because the registration was given this fixture's toasts.
    RouteTable::clear();
    registerRetourDefectueuxPage(screenSources(), toasts);
    Map args = ModuleArgs::forShop(shopOf("B1"));
    // Dates travel in the arguments as ISO text with a time, and the page has to read them back
    // into its period.
    args.insert(ModuleArgs::dateDebut, "2026-03-06T00:00:00");
    args.insert(ModuleArgs::dateFin, "2026-03-07T09:45:00");
    // build() returns a plain widget, which the test owns. The cast gives null if the route built
    // some other page.
    std::unique_ptr<QWidget> w(RouteTable::build(ModuleRoutes::retourDefectueux, args, nav));
    auto* page = qobject_cast<RetourDefectueuxPage*>(w.get());
    ASSERT_TRUE(page);
    // The end is passed as 09:45 and is stretched to the last millisecond of that day.
    EXPECT_EQ(page->state().period().second, QDateTime(QDate(2026, 3, 7), QTime(23, 59, 59, 999)));
    ASSERT_TRUE(waitUntil([&] { return !page->state().loading(); }, "the period's returns"));
    // r1, on 5 March, falls before the start. r3 is dated 7 March at 10:00, after the 09:45 that
    // was passed, so it counts only because the end was moved to the end of the day: r2 and r3
    // make 2.
    EXPECT_EQ(page->state().count(), 2);
    RouteTable::clear();
}
