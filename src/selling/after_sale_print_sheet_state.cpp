/*
 * Runs the sheet's choices as copy the order, close, then await the print job. The closed_ flag
 * lets closeRequested go out once at most, however many actions follow.
 */
#include "selling/after_sale_print_sheet_state.h"

#include "selling/selling_neighbours.h"

AfterSalePrintSheetState::AfterSalePrintSheetState(Commande commande, QObject* parent)
    : QObject(parent), commande_(std::move(commande)) {}

void AfterSalePrintSheetState::close() {
    if (closed_) return;
    closed_ = true;
    emit closeRequested();
}

QCoro::Task<void> AfterSalePrintSheetState::printInvoice() {
    // Copied before closing, because a listener to closeRequested may destroy this object, and the
    // job must not read its member then.
    const Commande order = commande_;
    close();
    co_await SellingServices::printing().generateInvoicePdf(order, false);
}

QCoro::Task<void> AfterSalePrintSheetState::downloadInvoice() {
    const Commande order = commande_;
    close();
    co_await SellingServices::printing().generateInvoicePdf(order, true);
}

QCoro::Task<void> AfterSalePrintSheetState::miniReceipt() {
    if (!SellingServices::printing().hasCaisse()) {
        // Returns without closing; acknowledgeNoPrinter later clears the flag and closes.
        noPrinter_ = true;
        emit noPrinterMessageRequested();
        co_return;
    }
    const Commande order = commande_;
    close();
    co_await SellingServices::printing().printPOSReceipt(order, false);
}

void AfterSalePrintSheetState::acknowledgeNoPrinter() {
    noPrinter_ = false;
    close();
}

void AfterSalePrintSheetState::cancel() { close(); }
