// The detail sheet's status chips: the delivery, the shipment and pressing statuses with their
// customer texts, the shipping slip and the kitchen ticket. The writes are the state's.
#include "order_management/ui/commande_page.h"

#include "documents/ui/receipt_sheets.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "order_management/ui/commande_status_dialog.h"
#include "order_management/ui/delivery_date_dialog.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders/commande_keys.h"
#include "order_management/storefront_livraison_admin.h"
#include "printing/tickets/storefront_fulfillment.h"
#include "printing/tickets/document_print_entry_points.h"
#include "ui/checkout_ui_theme.h"
#include "ui/make_form.h"

#include <memory>

namespace {
QString T(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

void show(const OrderStatuses::Outcome& out, QPointer<CommandePage> page) {
    if (!out.ok) {
        MakeForm::errorMessage(out.message, out.title);
        return;
    }
    if (page && out.order) page->state().showChanged(*out.order);
    MakeForm::successMessage(out.message, out.title);
}

QCoro::Task<void> runDelivery(QPointer<CommandePage> page, Commande order) {
    if (!page) co_return;
    const OrderStatuses statuses = page->state().statuses();
    if (!statuses.mayChange()) {
        MakeForm::errorMessage(T("action_not_permitted"), T("error"));
        co_return;
    }
    std::optional<QDateTime> at;
    if (!order.status) {
        QCoro::Task<std::optional<QDateTime>> asking = DeliveryDateDialog::ask(page->state().now(), page);
        at = co_await asking;
        if (!at || !page) co_return;
    } else {
        QCoro::Task<bool> asking =
            CheckoutUiTheme::confirmDialog(page, T("cancel_delivery"), T("cancel_delivery_confirmation"), T("confirm"), T("cancel"));
        if (!co_await asking || !page) co_return;
    }
    show(statuses.setDelivered(order, at), page);
}

QCoro::Task<void> runStatus(QPointer<CommandePage> page, Commande order, bool cargo) {
    if (!page) co_return;
    const OrderStatuses statuses = page->state().statuses();
    if (!statuses.mayChange()) {
        MakeForm::errorMessage(T("action_not_permitted"), T("error"));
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
    const QString current = cargo ? order.statutExpedition.value_or(BoutiqueCargo::enAttente)
                                  : order.statutPressing.value_or(BoutiquePressing::recu);
    const OrderStatuses::SmsBox sms = cargo ? statuses.cargoSms(order) : statuses.pressingSms(order);
    QCoro::Task<std::optional<std::pair<QString, bool>>> asking = CommandeStatusDialog::ask(texts, list, current, sms, page);
    const std::optional<std::pair<QString, bool>> picked = co_await asking;
    if (!picked || !page) co_return;
    QCoro::Task<OrderStatuses::Outcome> updating = cargo ? statuses.updateCargo(order, picked->first, picked->second)
                                                         : statuses.updatePressing(order, picked->first, picked->second);
    const OrderStatuses::Outcome out = co_await updating;
    show(out, page);
}

// The order read again after an assignment or an offer; the sheet keeps its copy when the read fails.
QCoro::Task<void> applyReloaded(QPointer<CommandePage> page, QString id) {
    try {
        const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(docdb::Database::instance().collection(CommandeKeys::collection).doc(id));
        if (page && snap.exists()) page->state().showChanged(Commande::fromJson(snap.id(), snap.data()));
    } catch (const std::exception&) {
    }
}

// The delivery-person chip: the shop's active delivery people, one chosen or all offered.
QCoro::Task<void> runLivreur(QPointer<CommandePage> page, Commande order) {
    namespace A = StorefrontLivraisonAdmin;
    if (!page || !StorefrontFulfillment::isStorefrontDelivery(order) || order.statutFulfillment.value_or(QString()) == QStringLiteral("livre"))
        co_return;
    if (!page->state().statuses().mayChange()) {
        MakeForm::errorMessage(T("action_not_permitted"), T("error"));
        co_return;
    }
    std::vector<BoutiqueLivreur> people;
    try {
        QCoro::Task<std::vector<BoutiqueLivreur>> reading = BoutiqueLivreur::activeOf(page->state().shop().id);
        people = co_await reading;
    } catch (const std::exception&) {
        co_return;  // the people cannot be read: the sheet does not open
    }
    if (!page) co_return;
    const QString all = QStringLiteral("*all*");
    std::vector<CommandeStatusDialog::Status> list;
    if (!StorefrontFulfillment::commandeHasAssignedLivreur(order)) {
        if (people.empty()) {
            MakeForm::errorMessage(T("public_website_livreurs_empty"), T("storefront_livraison_manage"));
            co_return;
        }
        list.push_back({all, T("storefront_livraison_dispatch_all")});
    }
    for (const BoutiqueLivreur& l : people)
        list.push_back({l.id, l.telephone.trimmed().isEmpty() ? l.nom : l.nom + QStringLiteral(" · ") + l.telephone.trimmed()});
    const CommandeStatusDialog::Texts texts{T("storefront_livraison_manage"), {}, {}, T("storefront_livraison_picker_hint")};
    QCoro::Task<std::optional<std::pair<QString, bool>>> asking =
        CommandeStatusDialog::ask(texts, list, order.livreurId.value_or(QString()), OrderStatuses::SmsBox{}, page);
    const std::optional<std::pair<QString, bool>> picked = co_await asking;
    if (!picked || !page) co_return;
    const Boutique shop = page->state().shop();
    MakeForm::waitWidget(true);
    try {
        if (picked->first == all) {
            QCoro::Task<A::DispatchResult> offering = A::dispatchToAll(shop, order, page->state().user());
            const A::DispatchResult r = co_await offering;
            co_await applyReloaded(page, order.id);
            MakeForm::waitWidget(false);
            if (!r.success) {
                MakeForm::errorMessage(A::errorMessage(r.error), T("error"));
                co_return;
            }
            QString text = trParams(QStringLiteral("storefront_livraison_dispatch_success"), {{QStringLiteral("count"), QString::number(r.smsSent)}});
            if (!r.smsReady) text += QStringLiteral("\n") + T("storefront_livraison_error_sms");
            else if (r.smsSent == 0)
                text += QStringLiteral("\n") + T(r.withoutPhone == 0 ? "storefront_livraison_sms_failed" : "storefront_livraison_error_livreur_phone");
            MakeForm::successMessage(text, T("operation_successful"));
        } else {
            BoutiqueLivreur chosen;
            for (const BoutiqueLivreur& l : people)
                if (l.id == picked->first) chosen = l;
            QCoro::Task<A::AssignResult> assigning = A::assign(shop, order, chosen);
            const A::AssignResult r = co_await assigning;
            co_await applyReloaded(page, order.id);
            MakeForm::waitWidget(false);
            if (!r.success) {
                MakeForm::errorMessage(A::errorMessage(r.error), T("error"));
                co_return;
            }
            QString text = trParams(QStringLiteral("storefront_livraison_assign_success"), {{QStringLiteral("nom"), chosen.nom}});
            if (!r.smsSent)
                text += QStringLiteral("\n") + T(r.smsError == QStringLiteral("invalid_phone")            ? "storefront_livraison_error_livreur_phone"
                                                 : r.smsError == QStringLiteral("sms_api_not_configured") ? "storefront_livraison_error_sms"
                                                                                                          : "storefront_livraison_sms_failed");
            MakeForm::successMessage(text, T("operation_successful"));
        }
    } catch (const std::exception& e) {
        MakeForm::waitWidget(false);
        MakeForm::errorMessage(QString::fromUtf8(e.what()), T("error"));
    }
}

QCoro::Task<void> runCargoSlip(std::shared_ptr<const PrintSources> sources, Commande order) {
    auto feedback = std::make_shared<LogPrintFeedback>();
    co_await DocumentPrintEntryPoints::printBonExpeditionCargo(*sources, *feedback, std::move(order));
}
}  // namespace

void CommandePage::runChip(const Commande& order, CommandeDetailView::Chip chip) {
    using C = CommandeDetailView::Chip;
    switch (chip) {
    case C::receipt: openPrintDialog(order); return;
    case C::credit: payCredit(order); return;
    case C::delivery: runInBackground(runDelivery(this, order), logBackgroundFailure(QStringLiteral("orders.delivery"))); return;
    case C::cargoStatus:
    case C::pressingStatus:
        runInBackground(runStatus(this, order, chip == C::cargoStatus), logBackgroundFailure(QStringLiteral("orders.status")));
        return;
    case C::cargoSlip:
        if (const auto& sources = state_->documents().sources)
            runInBackground(runCargoSlip(sources, order), logBackgroundFailure(QStringLiteral("orders.cargoSlip")));
        return;
    case C::kitchenTicket:
        runInBackground(state_->printKitchenTicket(order), logBackgroundFailure(QStringLiteral("orders.kitchenTicket")));
        return;
    case C::livreur: runInBackground(runLivreur(this, order), logBackgroundFailure(QStringLiteral("orders.livreur"))); return;
    case C::onlineStatus: return;  // the fulfilment statuses come with the storefront's own text
    }
}
