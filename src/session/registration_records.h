#pragma once

#include "docdb/value.h"

#include <QString>

// The first documents of a new enterprise as its registration writes them; the back end
// writes them for the device, the records' own data operations use the same shapes.
namespace RegistrationRecords {

// Writes "search_terme" (the search terms of "nom") into an enterprise's map.
void addEntrepriseSearchTerms(docdb::Map& entreprise);
// The default shop of a new enterprise, in its stored order.
docdb::Map defaultShop(const QString& email, const docdb::Map& entreprise, const QString& nom, const QString& telephone);

}  // namespace RegistrationRecords
