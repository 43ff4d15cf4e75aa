// The return sheet on screen: each compensation chosen at desktop and phone widths in both
// languages, the banner alone when nothing is left, taps reaching the state, and a recorded
// return answered to the caller with the sheet leaving the stack.
#include "stock_control/ui/retour_defectueux_sheet_page.h"

#include "../retour_screens_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "stock_control/retour_defectueux_labels.h"
#include "stock_control/retour_defectueux_sheet_state.h"
#include "support/faulty_client.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/chip.h"
#include "ui/modal_overlay.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using docdb::Map;
using C = CompensationRetourDefectueux;

namespace {

// The fixture's own product names, French as a shop writes them.
QList<renders::Accepted> ownProductNames() {
    // The sheet lists the order's products by name, and these names stay French when the page is
    // in English, so the render checks accept them.
    QList<renders::Accepted> out;
    for (const char* name : {"Produit P", "Produit Q", "Produit R", "Batterie externe 20 000 mAh à charge rapide"})
        out << renders::Accepted{QString::fromUtf8(name), "the fixture's own names"};
    return out;
}

// Each test stores its own order and opens the sheet on it. What the sheet does to the outside is
// caught in three places: the toasts, the number of times it asked to go back, and the returns it
// answered to its caller.
class RetourSheetPageTest : public RetourScreensFixture {
protected:
    // Only counts the requests to go back. It closes nothing, so the page object lives on after it
    // has "left", and the tests can still look at what it does afterwards.
    struct BackNavigator : Navigator {
        int backs = 0;
        void push(const QString&, const docdb::Map&) override {}
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override { ++backs; }
    };

    void SetUp() override { testui::installTheme(); }
    // Overlays and the locale are shared by the process, so both are put back for the next test.
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // The callback stands in for the caller waiting on a result and stores what it gets in
    // answers. It captures the fixture, which outlives the page because the page is local to the
    // test body.
    std::unique_ptr<RetourDefectueuxSheetPage> open(const Commande& c, QSize size) {
        auto p = std::make_unique<RetourDefectueuxSheetPage>(screenSources(), toasts, RetourDefectueuxSheet::Args{c, shopOf("B1")}, nav,
                                                             [this](RetourDefectueux r) { answers.push_back(std::move(r)); });
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        // The lines and what is left of each are known only once loading ends; before that there
        // is nothing to tap.
        waitOrFail([&] { return !p->state().loading(); }, "the returnable products");
        QCoreApplication::processEvents();
        return p;
    }
    // Three lines, two of which can still be returned. P has 5 sold and 5 returned, so 0 left; Q
    // has 5 sold and 1 returned, so 4 left; R has 1 sold and none returned, so 1 left. They appear
    // as retourLigne0, 1 and 2 in this order, on which the taps rely.
    Commande twoProducts() {
        return storeOrder({docdb::Value(ligne(copie("P", 250000), 5, 5)), ligne(copie("Q", 45000, 30000), 5, 1),
                           ligne(Map{{"id", "R"}, {"nom", "Batterie externe 20 000 mAh à charge rapide"}, {"prix_vente", 18000}, {"suivre_stock", true}}, 1)});
    }
    // Clicks the middle of the widget with real mouse events, then lets the page catch up. On a
    // null widget only this helper stops; the calling test carries on.
    static void tap(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }

    ToastCenter toasts{world.clock};
    BackNavigator nav;
    // Holds one entry for each result given to the caller, so empty means the caller heard
    // nothing.
    std::vector<RetourDefectueux> answers;
};

}  // namespace

