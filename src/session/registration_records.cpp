/*
 * Builds the stored maps of a new enterprise's first records. Both functions take their search
 * terms from one helper, so a shop and an enterprise of the same name get the same array.
 * defaultShop embeds the enterprise map as it is given and adds no terms to it.
 */
#include "session/registration_records.h"

#include "foundation/search_terms.h"
#include "session/boutique.h"
#include "session/entreprise.h"

namespace RegistrationRecords {

namespace {
docdb::Value searchTerms(const QString& nom) {
    docdb::Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(docdb::Value(t));
    return docdb::Value(std::move(terms));
}
}  // namespace

void addEntrepriseSearchTerms(docdb::Map& entreprise) {
    // The terms follow "nom" as it stands at this call; a later change of the name needs another
    // call.
    entreprise.insert(EntrepriseKeys::searchTerme, searchTerms(entreprise.value(EntrepriseKeys::nom).toString()));
}

docdb::Map defaultShop(const QString& email, const docdb::Map& entreprise, const QString& nom, const QString& telephone) {
    namespace K = BoutiqueKeys;
    return docdb::Map{
        {K::nom, nom},
        {K::typeActivite, BoutiqueDefaults::typeActiviteNouvelle},
        {K::telephone, telephone},
        {K::email, email},
        {K::adresse, QString()},
        {K::delais, BoutiqueDefaults::delais},
        {K::caisse, true},
        {K::devise, BoutiqueDefaults::devise},
        {K::entreprise, entreprise},
        {K::searchTerme, searchTerms(nom)},
    };
}

}  // namespace RegistrationRecords
