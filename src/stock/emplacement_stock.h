#pragma once

#include "docdb/database.h"
#include "foundation/collections.h"
#include "ledger/stock_write.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class WriteGuardService;

// A place where a shop keeps stock: the shop floor (the product's own "stock") or a warehouse.
class EmplacementStock {
public:
    static inline const QString rayonType = QStringLiteral("rayon");
    static inline const QString entrepotType = QStringLiteral("entrepot");

    QString type = rayonType;
    std::optional<QString> entrepotId;
    std::optional<QString> entrepotNom;  // as it was when the place was chosen

    static EmplacementStock rayon() { return {}; }
    static EmplacementStock entrepot(const QString& id, const QString& nom);
    static EmplacementStock fromJson(const docdb::Map& map);
    docdb::Map toJson() const;
    bool isRayon() const { return type == rayonType; }
};

// Sums over one warehouse's rows in stock.
struct EntrepotSummary {
    qint64 purchaseValue = 0;  // quantity x the product's "prix_achat", shop money units
    qint64 skuCount = 0;
    qint64 totalUnits = 0;
    friend bool operator==(const EntrepotSummary&, const EntrepotSummary&) = default;
};

// One product's stock in one warehouse for one shop (stock_emplacements); written by the
// warehouse stock service only, by increments, never below 0.
class StockEmplacement {
public:
    static inline const QString& collection = Collections::stockEmplacements;

    QString id;
    QString produitId;
    QString boutiqueId;
    QString entrepotId;
    qint64 quantite = 0;
    std::optional<QString> entrepotNom;
    std::optional<QString> produitNom;

    // shop_product_warehouse: the product before the warehouse.
    static QString docId(const QString& boutiqueId, const QString& entrepotId, const QString& produitId);
    static docdb::DocumentReference ref(const QString& boutiqueId, const QString& entrepotId, const QString& produitId,
                                        docdb::Database db);
    static StockEmplacement fromJson(const QString& id, const docdb::Map& map);
    docdb::Map toJson() const;

    // Through the offline-safe reader; 0 without a row.
    static QCoro::Task<qint64> readQty(QString boutiqueId, QString entrepotId, QString produitId,
                                       docdb::Database db, WriteGuardService& guard);
    // All rows at once, duplicates and empty ids left out; products without a row are absent.
    static QCoro::Task<QuantiteMap> readQtysForProduits(QString boutiqueId, QString entrepotId, QStringList produitIds,
                                                        docdb::Database db, WriteGuardService& guard);
    // The warehouse's rows with stock for that shop.
    static docdb::Query forEntrepot(const QString& boutiqueId, const QString& entrepotId,
                                    docdb::Database db);
    // Plain reads, failing with the database's error; products in groups of 10, one group
    // after the other. A deleted product counts its units but no value.
    static QCoro::Task<EntrepotSummary> computeStats(QString boutiqueId, QString entrepotId,
                                                     docdb::Database db);
    // "search_terme" of a name, as rows and warehouses store it.
    static docdb::Array searchTerms(const QString& nom);
    static std::vector<QStringList> idGroups(const QStringList& ids, int size = 10);
};
