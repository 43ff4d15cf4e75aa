#include "hr/hr_indexes.h"

#include "hr/contrat_employer_keys.h"
#include "hr/employer_keys.h"
#include "hr/rh_audit_event_keys.h"

const docdb::IndexTable& hrIndexes() {
    using Mode = docdb::CompositeIndex::Mode;
    namespace EmpK = EmployerKeys;
    namespace CtrK = ContratEmployerKeys;
    namespace AudK = RhAuditEventKeys;
    // On the shared server a query that does not name the enterprise gets it as its first
    // equality ("entreprise.id", "entreprise_id"): each index is also declared with it first.
    static const docdb::IndexTable table{
        {
            // Employees, their contracts and the HR audit trail.
            {EmpK::collection,
             {EmpK::boutiqueId, EmpK::boutiqueEntrepriseId, EmpK::entrepriseId, EmpK::status, EmpK::searchTerme,
              EmpK::compteUtilisateurId}},
            {CtrK::collection, {CtrK::entrepriseId, CtrK::employerId, CtrK::actif, CtrK::dateEffet}},
            {AudK::collection, {AudK::entrepriseId}},
        },
        {
            // Employees and contracts.
            {EmpK::collection, {{EmpK::boutiqueId, Mode::Ascending}, {EmpK::status, Mode::Ascending}}},
            {EmpK::collection, {{EmpK::boutiqueId, Mode::Ascending}, {EmpK::searchTerme, Mode::ArrayContains}}},
            {EmpK::collection,
             {{EmpK::boutiqueId, Mode::Ascending}, {EmpK::status, Mode::Ascending}, {EmpK::searchTerme, Mode::ArrayContains}}},
            {EmpK::collection, {{EmpK::boutiqueEntrepriseId, Mode::Ascending}, {EmpK::searchTerme, Mode::ArrayContains}}},
            {EmpK::collection, {{EmpK::entrepriseId, Mode::Ascending}, {EmpK::boutiqueId, Mode::Ascending}}},
            {EmpK::collection,
             {{EmpK::entrepriseId, Mode::Ascending}, {EmpK::boutiqueId, Mode::Ascending}, {EmpK::status, Mode::Ascending}}},
            {EmpK::collection,
             {{EmpK::entrepriseId, Mode::Ascending}, {EmpK::boutiqueId, Mode::Ascending}, {EmpK::searchTerme, Mode::ArrayContains}}},
            {EmpK::collection,
             {{EmpK::entrepriseId, Mode::Ascending},
              {EmpK::boutiqueId, Mode::Ascending},
              {EmpK::status, Mode::Ascending},
              {EmpK::searchTerme, Mode::ArrayContains}}},
            {EmpK::collection, {{EmpK::entrepriseId, Mode::Ascending}, {EmpK::boutiqueEntrepriseId, Mode::Ascending}}},
            {EmpK::collection,
             {{EmpK::entrepriseId, Mode::Ascending},
              {EmpK::boutiqueEntrepriseId, Mode::Ascending},
              {EmpK::searchTerme, Mode::ArrayContains}}},
            {EmpK::collection, {{EmpK::entrepriseId, Mode::Ascending}, {EmpK::compteUtilisateurId, Mode::Ascending}}},
            {CtrK::collection,
             {{CtrK::entrepriseId, Mode::Ascending}, {CtrK::employerId, Mode::Ascending}, {CtrK::dateEffet, Mode::Descending}}},
            {CtrK::collection, {{CtrK::entrepriseId, Mode::Ascending}, {CtrK::dateEffet, Mode::Descending}}},
            {CtrK::collection, {{CtrK::employerId, Mode::Ascending}, {CtrK::actif, Mode::Ascending}}},
            {CtrK::collection, {{CtrK::entrepriseId, Mode::Ascending}, {CtrK::employerId, Mode::Ascending}, {CtrK::actif, Mode::Ascending}}},
            {CtrK::collection, {{CtrK::entrepriseId, Mode::Ascending}, {CtrK::actif, Mode::Ascending}}},
        },
    };
    return table;
}
