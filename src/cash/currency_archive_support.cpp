#include "cash/currency_archive_support.h"

#include "foundation/record_fields.h"

#include <exception>

namespace CurrencyArchiveSupport {

Boutique boutiqueWithDevise(const Boutique& shop, const QString& currencyCode) {
    docdb::Map map = shop.toJson();
    map.remove(QStringLiteral("logo"));
    map.insert(QStringLiteral("devise"), currencyCode);
    return Boutique::fromJson(shop.id, map);
}

void forEachSnapshot(const docdb::Array& rows, const QString& idKey,
                     const std::function<void(const docdb::Map& row, const QString& id, const docdb::Map& snapshot)>& each) {
    for (const docdb::Value& row : rows) {
        if (!row.isMap()) continue;
        const docdb::Map r = row.toMap();
        const docdb::Value snapshot = r.value(QStringLiteral("snapshot"));
        if (!snapshot.isMap()) continue;
        each(r, records::textForm(r.value(idKey)).value_or(QString()), snapshot.toMap());
    }
}

std::vector<Caisse> caissesFromRows(const docdb::Array& rows) {
    std::vector<Caisse> out;
    forEachSnapshot(rows, QStringLiteral("caisse_id"), [&out](const docdb::Map&, const QString& id, const docdb::Map& snapshot) {
        try {
            out.push_back(Caisse::fromJson(id, snapshot));
        } catch (const std::exception&) {
            // a damaged row is left out rather than hiding the whole archive
        }
    });
    return out;
}

QCoro::Task<std::vector<Caisse>> loadCaisses(RowsLoader loader, QString archiveId) {
    return loadRows(std::move(loader), std::move(archiveId), &caissesFromRows);
}

std::vector<Commande> commandesFromRows(const docdb::Array& rows) {
    std::vector<Commande> out;
    forEachSnapshot(rows, QStringLiteral("commande_id"), [&out](const docdb::Map& row, const QString& id, const docdb::Map& snapshot) {
        docdb::Map order = snapshot;
        if (row.contains(QStringLiteral("credit"))) order.insert(QStringLiteral("credit"), row.value(QStringLiteral("credit")));
        try {
            out.push_back(Commande::fromJson(id, order));
        } catch (const std::exception&) {
            // as for the sessions: one damaged row does not hide the archive
        }
    });
    return out;
}

QCoro::Task<std::vector<Commande>> loadCommandes(RowsLoader loader, QString archiveId) {
    return loadRows(std::move(loader), std::move(archiveId), &commandesFromRows);
}

}  // namespace CurrencyArchiveSupport
