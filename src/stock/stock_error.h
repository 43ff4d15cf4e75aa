#pragma once

#include "errors/error.h"
#include "foundation/app_translations.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The keys of the stock services' refusals (marked, so the key check finds them in both tables).
namespace StockErrors {
inline const QString accessDenied = trKey("access_denied");
inline const QString sameLocation = trKey("transfer_same_location");
inline const QString empty = trKey("transfer_empty");
inline const QString insufficient = trKey("insufficient_stock");
inline const QString insufficientSource = trKey("transfer_insufficient_source_stock");
inline const QString inventoryTooLarge = trKey("inventory_batch_too_large");
inline const QString batchFailed = trKey("stock_batch_failed");
inline const QString warehouseNotEmpty = trKey("warehouse_not_empty");
inline const QString selectWarehouse = trKey("select_warehouse");
}  // namespace StockErrors

// A refusal carrying its message already translated; what() is that message alone, so a
// screen shows the failure's text as it stands.
class StockError : public dorvik::Error {
public:
    // braced: "{name}" placeholders of the text and their values.
    explicit StockError(const QString& key, const QHash<QString, QString>& braced = {});
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};
