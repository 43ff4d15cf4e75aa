/*
 * Opens the account and payment receipt sheets over one shared window, clicks their buttons and
 * checks which document port ran, from the word a fake port appends to a shared list. The ports
 * finish at once, so running the posted events after an open or a click is enough to reach the end
 * state. A last test draws both sheets in two locales and two window sizes and saves the pictures
 * without judging them. The sheets are created with the window as parent, and teardown closes
 * whatever overlay is still on top.
 */
#include "documents/ui/receipt_sheets.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"

#include "support/test_util.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using docdb::Map;

namespace {

class ReceiptSheetsTest : public ::testing::Test {
protected:
    QWidget window;
    // Must stay above the toast centre, which is built from it: members are constructed in order
    // of declaration and destroyed in reverse.
    platform::FakeClock clock;
    ToastCenter toasts{clock};
    // Journal of the ports that ran, in order. The ports write to it through the fixture's
    // pointer, so they must not be called after the test ends.
    QStringList calls;
    Boutique shop = Boutique::fromJson("B1", Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"devise", "GNF"},
                                                 {"entreprise", Map{{"id", "E1"}}}});
    void SetUp() override {
        testui::installTheme();
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override {
        // Repeated until nothing is left to close, because a message box can lie over a sheet. The
        // posted events then run while the window still exists.
        while (ModalOverlay::closeTop(QVariant(), &window)) {}
        settlePosted();
    }
    MouvementCompteClient movement(const QString& type) {
        return MouvementCompteClient::fromJson("ab12-cd34", Map{{"type", type}, {"montant", 50000}, {"solde_apres", 125000},
                                                                {"client", Map{{"nom", "Mariama Camara"}}}}, clock);
    }
    // Reports no till printer, so the thermal button has to end in the roll PDF. The ticket port
    // records nothing: if it ran instead, "roll" would be missing from the journal.
    CompteClientRecuPorts accountPorts() {
        CompteClientRecuPorts p;
        p.hasCaisse = [] { return false; };
        p.generateA4 = [this](Boutique, MouvementCompteClient, bool d) -> QCoro::Task<void> {
            calls << (d ? "share" : "a4");
            co_return;
        };
        p.printRollPdf = [this](Boutique, MouvementCompteClient) -> QCoro::Task<void> {
            calls << "roll";
            co_return;
        };
        p.printTicket = [](Boutique, MouvementCompteClient) -> QCoro::Task<PrintOutcome> { co_return PrintOutcome::sent; };
        return p;
    }
    PaymentReceiptPorts paymentPorts(bool caisse) {
        PaymentReceiptPorts p;
        // The flag is captured by value because the port is called long after this function has
        // returned.
        p.hasCaisse = [caisse] { return caisse; };
        p.generate = [this](Commande, bool d, Map, qsizetype i) -> QCoro::Task<void> {
            calls << QString(d ? "download %1" : "print %1").arg(i);
            co_return;
        };
        p.printMiniReceipt = [this](Commande, Map, qsizetype i) -> QCoro::Task<PrintOutcome> {
            calls << QString("mini %1").arg(i);
            co_return PrintOutcome::sent;
        };
        return p;
    }
    void render(const QString& name) {
        const QString dir = renders::renderDir("documents");
        // The posted events run before the grab, so the picture shows the sheet after its opening
        // work.
        settlePosted();
        window.grab().save(dir + "/" + name + ".png");
    }
};

TEST_F(ReceiptSheetsTest, AnAccountReceiptActionClosesTheSheetAndRunsItsDocument) {
    auto* sheet = new CompteClientRecuSheet(shop, movement("depot"), accountPorts(), toasts, &window);
    sheet->open();
    settlePosted();
    EXPECT_EQ(sheet->findChild<QLabel*>("receiptSheetMessage")->text(), "Mariama Camara · 50 000 FG");
    ASSERT_EQ(sheet->actions().size(), 3);
    sheet->findChild<QPushButton*>("receiptThermal")->click();
    settlePosted();
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_EQ(calls, QStringList{"roll"});  // no till printer: the roll PDF
}

TEST_F(ReceiptSheetsTest, WithoutATillPrinterOkClosesTheMessageAndTheSheet) {
    auto* sheet = new PaymentReceiptSheet(Commande{}, Map{{"id", "p1"}}, 1, paymentPorts(false), toasts, &window);
    sheet->open();
    settlePosted();
    sheet->findChild<QPushButton*>("receiptMini")->click();
    settlePosted();
    auto* box = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(&window));
    // The missing printer is told in a box over the sheet, which stays open until the box is
    // answered.
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(sheet->isOpen());
    QStringList texts;
    for (QLabel* l : box->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(AppTranslations::tr("no_printer_connected")));
    EXPECT_TRUE(texts.contains(AppTranslations::tr("no_printer_message")));
    for (QPushButton* b : box->findChildren<QPushButton*>()) b->click();
    settlePosted();
    EXPECT_FALSE(box->isOpen());
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ReceiptSheetsTest, Renders) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            window.resize(size);
            settlePosted();
            // Locale and width together name the picture: four rounds of two sheets give eight
            // files that do not overwrite one another.
            const QString tag = locale + "_" + QString::number(size.width());
            (new CompteClientRecuSheet(shop, movement("retrait"), accountPorts(), toasts, &window))->open();
            render("account_receipt_sheet_" + tag);
            // The first sheet is closed before the second opens, otherwise it would lie behind it
            // in the next picture.
            ModalOverlay::closeTop(QVariant(), &window);
            settlePosted();
            (new PaymentReceiptSheet(Commande{}, Map{{"id", "p1"}}, 0, paymentPorts(true), toasts, &window))->open();
            render("payment_receipt_sheet_" + tag);
            ModalOverlay::closeTop(QVariant(), &window);
            settlePosted();
        }
    }
    // The locale is set through a static call and outlives the fixture, so it is put back for the
    // tests that follow.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

}  // namespace
