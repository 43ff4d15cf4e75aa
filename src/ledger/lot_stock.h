#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class WriteGuardService;

// The lots of a product in one shop, as stock entries and exits write them (lots_produits).
namespace LotProduit {

// shop|product|lot|expiry with every character but ASCII letters, digits, "_" and "-" as "_".
QString docIdFor(const QString& boutiqueId, const QString& datePeremption, const QString& numeroLot,
                 const QString& produitId);
// The earlier of the product's next expiry (when not empty) and the new lot's.
QString prochaineApresEntree(const std::optional<QString>& courante, const QString& datePeremption);

// Creates or tops up the lot in batch; the product's new next expiry, none when nothing was
// queued (a quantity below 1).
std::optional<QString> applyEntree(const std::optional<QString>& prochaineCourante, docdb::WriteBatch& batch,
                                   const QString& boutiqueId, const QString& datePeremption,
                                   const std::optional<QString>& entrepriseId, const QString& numeroLot,
                                   const QString& produitId, const std::optional<QString>& produitNom,
                                   qint64 quantite, docdb::Database db);

docdb::Query queryActiveByProduit(const QString& boutiqueId, const QString& produitId, docdb::Database db);

struct Consommation {
    bool lotsRead = false;             // false: the lots could not be read, none was touched
    std::optional<QString> prochaine;  // earliest expiry still in stock after this exit
};

// Takes quantite from the lots, earliest expiry first (then lot number, then id), in batch.
QCoro::Task<Consommation> consumeFefo(docdb::WriteBatch& batch, QString boutiqueId, QString produitId,
                                      qint64 quantite, docdb::Database db, WriteGuardService& guard);

// The extra field a product's stock delta carries after consumeFefo: the next expiry, its
// deletion when no lot is left, nothing at all when the lots could not be read (the product
// keeps its next expiry).
std::optional<docdb::Map> prochainePeremptionField(const Consommation& c);

}  // namespace LotProduit
