#pragma once

#include "currency_archive/currency_archive_selection.h"
#include "docdb/database.h"
#include "shop_admin/currency_archive_summary.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

class WriteGuardService;

// The rows a new archive takes over from the shop's earlier ones: at most one per row id, in the
// order the ids were first met (oldest archive first), with their totals.
struct InheritedArchivePayload {
    docdb::Array commandes;
    docdb::Array clients;
    docdb::Array depenses;
    docdb::Array caisses;
    CurrencyArchiveSummary summary;

    qint64 rowCount() const { return qint64(commandes.size() + clients.size() + depenses.size() + caisses.size()); }
};

namespace CurrencyArchiveTotals {

// The totals of the selected live documents.
CurrencyArchiveSummary summaryFromDocs(const ArchiveSelection& selection);
// The totals of archive rows; an amount that is not a number fails with a type error.
CurrencyArchiveSummary summaryFromArchiveRows(const docdb::Array& caisses, const docdb::Array& clients,
                                              const docdb::Array& depenses, const docdb::Array& commandes);
// The rows of the shop's inheritable archives (newer rows replacing older ones of the same id);
// none when it has none or they hold no rows.
QCoro::Task<std::optional<InheritedArchivePayload>> loadInheritedPayload(docdb::Database db, WriteGuardService& guard,
                                                                         QString boutiqueId);

}  // namespace CurrencyArchiveTotals
