#include "hr/hr_module.h"

#include "hr/contrat_employer_keys.h"
#include "hr/employer_keys.h"
#include "hr/hr_indexes.h"
#include "hr/rh_audit_event_keys.h"

Module hrModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    const Writers none = Writers::noDevice();
    return Module{
        .name = QStringLiteral("hr"),
        .indexes = hrIndexes(),
        .collections =
            {
                // Employees, their contracts and the HR audit trail.
                // An amendment applied to the file writes its terms with the contracts' right.
                {.access = {.path = EmployerKeys::collection, .scope = S::Entreprise, .field = EmployerKeys::entrepriseId},
                 .rights = WriteRights{{A::ajouterModifierEmployes},
                                       {A::ajouterModifierEmployes},
                                       {A::supprimerEmployes},
                                       {FieldWriters{{EmployerKeys::salaireBase, EmployerKeys::poste, EmployerKeys::typeContrat,
                                                      EmployerKeys::dureeContrat, EmployerKeys::tempsTravail, EmployerKeys::updatedAt},
                                                     {A::ajouterModifierEmployes, A::gererContratsEmployes}}}}},
                // The first contract comes in the new employee's batch.
                {.access = {.path = ContratEmployerKeys::collection, .scope = S::Entreprise, .field = ContratEmployerKeys::entrepriseId},
                 .rights = WriteRights{{A::ajouterModifierEmployes, A::gererContratsEmployes},
                                       {A::gererContratsEmployes},
                                       {A::gererContratsEmployes},
                                       {}}},
                // Any user of the enterprise adds to the trail; nobody changes it.
                {.access = {.path = RhAuditEventKeys::collection, .scope = S::Entreprise, .field = RhAuditEventKeys::entrepriseId,
                            .appendOnly = true},
                 .rights = WriteRights{{}, none, none, {}}},
            },
        .storage = {},
    };
}
