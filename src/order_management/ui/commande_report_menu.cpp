/*
 * Opens the sheet of report actions and runs the one tapped, and sends the delivery plan after a
 * confirmation. open() turns the report state's entries into actions; a tap closes the sheet,
 * waits for the closing transition if the entry asks for it, then reaches run(), which has the
 * state open or produce a report, or reads figures and shows them in a second sheet. The flows run
 * in the background and hold the state by reference, so the state must outlive them, while the
 * widget is watched through a QPointer.
 */
#include "order_management/ui/commande_report_menu.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/touch_input.h"
#include "order_management/commande_page_state.h"
#include "orders/ui/commande_report_sheets.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"

#include <QPointer>

namespace CommandeReportMenu {

namespace {
using Action = CommandeReportState::Action;

QCoro::Task<void> showStatistics(CommandePageState& state, QPointer<QWidget> context) {
    const auto result = co_await state.reports().statistics();
    // No result, or a screen gone during the reading, opens no sheet.
    if (!result || !context) co_return;
    BottomSheet* sheet = CommandeReportSheets::showSalesStatistics(state.shop(), state.reports().periodLabel(), *result, context);
    co_await sheet->result();
}

QCoro::Task<void> showStockHistory(CommandePageState& state, QPointer<QWidget> context) {
    const auto result = co_await state.reports().stockHistory();
    if (!result || !context) co_return;
    BottomSheet* sheet = CommandeReportSheets::showStockHistory(*result, state.reports().periodLabel(), context);
    co_await sheet->result();
}

QCoro::Task<void> run(CommandePageState& state, Action action, QPointer<QWidget> context) {
    CommandeReportState& reports = state.reports();
    switch (action) {
    case Action::statistics: co_await showStatistics(state, context); break;
    case Action::retourDefReport: state.openRetourDefReport(); break;
    // In the generate calls the flag separates exporting (true) from printing (false).
    case Action::print: co_await reports.generateOrdersReport(false); break;
    case Action::exportPdf: co_await reports.generateOrdersReport(true); break;
    case Action::stockHistory: co_await showStockHistory(state, context); break;
    case Action::printStockHistory: co_await reports.generateStockHistory(false); break;
    case Action::exportStockHistory: co_await reports.generateStockHistory(true); break;
    }
}

// The document actions close the sheet too: their wait overlay and print dialog take the screen.
QCoro::Task<void> closeThenRun(QPointer<BottomSheet> sheet, CommandePageState& state, Action action, bool deferred,
                               QPointer<QWidget> context) {
    if (sheet) sheet->close();
    // A sheet opened right after another closed waits for the closing transition.
    if (deferred) co_await deferOverlayPresentation(state.clock());
    co_await run(state, action, context);
}
}  // namespace

void open(CommandePageState& state, QWidget* context) {
    QList<CommandeReportAction> actions;
    // Filled once showActions returns, after the callbacks are built; they share the holder and
    // read it at the tap.
    auto sheet = std::make_shared<QPointer<BottomSheet>>();
    QPointer<QWidget> ctx(context);
    for (const CommandeReportState::Entry& e : state.reports().actions()) {
        CommandeReportAction a;
        a.icon = e.icon;
        a.label = AppTranslations::tr(e.title);
        if (e.subtitle) a.subtitle = AppTranslations::tr(*e.subtitle);
        // closesSheet does not decide whether the sheet closes, as closeThenRun closes it for each
        // action; it decides whether the action waits for the closing transition.
        a.action = [sheet, &state, action = e.action, deferred = e.closesSheet, ctx] {
            runInBackground(closeThenRun(*sheet, state, action, deferred, ctx), logBackgroundFailure(QStringLiteral("orders.report")));
        };
        actions << a;
    }
    *sheet = CommandeReportSheets::showActions(actions, context);
}

namespace {
QCoro::Task<void> confirmThenSend(CommandePageState& state, QPointer<QWidget> context) {
    // With no confirmation text there is nothing to ask, and nothing is sent.
    const auto text = state.reports().smsConfirmationText();
    if (!text || !context) co_return;
    const bool confirmed = co_await CheckoutUiTheme::confirmDialog(context, AppTranslations::tr(QStringLiteral("confirmation")), *text,
                                                                   AppTranslations::tr(QStringLiteral("confirm")),
                                                                   AppTranslations::tr(QStringLiteral("cancel")));
    if (confirmed) co_await state.reports().sendCommandesSms();
}
}  // namespace

void sendDeliveryPlan(CommandePageState& state, QWidget* context) {
    runInBackground(confirmThenSend(state, context), logBackgroundFailure(QStringLiteral("orders.deliveryPlan")));
}

}  // namespace CommandeReportMenu
