/*
 * Checks the text styles, section headers, action rows and confirm dialog the checkout screens
 * share. Pieces without a window are built parentless, held in a unique_ptr and examined through
 * their layout or their buttons' object names. The dialog tests need a shown window: they start
 * the dialog's task, fetch the overlay it opened with ModalOverlay::top, press something, then run
 * the event loop before going on.
 */
#include "ui/checkout_ui_theme.h"

#include "ui/modal_overlay.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CheckoutUiTheme, TextStylesKeepTheirDefaultsAndAGivenColourChangesOnlyTheColour) {
    const auto t = CheckoutUiTheme::title();
    EXPECT_EQ(t.font.pixelSize(), 18);
    EXPECT_EQ(t.font.weight(), QFont::Bold);
    EXPECT_EQ(t.color, CheckoutUiTheme::ink);
    EXPECT_DOUBLE_EQ(t.letterSpacing, -0.2);
    EXPECT_NEAR(t.font.letterSpacing(), -0.2, 0.02);  // the font keeps 1/64 px steps
    const auto s = CheckoutUiTheme::subtitle();
    EXPECT_EQ(s.font.pixelSize(), 13);
    EXPECT_EQ(s.color, CheckoutUiTheme::slate);
    // With the size given again as the default 18, the fonts must be equal as a whole, so weight
    // and spacing are covered too.
    const auto red = CheckoutUiTheme::title(18, Qt::red);
    EXPECT_EQ(red.font, t.font);
    EXPECT_EQ(red.color, QColor(Qt::red));
    EXPECT_EQ(CheckoutUiTheme::titleStyle().font.pixelSize(), 16);
}

TEST(CheckoutUiTheme, ASectionHeaderWithoutTrailingHasTheSquareTheGapAndTheText) {
    std::unique_ptr<QWidget> plain(CheckoutUiTheme::sectionHeader("store", "Ventes"));
    EXPECT_EQ(plain->layout()->count(), 3);
    // The trailing widget is simply a fourth item after the three; the header takes it into its
    // layout and deletes it with itself.
    std::unique_ptr<QWidget> trailing(CheckoutUiTheme::sectionHeader("store", "Ventes", new QPushButton("x")));
    EXPECT_EQ(trailing->layout()->count(), 4);
}

// An empty std::function is what marks an action as unavailable. Each button is judged by its own
// callback, so a missing cancel leaves confirm enabled.
TEST(CheckoutUiTheme, AnActionWithoutItsCallbackIsShownDisabled) {
    std::unique_ptr<QWidget> row(CheckoutUiTheme::sheetActions("Annuler", {}, [] {}, "OK"));
    EXPECT_FALSE(row->findChild<QPushButton*>("sheetActionsCancel")->isEnabled());
    EXPECT_TRUE(row->findChild<QPushButton*>("sheetActionsConfirm")->isEnabled());
    std::unique_ptr<QWidget> none(CheckoutUiTheme::sheetActions("Annuler", [] {}, {}, "OK"));
    EXPECT_FALSE(none->findChild<QPushButton*>("sheetActionsConfirm")->isEnabled());
}

TEST(CheckoutUiTheme, TheConfirmDialogAnswersTrueOnlyForItsConfirmButton) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    for (const char* how : {"outside", "cancel", "confirm"}) {
        // Empty until the dialog has answered, so "no answer yet" is not mistaken for false.
        // Shared with the coroutine, which may still hold it when this round ends.
        auto answer = std::make_shared<std::optional<bool>>();
        // Captures nothing and takes all it needs as parameters: these are kept in the coroutine's
        // frame, while captures would live in the lambda object.
        auto run = [](QWidget* w, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<void> {
            auto task = CheckoutUiTheme::confirmDialog(w, "Vider ?", "Tout part.", "Vider", "Annuler");
            *out = co_await task;
        };
        // The task runs at once up to its first wait, so the dialog is already open on the next
        // line.
        QCoro::Task<void> running = run(&window, answer);
        ModalOverlay* dialog = ModalOverlay::top(&window);
        ASSERT_NE(dialog, nullptr);
        // The point (3, 3) lies in the corner of the overlay, away from the dialog's card in the
        // middle of an 800 x 600 window.
        if (QString(how) == "outside") {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), dialog->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(dialog, &press);
        } else {
            dialog->findChild<QPushButton*>(QString(how) == "cancel" ? "confirmCancel" : "confirmOk")->click();
        }
        QCoreApplication::processEvents();
        // Asserted before the double dereference below, which needs a value.
        ASSERT_TRUE(answer->has_value()) << how;
        EXPECT_EQ(**answer, QString(how) == "confirm") << how;
    }
}

// A phone's dialog with two long labels: both shown whole, stacked; a wide one keeps them in a row.
TEST(CheckoutUiTheme, TheConfirmDialogsButtonsStackWhenARowWouldCutThem) {
    // The buttons' fonts and padding decide whether a row fits, so the theme must be in place
    // before the widths are measured.
    testui::installTheme();
    struct Case {
        int width;
        const char* ok;
        const char* cancel;
        bool stacked;
    };
    for (const Case& c : {Case{390, "Abandonner", "Continuer la modification", true}, Case{1280, "Vider", "Annuler", false}}) {
        const int width = c.width;
        QWidget window;
        window.resize(width, 800);
        window.show();
        QCoro::Task<bool> task = CheckoutUiTheme::confirmDialog(&window, "Annuler la modification",
                                                                "Abandonner la modification ? Le panier sera vidé.", c.ok,
                                                                c.cancel);
        ModalOverlay* dialog = ModalOverlay::top(&window);
        ASSERT_NE(dialog, nullptr);
        QCoreApplication::processEvents();
        auto* cancel = dialog->findChild<QPushButton*>("confirmCancel");
        auto* ok = dialog->findChild<QPushButton*>("confirmOk");
        // Each button must be at least as wide as its hint, so its label is not cut, and lie
        // wholly inside its parent.
        for (QPushButton* b : {cancel, ok}) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << width << " " << b->text().toStdString();
            EXPECT_TRUE(b->parentWidget()->rect().contains(b->geometry())) << width;
        }
        if (c.stacked) EXPECT_LT(ok->y(), cancel->y()) << "the action on top";
        else EXPECT_EQ(ok->y(), cancel->y());
        // Lets the dialog finish while its window still exists.
        cancel->click();
        QCoreApplication::processEvents();
    }
}

}  // namespace
