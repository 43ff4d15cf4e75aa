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

std::vector<Caisse> caissesFromRows(const docdb::Array& rows) {
    std::vector<Caisse> out;
    for (const docdb::Value& row : rows) {
        if (!row.isMap()) continue;
        const docdb::Map r = row.toMap();
        const docdb::Value snapshot = r.value(QStringLiteral("snapshot"));
        if (!snapshot.isMap()) continue;
        const QString id = records::textForm(r.value(QStringLiteral("caisse_id"))).value_or(QString());
        try {
            out.push_back(Caisse::fromJson(id, snapshot.toMap()));
        } catch (const std::exception&) {
            // a damaged row is left out rather than hiding the whole archive
        }
    }
    return out;
}

QCoro::Task<std::vector<Caisse>> loadCaisses(RowsLoader loader, QString archiveId) {
    if (!loader) co_return {};
    auto reading = loader(archiveId);
    const docdb::Array rows = co_await reading;
    co_return caissesFromRows(rows);
}

std::vector<Commande> commandesFromRows(const docdb::Array& rows) {
    std::vector<Commande> out;
    for (const docdb::Value& row : rows) {
        if (!row.isMap()) continue;
        const docdb::Map r = row.toMap();
        const docdb::Value snapshot = r.value(QStringLiteral("snapshot"));
        if (!snapshot.isMap()) continue;
        docdb::Map order = snapshot.toMap();
        if (r.contains(QStringLiteral("credit"))) order.insert(QStringLiteral("credit"), r.value(QStringLiteral("credit")));
        const QString id = records::textForm(r.value(QStringLiteral("commande_id"))).value_or(QString());
        try {
            out.push_back(Commande::fromJson(id, order));
        } catch (const std::exception&) {
            // as for the sessions: one damaged row does not hide the archive
        }
    }
    return out;
}

QCoro::Task<std::vector<Commande>> loadCommandes(RowsLoader loader, QString archiveId) {
    if (!loader) co_return {};
    auto reading = loader(archiveId);
    const docdb::Array rows = co_await reading;
    co_return commandesFromRows(rows);
}

}  // namespace CurrencyArchiveSupport
