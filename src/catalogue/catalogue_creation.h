#pragma once

#include "catalogue/categorie.h"
#include "docdb/database.h"

#include <QString>

#include <optional>

// What Produit::create and Categorie::create store, without the session user's right check or
// the write: for the back end, which creates products and categories in its own database.
namespace CatalogueCreation {

inline const QString imageContentType = QStringLiteral("image/jpeg");

// The placeholder picture, the search prefixes, the stock read and floored, and the single
// unit when the data names none. Throws a record error without a "nom" text.
docdb::Map produitData(docdb::Map data);
// Where a product's picture is kept in the file storage.
QString produitImagePath(const QString& produitId);
// The search prefixes of the name. Throws a record error without a "nom" text.
docdb::Map categorieData(docdb::Map data);
// The first of a shop's categories (already read) with the same name trimmed, in any capitals.
std::optional<Categorie> categorieByName(const docdb::QuerySnapshot& shopCategories, const QString& name,
                                         const std::optional<QString>& excludeCategoryId = std::nullopt);

}  // namespace CatalogueCreation
