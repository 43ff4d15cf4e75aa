// The detail sheet's payments as a person sees them, in French and English, on a desktop and a
// phone: the history with an after-sales refund line, the credit payment's and the change's
// modal, and the deletion's question. The PNGs are kept for a look.
#include "order_management/ui/commande_detail_sheet.h"

#include "commande_render_fixture.h"
#include "checkout/cash_register_flow.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "order_management/ui/commande_page.h"
#include "sale/sale_write.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

// Answers the cash register's questions without any window: the sheet is declined and no target is
// given for an earlier order's cash. The modals can then be opened with no other dialog in
// between.
struct NoQuestions : CashRegisterFlow::Presenter {
    QCoro::Task<bool> showSheet(Boutique, CashRegisterFlow::Mode, bool) override { co_return false; }
    QCoro::Task<std::optional<CashRegisterFlow::PriorOrderCashTarget>> askPriorOrderCashTarget(QString) override {
        co_return std::nullopt;
    }
};

class CommandePaymentsRenderTest : public CommandeRenderTest {};

}  // namespace

// Walks one order's sheet through four pictures for each language and window size: the history,
// the credit modal, the change modal and the deletion question. No payment is confirmed, changed
// or deleted, so each picture starts from the same figures.
TEST_F(CommandePaymentsRenderTest, TheHistoryTheModalsAndTheDeletionQuestion) {
    const Boutique b = shop("S1", "Supermarché & épicerie");
    const QDateTime at = world.clock.now().addSecs(-3600);
    // The amounts agree with each other: 300000 + 100000 - 15000 gives the 385000 paid, and 385000
    // + 322000 gives the total of 707000. The negative line is the refund, and the three lines are
    // dated 0, 30 and 40 minutes after the sale.
    const Map order = orderMap(
        b, "2601151001", at,
        {{"montant_total", 707000}, {"montant_ttc", 707000}, {"montant_payer", 385000}, {"credit", 322000},
         {"montant_rembourse_sav", 15000}, {"methodes", Array{"Chèque", "Cash"}},
         {"paiements", Array{Map{{"id", "p1"}, {"montant", 300000}, {"methode", "Chèque"}, {"no_cheque", "0045521"},
                                 {"date_paiement", Value(docdb::Timestamp::fromDateTime(at))}},
                             Map{{"id", "p2"}, {"montant", 100000}, {"methode", "Cash"},
                                 {"date_paiement", Value(docdb::Timestamp::fromDateTime(at.addSecs(1800)))}},
                             Map{{"id", "r1"}, {"montant", -15000}, {"methode", "Cash"}, {"retour_defectueux", true},
                                 {"produit_nom", "Huile végétale 5 L"},
                                 {"date_paiement", Value(docdb::Timestamp::fromDateTime(at.addSecs(2400)))}}}}});
    // The payments' writer and the cash checkpoint its modals go through.
    const auto payments = [this](CommandePageSources& s, const SessionUserSource& session) {
        // Added to the page's sources before it opens; the cash flow takes the device already set
        // in them.
        s.writer = std::make_shared<const SaleWrite>(world.db(), world.kv(), world.clock, session, world.guard());
        s.cashFlow = std::make_shared<CashRegisterFlow>(s.device, std::make_shared<NoQuestions>());
    };
    forEachSheet(b, order, [&](CommandePage& p, CommandeDetailSheet& opened, const QString& tag) {
        CommandeDetailSheet* sheet = &opened;
        // The payments are on this step of the sheet, so it is chosen before the history is looked
        // for.
        sheet->state().goToStep(2);
        settle(3);
        // Scrolled down to the history, so that the picture shows its tiles.
        if (QWidget* h = sheet->findChild<QWidget*>("paymentHistory"))
            for (QWidget* w = h->parentWidget(); w; w = w->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(w)) {
                    // The history's top is measured inside the scrolled content, which makes it
                    // the value for the scroll bar. The loop stops at the nearest scroll area,
                    // leaving any outer one alone.
                    area->verticalScrollBar()->setValue(h->mapTo(area->widget(), QPoint(0, 0)).y());
                    break;
                }
        settle(3);
        renders::Expect history;
        history.objectNames << "paymentHistory" << "paymentTile" << "refundIcon" << "paymentIcon" << "paymentCheque"
                            << "paymentPrint" << "paymentEdit" << "paymentDelete";
        // The stored "Chèque" is shown in the screen's language.
        history.texts << T("payment_history") << T("payment_check");
        look(p, "payments_history", tag, history);
        // The refund line keeps its print button only: three prints, two changes.
        int prints = 0, edits = 0;
        // Hidden buttons stay in the widget tree, so the visible ones are counted: three lines can
        // be printed, but the refund cannot be changed.
        for (QToolButton* t : sheet->findChildren<QToolButton*>("paymentPrint")) prints += t->isVisible();
        for (QToolButton* t : sheet->findChildren<QToolButton*>("paymentEdit")) edits += t->isVisible();
        EXPECT_EQ(prints, 3);
        EXPECT_EQ(edits, 2);

        shown<QPushButton>(sheet, "footerCredit")->click();
        settle(10);
        renders::Expect credit;
        credit.texts << T("credit_payment") << T("order_number_label").replace("{number}", "2601151001");
        look(p, "payments_credit_modal", tag, credit);
        // Closed before the next button is tapped, so that the following picture shows one modal
        // and not two.
        ModalOverlay::closeTop();
        settle(10);

        // The button taken is a visible one, so it belongs to a payment and not to the refund
        // line.
        shown<QToolButton>(sheet, "paymentEdit")->click();
        settle(10);
        renders::Expect change;
        change.texts << T("modify_payment");
        look(p, "payments_modify_modal", tag, change);
        ModalOverlay::closeTop();
        settle(10);

        shown<QToolButton>(sheet, "paymentDelete")->click();
        settle(10);
        renders::Expect question;
        // The question is recognised by its object name as well as its texts, and it is left
        // unanswered, so the payment stays.
        question.objectNames << "paymentDeletionDialog";
        question.texts << T("confirm_deletion") << T("delete_button") << T("cancel");
        look(p, "payments_delete_question", tag, question);
    }, payments);
}
