#pragma once

#include "docdb/database.h"

#include <QString>

#include <vector>

// Shop-to-shop transfers, as far as the product list follows them.
namespace TransfertBoutique {

// A shop's transfers waiting for an answer within its enterprise, newest first: those it
// receives, then those it sends. The two answers together are the shop's pending transfers (a
// transfer of a shop to itself is in both); two queries since the engine has no disjunction
// of fields.
std::vector<docdb::Query> getEnAttente(const docdb::Database& db, const QString& boutiqueId, const QString& entrepriseId);

}  // namespace TransfertBoutique
