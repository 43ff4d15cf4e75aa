// A shop's transfers on screen: the page at both widths in both languages, the detail sheet from
// each side, where the new-transfer control sits, and a confirmation through its dialog.
#include "stock_control/ui/transfert_modern_page.h"

#include "../transfert_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "stock_control/transfert_page_state.h"
#include "stock_control/ui/transfert_detail_view.h"
#include "support/render_check.h"
#include "ui/bottom_sheet.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// World, shops and stock come from the base fixture. A test seeds and sets its rights first, then
// opens the page through page(), which returns only once the first answers are in.
class TransfertModernPageTest : public TransfertFixture {
protected:
    // Swallows every navigation call, so whatever the page asks of its navigator leaves the test
    // where it is.
    struct QuietNavigator : Navigator {
        void push(const QString&, const docdb::Map&) override {}
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override {}
    };

    void SetUp() override { testui::installTheme(); }
    // Overlays are closed one at a time until closeTop() reports none left, then the queued events
    // run. The locale is set for the whole process and Renders ends in English, so the fallback
    // goes back: the next test compares French tab texts such as "Confirmés".
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Ten steps of 100 ms, one second on the test clock, with the events delivered after each step
    // so that what one step starts can go on in the next. It checks no condition, so results that
    // need an answer from the store go through waitOrFail instead.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            world.clock.advance(100);
            QCoreApplication::processEvents();
        }
    }
    // Stores one transfer in each status. t1 is pending with 3 of p1 and 2 of p2, t2 is confirmed,
    // and t3 is rejected and runs the other way, from B2 to B1. The quantities matter to the
    // confirmation test, which expects 40 - 3 and 12 - 2 in stock.
    void seed() {
        const Map riz = sourceProduct("p1", "Riz parfumé 25 kg", 40, "Céréales");
        const Map huile = sourceProduct("p2", "Huile d'arachide 5 L", 12, "Épicerie");
        storeTransfer("t1", Array{ligne(riz, 3), ligne(huile, 2)});
        set("transferts_boutiques/t1", [&] {
            // The stored map is read back and extended, so the write carries all of t1's fields
            // along with the note.
            Map m = get("transferts_boutiques/t1").data();
            m.insert("note", "Pour la fête de fin d'année, livrer avant samedi");
            return m;
        }());
        storeTransfer("t2", Array{ligne(riz, 1)}, "B2", "confirme");
        set("transferts_boutiques/t3", Map{{"date", "2026-01-10 08:00:00.000"}, {"boutiqueSrc", shopMap("B2")}, {"boutiqueDest", shopMap("B1")},
                                           {"lignes", Array{ligne(huile, 4)}}, {"status", "rejete"}});
    }
    // Call it after the data is stored. The size is set before show(), so the first layout already
    // has the wanted width. The wizard callback opens nothing and only notes the source shop's id
    // in wizardFor.
    std::unique_ptr<TransfertModernPage> page(QSize size, const QString& shopId = "B1") {
        auto p = std::make_unique<TransfertModernPage>(controlSources(), toasts, shopOf(shopId), nav,
                                                       [this](const Boutique& source, QWidget*) { wizardFor << source.id; });
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        waitOrFail([&] { return p->state().counts().loaded; }, "the page's first answers");
        settle();
        return p;
    }
    // Gives -1 when the tab does not hold the transfer. Renders hands the result straight to
    // openDetail, so it counts on t1 being seeded and listed in tab 0.
    static int rowOf(const TransfertPageState& s, int tab, const QString& id) {
        for (int r = 0; r < s.list(tab)->rowCount(); ++r)
            if (s.list(tab)->at(r).id == id) return r;
        return -1;
    }
    // Null when nothing is open or when the top overlay is something else, such as the
    // confirmation dialog lying over the sheet.
    BottomSheet* openedSheet() { return qobject_cast<BottomSheet*>(ModalOverlay::top()); }

    QuietNavigator nav;
    ToastCenter toasts{world.clock};
    QStringList wizardFor;
};

}  // namespace

