/*
 * Does what follows a completed checkout: it rebuilds the order from the result, sends the
 * purchase SMS, finalises the draft the sale came from, and prints. The SMS and the draft run in
 * the background with their failures logged, so neither holds up printing. An order that cannot be
 * rebuilt ends everything with an error toast. The saved print settings then decide whether the
 * print sheet is shown.
 */
#include "selling/selling_controller.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/commande_brouillon.h"
#include "orders/commande_keys.h"
#include "selling/printer_auto_print_settings.h"
#include "selling/selling_neighbours.h"

namespace K = CommandeKeys;

namespace {

// The order's own shop document holds the SMS account; the copy inside the order does not.
QCoro::Task<void> sendPurchaseSms(SellingSmsSender send, QString boutiqueId, QString phone, docdb::Map commande) {
    const std::optional<Boutique> shop = co_await Boutique::loadWithSecrets(boutiqueId);
    // A shop without an SMS account is an ordinary case and ends quietly.
    if (!shop || !shop->sid || shop->sid->trimmed().isEmpty()) co_return;
    if (send) co_await send(phone, *shop, commande);
}

}  // namespace

QCoro::Task<void> SellingController::openPrintDialog(CheckoutResult result) {
    const docdb::Map map = result.value(CheckoutResultKeys::commande).toMap();
    // A missing id becomes an empty string, and Commande::fromJson is left to accept or refuse it.
    const QString id = records::textForm(map.value(K::id)).value_or(QString());
    Commande order;
    try {
        order = Commande::fromJson(id, map);
    } catch (const std::exception& e) {
        hooks_.errorToast(AppTranslations::tr(QStringLiteral("error")), QString::fromUtf8(e.what()));
        co_return;
    }

    if (order.client && result.value(CheckoutResultKeys::sms) == docdb::Value(true)) {
        const QString phone = order.client->value(QStringLiteral("telephone")).toString();
        runInBackground(sendPurchaseSms(neighbours_.sms, args_.boutique.id, phone, map), logBackgroundFailure(QStringLiteral("selling.sms")));
    }
    const docdb::Value draft = result.value(CheckoutResultKeys::brouillon);
    const docdb::Value draftId = result.value(CheckoutResultKeys::brouillonId);
    // Both values must be present: a draft without its id, or an id alone, finalises nothing.
    if (!draft.isNull() && !draftId.isNull())
        runInBackground(CommandeBrouillon::finaliser(order, records::textForm(draftId).value_or(QString())),
                        logBackgroundFailure(QStringLiteral("selling.finaliserBrouillon")));

    const PrinterAutoPrintSettings settings = PrinterAutoPrintSettings::load();
    // Without the dialog, this call waits for printing. With it, printing goes to the background
    // so that the sheet can open meanwhile.
    if (!settings.showPrintDialogAfterSale) {
        co_await neighbours_.printing->printAfterSale(args_.boutique, order, settings);
        co_return;
    }
    if (hooks_.deferOverlayPresentation) co_await hooks_.deferOverlayPresentation();
    runInBackground(neighbours_.printing->printAfterSale(args_.boutique, order, settings),
                    logBackgroundFailure(QStringLiteral("selling.autoPrint")));
    if (hooks_.showPrintSheet) co_await hooks_.showPrintSheet(order);
}
