#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>
#include <vector>

// The delivery settings of digital products, rebuilt from their stored maps.
namespace ProduitLivraison {

bool isDigital(const QString& type);
// "digital" or "service" (trimmed, exact case); anything else "physique".
QString normalizeType(const docdb::Value& value);
// "fichier", "formation" or "cle"; anything else none.
std::optional<QString> normalizeMode(const docdb::Value& value);
// Asset maps with a trimmed "id", "nom" and "storage_path"; others skipped, order kept.
std::vector<docdb::Map> parseAssets(const docdb::Value& value);
std::optional<docdb::Map> parseFormation(const docdb::Value& value);
std::optional<docdb::Map> parseCleConfig(const docdb::Value& value);

}  // namespace ProduitLivraison
