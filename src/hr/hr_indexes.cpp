#include "hr/hr_indexes.h"

#include "hr/absence_keys.h"
#include "hr/conge_keys.h"
#include "hr/pointage_keys.h"
#include "hr/prime_keys.h"

namespace {
using HrIndexMode = docdb::CompositeIndex::Mode;
namespace HrPK = PointageKeys;
namespace HrAK = AbsenceKeys;
namespace HrCK = CongeKeys;
namespace HrPRK = PrimeKeys;
}  // namespace

// On the shared server a query that does not name its company gets "entreprise_id" added
// first: each such query has its index with that field first too.
const docdb::IndexTable& hrIndexes() {
    static const docdb::IndexTable table{
        {},
        {
            // Time entries, absences, leave and bonuses.
            // An employee's validated entries of a period (the payslip's hours).
            {HrPK::collection, {{HrPK::employerId}, {HrPK::valide}, {HrPK::dateOnly}}},
            {HrPK::collection, {{HrPK::entrepriseId}, {HrPK::employerId}, {HrPK::valide}, {HrPK::dateOnly}}},
            // The company's entries of a period, of one employee or all, newest day first.
            {HrPK::collection, {{HrPK::entrepriseId}, {HrPK::dateOnly, HrIndexMode::Descending}}},
            {HrPK::collection, {{HrPK::entrepriseId}, {HrPK::employerId}, {HrPK::dateOnly, HrIndexMode::Descending}}},
            // Absences of a company by status and kind, of one employee, latest first.
            {HrAK::collection, {{HrAK::entrepriseId}, {HrAK::status}, {HrAK::type}, {HrAK::dateDebut, HrIndexMode::Descending}}},
            {HrAK::collection, {{HrAK::employerId}, {HrAK::dateDebut, HrIndexMode::Descending}}},
            {HrAK::collection, {{HrAK::entrepriseId}, {HrAK::employerId}, {HrAK::dateDebut, HrIndexMode::Descending}}},
            // Leave the same, on "statut".
            {HrCK::collection, {{HrCK::entrepriseId}, {HrCK::statut}, {HrCK::type}, {HrCK::dateDebut, HrIndexMode::Descending}}},
            {HrCK::collection, {{HrCK::employerId}, {HrCK::dateDebut, HrIndexMode::Descending}}},
            {HrCK::collection, {{HrCK::entrepriseId}, {HrCK::employerId}, {HrCK::dateDebut, HrIndexMode::Descending}}},
            // Bonuses of a company's year and month, of an employee's month, of a payslip.
            {HrPRK::collection,
             {{HrPRK::entrepriseId}, {HrPRK::annee, HrIndexMode::Descending}, {HrPRK::periode, HrIndexMode::Descending},
              {HrPRK::statut}, {HrPRK::type}}},
            {HrPRK::collection, {{HrPRK::employerId}, {HrPRK::annee}, {HrPRK::periode}, {HrPRK::statut}}},
            {HrPRK::collection, {{HrPRK::entrepriseId}, {HrPRK::employerId}, {HrPRK::annee}, {HrPRK::periode}, {HrPRK::statut}}},
            {HrPRK::collection, {{HrPRK::bulletinId}, {HrPRK::statut}}},
            {HrPRK::collection, {{HrPRK::entrepriseId}, {HrPRK::bulletinId}, {HrPRK::statut}}},
        },
    };
    return table;
}
