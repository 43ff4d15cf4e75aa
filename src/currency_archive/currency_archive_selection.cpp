#include "currency_archive/currency_archive_selection.h"

#include "cash/currency_archive_keys.h"
#include "currency_archive/currency_archive_error.h"
#include "foundation/collections.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"

#include <QSet>

namespace {

namespace AK = CurrencyArchiveKeys;

QString markOf(const docdb::DocumentSnapshot& doc) { return records::textForm(doc.get(AK::currencyArchiveId)).value_or(QString()); }

// Not yet archived, or archived by the archive being resumed.
bool selectableMark(const docdb::DocumentSnapshot& doc, const std::optional<QString>& forArchiveId) {
    const QString mark = markOf(doc);
    return mark.isEmpty() || (forArchiveId && mark == *forArchiveId);
}

const QString& labelCommandes() {
    static const QString l = QStringLiteral("CurrencyArchive.fetchCommandes");
    return l;
}

}  // namespace

void OrderCreditByClient::add(const QString& clientId, qint64 credit) {
    const auto at = index_.constFind(clientId);
    if (at == index_.constEnd()) {
        index_.insert(clientId, qsizetype(entries_.size()));
        entries_.emplace_back(clientId, credit);
    } else {
        entries_[std::size_t(*at)].second += credit;
    }
}

qint64 OrderCreditByClient::value(const QString& clientId) const {
    const auto at = index_.constFind(clientId);
    return at == index_.constEnd() ? 0 : entries_[std::size_t(*at)].second;
}

qint64 OrderCreditByClient::total() const {
    qint64 sum = 0;
    for (const auto& [id, credit] : entries_) sum += credit;
    return sum;
}

qint64 archivedAmount(const docdb::Map& map, const QString& field, const QString& path) {
    const docdb::Value* v = map.find(field);
    if (!v || v->isNull()) return 0;
    if (!v->isNumber()) throw CurrencyArchiveError::typeError(path, field);
    return v->toInt();
}

qint64 archivedAmount(const docdb::DocumentSnapshot& doc, const QString& field) {
    const docdb::Value v = doc.get(field);
    if (v.isNull()) return 0;
    if (!v.isNumber()) throw CurrencyArchiveError::typeError(doc.path(), field);
    return v.toInt();
}

CurrencyArchiveSelection::CurrencyArchiveSelection(docdb::Database db, WriteGuardService& guard)
    : db_(std::move(db)), guard_(guard) {}

QCoro::Task<docdb::QuerySnapshot> CurrencyArchiveSelection::readOnce(docdb::Query query, QString label) {
    QCoro::Task<docdb::QuerySnapshot> reading =
        FirestoreIndexDebug::guard(getQueryOfflineSafe(guard_, std::move(query)), std::move(label));
    co_return co_await reading;
}

QCoro::Task<std::vector<docdb::DocumentSnapshot>> CurrencyArchiveSelection::readPages(docdb::Query query, QString label) {
    std::vector<docdb::DocumentSnapshot> out;
    std::optional<docdb::DocumentSnapshot> last;
    for (;;) {
        docdb::Query page = query.limit(kPageSize);
        if (last) page = page.startAfter(*last);
        QCoro::Task<docdb::QuerySnapshot> reading = readOnce(page, label);
        const docdb::QuerySnapshot snap = co_await reading;
        const auto& docs = snap.docs();
        out.insert(out.end(), docs.begin(), docs.end());
        if (docs.empty() || qsizetype(docs.size()) < kPageSize) break;
        last = docs.back();
    }
    co_return out;
}

QCoro::Task<std::vector<docdb::DocumentSnapshot>> CurrencyArchiveSelection::fetchAllCommandes(QString boutiqueId,
                                                                                               std::optional<QString> forArchiveId) {
    std::vector<docdb::DocumentSnapshot> out;
    if (boutiqueId.isEmpty()) co_return out;
    namespace K = CommandeKeys;
    QSet<QString> seen;
    for (const bool proFormat : {false, true}) {
        const docdb::Query query = db_.collection(K::collection)
                                       .whereEqualTo(K::boutiqueId, boutiqueId)
                                       .whereEqualTo(K::proFormat, proFormat)
                                       .whereEqualTo(K::trashed, false)
                                       .orderBy(K::dateCommande, true);
        QCoro::Task<std::vector<docdb::DocumentSnapshot>> reading = readPages(query, labelCommandes());
        const std::vector<docdb::DocumentSnapshot> docs = co_await reading;
        for (const docdb::DocumentSnapshot& d : docs) {
            if (seen.contains(d.id())) continue;
            seen.insert(d.id());
            if (selectableMark(d, forArchiveId)) out.push_back(d);
        }
    }
    co_return out;
}

