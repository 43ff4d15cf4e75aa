#include "currency_archive/currency_archive_totals.h"

#include "cash/currency_archive_keys.h"
#include "cash/currency_archive_support.h"
#include "currency_archive/currency_change_archive.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

namespace TK = CurrencyArchiveKeys;

QString rowText(const docdb::Map& row, const QString& key) {
    const docdb::Value* v = row.find(key);
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

const docdb::Map& rowMap(const docdb::Value& v) {
    static const docdb::Map none;
    return v.isMap() ? v.toMap() : none;
}

// Rows of one kind keyed by their id field, a newer row taking the older one's place.
class RowsById {
public:
    void put(const docdb::Map& row, const QString& idKey) {
        const QString id = rowText(row, idKey);
        if (id.isEmpty()) return;
        const auto at = index_.constFind(id);
        if (at == index_.constEnd()) {
            index_.insert(id, qsizetype(rows_.size()));
            rows_.push_back(row);
        } else {
            rows_[std::size_t(*at)] = row;
        }
    }
    const docdb::Array& rows() const { return rows_; }

private:
    docdb::Array rows_;
    QHash<QString, qsizetype> index_;
};

}  // namespace

namespace CurrencyArchiveTotals {

CurrencyArchiveSummary summaryFromDocs(const ArchiveSelection& s) {
    namespace K = CommandeKeys;
    CurrencyArchiveSummary out;
    out.commandesTotalCount = qint64(s.commandes.size());
    for (const docdb::DocumentSnapshot& d : s.commandes) {
        const qint64 credit = archivedAmount(d, K::credit);
        if (credit <= 0) continue;
        ++out.ventesCreditCount;
        out.totalCreditVentes += credit;
    }
    QSet<QString> clientIds;
    for (const docdb::DocumentSnapshot& d : s.clients) {
        clientIds.insert(d.id());
        out.totalBonAchat += archivedAmount(d, TK::carteReduction);
        out.totalSoldeCompte += archivedAmount(d, TK::soldeCompte);
    }
    for (const auto& [id, credit] : s.orderCredit.entries()) clientIds.insert(id);
    out.clientsCreditCount = clientIds.size();
    out.clientsWithOrderCreditCount = qint64(s.orderCredit.entries().size());
    out.totalClientOrderCredit = s.orderCredit.total();
    out.depensesCount = qint64(s.depenses.size());
    for (const docdb::DocumentSnapshot& d : s.depenses) out.totalDepenses += archivedAmount(d, TK::montant);
    out.caissesCount = qint64(s.caisses.size());
    for (const docdb::DocumentSnapshot& d : s.caisses)
        out.totalCaissesInitial += archivedAmount(d, TK::initialAmount);
    return out;
}

CurrencyArchiveSummary summaryFromArchiveRows(const docdb::Array& caisses, const docdb::Array& clients,
                                              const docdb::Array& depenses, const docdb::Array& commandes) {
    const QString path = TK::collection;
    CurrencyArchiveSummary out;
    out.commandesTotalCount = qint64(commandes.size());
    QSet<QString> withOrderCredit;
    for (const docdb::Value& v : commandes) {
        const docdb::Map& row = rowMap(v);
        const qint64 credit = archivedAmount(row, TK::credit, path + QLatin1Char('/') + TK::ventesCredit);
        if (credit <= 0) continue;
        ++out.ventesCreditCount;
        out.totalCreditVentes += credit;
        const docdb::Value* client = row.find(TK::client);
        if (!client || !client->isMap()) continue;
        const QString id = rowText(client->toMap(), CommandeKeys::id);
        if (id.isEmpty()) continue;
        withOrderCredit.insert(id);
        out.totalClientOrderCredit += credit;
    }
    QSet<QString> clientIds = withOrderCredit;
    for (const docdb::Value& v : clients) {
        const docdb::Map& row = rowMap(v);
        const QString id = rowText(row, TK::clientId);
        if (!id.isEmpty()) clientIds.insert(id);
        out.totalBonAchat += archivedAmount(row, TK::bonAchat, path + QLatin1Char('/') + TK::clientsCredit);
        out.totalSoldeCompte += archivedAmount(row, TK::soldeCompte, path + QLatin1Char('/') + TK::clientsCredit);
    }
    out.clientsCreditCount = clientIds.size();
    out.clientsWithOrderCreditCount = withOrderCredit.size();
    out.depensesCount = qint64(depenses.size());
    for (const docdb::Value& v : depenses)
        out.totalDepenses += archivedAmount(rowMap(v), TK::montant, path + QLatin1Char('/') + TK::depenses);
    out.caissesCount = qint64(caisses.size());
    for (const docdb::Value& v : caisses)
        out.totalCaissesInitial += archivedAmount(rowMap(v), TK::initialAmount, path + QLatin1Char('/') + TK::caisses);
    return out;
}

QCoro::Task<std::optional<InheritedArchivePayload>> loadInheritedPayload(docdb::Database db, WriteGuardService& guard,
                                                                         QString boutiqueId) {
    QCoro::Task<docdb::QuerySnapshot> reading = FirestoreIndexDebug::guard(
        getQueryOfflineSafe(guard, CurrencyChangeArchive::listForBoutique(db, boutiqueId)),
        QStringLiteral("CurrencyArchive.loadInheritedPayload"));
    const docdb::QuerySnapshot archives = co_await reading;
    if (archives.docs().empty()) co_return std::nullopt;
    RowsById commandes, clients, depenses, caisses;
    const std::vector<docdb::DocumentSnapshot> newestFirst = archives.docs();
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
        if (!CurrencyChangeArchive::isInheritableStatus(rowText(it->data(), TK::status))) continue;
        const QString archiveId = it->id();
        const std::pair<RowsById*, std::pair<const QString*, const QString*>> kinds[] = {
            {&commandes, {&TK::ventesCredit, &TK::commandeId}},
            {&clients, {&TK::clientsCredit, &TK::clientId}},
            {&depenses, {&TK::depenses, &TK::depenseId}},
            {&caisses, {&TK::caisses, &TK::caisseId}},
        };
        for (const auto& [into, names] : kinds) {
            QCoro::Task<docdb::Array> rows = CurrencyArchiveSupport::rowsOf(db, guard, *names.first)(archiveId);
            const docdb::Array read = co_await rows;
            for (const docdb::Value& v : read)
                if (v.isMap()) into->put(v.toMap(), *names.second);
        }
    }
    InheritedArchivePayload out{commandes.rows(), clients.rows(), depenses.rows(), caisses.rows(), {}};
    if (out.rowCount() == 0) co_return std::nullopt;
    out.summary = summaryFromArchiveRows(out.caisses, out.clients, out.depenses, out.commandes);
    co_return out;
}

}  // namespace CurrencyArchiveTotals
