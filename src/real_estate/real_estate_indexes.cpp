#include "real_estate/real_estate_indexes.h"

#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/transaction_immobiliere_keys.h"

namespace {
using ReMode = docdb::CompositeIndex::Mode;
namespace ReBK = BienImmobilierKeys;
namespace ReAK = ActeurImmobilierKeys;
namespace ReCK = ContratLocationKeys;
namespace ReTK = TransactionImmobiliereKeys;
}  // namespace

const docdb::IndexTable& realEstateIndexes() {
    static const docdb::IndexTable table{
        {},
        {
            // Properties: the list newest first, of a kind, a building's units, the search.
            {ReBK::collection, {{ReBK::boutiqueId, ReMode::Ascending}, {ReBK::dateCreation, ReMode::Descending}}},
            {ReBK::collection, {{ReBK::boutiqueId, ReMode::Ascending}, {ReBK::type, ReMode::Ascending}}},
            // The dashboard's occupancy, counted from the rows.
            {ReBK::collection, {{ReBK::boutiqueId, ReMode::Ascending}, {ReBK::statut, ReMode::Ascending}}},
            {ReBK::collection, {{ReBK::boutiqueId, ReMode::Ascending}, {ReBK::type, ReMode::Ascending}, {ReBK::statut, ReMode::Ascending}}},
            {ReBK::collection,
             {{ReBK::boutiqueId, ReMode::Ascending}, {ReBK::type, ReMode::Ascending}, {ReBK::dateCreation, ReMode::Descending}}},
            {ReBK::collection, {{ReBK::boutiqueId, ReMode::Ascending}, {ReBK::immeubleId, ReMode::Ascending}}},
            {ReBK::collection, {{ReBK::boutiqueId, ReMode::Ascending}, {ReBK::searchTerme, ReMode::ArrayContains}}},
            // Owners, tenants and managers: the list, of a kind, the search.
            {ReAK::collection, {{ReAK::boutiqueId, ReMode::Ascending}, {ReAK::dateCreation, ReMode::Descending}}},
            {ReAK::collection,
             {{ReAK::boutiqueId, ReMode::Ascending}, {ReAK::type, ReMode::Ascending}, {ReAK::dateCreation, ReMode::Descending}}},
            {ReAK::collection, {{ReAK::boutiqueId, ReMode::Ascending}, {ReAK::searchTerme, ReMode::ArrayContains}}},
            // Leases: the list, the active ones, a property's active one, the expiry sweep, the
            // copies of a property or a tenant to refresh.
            {ReCK::collection, {{ReCK::boutiqueId, ReMode::Ascending}, {ReCK::dateCreation, ReMode::Descending}}},
            {ReCK::collection,
             {{ReCK::boutiqueId, ReMode::Ascending}, {ReCK::statut, ReMode::Ascending}, {ReCK::dateCreation, ReMode::Descending}}},
            {ReCK::collection, {{ReCK::boutiqueId, ReMode::Ascending}, {ReCK::bienId, ReMode::Ascending}, {ReCK::statut, ReMode::Ascending}}},
            {ReCK::collection, {{ReCK::boutiqueId, ReMode::Ascending}, {ReCK::statut, ReMode::Ascending}, {ReCK::dateFin, ReMode::Ascending}}},
            {ReCK::collection, {{ReCK::boutiqueId, ReMode::Ascending}, {ReCK::bienId, ReMode::Ascending}}},
            {ReCK::collection, {{ReCK::boutiqueId, ReMode::Ascending}, {ReCK::locataireId, ReMode::Ascending}}},
            // Transactions: the list newest due first, of a status, the late sweep, the payments
            // of a period, a lease's due dates, the copies to refresh.
            {ReTK::collection, {{ReTK::boutiqueId, ReMode::Ascending}, {ReTK::datePrevue, ReMode::Descending}}},
            // The rows carry the amount: the late payments' count and sum come from them.
            {ReTK::collection,
             {{ReTK::boutiqueId, ReMode::Ascending}, {ReTK::statut, ReMode::Ascending}, {ReTK::datePrevue, ReMode::Descending}},
             {ReTK::montant}},
            {ReTK::collection,
             {{ReTK::boutiqueId, ReMode::Ascending}, {ReTK::statut, ReMode::Ascending}, {ReTK::datePrevue, ReMode::Ascending}}},
            // The month's and the year's income, summed from the rows.
            {ReTK::collection,
             {{ReTK::boutiqueId, ReMode::Ascending}, {ReTK::statut, ReMode::Ascending}, {ReTK::datePaiement, ReMode::Ascending}},
             {ReTK::montant}},
            {ReTK::collection,
             {{ReTK::boutiqueId, ReMode::Ascending}, {ReTK::contratId, ReMode::Ascending}, {ReTK::statut, ReMode::Ascending}}},
            {ReTK::collection,
             {{ReTK::boutiqueId, ReMode::Ascending}, {ReTK::contratId, ReMode::Ascending}, {ReTK::datePrevue, ReMode::Descending}}},
            {ReTK::collection, {{ReTK::boutiqueId, ReMode::Ascending}, {ReTK::bienId, ReMode::Ascending}}},
            {ReTK::collection, {{ReTK::boutiqueId, ReMode::Ascending}, {ReTK::locataireId, ReMode::Ascending}}},
        },
    };
    return table;
}
