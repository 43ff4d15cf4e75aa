#include "hr/hr_indexes.h"

#include "hr/absence_keys.h"
#include "hr/bulletin_keys.h"
#include "hr/conge_keys.h"
#include "hr/contrat_employer_keys.h"
#include "hr/employer_keys.h"
#include "hr/pointage_device_keys.h"
#include "hr/pointage_keys.h"
#include "hr/prime_keys.h"
#include "hr/rh_audit_event_keys.h"

namespace {
using HrIndexMode = docdb::CompositeIndex::Mode;
namespace HrPK = PointageKeys;
namespace HrAK = AbsenceKeys;
namespace HrCK = CongeKeys;
namespace HrPRK = PrimeKeys;
namespace HrBK = BulletinKeys;
}  // namespace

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
              EmpK::compteUtilisateurId, EmpK::biometricUserId}},
            {CtrK::collection, {CtrK::entrepriseId, CtrK::employerId, CtrK::actif, CtrK::dateEffet}},
            {AudK::collection, {AudK::entrepriseId}},
            // Payslips carry the employee's whole copy and their lines: only what is queried.
            {HrBK::collection, {HrBK::entrepriseId, HrBK::employerId, HrBK::annee, HrBK::periode, HrBK::statut, HrBK::dateBulletin}},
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
            // The company's biometric terminals by name.
            {PointageDeviceKeys::collection, {{PointageDeviceKeys::entrepriseId}, {PointageDeviceKeys::nom}}},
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
            // The month's bonuses of a company, summed from the rows.
            {HrPRK::collection, {{HrPRK::entrepriseId}, {HrPRK::annee}, {HrPRK::periode}}, {HrPRK::montant}},
            {HrPRK::collection, {{HrPRK::employerId}, {HrPRK::annee}, {HrPRK::periode}, {HrPRK::statut}}},
            {HrPRK::collection, {{HrPRK::entrepriseId}, {HrPRK::employerId}, {HrPRK::annee}, {HrPRK::periode}, {HrPRK::statut}}},
            {HrPRK::collection, {{HrPRK::bulletinId}, {HrPRK::statut}}},
            {HrPRK::collection, {{HrPRK::entrepriseId}, {HrPRK::bulletinId}, {HrPRK::statut}}},
            // The payroll's reads: an employee's approved absences and leave of a month.
            {HrAK::collection, {{HrAK::employerId}, {HrAK::status}, {HrAK::dateDebut}}},
            {HrAK::collection, {{HrAK::entrepriseId}, {HrAK::employerId}, {HrAK::status}, {HrAK::dateDebut}}},
            {HrCK::collection, {{HrCK::employerId}, {HrCK::statut}, {HrCK::dateDebut}}},
            {HrCK::collection, {{HrCK::entrepriseId}, {HrCK::employerId}, {HrCK::statut}, {HrCK::dateDebut}}},
            // The dashboard's reads: the company's entries of today, its approved absences that
            // started by today or within the month.
            {HrPK::collection, {{HrPK::entrepriseId}, {HrPK::dateOnly}}},
            {HrAK::collection, {{HrAK::entrepriseId}, {HrAK::status}, {HrAK::dateDebut}}},
            // Payslips of a company's month, of a company's employee latest first, of an
            // employee latest first, validated of a year, and of one month.
            {HrBK::collection, {{HrBK::entrepriseId}, {HrBK::annee}, {HrBK::periode}}},
            // The year's payroll mass, summed from the rows.
            {HrBK::collection, {{HrBK::entrepriseId}, {HrBK::annee}}, {HrBK::totalNet}},
            {HrBK::collection,
             {{HrBK::entrepriseId}, {HrBK::employerId}, {HrBK::annee, HrIndexMode::Descending}, {HrBK::periode, HrIndexMode::Descending}}},
            {HrBK::collection, {{HrBK::entrepriseId}, {HrBK::annee, HrIndexMode::Descending}, {HrBK::periode, HrIndexMode::Descending}}},
            {HrBK::collection, {{HrBK::employerId}, {HrBK::dateBulletin, HrIndexMode::Descending}}},
            {HrBK::collection, {{HrBK::entrepriseId}, {HrBK::employerId}, {HrBK::dateBulletin, HrIndexMode::Descending}}},
            {HrBK::collection, {{HrBK::employerId}, {HrBK::annee}, {HrBK::statut}}},
            {HrBK::collection, {{HrBK::entrepriseId}, {HrBK::employerId}, {HrBK::annee}, {HrBK::statut}}},
            {HrBK::collection, {{HrBK::employerId}, {HrBK::annee}, {HrBK::periode}}},
            {HrBK::collection, {{HrBK::entrepriseId}, {HrBK::employerId}, {HrBK::annee}, {HrBK::periode}}},
        },
    };
    return table;
}
