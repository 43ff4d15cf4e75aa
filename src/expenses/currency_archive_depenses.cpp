#include "expenses/currency_archive_depenses.h"

#include "expenses/depense_keys.h"
#include "foundation/record_fields.h"

#include <QSet>

namespace CurrencyArchiveSupport {

namespace {
const QString kSnapshot = QStringLiteral("snapshot");
const QString kDepenseId = QStringLiteral("depense_id");
}  // namespace

std::vector<Depense> depensesFromRows(const docdb::Array& rows) {
    std::vector<Depense> out;
    for (const docdb::Value& row : rows) {
        if (!row.isMap()) continue;
        const docdb::Map r = row.toMap();
        const docdb::Value snapshot = r.value(kSnapshot);
        if (!snapshot.isMap()) continue;
        const QString id = records::textForm(r.value(kDepenseId)).value_or(QString());
        // as for the sessions and orders: one damaged row does not hide the archive
        if (std::optional<Depense> d = Depense::tryFromJson(id, snapshot.toMap())) out.push_back(std::move(*d));
    }
    return out;
}

QCoro::Task<std::vector<Depense>> loadDepenses(RowsLoader loader, QString archiveId) {
    if (!loader) co_return {};
    auto reading = loader(archiveId);
    const docdb::Array rows = co_await reading;
    co_return depensesFromRows(rows);
}

DepenseArchiveSummary summarizeDepenses(const std::vector<Depense>& depenses, const std::pair<QDate, QDate>& period) {
    DepenseArchiveSummary s;
    QSet<QString> types;
    for (const Depense& d : depenses) {
        if (d.annulee) continue;
        ++s.count;
        const QDate day = d.dateDepense.date();
        if (day < period.first || day > period.second) continue;
        s.total += d.montant;
        if (d.source != DepenseKeys::Sources::caisse) s.horsCaisse += d.montant;
        if (d.typeMouvementCash)
            types.insert(d.typeMouvementCash->nom.isEmpty() ? d.typeMouvementCash->id : d.typeMouvementCash->nom);
    }
    s.typesCount = int(types.size());
    return s;
}

}  // namespace CurrencyArchiveSupport
