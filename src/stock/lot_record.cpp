/*
 * Converts lots between stored maps and Lot, judges their expiry against the clock it is given,
 * and delivers a product's lots live. Reading accepts loosely typed fields, and the expiry date
 * stays a text that each expiry method parses anew, so an unreadable date does not prevent a lot
 * from being loaded or listed.
 */
#include "stock/lot_record.h"

#include "foundation/record_fields.h"
#include "ledger/lot_keys.h"
#include "ledger/lot_stock.h"
#include "ledger/stock_write.h"

#include <algorithm>

namespace {
constexpr qint64 kAlertDays = 30;

// For the fields a lot must have: a value without a text form becomes an empty text, whereas the
// optional fields stay unset.
QString lotTextOf(const docdb::Map& map, const QString& key) { return records::textForm(map.value(key)).value_or(QString()); }
}  // namespace

namespace LotProduit {

Lot fromJson(const QString& id, const docdb::Map& map) {
    Lot lot;
    lot.id = id;
    lot.boutiqueId = lotTextOf(map, LotKeys::boutiqueId);
    lot.produitId = lotTextOf(map, LotKeys::produitId);
    lot.produitNom = records::textForm(map.value(LotKeys::produitNom));
    lot.numeroLot = lotTextOf(map, LotKeys::numeroLot);
    lot.datePeremption = lotTextOf(map, LotKeys::datePeremption);
    lot.quantite = StockWrite::parseQty(map.value(LotKeys::quantite));
    lot.entrepriseId = records::textForm(map.value(LotKeys::entrepriseId));
    return lot;
}

// The id is not written, since fromJson() takes it from the document's name. Unset optional fields
// are left out rather than stored as null.
docdb::Map Lot::toJson() const {
    docdb::Map m{{LotKeys::boutiqueId, boutiqueId}, {LotKeys::produitId, produitId}};
    if (produitNom) m.insert(LotKeys::produitNom, *produitNom);
    m.insert(LotKeys::numeroLot, numeroLot);
    m.insert(LotKeys::datePeremption, datePeremption);
    m.insert(LotKeys::quantite, quantite);
    if (entrepriseId) m.insert(LotKeys::entrepriseId, *entrepriseId);
    return m;
}

bool Lot::isExpired(const platform::Clock& clock) const {
    const auto date = parseDate(datePeremption);
    return date && *date < todayMidnight(clock);
}

bool Lot::isExpiringSoon(const platform::Clock& clock) const {
    const auto date = parseDate(datePeremption);
    // Expired lots are excluded, so a lot is never both expired and expiring soon.
    if (!date || isExpired(clock)) return false;
    // The last day counts: on 1 June a lot dated 1 July is included, one dated 2 July is not.
    return *date <= todayMidnight(clock).addSecs(kAlertDays * 24 * 3600);
}

std::optional<qint64> Lot::daysUntilExpiry(const platform::Clock& clock) const {
    const auto date = parseDate(datePeremption);
    if (!date) return std::nullopt;
    return daysFromToday(*date, clock);
}

docdb::ListenerRegistration watchActiveByProduit(const QString& boutiqueId, const QString& produitId,
                                                 std::function<void(std::vector<Lot>)> onLots,
                                                 docdb::ErrorCallback onError, docdb::Database db) {
    return queryActiveByProduit(boutiqueId, produitId, db)
        .addSnapshotListener(
            [onLots = std::move(onLots)](const docdb::QuerySnapshot& snap) {
                // The list is rebuilt from the whole snapshot each time, so onLots replaces what
                // it had and never merges.
                std::vector<Lot> lots;
                lots.reserve(snap.docs().size());
                for (const docdb::DocumentSnapshot& doc : snap.docs()) lots.push_back(fromJson(doc.id(), doc.data()));
                // Comparing texts gives date order because "YYYY-MM-DD" puts the year first:
                // "2025-09-30" comes before "2025-10-01". Lots with the same date keep the
                // snapshot's order, and one with an empty date comes first.
                std::stable_sort(lots.begin(), lots.end(),
                                 [](const Lot& a, const Lot& b) { return a.datePeremption < b.datePeremption; });
                onLots(std::move(lots));
            },
            std::move(onError));
}

}  // namespace LotProduit
