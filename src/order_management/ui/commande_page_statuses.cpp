// The detail sheet's status chips: the delivery, the shipment, pressing and online-order statuses
// with their customer texts, the delivery people, the shipping slip and the kitchen ticket. The
// writes are the state's.
#include "order_management/ui/commande_page.h"

#include "documents/ui/receipt_sheets.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "order_management/ui/commande_status_dialog.h"
#include "order_management/ui/delivery_date_dialog.h"
#include "order_management/ui/storefront_livreur_picker_sheet.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders/commande_keys.h"
#include "order_management/storefront_livraison_actions.h"
#include "printing/tickets/storefront_fulfillment.h"
#include "printing/tickets/document_print_entry_points.h"
#include "ui/checkout_ui_theme.h"
#include "ui/make_form.h"

#include <memory>

namespace {

// Reports a status change. The toasts come as their own argument because the page may be gone by
// now: a successful write is still announced then, and only the refresh of the shown order is
// skipped. A failure leaves the page as it is.
void show(ToastCenter& toasts, const OrderStatuses::Outcome& out, QPointer<CommandePage> page) {
    if (!out.ok) {
        MakeForm::errorMessage(toasts, out.message, out.title);
        return;
    }
    if (page && out.order) page->state().showChanged(*out.order);
    MakeForm::successMessage(toasts, out.message, out.title);
}

// Toggles the delivery. An order whose status tests false asks for a date, and the date given is
// stored; otherwise the user confirms a cancellation, and the empty date passed to setDelivered
// stands for it.
QCoro::Task<void> runDelivery(QPointer<CommandePage> page, Commande order) {
    if (!page) co_return;
    ToastCenter& toasts = page->toasts();  // the page may go while the dialogs are open
    const OrderStatuses statuses = page->state().statuses();
    if (!statuses.mayChange()) {
        MakeForm::errorMessage(toasts, T("action_not_permitted"), T("error"));
        co_return;
    }
    std::optional<QDateTime> at;
    if (!order.status) {
        QCoro::Task<std::optional<QDateTime>> asking = DeliveryDateDialog::ask(page->state().now(), page);
        at = co_await asking;
        // A dismissed dialog, or a page gone meanwhile, ends the flow before anything is written.
        if (!at || !page) co_return;
    } else {
        QCoro::Task<bool> asking =
            CheckoutUiTheme::confirmDialog(page, T("cancel_delivery"), T("cancel_delivery_confirmation"), T("confirm"), T("cancel"));
        if (!co_await asking || !page) co_return;
    }
    QCoro::Task<OrderStatuses::Outcome> storing = statuses.setDelivered(order, at);
    const OrderStatuses::Outcome out = co_await storing;
    show(toasts, out, page);
}

// Serves both the shipment and the pressing chip: the cargo flag picks the status list, labels,
// texts, SMS box and update call, so these choices have to stay in step. The permission is checked
// before the dialog opens, so a user without it is not asked for nothing.
QCoro::Task<void> runStatus(QPointer<CommandePage> page, Commande order, bool cargo) {
    if (!page) co_return;
    ToastCenter& toasts = page->toasts();  // the page may go while the dialogs are open
    const OrderStatuses statuses = page->state().statuses();
    if (!statuses.mayChange()) {
        MakeForm::errorMessage(toasts, T("action_not_permitted"), T("error"));
        co_return;
    }
    std::vector<CommandeStatusDialog::Status> list;
    for (const QString& s : cargo ? BoutiqueCargo::statuts() : BoutiquePressing::statuts())
        list.push_back({s, cargo ? BoutiqueCargo::statutExpeditionLabel(s) : BoutiquePressing::statutPressingLabel(s)});
    const CommandeStatusDialog::Texts texts =
        cargo ? CommandeStatusDialog::Texts{T("cargo_update_status"), T("cargo_send_sms_status"), T("cargo_send_sms_status_hint"),
                                            T("cargo_sms_unavailable")}
              : CommandeStatusDialog::Texts{T("pressing_update_status"), T("pressing_send_sms_status"),
                                            T("pressing_send_sms_status_hint"), T("pressing_sms_unavailable")};
    // An order with no status stored yet opens on enAttente for a shipment and on recu for
    // pressing.
    const QString current = cargo ? order.statutExpedition.value_or(BoutiqueCargo::enAttente)
                                  : order.statutPressing.value_or(BoutiquePressing::recu);
    const OrderStatuses::SmsBox sms = cargo ? statuses.cargoSms(order) : statuses.pressingSms(order);
    QCoro::Task<std::optional<std::pair<QString, bool>>> asking = CommandeStatusDialog::ask(texts, list, current, sms, page);
    const std::optional<std::pair<QString, bool>> picked = co_await asking;
    // picked holds the chosen status and the dialog's SMS answer; both go to the update.
    if (!picked || !page) co_return;
    QCoro::Task<OrderStatuses::Outcome> updating = cargo ? statuses.updateCargo(order, picked->first, picked->second)
                                                         : statuses.updatePressing(order, picked->first, picked->second);
    const OrderStatuses::Outcome out = co_await updating;
    show(toasts, out, page);
}

// The delivery-person sheet: the shop's active delivery people, one chosen or all offered, the
// order read again after either.
QCoro::Task<void> runLivreur(QPointer<CommandePage> page, Commande order) {
    // An order whose delivery person is not managed here ends silently, before the permission
    // check, so it raises no toast.
    if (!page || !StorefrontLivraisonActions::managesLivreur(order)) co_return;
    ToastCenter& toasts = page->toasts();
    const StorefrontLivraisonActions actions = page->state().livraisons();
    if (!actions.mayChange()) {
        MakeForm::errorMessage(toasts, T("action_not_permitted"), T("error"));
        co_return;
    }
    // An empty list still counts as read and opens the sheet; only a missing value ends the flow.
    QCoro::Task<std::optional<std::vector<BoutiqueLivreur>>> reading = actions.livreurs();
    const std::optional<std::vector<BoutiqueLivreur>> people = co_await reading;
    if (!people || !page) co_return;  // the people cannot be read: the sheet does not open
    QCoro::Task<std::optional<StorefrontLivreurPickerSheet::Choice>> asking = StorefrontLivreurPickerSheet::show(order, *people, page);
    const std::optional<StorefrontLivreurPickerSheet::Choice> choice = co_await asking;
    if (!choice || !page) co_return;
    // The wait overlay goes up only after the sheet is answered, and comes down before the toast.
    // No return may be put between the two calls, or the overlay would stay up.
    MakeForm::waitWidget(true);
    QCoro::Task<StorefrontLivraisonActions::Outcome> running =
        choice->toAll ? actions.dispatchToAll(order) : actions.assign(order, choice->livreur);
    const StorefrontLivraisonActions::Outcome out = co_await running;
    // Unlike show(), this takes over a returned order even when the outcome is not ok.
    if (page && out.order) page->state().showChanged(*out.order);
    MakeForm::waitWidget(false);
    if (out.ok) MakeForm::successMessage(toasts, out.message, out.title);
    else MakeForm::errorMessage(toasts, out.message, out.title);
}

// The online order's fulfilment dialog, in pick-up or delivery wording.
QCoro::Task<void> runFulfillment(QPointer<CommandePage> page, Commande order) {
    namespace F = StorefrontFulfillment;
    if (!page) co_return;
    ToastCenter& toasts = page->toasts();  // the page may go while the dialogs are open
    const OrderStatuses statuses = page->state().statuses();
    if (!statuses.mayChange()) {
        MakeForm::errorMessage(toasts, T("action_not_permitted"), T("error"));
        co_return;
    }
    // Changes the status labels only; the statuses offered are the same for pick-up and delivery.
    const bool pickup = F::isStorefrontPickup(order);
    std::vector<CommandeStatusDialog::Status> list;
    for (const QString& s : F::statuts()) list.push_back({s, F::storefrontFulfillmentLabel(s, pickup)});
    // A status that is missing or not among those listed opens the dialog on enAttente.
    const QString current = F::statuts().contains(order.statutFulfillment.value_or(QString())) ? *order.statutFulfillment : F::enAttente;
    QCoro::Task<std::optional<std::pair<QString, bool>>> asking = CommandeStatusDialog::ask(
        CommandeStatusDialog::Texts{T("storefront_update_status"), T("storefront_send_sms_status"), {}, {}}, list, current,
        statuses.fulfillmentSms(order), page);
    const std::optional<std::pair<QString, bool>> picked = co_await asking;
    if (!picked || !page) co_return;
    MakeForm::waitWidget(true);
    QCoro::Task<OrderStatuses::Outcome> updating = statuses.updateFulfillment(order, picked->first, picked->second);
    const OrderStatuses::Outcome out = co_await updating;
    MakeForm::waitWidget(false);
    show(toasts, out, page);
    // The outcome may ask for a delivery person next. The picker gets the order as returned by the
    // update, not the copy taken before it, and runs its own permission check.
    if (out.ok && out.openLivreurPicker && page && out.order) co_await runLivreur(page, *out.order);
}

// Takes the shared pointer by value so that the print sources live as long as the coroutine; the
// feedback is held in its frame too, so what printing is handed stays alive while it is awaited.
QCoro::Task<void> runCargoSlip(std::shared_ptr<const PrintSources> sources, Commande order) {
    auto feedback = std::make_shared<LogPrintFeedback>();
    co_await DocumentPrintEntryPoints::printBonExpeditionCargo(*sources, *feedback, std::move(order));
}
}  // namespace

