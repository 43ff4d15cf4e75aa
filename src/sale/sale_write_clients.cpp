/*
 * Replaces the customer copy on a stored order with a one-field update and turns a refused commit
 * into an error that tells why.
 */
#include "sale/sale_write.h"

#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "ledger/ledger_batch.h"
#include "foundation/offline_safe.h"
#include "orders/commande_keys.h"

QCoro::Task<void> SaleWrite::replaceOrderClient(QString orderId, docdb::Map client) const {
    LedgerBatch ledger(db_, QStringLiteral("order_client"));
    ledger.update(db_.collection(CommandeKeys::collection).doc(orderId), docdb::Map{{CommandeKeys::client, client}});
    auto committing = ledger.commitTellingWhy(committer_);
    // The refusal tests true only when the batch was refused; its error completes the translated
    // text.
    if (const BatchRefusal refused = co_await committing) {
        const QString key = QStringLiteral("order_client_not_written");
        throw Refused(key, AppTranslations::tr(key) + QStringLiteral(": ") + WriteGuardService::errorText(refused.error));
    }
}
