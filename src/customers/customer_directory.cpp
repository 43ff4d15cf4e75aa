#include "orders/customer.h"

#include "catalogue/catalogue_rights.h"
#include "foundation/offline_safe.h"
#include "foundation/search_terms.h"
#include "orders/client_keys.h"
#include "session/boutique.h"

namespace {

docdb::CollectionReference clients() { return docdb::Database::instance().collection(Customer::collection); }

}  // namespace

docdb::Query Customer::paginate(const Boutique& shop, const std::optional<QString>& search) {
    docdb::Query q = clients();
    // Folded as the stored prefixes are, so "Émile" is found by "emi" as by "émi"; a blank
    // typed stays part of the search.
    if (search && !search->isEmpty())
        q = q.whereArrayContains(ClientKeys::searchTerme, SearchTerms::replaceAccentedCharacters(*search).toLower());
    return q.whereEqualTo(ClientKeys::boutiqueId, shop.id);
}

docdb::DocumentReference Customer::create(const Boutique& shop, docdb::Map fields) {
    CatalogueRights::require(UserAction::ajouterModifierClients);
    return guardedAdd(clients(), newDocument(shop, std::move(fields)));
}

void Customer::remove(const Customer& customer) {
    CatalogueRights::require(UserAction::supprimerClient);
    guardedDelete(doc(customer.id));
}
