#include "hr/hr_module.h"

#include "hr/absence_keys.h"
#include "hr/bulletin_keys.h"
#include "hr/conge_keys.h"
#include "hr/contrat_employer_keys.h"
#include "hr/employer_keys.h"
#include "hr/hr_indexes.h"
#include "hr/hr_rights.h"
#include "hr/pointage_device_keys.h"
#include "hr/pointage_keys.h"
#include "hr/prime_keys.h"
#include "hr/rh_audit_event_keys.h"
#include "hr/rh_compliance_config_keys.h"

Module hrModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    namespace R = HrRights::Readers;
    const Writers none = Writers::noDevice();
    const Writers& hrNever = none;
    return Module{
        .name = QStringLiteral("hr"),
        .indexes = hrIndexes(),
        .collections =
            {
                // Employees, their contracts and the HR audit trail.
                // An amendment applied to the file writes its terms with the contracts' right.
                {.access = {.path = EmployerKeys::collection, .scope = S::Entreprise, .field = EmployerKeys::entrepriseId,
                            .readRights = R::employes(), .ownUserField = EmployerKeys::compteUtilisateurId,
                            .ownEmployeeField = QStringLiteral("id")},
                 .rights = WriteRights{{A::ajouterModifierEmployes},
                                       {A::ajouterModifierEmployes},
                                       {A::supprimerEmployes},
                                       {FieldWriters{{EmployerKeys::salaireBase, EmployerKeys::poste, EmployerKeys::typeContrat,
                                                      EmployerKeys::dureeContrat, EmployerKeys::tempsTravail, EmployerKeys::updatedAt},
                                                     {A::ajouterModifierEmployes, A::gererContratsEmployes}}}}},
                // The first contract comes in the new employee's batch.
                {.access = {.path = ContratEmployerKeys::collection, .scope = S::Entreprise, .field = ContratEmployerKeys::entrepriseId,
                            .readRights = R::contrats()},
                 .rights = WriteRights{{A::ajouterModifierEmployes, A::gererContratsEmployes},
                                       {A::gererContratsEmployes},
                                       {A::gererContratsEmployes},
                                       {}}},
                // Any user of the enterprise adds to the trail; nobody changes it.
                {.access = {.path = RhAuditEventKeys::collection, .scope = S::Entreprise, .field = RhAuditEventKeys::entrepriseId,
                            .readRights = R::audit(), .appendOnly = true},
                 .rights = WriteRights{{}, none, none, {}}},
                // Time entries, absences, leave and bonuses.
                // A self clock-in is held to one's own entries, never validated by oneself: a
                // rule of its own (backend/pointage_rights.h).
                {.access = {.path = PointageKeys::collection, .scope = S::Entreprise, .field = PointageKeys::entrepriseId,
                            .readRights = R::pointages(), .ownEmployeeField = PointageKeys::employerId},
                 .ownRule = true},
                // The company's terminals: the sync status is the back end's, which also keeps
                // their push secrets where no device reads them.
                {.access = {.path = PointageDeviceKeys::collection, .scope = S::Entreprise, .field = PointageDeviceKeys::entrepriseId,
                            .protectedFields = {PointageDeviceKeys::derniereSync, PointageDeviceKeys::punchesRecus,
                                                PointageDeviceKeys::derniereErreur},
                            .protectedCountsFromZero = {PointageDeviceKeys::punchesRecus}},
                 .rights = WriteRights{{A::gererPointages}, {A::gererPointages}, {A::gererPointages}, {}}},
                {.access = {.path = PointageDeviceKeys::secretsCollection, .scope = S::ServerOnly}},
                {.access = {.path = PointageDeviceKeys::punchesCollection, .scope = S::ServerOnly}},
                // Decided by who may approve them; never deleted.
                {.access = {.path = AbsenceKeys::collection, .scope = S::Entreprise, .field = AbsenceKeys::entrepriseId,
                            .readRights = R::absences()},
                 .rights = WriteRights{{A::gererAbsences},
                                       {A::gererAbsences},
                                       hrNever,
                                       {FieldWriters{{AbsenceKeys::status, AbsenceKeys::validePar, AbsenceKeys::dateDecision},
                                                     {A::validerAbsences}}}}},
                {.access = {.path = CongeKeys::collection, .scope = S::Entreprise, .field = CongeKeys::entrepriseId,
                            .readRights = R::conges()},
                 .rights = WriteRights{{A::gererConges},
                                       {A::gererConges},
                                       hrNever,
                                       {FieldWriters{{CongeKeys::statut, CongeKeys::validePar, CongeKeys::dateDecision,
                                                      CongeKeys::commentaire},
                                                     {A::validerConges}},
                                        // Every change stamps it, a decision's too.
                                        FieldWriters{{CongeKeys::updatedAt}, {A::gererConges, A::validerConges}}}}},
                // The payroll integrates, pays and returns them with its payslips.
                {.access = {.path = PrimeKeys::collection, .scope = S::Entreprise, .field = PrimeKeys::entrepriseId,
                            .readRights = R::primes()},
                 .rights = WriteRights{{A::gererPrimes},
                                       {A::gererPrimes},
                                       hrNever,
                                       {FieldWriters{{PrimeKeys::statut, PrimeKeys::bulletinId},
                                                     {A::gererPrimes, A::gererBulletins, A::validerBulletins}}}}},
                // Payslips: only a validator validates them.
                {.access = {.path = BulletinKeys::collection, .scope = S::Entreprise, .field = BulletinKeys::entrepriseId,
                            .readRights = R::bulletins()},
                 .rights = WriteRights{{A::gererBulletins},
                                       {A::gererBulletins},
                                       {A::gererBulletins},
                                       {FieldWriters{{BulletinKeys::statut, BulletinKeys::validePar, BulletinKeys::dateValidation},
                                                     {A::validerBulletins}}}},
                 .ledger = LedgerKind::payroll},
                // Read by the payroll; no screen writes the settings.
                {.access = {.path = RhComplianceConfigKeys::collection, .scope = S::EntrepriseDocument, .readOnly = true}},
            },
        // An employee's photos lie under its id ("employes/<id>/..."), held to its enterprise
        // through the employee; changed only by who may edit the file.
        .storage = {{.prefix = QStringLiteral("employes/"),
                     .scope = StorageFolder::Scope::Document,
                     .collection = EmployerKeys::collection,
                     .writers = {A::ajouterModifierEmployes}},
                    // An absence's justifying documents lie under its id ("absences/<id>/..."),
                    // sent before the absence is first written.
                    {.prefix = QStringLiteral("absences/"),
                     .scope = StorageFolder::Scope::Document,
                     .collection = AbsenceKeys::collection,
                     .writers = {A::gererAbsences}},
                    // A contract's signed copies lie under its id ("rh/contrats/<id>/..."), held
                    // to its enterprise through the contract.
                    {.prefix = QStringLiteral("rh/contrats/"),
                     .scope = StorageFolder::Scope::Document,
                     .collection = ContratEmployerKeys::collection,
                     .writers = {A::gererContratsEmployes}}},
    };
}