// Sends a tapped chip to its flow. The coroutines above take the order by value, so the caller's
// reference need not outlive this call, and each background flow has its own name for the failure
// log.
void CommandePage::runChip(const Commande& order, CommandeDetailView::Chip chip) {
    using C = CommandeDetailView::Chip;
    switch (chip) {
    case C::receipt: openPrintDialog(order); return;
    case C::credit: payCredit(order); return;
    case C::delivery: runInBackground(runDelivery(this, order), logBackgroundFailure(QStringLiteral("orders.delivery"))); return;
    case C::cargoStatus:
    case C::pressingStatus:
        // The two chips share one flow; the flag is true for the shipment and false for pressing.
        runInBackground(runStatus(this, order, chip == C::cargoStatus), logBackgroundFailure(QStringLiteral("orders.status")));
        return;
    case C::cargoSlip:
        // With no print sources the chip does nothing.
        if (const auto& sources = state_->documents().sources)
            runInBackground(runCargoSlip(sources, order), logBackgroundFailure(QStringLiteral("orders.cargoSlip")));
        return;
    case C::kitchenTicket:
        runInBackground(state_->printKitchenTicket(order), logBackgroundFailure(QStringLiteral("orders.kitchenTicket")));
        return;
    case C::livreur: runInBackground(runLivreur(this, order), logBackgroundFailure(QStringLiteral("orders.livreur"))); return;
    case C::onlineStatus:
        runInBackground(runFulfillment(this, order), logBackgroundFailure(QStringLiteral("orders.fulfillment")));
        return;
    }
}
