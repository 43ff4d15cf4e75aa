/*
 * Carries a finished checkout through its last steps, using services and views given at
 * construction. run rebuilds the order first, since the draft and the printing need it, and stops
 * with a toast if that fails. The SMS and the draft are then started in the background, and
 * printing follows, with or without the print sheet.
 */
#include "selling/after_sale_step.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/commande_brouillon.h"
#include "orders/commande_keys.h"
#include "printing/printer_auto_print_settings.h"
#include "selling/selling_neighbours.h"

namespace K = CommandeKeys;

namespace {

// The order's own shop document holds the SMS account; the copy inside the order does not.
QCoro::Task<void> sendPurchaseSms(docdb::Database db, WriteGuardService& guard, SellingSmsSender send, QString boutiqueId,
                                  QString phone, docdb::Map commande) {
    const std::optional<Boutique> shop = co_await Boutique::loadWithSecrets(db, guard, boutiqueId);
    // Ends quietly when the shop is not found or its account id is blank, spaces included.
    if (!shop || !shop->sid || shop->sid->trimmed().isEmpty()) co_return;
    if (send) co_await send(phone, *shop, commande);
}

}  // namespace

// The guard and the clock are kept as references and must outlive this step; the rest is held by
// value.
AfterSaleStep::AfterSaleStep(Boutique shop, docdb::Database db, WriteGuardService& guard, const platform::Clock& clock,
                             std::shared_ptr<PrintingServices> printing, SellingSmsSender sms, Views views)
    : shop_(std::move(shop)), db_(std::move(db)), guard_(guard), clock_(clock), printing_(std::move(printing)), sms_(std::move(sms)), views_(std::move(views)) {}

// The coroutine reads members again after its waits, so the step must stay alive until the task
// has finished.
QCoro::Task<void> AfterSaleStep::run(CheckoutResult result) const {
    const docdb::Map map = result.value(CheckoutResultKeys::commande).toMap();
    const QString id = records::textForm(map.value(K::id)).value_or(QString());
    Commande order;
    try {
        order = Commande::fromJson(id, map, clock_);
    } catch (const std::exception& e) {
        // Each view is optional. Without a toast view, an unreadable order still ends the run,
        // only silently.
        if (views_.errorToast) views_.errorToast(AppTranslations::tr(QStringLiteral("error")), QString::fromUtf8(e.what()));
        co_return;
    }

    if (order.client && result.value(CheckoutResultKeys::sms) == docdb::Value(true)) {
        const QString phone = order.client->value(QStringLiteral("telephone")).toString();
        // The task receives its own copies of the number and the order map, so it can go on after
        // run has returned.
        runInBackground(sendPurchaseSms(db_, guard_, sms_, shop_.id, phone, map), logBackgroundFailure(QStringLiteral("selling.sms")));
    }
    const docdb::Value draft = result.value(CheckoutResultKeys::brouillon);
    const docdb::Value draftId = result.value(CheckoutResultKeys::brouillonId);
    if (!draft.isNull() && !draftId.isNull())
        runInBackground(CommandeBrouillon::finaliser(db_, guard_, clock_, order, records::textForm(draftId).value_or(QString())),
                        logBackgroundFailure(QStringLiteral("selling.finaliserBrouillon")));

    // Read once, so the choice below and the print job work from the same settings.
    const PrinterAutoPrintSettings settings = printing_->autoPrintSettings();
    if (!settings.showPrintDialogAfterSale) {
        co_await printing_->printAfterSale(shop_, order, settings);
        co_return;
    }
    // Waited for before the print job starts, so both the job and the sheet come after the
    // deferral.
    if (views_.deferOverlayPresentation) co_await views_.deferOverlayPresentation();
    runInBackground(printing_->printAfterSale(shop_, order, settings),
                    logBackgroundFailure(QStringLiteral("selling.autoPrint")));
    // run completes only when the sheet's task does, while the print job may still be going.
    if (views_.showPrintSheet) co_await views_.showPrintSheet(order);
}