OrderCreditByClient CurrencyArchiveSelection::orderCreditByClientId(const std::vector<docdb::DocumentSnapshot>& orders) {
    namespace K = CommandeKeys;
    OrderCreditByClient out;
    for (const docdb::DocumentSnapshot& d : orders) {
        const qint64 credit = archivedAmount(d, K::credit);
        if (credit < 1) continue;
        // A customer that is not a map has no id: the dotted read gives none.
        const QString clientId = records::textForm(d.get(K::client + QLatin1Char('.') + K::id)).value_or(QString());
        if (clientId.isEmpty()) continue;
        out.add(clientId, credit);
    }
    return out;
}

QCoro::Task<std::vector<docdb::DocumentSnapshot>> CurrencyArchiveSelection::fetchClientsForArchive(
    QString boutiqueId, OrderCreditByClient credit, std::optional<QString> forArchiveId) {
    const auto include = [&](const docdb::DocumentSnapshot& d) {
        if (forArchiveId && markOf(d) == *forArchiveId) return true;
        const qint64 voucher = archivedAmount(d, AK::carteReduction);
        const qint64 balance = archivedAmount(d, AK::soldeCompte);
        return voucher > 0 || balance != 0 || credit.contains(d.id());
    };
    std::vector<docdb::DocumentSnapshot> out;
    QSet<QString> seen;
    const docdb::Query query = db_.collection(Collections::clients).whereEqualTo(records::boutiqueIdPath, boutiqueId);
    QCoro::Task<docdb::QuerySnapshot> reading = readOnce(query, QStringLiteral("CurrencyArchive.fetchClientsForArchive"));
    const docdb::QuerySnapshot snap = co_await reading;
    for (const docdb::DocumentSnapshot& d : snap.docs()) {
        if (!include(d)) continue;
        seen.insert(d.id());
        out.push_back(d);
    }
    for (const auto& [clientId, sum] : credit.entries()) {
        if (seen.contains(clientId)) continue;
        QCoro::Task<docdb::DocumentSnapshot> one =
            getDocOfflineSafe(guard_, db_.collection(Collections::clients).doc(clientId));
        const docdb::DocumentSnapshot d = co_await one;
        if (!d.exists() || !include(d)) continue;
        seen.insert(clientId);
        out.push_back(d);
    }
    co_return out;
}

QCoro::Task<std::vector<docdb::DocumentSnapshot>> CurrencyArchiveSelection::fetchDepenses(QString boutiqueId,
                                                                                           std::optional<QString> forArchiveId) {
    const docdb::Query query = db_.collection(Collections::depenses).whereEqualTo(records::boutiqueIdPath, boutiqueId);
    QCoro::Task<docdb::QuerySnapshot> reading = readOnce(query, QStringLiteral("CurrencyArchive.fetchDepenses"));
    const docdb::QuerySnapshot snap = co_await reading;
    std::vector<docdb::DocumentSnapshot> out;
    for (const docdb::DocumentSnapshot& d : snap.docs()) {
        const QString mark = markOf(d);
        const docdb::Value annulee = d.get(AK::annulee);
        // A cancelled expense holds nothing, unless the archive being resumed cancelled it.
        const bool keep = mark.isEmpty() ? !(annulee.isBool() && annulee.toBool()) : (forArchiveId && mark == *forArchiveId);
        if (keep) out.push_back(d);
    }
    co_return out;
}

QCoro::Task<std::vector<docdb::DocumentSnapshot>> CurrencyArchiveSelection::fetchCaisses(QString boutiqueId,
                                                                                          std::optional<QString> forArchiveId) {
    std::vector<docdb::DocumentSnapshot> out;
    if (boutiqueId.isEmpty()) co_return out;
    const docdb::Query query = db_.collection(Collections::caisses)
                                   .whereEqualTo(records::boutiqueIdPath, boutiqueId)
                                   .orderBy(AK::dateOnly, true);
    QCoro::Task<std::vector<docdb::DocumentSnapshot>> reading = readPages(query, QStringLiteral("CurrencyArchive.fetchCaisses"));
    const std::vector<docdb::DocumentSnapshot> docs = co_await reading;
    for (const docdb::DocumentSnapshot& d : docs)
        if (selectableMark(d, forArchiveId)) out.push_back(d);
    co_return out;
}

QCoro::Task<ArchiveSelection> CurrencyArchiveSelection::selectAll(QString boutiqueId, std::optional<QString> forArchiveId) {
    ArchiveSelection s;
    QCoro::Task<std::vector<docdb::DocumentSnapshot>> orders = fetchAllCommandes(boutiqueId, forArchiveId);
    s.commandes = co_await orders;
    s.orderCredit = orderCreditByClientId(s.commandes);
    QCoro::Task<std::vector<docdb::DocumentSnapshot>> clients = fetchClientsForArchive(boutiqueId, s.orderCredit, forArchiveId);
    s.clients = co_await clients;
    QCoro::Task<std::vector<docdb::DocumentSnapshot>> depenses = fetchDepenses(boutiqueId, forArchiveId);
    s.depenses = co_await depenses;
    QCoro::Task<std::vector<docdb::DocumentSnapshot>> caisses = fetchCaisses(boutiqueId, forArchiveId);
    s.caisses = co_await caisses;
    co_return s;
}
