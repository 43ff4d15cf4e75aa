#pragma once

#include "catalogue/produit_bulk_writer.h"
#include "docdb/database.h"
#include "foundation/collections.h"

#include <QCoro/QCoroTask>
#include <QString>

// The cascade of a product's delete, shared by the product's and its category's delete (the
// category's right covers its products). Callers check their own right first.
namespace ProduitRemoval {

inline constexpr int kChunk = ProduitBulkWriter::kBatchSize;
inline const QString& panierCollection = Collections::paniers;
inline const QString panierProduitId = QStringLiteral("produit.id");

// The carts holding the product, its storefront copy, then the product, in offline-safe
// batches of kChunk writes: the product is in the last, so a refused batch never leaves carts
// behind a deleted product. False at the first refused batch; nothing after it is written.
// A failed read of the carts raises and writes nothing.
QCoro::Task<bool> removeCascade(WriteGuardService& guard, docdb::Database db, QString productId);

}  // namespace ProduitRemoval
