#pragma once

#include "cash/currency_archive_support.h"
#include "expenses/depense.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <utility>
#include <vector>

// What the expenses screen reads of a currency change's archive: its movements as they were
// when archived, and their figures over a period. Beside the sessions and orders of the cash
// area's part, here because the movements are this area's records.
namespace CurrencyArchiveSupport {

// One movement per archived row, in the rows' order: the row's "snapshot" read as a movement
// whose id is the row's "depense_id" ("" when missing). A row without a "snapshot" map, or whose
// movement cannot be read, throws its records::RecordError, as the sessions' and orders' do.
std::vector<Depense> depensesFromRows(const docdb::Array& rows);
// A failed read fails the call.
QCoro::Task<std::vector<Depense>> loadDepenses(RowsLoader loader, QString archiveId);

struct DepenseArchiveSummary {
    qint64 total = 0;       // the period's movements, cash entries included
    qint64 horsCaisse = 0;  // the part of total whose source is not the till
    int count = 0;          // every movement not cancelled, whatever its day
    int typesCount = 0;     // distinct type names (the id when the name is empty; neither: none) among those of total
};
// Over the movements not cancelled; a movement counts in total when its day lies in the period
// (both days included).
DepenseArchiveSummary summarizeDepenses(const std::vector<Depense>& depenses, const std::pair<QDate, QDate>& period);

}  // namespace CurrencyArchiveSupport
