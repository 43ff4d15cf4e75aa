/*
 * Draws the checkout's keypads, register sheets, payment modal and app bar buttons, and saves each
 * as a PNG for every mix of two languages and two window sizes. One test opens a register and
 * posts a sale first, so the pictures have real figures to show. Each step then opens one widget
 * over the shared host window and calls save, which takes the picture and clears the overlays for
 * the next step. The checks cover that setup and the writing of the files, not what the pictures
 * look like.
 */
#include "checkout/ui/cash_register_app_bar_button.h"
#include "checkout/ui/cash_register_sheet.h"
#include "ui/dorvik_numpad.h"
#include "ui/key_pad_sheet.h"
#include "checkout/ui/payment_modal.h"
#include "checkout_ui_fixture.h"
#include "cash/caisse.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "support/render_dir.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class CheckoutRenders : public ::testing::Test, public CheckoutUiWorld {
protected:
    QString tag;
    // The picture has to be taken before the overlays close, and closing them all here is what
    // lets callers open a sheet and forget it. A sheet left open would cover the next picture.
    void save(const QString& name) {
        settle();
        host->repaint();
        EXPECT_TRUE(host->grab().save(renders::renderDir("checkout") + "/" + name + "_" + tag + ".png"));
        while (ModalOverlay::closeTop(QVariant(), host.get())) {}
        settle();
    }
    void paintHost() {
        host->setObjectName(QStringLiteral("renderHost"));
        host->setAttribute(Qt::WA_StyledBackground, true);
        host->setStyleSheet(QStringLiteral("#renderHost{background:%1;}").arg(Theme::css(Theme::pageBackground)));
    }
    void keypad(const QString& currency, bool money, const QStringList& keys, const QString& name) {
        KeyPadState::Options o;
        o.title = money ? QStringLiteral("Prix de vente") : QString();
        o.money = money;
        o.currencyCode = currency;
        auto* sheet = new KeyPadSheet(o, host.get());
        sheet->open();
        // Keys are found by their label and clicked one at a time, so the amount goes through the
        // numpad as typed input: "1", "2", ",", "5" enters 12,5.
        for (const QString& k : keys) sheet->numpad()->key(k)->click();
        save(name);
    }
    void pills() {
        auto* bar = new QWidget(host.get());
        bar->setObjectName(QStringLiteral("renderBar"));
        bar->setAttribute(Qt::WA_StyledBackground, true);
        bar->setStyleSheet(QStringLiteral("#renderBar{background:%1;}").arg(Theme::css(Theme::brand)));
        bar->setGeometry(0, 0, host->width(), 64);
        auto* l = new QHBoxLayout(bar);
        l->addWidget(new CashRegisterAppBarButton(till(), {}, shop("B1"), false, bar));
        l->addWidget(new CashRegisterAppBarButton(till(), {}, shop("B1"), true, bar));
        l->addWidget(new CashRegisterAppBarButton(till(), {}, shop("B3"), false, bar));
        l->addWidget(new CashRegisterAppBarButton(till(), {}, shop("B3"), true, bar));
        l->addStretch(1);
        bar->show();
        // The session state arrives after the buttons are built, so the picture waits until the
        // first B1 button reports an open session.
        until([&] { return bar->findChildren<CashRegisterAppBarButton*>()[0]->sessionOpen(); });
        save("pills");
        // The bar is a plain child of the host, not an overlay, so save does not remove it. Left
        // alive, it would stay across the top of the payment pictures that follow.
        delete bar;
    }
};

TEST_F(CheckoutRenders, KeypadSheetsModalAndPills) {
    const Boutique b = shop();
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(b, 50000, till())));
    LedgerBatch batch(world.db(), QStringLiteral("test"));
    ASSERT_TRUE(Caisse::queueTransactionInBatch(12500, batch, "sale_1_main", "sale", {}, {}, till()));
    await(batch.commit(LedgerCommitter(world.guard())));
    settle();
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            // resize replaces the host with a new widget, so the background has to be painted
            // again and any earlier pointer to the host is dead.
            resize(size);
            paintHost();
            tag = locale + "_" + QString::number(size.width());
            keypad("USD", true, {"1", "2", ",", "5"}, "keypad_usd");
            keypad("GNF", true, {"1", "5", "0", "0"}, "keypad_gnf");
            keypad(QString(), false, {"0", "0", "7"}, "keypad_integer");

            (new CashRegisterSheet(till(), shop("B2"), CashRegisterFlow::Mode::Open, toasts, host.get()))->open();
            save("cash_open");

            auto* close = new CashRegisterSheet(till(), b, CashRegisterFlow::Mode::Close, toasts, host.get());
            close->open();
            until([&] { return close->amountField() != nullptr; });
            // The register opened with 50,000 and took 12,500, so 62,500 is expected. Counting
            // 61,000 leaves it 1,500 short and brings up the variance.
            close->amountField()->setText(MoneyField::textOfStored(61000, 0));
            save("cash_close_variance");

            pills();

            auto exact = PaymentModalUi::showPaymentModal(*flow, toasts, "B1", "GNF", "restaurant", 45000, {}, Theme::brand, true,
                                                          "Montant à payer: " + Money::moneyFormat(docdb::Value(qint64(45000)), "GNF"),
                                                          AppTranslations::tr("order_payment"), false, host.get());
            // The modal's task ends only once the modal is answered, so it runs in the background
            // while the test picks a method.
            start(std::move(exact));
            top<PaymentModal>()->methodTile("Cash")->click();
            save("payment_exact");

            auto free = PaymentModalUi::showPaymentModal(*flow, toasts, "B1", "USD", "edit", 1250, {}, Theme::orange, false, "N° 0042",
                                                         QStringLiteral("Paiement du crédit"), true, host.get());
            start(std::move(free));
            top<PaymentModal>()->methodTile("Chèque")->click();
            save("payment_free");
        }
    }
    // The locale is shared by the whole process and would carry over into later tests.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

}  // namespace
