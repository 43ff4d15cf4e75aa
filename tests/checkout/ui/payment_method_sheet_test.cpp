/*
 * Drives the payment method sheet over a real window: a checkout page is loaded from a stored shop
 * and a one-line cart, the sheet is opened on it, and tiles are clicked as a cashier would. What a
 * click did is read back from the page's payments and remaining amount. The page has to be loaded
 * before the sheet is shown, and posted work has to settle before the window's overlays are looked
 * at again. The last test writes pictures of the sheet and the cheque prompt.
 */
#include "checkout/ui/cheque_number_dialog.h"
#include "foundation/write_guard_service.h"
#include "checkout/ui/payment_method_sheet.h"
#include "../checkout_world.h"

#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "support/session_world.h"
#include "support/ui_theme_once.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

class PaymentMethodSheetTest : public ::testing::Test, public CheckoutWorld {
protected:
    // The theme is installed before the window first shows. The locale is static state that
    // outlives a test, so its return to the fallback is registered here, before a test can change
    // it.
    PaymentMethodSheetTest() {
        testui::installTheme();
        useSession(world);
        world.atEnd([] { AppTranslations::setLocale(AppTranslations::fallbackLocale); });
        window.resize(1280, 800);
        window.show();
    }
    // The window is a member and still exists while this body runs. Events are processed after
    // each close, and once more at the end, so that what a closing overlay posts is handled before
    // the window goes.
    ~PaymentMethodSheetTest() override {
        while (ModalOverlay::closeTop(QVariant(), &window)) QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Shop and cart must be stored before loadData reads them. The cart holds one unit at 13320,
    // the total behind the amounts the tests expect. A second call overwrites the same shop
    // document, so a test wanting both kinds loads one page after the other.
    std::unique_ptr<PaiementPageState> openPage(bool provider) {
        Map m{{"nom", "Chez Awa"}, {"caisse", true}, {"entreprise", Map{{"id", "E1"}}}, {"djomy_actif", provider}};
        await(world.db().collection("boutiques").doc("B1").set(m));
        Map p{{"id", "riz"}, {"nom", "Riz"}, {"prix_vente", 13320}};
        world.kv().write(LocalKeys::panier(user.id),
                         Value(Array{Map{{"id", "l1"}, {"produit", p}, {"quantite", 1}, {"conditionnement", Map{{"prix_vente", 13320}}}}}));
        CheckoutArgs a;
        a.boutique = shop();
        auto page = std::make_unique<PaiementPageState>(world.clock, TestWorld::kv(), world.db(), world.guard(), &world.session(), a, std::make_shared<CheckoutPrompts>(&window));
        await(page->loadData());
        return page;
    }
    void settleUi(std::source_location at = std::source_location::current()) { settlePosted(at); }
    QWidget window;
};

// 5000 in cash on 13320 leaves 8320, which is why 9000 is then too much and opens nothing. With
// the provider on, a sixth tile and the badge appear.
TEST_F(PaymentMethodSheetTest, TilesFollowTheShopAndACashTileAddsItsLineAndCloses) {
    auto plain = openPage(false);
    plain->setAmountText("5000");
    PaymentMethodSheetUi::showPaymentMethodBottomSheet(*plain, &window);
    // A guarded pointer, because the click may delete the sheet; it then reads null, and the check
    // after settling accepts either a deleted or a closed sheet.
    QPointer<PaymentMethodSheet> sheet = qobject_cast<PaymentMethodSheet*>(ModalOverlay::top(&window));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tileNames(), (QStringList{"Cash", "Orange Money", "Carte Visa/Master", "Chèque", "Virement bancaire"}));
    EXPECT_EQ(sheet->badge(), nullptr);
    sheet->tile("Cash")->click();
    settleUi();
    EXPECT_TRUE(!sheet || !sheet->isOpen());
    ASSERT_EQ(plain->paiements().size(), 1u);
    EXPECT_EQ(plain->calculator().resteAPayer, 8320);

    plain->setAmountText("9000");  // above the rest: refused before any sheet
    PaymentMethodSheetUi::showPaymentMethodBottomSheet(*plain, &window);
    EXPECT_EQ(ModalOverlay::top(&window), nullptr);

    auto provider = openPage(true);
    PaymentMethodSheetUi::showPaymentMethodBottomSheet(*provider, &window);
    sheet = qobject_cast<PaymentMethodSheet*>(ModalOverlay::top(&window));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tileNames().size(), 6);
    EXPECT_NE(sheet->badge(), nullptr);
}

// No amount is typed here, so the one cheque payment covers the whole 13320 and nothing remains.
// The number passes through a second overlay that cannot be dismissed.
TEST_F(PaymentMethodSheetTest, TheChequeTileAsksTheNumberAndConfirmStoresItTrimmed) {
    auto page = openPage(false);
    PaymentMethodSheetUi::showPaymentMethodBottomSheet(*page, &window);
    auto* sheet = qobject_cast<PaymentMethodSheet*>(ModalOverlay::top(&window));
    ASSERT_NE(sheet, nullptr);
    sheet->tile("Chèque")->click();
    settleUi();
    auto* dialog = qobject_cast<ChequeNumberDialog*>(ModalOverlay::top(&window));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->dismissible());
    dialog->field()->setText("  778899 ");
    dialog->confirmButton()->click();
    settleUi();
    ASSERT_EQ(page->paiements().size(), 1u);
    EXPECT_EQ(page->paiements()[0].toMap().value("no_cheque").toString(), "778899");
    EXPECT_EQ(page->calculator().resteAPayer, 0);
}

TEST_F(PaymentMethodSheetTest, RendersInBothLanguagesAndWidths) {
    auto plain = openPage(false);
    auto provider = openPage(true);
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            window.resize(size);
            // Locale and width go into the file name, so the renders of one round do not overwrite
            // those of another.
            const QString tag = locale + "_" + QString::number(size.width());
            for (auto* page : {plain.get(), provider.get()}) {
                PaymentMethodSheetUi::showPaymentMethodBottomSheet(*page, &window);
                settleUi();
                const QString name = page == plain.get() ? "method_sheet_plain_" : "method_sheet_provider_";
                EXPECT_TRUE(window.grab().save(renders::renderDir("checkout") + "/" + name + tag + ".png"));
                ModalOverlay::closeTop(QVariant(), &window);
                settleUi();
            }
            // The skip button closes the prompt, so the next round starts from a bare window.
            auto* dialog = new ChequeNumberDialog(&window);
            dialog->open();
            settleUi();
            EXPECT_TRUE(window.grab().save(renders::renderDir("checkout") + "/cheque_prompt_" + tag + ".png"));
            dialog->skipButton()->click();
            settleUi();
        }
    }
}

}  // namespace