TEST_F(RetourSheetPageTest, EachCompensationRendersAtDesktopAndPhoneWidthsInBothLanguages) {
    const QString dir = renders::renderDir("stock_control");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const auto& [size, tag] : {std::pair{renders::desktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
            // The order is stored again for each page. Nothing is confirmed in this test, so 4 of
            // Q are left on every pass.
            const auto page = open(twoProducts(), size);
            EXPECT_EQ(page->phone(), QString(tag) == "phone");
            // The three choices are tapped in turn on the same page, so each also has to replace
            // the one before it.
            for (const C c : {C::echange, C::avoir, C::remboursement}) {
                const QString name = RetourDefectueux::compensationName(c);
                const std::string at = std::string(tag) + " " + locale.toStdString() + " " + name.toStdString();
                // The tile's object name is built from the compensation's stored name, the same
                // one that goes into the picture's file name.
                QWidget* tile = page->findChild<QWidget*>("retourComp_" + name);
                tap(tile);
                // Scrolls the chosen tile into view so that the picture shows it, even where the
                // sheet is taller than the window. The events are then processed so that the check
                // sees the page after scrolling.
                page->findChild<QScrollArea*>("retourSheetScroll")->ensureWidgetVisible(tile);
                QCoreApplication::processEvents();
                EXPECT_EQ(page->state().compensation(), c) << at;
                // Q is preselected with quantity 1, hence "1 / 4" (5 sold less 1 returned) and an
                // amount of 45000 for one unit. Of these expected texts only the hint changes with
                // the compensation.
                EXPECT_EQ(renders::findingsIn(page.get(), {.texts = {AppTranslations::tr("retour_def_title"), "1234",
                                                                     AppTranslations::tr("retour_def_pick_product"), "Produit Q",
                                                                     AppTranslations::tr("retour_def_qty"), "1 / 4",
                                                                     AppTranslations::tr("retour_def_motif_defautUsine"),
                                                                     RetourDefectueuxLabels::compensationHint(c),
                                                                     AppTranslations::tr("retour_def_amount"),
                                                                     Money::moneyFormat(docdb::Value(45000), "GNF"),
                                                                     AppTranslations::tr("retour_def_confirm")},
                                                           .objectNames = {"retourSheetHeader", "retourLigne0", "retourLigne1", "retourLigne2",
                                                                           "retourSheetComment", "retourSheetFooter"}, .accepted = ownProductNames(), .english = true}),
                          "")
                    << at;
                EXPECT_TRUE(page->grab().save(dir + "/retour_sheet_" + name + "_" + tag + "_" + locale.left(2) + ".png"));
            }
        }
    }
}

TEST_F(RetourSheetPageTest, NothingLeftShowsOnlyTheBanner) {
    // Two sold and two returned leaves 0, and as it is the order's only line there is nothing to
    // choose.
    const auto page = open(storeOrder({ligne(copie("P", 5000), 2, 2)}), renders::phone);
    EXPECT_EQ(renders::findingsIn(page.get(), {.texts = {AppTranslations::tr("retour_def_none_left")}, .objectNames = {"retourSheetBanner"}, .accepted = ownProductNames(), .english = true}), "");
    // findChild finds hidden children too, so a null result means the button was not built at all,
    // not merely hidden.
    EXPECT_FALSE(page->findChild<QWidget*>("retourSheetConfirm")) << "no confirm button";
    EXPECT_FALSE(page->findChild<QWidget*>("retourLigne0"));
    EXPECT_TRUE(page->grab().save(renders::renderDir("stock_control") + "/retour_sheet_none_left_phone_fr.png"));
}

TEST_F(RetourSheetPageTest, TapsReachTheStateAndTheButtonsFollowWhatIsLeft) {
    const auto page = open(twoProducts(), renders::desktop);
    // Looked up once and read again after the product changes, so the page has to keep these two
    // buttons and only update them.
    auto* minus = page->findChild<QPushButton*>("retourQtyMinus");
    auto* plus = page->findChild<QPushButton*>("retourQtyPlus");
    ASSERT_TRUE(minus && plus);
    EXPECT_EQ(page->state().selected()->produitId, "Q") << "the first product with something left";
    // P is fully returned, so the tap must leave the selection on Q.
    tap(page->findChild<QWidget*>("retourLigne0"));
    EXPECT_EQ(page->state().selected()->produitId, "Q") << "a product with nothing left does not react";
    // The quantity starts at 1, which is also its lowest value.
    EXPECT_FALSE(minus->isEnabled());
    // Three taps take the quantity from 1 to 4, all that is left of Q, and there the plus button
    // stops.
    for (int i = 0; i < 3; ++i) tap(plus);
    EXPECT_EQ(page->state().quantite(), 4);
    EXPECT_TRUE(minus->isEnabled());
    EXPECT_FALSE(plus->isEnabled()) << "four of four";
    tap(page->findChild<QWidget*>("retourMotif_batterie"));
    EXPECT_TRUE(page->findChild<Chip*>("retourMotif_batterie")->isSelected());
    // Q's quantity of 4 cannot carry over to R, which has 1 left. With the lowest and the highest
    // value both at 1, neither button has anywhere to go.
    tap(page->findChild<QWidget*>("retourLigne2"));
    EXPECT_EQ(page->state().selected()->produitId, "R");
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_FALSE(plus->isEnabled()) << "one left: both disabled";
    // The reason chosen while Q was selected stays when the product changes.
    EXPECT_EQ(page->state().motif(), MotifRetourDefectueux::batterie);
}

