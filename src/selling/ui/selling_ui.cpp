/*
 * Joins the selling area to the rest of the application: it registers the selling page and the
 * drafts routes, and fills in the checkout ports and the after-sale print hooks. Ports and hooks
 * that show a sheet are plain lambdas or functions that hand their values to small coroutines,
 * whose frames keep them while the sheet is open. The clock and the toast center are held by
 * reference, so they must outlive the ports and hooks that use them.
 */
#include "selling/ui/selling_ui.h"

#include "checkout/cash_register_flow.h"
#include "checkout/ui/payment_modal.h"
#include "clock/clock.h"
#include "foundation/key_pad_state.h"
#include "foundation/touch_input.h"
#include "sale/payment_helpers.h"
#include "selling/selling_neighbours.h"
#include "selling/selling_routes.h"
#include "selling/ui/after_sale_print_sheet.h"
#include "selling/ui/commandes_brouillon_page.h"
#include "selling/ui/selling_page.h"
#include "session/session_user_source.h"
#include "ui/key_pad_sheet.h"
#include "ui/modal_overlay.h"
#include "ui/route_table.h"

#include <QColor>
#include <QPointer>

namespace {

// The flow is held by each task, so that a sheet still open outlives a later wiring.
QCoro::Task<bool> ensureOpen(std::shared_ptr<CashRegisterFlow> cash, Boutique shop) {
    QCoro::Task<bool> flow = cash->ensureOpen(std::move(shop));
    co_return co_await flow;
}

QCoro::Task<bool> guardSale(std::shared_ptr<CashRegisterFlow> cash, Boutique shop, bool proformat) {
    QCoro::Task<bool> flow = cash->guardSale(std::move(shop), proformat);
    co_return co_await flow;
}

QCoro::Task<bool> showCashSheet(std::shared_ptr<CashRegisterFlow> cash, Boutique shop) {
    QCoro::Task<bool> sheet = cash->show(std::move(shop), CashRegisterFlow::Mode::Auto);
    co_return co_await sheet;
}

// The flow takes the order's date as ISO text with milliseconds, so the QDateTime is converted
// before the question is put.
QCoro::Task<std::optional<SellingPriorCashTarget>> askPriorTarget(std::shared_ptr<CashRegisterFlow> cash, QDateTime orderDate) {
    const QString iso = orderDate.toString(Qt::ISODateWithMs);
    QCoro::Task<std::optional<SellingPriorCashTarget>> question = cash->askPriorOrderCashTarget(iso);
    co_return co_await question;
}

// Packs the port's three plain values into the keypad's options; the options not set here keep
// their defaults.
QCoro::Task<qint64> keyPad(QString title, bool money, QString currency) {
    KeyPadState::Options options;
    options.title = std::move(title);
    options.money = money;
    options.currencyCode = std::move(currency);
    QCoro::Task<qint64> sheet = KeyPad::dorvikKeyPad(std::move(options));
    co_return co_await sheet;
}

// Completes when the modal is done and carries no value: a payment reaches the caller through
// action, called from the modal's callback. The modal is given the flow itself, not the shared
// pointer, so the copy in this frame is what keeps the flow alive until the modal has finished.
QCoro::Task<void> paymentModal(std::shared_ptr<CashRegisterFlow> flow, ToastCenter& toasts, PaymentModalRequest request,
                               PaymentAction action) {
    // The restaurant payment takes no tip: the modal's fourth value is not asked for here.
    PaymentModalState::Callback onPay = [action](qint64 amount, QString methode, std::optional<QString> cheque, qint64) {
        return action(amount, std::move(methode), std::move(cheque));
    };
    QCoro::Task<void> modal =
        PaymentModalUi::showPaymentModal(*flow, toasts, request.boutiqueId, request.currency, QStringLiteral("payments"), request.amount,
                                         std::move(onPay), QColor::fromRgba(request.color), request.exactAmount,
                                         request.subtitle, request.title);
    co_await modal;
}

// Waits while another sheet or dialog of the window is still closing.
QCoro::Task<void> waitForOverlays(platform::Clock& clock, QPointer<QWidget> where) {
    // When the host widget has been deleted the test answers false, so the wait does not hold on
    // for a window that is gone.
    std::function<bool()> overlayOpen = [where] { return where && ModalOverlay::top(where) != nullptr; };
    QCoro::Task<void> wait = deferOverlayPresentation(clock, std::move(overlayOpen));
    co_await wait;
}

QCoro::Task<void> showSheet(Commande commande, std::shared_ptr<PrintingServices> printing, QPointer<QWidget> where) {
    // The pointer is taken when the coroutine runs, so a host deleted before then is passed as
    // null instead of a stale address.
    QCoro::Task<void> sheet = AfterSalePrintSheetUi::show(std::move(commande), std::move(printing), where.data());
    co_await sheet;
}

}  // namespace

void registerSellingRoutes(SellingContext context, SellingNeighbours neighbours, ToastCenter& toasts,
                           std::shared_ptr<SellingEntry> entry, BarcodeWedgeFilter* scanner) {
    const SessionUserSource& session = context.session;
    // db is copied because context is given away to registerSellingPage before the drafts routes
    // are registered.
    const docdb::Database db = context.db;
    WriteGuardService& guard = context.cash.guard;
    const platform::Clock& clock = context.cash.clock;
    platform::HttpClient& http = context.http;
    registerSellingPage(scanner, std::move(context), std::move(neighbours), toasts);
    registerDraftsRoutes(db, guard, clock, http, session, std::move(entry), toasts);
}

// The till, the prior-order question and the payment modal share one flow, so they act on the same
// cash register. Their lambdas each hold a shared pointer to it, which keeps the flow alive as
// long as the ports.
CheckoutPorts windowCheckoutPorts(platform::Clock& clock, ToastCenter& toasts, std::shared_ptr<CashRegisterFlow> flow) {
    CheckoutPorts ports;
    ports.ensureOpen = [flow](Boutique shop) { return ensureOpen(flow, std::move(shop)); };
    ports.guardSale = [flow](Boutique shop, bool proformat) { return guardSale(flow, std::move(shop), proformat); };
    ports.showCashSheet = [flow](Boutique shop) { return showCashSheet(flow, std::move(shop)); };
    ports.askSellingPriorCashTarget = [flow](QDateTime orderDate) { return askPriorTarget(flow, orderDate); };
    ports.keyPad = keyPad;
    ports.showPaymentModal = [flow, &toasts](PaymentModalRequest request, PaymentAction action) {
        return paymentModal(flow, toasts, std::move(request), std::move(action));
    };
    ports.buildPaiementEntry = [&clock](qint64 amount, QString methode, std::optional<QString> cheque) {
        // The helper takes the method before the amount, the reverse of the port's order. The
        // clock is read at the call, so an entry is dated when it is built, not when the ports
        // were made.
        return PaymentHelpers::buildPaiementEntry(methode, amount, clock.now(), cheque);
    };
    return ports;
}

namespace SellingScreenViews {

// Sets two hooks and leaves the rest of hooks as they were. The host is kept as a QPointer, so
// both hooks see null once the widget is deleted.
void addPrintSheet(SellingScreenHooks& hooks, platform::Clock& clock, QWidget* host,
                   std::shared_ptr<PrintingServices> printing) {
    QPointer<QWidget> where(host);
    // Plain lambdas handing their values to coroutines: the frames own what they use.
    hooks.deferOverlayPresentation = [&clock, where] { return waitForOverlays(clock, where); };
    hooks.showPrintSheet = [where, printing](Commande commande) { return showSheet(std::move(commande), printing, where); };
}

}  // namespace SellingScreenViews
