/*
 * Reads a currency archive's rows as expenses and sums them up over a period; loading hands the
 * row reader to the shared loadRows.
 */
#include "expenses/currency_archive_depenses.h"

#include "cash/currency_archive_keys.h"
#include "expenses/depense_keys.h"

#include <QSet>

namespace CurrencyArchiveSupport {

std::vector<Depense> depensesFromRows(const docdb::Array& rows) {
    std::vector<Depense> out;
    forEachSnapshot(rows, CurrencyArchiveKeys::depenseId, [&out](const docdb::Map&, const QString& id, const docdb::Map& snapshot) {
        out.push_back(Depense::fromJson(id, snapshot));
    });
    return out;
}

QCoro::Task<std::vector<Depense>> loadDepenses(RowsLoader loader, QString archiveId) {
    return loadRows(std::move(loader), std::move(archiveId), &depensesFromRows);
}

DepenseArchiveSummary summarizeDepenses(const std::vector<Depense>& depenses, const std::pair<QDate, QDate>& period) {
    DepenseArchiveSummary s;
    QSet<QString> types;
    for (const Depense& d : depenses) {
        if (d.annulee) continue;
        // Counted before the period test, unlike the sums. With 500 from the till and 300 from
        // elsewhere inside the period, and 200 outside it, count is 3, total 800 and horsCaisse
        // 300.
        ++s.count;
        const QDate day = d.dateDepense.date();
        if (day < period.first || day > period.second) continue;
        s.total += d.montant;
        if (d.source != DepenseKeys::Sources::caisse) s.horsCaisse += d.montant;
        if (!d.typeMouvementCash) continue;
        // A type with a name counts by that name, so two ids sharing one name are one type.
        const QString type = d.typeMouvementCash->nom.isEmpty() ? d.typeMouvementCash->id : d.typeMouvementCash->nom;
        if (!type.isEmpty()) types.insert(type);
    }
    s.typesCount = int(types.size());
    return s;
}

}  // namespace CurrencyArchiveSupport