TEST_F(RetourSheetPageTest, ARefusalToastsAndKeepsTheSheetARecordingAnswersAndLeaves) {
    // The order is stored with a null client. That is what makes the "avoir" impossible while an
    // exchange is still allowed.
    const auto page = open(storeOrder({ligne(copie("P", 5000), 3)}, Map{{"client", docdb::Value()}}), renders::desktop);
    tap(page->findChild<QWidget*>("retourComp_avoir"));
    page->confirm();
    ASSERT_TRUE(waitUntil([&] { return !toasts.visible().isEmpty(); }, "the refusal's toast"));
    EXPECT_EQ(toasts.visible().back().message, AppTranslations::tr("retour_def_avoir_needs_client"));
    // A refusal must leave no trace outside the sheet: no step back, no answer, and a confirm
    // button enabled again for another try.
    EXPECT_EQ(nav.backs, 0) << "the sheet stays open";
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(page->findChild<PrimaryButton*>("retourSheetConfirm")->isEnabled());

    // The same sheet is used again after the refusal, so the refused attempt must not have left it
    // stuck as submitting.
    tap(page->findChild<QWidget*>("retourComp_echange"));
    page->confirm();
    ASSERT_TRUE(waitUntil([&] { return !answers.empty(); }, "the recorded return"));
    EXPECT_EQ(nav.backs, 1);
    EXPECT_EQ(answers[0].compensation, C::echange);
    // The refusal's toast may still be on screen, so the newest one, at the end of the list, is
    // read.
    EXPECT_EQ(toasts.visible().back().message, RetourDefectueuxSheetState::successText(answers[0], shopOf("B1")));
}

TEST_F(RetourSheetPageTest, ClosedWhileRecordingTheReturnIsRecordedWithoutToastOrAnswer) {
    const auto page = open(storeOrder({ligne(copie("P", 5000), 3)}), renders::desktop);
    // Delays the commit so that there is a moment between confirming and the end of the recording
    // in which the sheet can be closed.
    world.faulty->setLatency(docdb::FaultyClient::Kind::Commit, 1000);
    page->confirm();
    // Makes sure the recording is still under way; closing after its end would test something
    // else.
    EXPECT_TRUE(page->state().submitting());
    tap(page->findChild<QWidget*>("retourSheetClose"));
    EXPECT_EQ(nav.backs, 1);
    // The wait is given the world's clock and a step of 200 so that the commit's delay of 1000 can
    // run out. It reads the collection itself, since the closed sheet no longer reports anything.
    ASSERT_TRUE(waitUntil(world.clock, 200, [&] { return !await(world.db().collection("retours_defectueux").get()).docs().empty(); },
                          "the return recorded all the same"));
    settlePosted();  // the recording's end, which follows its commit
    // These checks mean something only after the recording has ended; any earlier, both lists
    // would be empty anyway.
    EXPECT_TRUE(answers.empty()) << "the caller gets no result";
    EXPECT_TRUE(toasts.visible().isEmpty()) << "no toast";
    // Still 1: the end of the recording must not step back a second time, which would close the
    // screen beneath the sheet.
    EXPECT_EQ(nav.backs, 1);
}
