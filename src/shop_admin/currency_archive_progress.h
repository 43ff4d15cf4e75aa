#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// Where a currency change's job stands: its phase, the work units done of all, and why it
// stopped when it failed. Immutable: the job reports a new one after each step.
class CurrencyArchiveProgress {
public:
    CurrencyArchiveProgress(QString phase, qint64 completed, qint64 total, bool failed = false,
                            std::optional<QString> error = std::nullopt);
    // Loading, nothing of one unit done.
    static CurrencyArchiveProgress start();

    const QString& phase() const { return phase_; }
    qint64 completed() const { return completed_; }
    qint64 total() const { return total_; }
    bool failed() const { return failed_; }
    const std::optional<QString>& error() const { return error_; }

    // Done of all, within 0 and 1; 0 without work.
    double percent() const;
    int percentInt() const;
    // The archive's progress fields, "last_error" only with an error.
    docdb::Map toFirestore() const;
    // The same phase and counts, failed or not as given (the dialog's failed view).
    CurrencyArchiveProgress copyWith(bool failed, std::optional<QString> error) const;

private:
    QString phase_;
    qint64 completed_ = 0;
    qint64 total_ = 1;
    bool failed_ = false;
    std::optional<QString> error_;
};

// The job's phases, in the order it runs them.
namespace CurrencyArchivePhase {
inline const QString loading = QStringLiteral("loading");
inline const QString inheritPrevious = QStringLiteral("inherit_previous");
inline const QString snapshotOrders = QStringLiteral("snapshot_orders");
inline const QString snapshotClients = QStringLiteral("snapshot_clients");
inline const QString snapshotExpenses = QStringLiteral("snapshot_expenses");
inline const QString snapshotCaisses = QStringLiteral("snapshot_caisses");
inline const QString applyOrders = QStringLiteral("apply_orders");
inline const QString applyClients = QStringLiteral("apply_clients");
inline const QString applyExpenses = QStringLiteral("apply_expenses");
inline const QString applyCaisses = QStringLiteral("apply_caisses");
inline const QString finalize = QStringLiteral("finalize");
}  // namespace CurrencyArchivePhase