TEST_F(TransfertModernPageTest, Renders) {
    seed();
    // Two locales by two sizes make four passes with four pictures each. The locale is set before
    // the pages of a pass are built, and the tag of locale and width keeps the file names apart.
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // The picture is saved before the findings are compared, so a failing check still
            // leaves an image to look at.
            const auto shoot = [&](QWidget* w, const QString& name, const renders::Expect& expect) {
                settle();
                EXPECT_TRUE(w->grab().save(renders::renderDir("stock_control") + "/transferts_" + name + "_" + tag + ".png"));
                renders::Expect english = expect;
                english.english = true;
                // The fixture's own French: a note and a category typed by the shop.
                english.accepted << renders::Accepted{"Pour la fête de fin d'année, livrer avant samedi", "the fixture's note"}
                                 << renders::Accepted{"Épicerie", "the fixture's category"};
                EXPECT_EQ(renders::findingsIn(w, english), "") << name.toStdString() << " " << tag.toStdString();
            };
            auto source = page(size, "B1");
            renders::Expect listed{{AppTranslations::tr("transfer_management"), AppTranslations::tr("shop") + ": Boutique B1",
                                    AppTranslations::trParams("transfer_to_shop", {{"shop", "Boutique B2"}}), AppTranslations::tr("pending")},
                                   {"transfertCountPending", "transfertCountConfirmed", "transfertCountRejected", "transfertTabs", "transfertList0"}, {}};
            listed.lists = {"transfertList0"};
            shoot(source.get(), "page", listed);
            source->openDetail(0, rowOf(source->state(), 0, "t1"));
            settle();
            shoot(source.get(), "detail_source", {{AppTranslations::tr("transfer_details"), "Riz parfumé 25 kg", AppTranslations::tr("transfer_products_to_move"), "Note"},
                                                  {"transfertAnnuler", "transfertNote", "transfertAttente"}, {}});
            // The source's sheet and page go before the destination's page is built, so the
            // overlays that follow belong to B2 alone.
            while (ModalOverlay::closeTop()) {}
            source.reset();
            auto dest = page(size, "B2");
            dest->state().selectTab(1);
            settle();
            // Row 0 of tab 1 is t1, the only pending transfer in the seed.
            dest->openDetail(1, 0);
            settle();
            shoot(dest.get(), "detail_destination", {{AppTranslations::tr("incoming_transfer"), "Stock: 40"}, {"transfertRejeter", "transfertConfirmer"}, {}});
            // This click only brings up the dialog. The overlays are then closed without an
            // answer, so t1 is still pending when the next pass needs it; seed() runs once for all
            // four.
            dest->findChild<QPushButton*>("transfertConfirmer")->click();
            settle();
            shoot(dest.get(), "confirm_dialog", {{AppTranslations::tr("confirm_transfer")}, {}, {}});
            while (ModalOverlay::closeTop()) {}
        }
    }
}

TEST_F(TransfertModernPageTest, TheNewTransferControlFollowsTheWidthAndTheCardsSelectTheirTab) {
    seed();
    // 1024 counts as wide and 700 as narrow, so the switch lies between them. Exactly one of the
    // two controls shows at each width, and the confirmed tab shortens its label along with it.
    auto p = page(QSize(1024, 800));
    EXPECT_TRUE(p->wide());
    EXPECT_TRUE(p->fab()->isVisible());
    EXPECT_FALSE(p->newButton()->isVisible());
    EXPECT_EQ(p->tabBar()->tabText(2), "Confirmés");
    p->resize(QSize(700, 800));
    settle();
    EXPECT_FALSE(p->wide());
    EXPECT_FALSE(p->fab()->isVisible());
    EXPECT_TRUE(p->newButton()->isVisible());
    EXPECT_EQ(p->tabBar()->tabText(2), "OK");
    p->newButton()->click();
    EXPECT_EQ(wizardFor, QStringList{"B1"}) << "the page's shop is the source";

    QWidget* confirmed = p->findChild<QWidget*>("transfertCountConfirmed");
    ASSERT_TRUE(confirmed);
    // The click goes to a child inside the card, not to the card itself, so the tab must change
    // even when the pointer is on the card's content.
    QTest::mouseClick(confirmed->findChild<QWidget*>(), Qt::LeftButton);
    settle();
    EXPECT_EQ(p->tabBar()->currentIndex(), 2);
    ASSERT_EQ(p->state().list(2)->rowCount(), 1);
    EXPECT_EQ(p->state().list(2)->at(0).id, "t2");
}

TEST_F(TransfertModernPageTest, ConfirmingFromTheDestinationMovesTheStockAndClosesTheSheet) {
    seed();
    auto p = page(renders::desktop, "B2");
    p->state().selectTab(1);
    settle();
    p->openDetail(1, 0);
    settle();
    BottomSheet* sheet = openedSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->findChild<QPushButton*>("transfertAnnuler")) << "the destination does not cancel";
    // The sheet's button does not confirm by itself: a message box must come up on top, and the
    // stock moves after its answer.
    sheet->findChild<QPushButton*>("transfertConfirmer")->click();
    settle();
    auto* dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top());
    ASSERT_TRUE(dialog);
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    // The confirming button is picked as the last one found in the dialog, so a button added after
    // it would change what this test clicks.
    buttons.last()->click();
    waitOrFail([&] { return statusOf("t1") == "confirme"; }, "the confirmation");
    settle();
    // 40 less the 3 of the first line, and 12 less the 2 of the second.
    EXPECT_EQ(stockOf("p1"), 37);
    EXPECT_EQ(stockOf("p2"), 10);
    EXPECT_FALSE(qobject_cast<BottomSheet*>(ModalOverlay::top())) << "a success closes the sheet";
    // The list follows the stored status by itself, possibly later than the write, so its emptying
    // is waited for.
    waitOrFail([&] { return p->state().list(1)->rowCount() == 0; }, "the pending tab to follow");
}

TEST_F(TransfertModernPageTest, WithoutTheStockRightNothingOffersANewTransfer) {
    // The rights are set before the page is built. Nothing is seeded, so the lists are empty and
    // the empty state's own button would have its chance to appear.
    signInWith({"voirProduit"});
    for (const QSize size : {renders::desktop, renders::phone}) {
        auto p = page(size);
        EXPECT_FALSE(p->fab()->isVisible());
        EXPECT_FALSE(p->newButton()->isVisible());
        EXPECT_FALSE(p->findChild<QPushButton*>("transfertEmptyNew"));
        // Called directly, past the hidden buttons: the right must also be checked inside the
        // call, or the wizard callback would run.
        p->openCreate();
        EXPECT_TRUE(wizardFor.isEmpty());
    }
}
