#pragma once

#include "docdb/database.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

class WriteGuardService;

// The free-invoice editor's product picker without widgets: the shop's products read afresh
// each time the picker opens, and the search over their names and codes.
namespace FreeInvoiceProduits {

// Every product of the shop (its data plus "id"), in the order read. Throws what the read throws.
QCoro::Task<std::vector<docdb::Map>> load(docdb::Database db, WriteGuardService& guard, QString boutiqueId);
// Those whose "nom" or "code" contains the search, whatever the case; all for an empty search.
std::vector<docdb::Map> filter(const std::vector<docdb::Map>& products, const QString& search);

}  // namespace FreeInvoiceProduits
