#pragma once

#include "catalogue/produit.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

class WriteGuardService;
namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// The shop's sellable products kept in the local store, so that the till can search and scan
// while the database cannot reach the server.
namespace OfflineProduitCache {

// Not stock-tracked, or some stock left.
bool isSellable(const Produit& produit);

// Never fails: nothing stored, a value of another kind or one undecodable element gives an
// empty list.
std::vector<Produit> load(const platform::KeyValueStore& store, const QString& boutiqueId);
// Writes the products (the sellable ones) and the time of the save.
void save(platform::KeyValueStore& store, const platform::Clock& clock, const QString& boutiqueId,
          const std::vector<Produit>& produits);
// Fresh when the read succeeds, else the stored list. A server answer without any sellable
// product empties the stored list; an answer of the local copy without any keeps it, since the
// local copy may simply never have seen the shop's products. The server is asked only while
// guard is online.
QCoro::Task<std::vector<Produit>> loadOrFetch(const WriteGuardService& guard, docdb::Database db, platform::KeyValueStore& store,
                                              const platform::Clock& clock, QString boutiqueId);

}  // namespace OfflineProduitCache
