#include "customers/customer_directory.h"

#include "catalogue/catalogue_rights.h"
#include "foundation/offline_safe.h"
#include "foundation/search_terms.h"
#include "orders/client_keys.h"
#include "session/boutique.h"

docdb::CollectionReference CustomerDirectory::clients() const { return db_.collection(Customer::collection); }

docdb::Query CustomerDirectory::paginate(const Boutique& shop, const std::optional<QString>& search) const {
    docdb::Query q = clients();
    // Folded as the stored prefixes are, so "Émile" is found by "emi" as by "émi"; a blank
    // typed stays part of the search.
    if (search && !search->isEmpty())
        q = q.whereArrayContains(ClientKeys::searchTerme, SearchTerms::replaceAccentedCharacters(*search).toLower());
    return q.whereEqualTo(ClientKeys::boutiqueId, shop.id);
}

docdb::DocumentReference CustomerDirectory::create(const Boutique& shop, docdb::Map fields) const {
    CatalogueRights::require(*session_, UserAction::ajouterModifierClients);
    return guardedAdd(*guard_, clients(), Customer::newDocument(shop, std::move(fields)));
}

void CustomerDirectory::remove(const Customer& customer) const {
    CatalogueRights::require(*session_, UserAction::supprimerClient);
    guardedDelete(*guard_, clients().doc(customer.id));
}
