#pragma once

#include "catalogue/lot_produit.h"
#include "clock/clock.h"
#include "docdb/database.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace LotProduit {

// One lot of a product in one shop, as read from lots_produits.
struct Lot {
    QString id;
    QString boutiqueId;
    QString produitId;
    std::optional<QString> produitNom;
    QString numeroLot;
    QString datePeremption;  // "YYYY-MM-DD"
    qint64 quantite = 0;
    std::optional<QString> entrepriseId;

    docdb::Map toJson() const;

    // Against today's local midnight; an unreadable expiry makes each answer false or none.
    bool isExpired(const platform::Clock& clock) const;  // today is not expired
    bool isExpiringSoon(const platform::Clock& clock) const;  // within 30 days
    std::optional<qint64> daysUntilExpiry(const platform::Clock& clock) const;
};

// Lenient: texts from any value, the quantity read like a product's stock (a stored 5.0 is 5).
Lot fromJson(const QString& id, const docdb::Map& map);

// The product's lots in stock, earliest expiry first, on every change. Remove the
// registration when done.
docdb::ListenerRegistration watchActiveByProduit(const QString& boutiqueId, const QString& produitId,
                                                 std::function<void(std::vector<Lot>)> onLots,
                                                 docdb::ErrorCallback onError,
                                                 docdb::Database db);

}  // namespace LotProduit
