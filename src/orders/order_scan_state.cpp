/*
 * Turns a scanned code into the selected order. Both entry points start lookUp(), which counts
 * itself in pending_, waits for the order, then publishes the selection before it narrows the
 * filters. The source decides the wording of a miss, whether the day is passed on and whether the
 * detail sheet may open.
 */
#include "orders/order_scan_state.h"

#include "foundation/offline_safe.h"
#include "orders/order_list_filter_state.h"

OrderScanState::OrderScanState(OrderListFilterState& filters, Lookup lookup, QObject* parent)
    : QObject(parent), filters_(filters), lookup_(std::move(lookup)) {
    // The default copies the database and the shop but refers to the clock, which must outlive the
    // look-up.
    if (!lookup_)
        lookup_ = [db = filters_.db(), &clock = filters_.clock(), shop = filters_.shop()](QString code) {
            return Commande::getByCommandNumber(db, clock, shop, std::move(code));
        };
}

OrderScanState::~OrderScanState() { *alive_ = false; }

void OrderScanState::scanFromWedge(const QString& code) {
    if (code.isEmpty()) return;
    runInBackground(lookUp(code, Source::wedge), logBackgroundFailure(QStringLiteral("order scan")));
}

void OrderScanState::scanFromCamera(const QString& code) {
    if (code.isEmpty()) return;
    runInBackground(lookUp(code, Source::camera), logBackgroundFailure(QStringLiteral("order scan")));
}

QCoro::Task<void> OrderScanState::lookUp(QString code, Source source) {
    const std::shared_ptr<bool> alive = alive_;
    // Only the steps from 0 to 1 and back to 0 are signalled, so a second scan during the first
    // keeps one overlay up.
    if (++pending_ == 1) emit waitingChanged(true);
    std::optional<Commande> found;
    bool failed = false;
    try {
        auto looking = lookup_(code);
        found = co_await looking;
    } catch (const std::exception&) {
        // a failed look-up only closes the overlay
        failed = true;
    }
    if (!*alive) co_return;
    // Counted down before the failure check, so a failed look-up also releases the overlay.
    if (--pending_ == 0) emit waitingChanged(false);
    if (failed) co_return;
    if (!found) {
        if (source == Source::wedge) emit notFound(QStringLiteral("no_order"), QStringLiteral("no_order_barcode"));
        else emit notFound(QStringLiteral("order_not_found"), QStringLiteral("order_not_found_barcode"));
        co_return;
    }
    // Stored before the signals and the filter change, so their listeners already find the new
    // selection.
    selected_ = std::move(found);
    emit selectedChanged(*selected_);
    filters_.showOrder(selected_->numeroCommande,
                       source == Source::wedge ? std::optional<QDate>(selected_->dateCommande.date()) : std::nullopt);
    if (source == Source::camera && mobile_) emit detailSheetRequested(*selected_);
}
