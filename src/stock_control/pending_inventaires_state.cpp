/*
 * Keeps the number of waiting counts for the banner and runs their synchronisation, telling
 * listeners through changed(). Both check() and sync() take the number from the service, and the
 * syncing flag turns away a second run while one is going.
 */
#include "stock_control/pending_inventaires_state.h"

#include "foundation/count_text.h"
#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcPendingInventaires, "dorvik.stock_control.pending_inventaires")
}  // namespace

PendingInventairesState::PendingInventairesState(InventaireSyncService service, QObject* parent)
    : QObject(parent), service_(std::move(service)) {}

QString PendingInventairesState::text() const {
    return CountText::tr(QStringLiteral("inventory_pending_sync"), count_);
}

void PendingInventairesState::check() {
    int n = 0;
    try {
        n = service_.pendingInventairesCount();
    } catch (const std::exception& e) {
        qCWarning(lcPendingInventaires).noquote() << "the waiting inventories cannot be read:" << e.what();
    }
    // An unchanged number emits nothing, so repeated checks do not redraw the banner.
    if (n == count_) return;
    count_ = n;
    emit changed();
}

QCoro::Task<void> PendingInventairesState::sync() {
    if (syncing_) co_return;
    QPointer<PendingInventairesState> self(this);
    syncing_ = true;
    emit changed();
    std::optional<QString> failure;
    int left = count_;
    try {
        auto syncing = service_.syncPendingInventaires();
        co_await syncing;
        left = service_.pendingInventairesCount();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    syncing_ = false;
    // A failed run keeps the old number. Entries that fail one by one do not count as such a
    // failure: the service logs them, and they simply remain in the number left.
    if (!failure) count_ = left;
    emit changed();
    if (failure)
        emit toast(false, QStringLiteral("Erreur lors de la synchronisation: ") + *failure, QStringLiteral("Erreur de synchronisation"));
    else if (left == 0)
        emit toast(true, QStringLiteral("Tous les inventaires ont été synchronisés avec succès"), QStringLiteral("Synchronisation réussie"));
}
