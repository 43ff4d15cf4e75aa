#pragma once

#include "currency_archive/currency_archive_selection.h"
#include "docdb/database.h"
#include "shop_admin/currency_archive_summary.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QStringList>

#include <array>
#include <optional>

class WriteGuardService;

// Where the rows a new archive takes over from the shop's earlier ones stand: at most one per row
// id, in the order the ids were first met (oldest archive first), each as the newest archive
// holding it has it; with their totals. Places only: the rows are read again, page by page, when
// they are copied.
struct InheritedArchiveRows {
    // The four kinds, in the order they are copied.
    static constexpr int kKinds = 4;
    static const QString& subcollection(int kind);
    static const QString& idKey(int kind);

    struct Place {
        int first = 0;   // the archive (index in archiveIds) where the id was first met
        int newest = 0;  // the newest archive holding it, whose row is copied
        QString newestDoc;  // that row's document id when newest is not first
    };
    QStringList archiveIds;  // the inheritable archives, oldest first
    std::array<QHash<QString, Place>, kKinds> rows;
    CurrencyArchiveSummary summary;

    qint64 rowCount() const;
};

namespace CurrencyArchiveTotals {

// The rows of the shop's inheritable archives (newer rows replacing older ones of the same id)
// and their totals; none when it has none or they hold no rows. An amount that is not a number
// fails with a type error.
QCoro::Task<std::optional<InheritedArchiveRows>> loadInheritedRows(docdb::Database db, WriteGuardService& guard, QString boutiqueId);

}  // namespace CurrencyArchiveTotals
