#include "stock/lot_record.h"

#include "foundation/record_fields.h"
#include "stock/lot_stock.h"
#include "stock/stock_write.h"

#include <algorithm>

namespace {
const QString kBoutique = QStringLiteral("boutique_id");
const QString kProduit = QStringLiteral("produit_id");
const QString kProduitNom = QStringLiteral("produit_nom");
const QString kNumero = QStringLiteral("numero_lot");
const QString kDate = QStringLiteral("date_peremption");
const QString kQuantite = QStringLiteral("quantite");
const QString kEntreprise = QStringLiteral("entreprise_id");
constexpr qint64 kAlertDays = 30;

QString textOf(const docdb::Map& map, const QString& key) { return records::textForm(map.value(key)).value_or(QString()); }
}  // namespace

namespace LotProduit {

Lot fromJson(const QString& id, const docdb::Map& map) {
    Lot lot;
    lot.id = id;
    lot.boutiqueId = textOf(map, kBoutique);
    lot.produitId = textOf(map, kProduit);
    lot.produitNom = records::textForm(map.value(kProduitNom));
    lot.numeroLot = textOf(map, kNumero);
    lot.datePeremption = textOf(map, kDate);
    lot.quantite = StockWrite::parseQty(map.value(kQuantite));
    lot.entrepriseId = records::textForm(map.value(kEntreprise));
    return lot;
}

docdb::Map Lot::toJson() const {
    docdb::Map m{{kBoutique, boutiqueId}, {kProduit, produitId}};
    if (produitNom) m.insert(kProduitNom, *produitNom);
    m.insert(kNumero, numeroLot);
    m.insert(kDate, datePeremption);
    m.insert(kQuantite, quantite);
    if (entrepriseId) m.insert(kEntreprise, *entrepriseId);
    return m;
}

bool Lot::isExpired(const platform::Clock& clock) const {
    const auto date = parseDate(datePeremption);
    return date && *date < todayMidnight(clock);
}

bool Lot::isExpiringSoon(const platform::Clock& clock) const {
    const auto date = parseDate(datePeremption);
    if (!date || isExpired(clock)) return false;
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
                std::vector<Lot> lots;
                lots.reserve(snap.docs().size());
                for (const docdb::DocumentSnapshot& doc : snap.docs()) lots.push_back(fromJson(doc.id(), doc.data()));
                std::stable_sort(lots.begin(), lots.end(),
                                 [](const Lot& a, const Lot& b) { return a.datePeremption < b.datePeremption; });
                onLots(std::move(lots));
            },
            std::move(onError));
}

}  // namespace LotProduit
