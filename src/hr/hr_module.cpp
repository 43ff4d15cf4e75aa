#include "hr/hr_module.h"

#include "hr/absence_keys.h"
#include "hr/conge_keys.h"
#include "hr/hr_indexes.h"
#include "hr/pointage_keys.h"
#include "hr/prime_keys.h"

Module hrModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    const Writers hrNever = Writers::noDevice();
    return Module{
        .name = QStringLiteral("hr"),
        .indexes = hrIndexes(),
        .collections =
            {
                // Time entries, absences, leave and bonuses.
                // A self clock-in is held to one's own entries, never validated by oneself: a
                // rule of its own (backend/pointage_rights.h).
                {.access = {.path = PointageKeys::collection, .scope = S::Entreprise, .field = PointageKeys::entrepriseId},
                 .ownRule = true},
                // Decided by who may approve them; never deleted.
                {.access = {.path = AbsenceKeys::collection, .scope = S::Entreprise, .field = AbsenceKeys::entrepriseId},
                 .rights = WriteRights{{A::gererAbsences},
                                       {A::gererAbsences},
                                       hrNever,
                                       {FieldWriters{{AbsenceKeys::status, AbsenceKeys::validePar, AbsenceKeys::dateDecision},
                                                     {A::validerAbsences}}}}},
                {.access = {.path = CongeKeys::collection, .scope = S::Entreprise, .field = CongeKeys::entrepriseId},
                 .rights = WriteRights{{A::gererConges},
                                       {A::gererConges},
                                       hrNever,
                                       {FieldWriters{{CongeKeys::statut, CongeKeys::validePar, CongeKeys::dateDecision,
                                                      CongeKeys::commentaire},
                                                     {A::validerConges}},
                                        // Every change stamps it, a decision's too.
                                        FieldWriters{{CongeKeys::updatedAt}, {A::gererConges, A::validerConges}}}}},
                // The payroll integrates, pays and returns them with its payslips.
                {.access = {.path = PrimeKeys::collection, .scope = S::Entreprise, .field = PrimeKeys::entrepriseId},
                 .rights = WriteRights{{A::gererPrimes},
                                       {A::gererPrimes},
                                       hrNever,
                                       {FieldWriters{{PrimeKeys::statut, PrimeKeys::bulletinId},
                                                     {A::gererPrimes, A::gererBulletins, A::validerBulletins}}}}},
            },
        .storage = {},
    };
}
