/*
 * Describes the real-estate records as one Module value: their indexes, who may read and write
 * each of the five collections, and who may put files in the two storage folders. Properties,
 * actors, leases and transactions are scoped to a shop, the audit trail to an enterprise. Leases
 * and transactions embed copies of the property and the tenant, so editing one record means
 * writing fields in others; the field lists grant just that much to users who may not change the
 * whole document. No check runs here: it is all data.
 */
#include "real_estate/real_estate_module.h"

#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/immo_audit_event_keys.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/real_estate_indexes.h"
#include "real_estate/transaction_immobiliere_keys.h"

// A user whose only right is ajouterModifierActeurs shows how the tables combine. He may change an
// actor, then the locataireActuel and proprietaire of a property, the locataire and proprietaire
// of a lease and the locataire of a transaction, but no statut and no amount.
// ImmobilierSnapshotSyncService writes such fields: syncLocataireSnapshots needs the writers of
// locataire, syncBienSnapshots those of bien. A new field that copies another record therefore
// needs its own FieldWriters entry, naming the rights of those who edit the source.
Module realEstateModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    using P = ImmoPermissions;
    namespace BK = BienImmobilierKeys;
    namespace AK = ActeurImmobilierKeys;
    namespace CK = ContratLocationKeys;
    namespace TK = TransactionImmobiliereKeys;
    // In each WriteRights the lists stand for creating, changing, deleting and then single fields,
    // told apart by position alone, so they must not be swapped. The lists differ on purpose: a
    // contract right is enough to create a transaction, but changing it as a whole takes
    // ajouterPaiementsImmobiliers, and resilierContrats reaches only its statut. A lease is
    // deleted with gererContrats, a property with supprimerBiens. On the audit trail the empty
    // first list leaves adding open, while noDevice closes the next two.
    return Module{
        .name = QStringLiteral("real_estate"),
        .indexes = realEstateIndexes(),
        .collections =
            {
                // The dashboard's sweeps (a lease past its end, its property vacant, a due date
                // past its day) are written by whoever opens it: the back end's rule takes those
                // from a consulting user once due, the table below for the rest.
                {.access = {.path = BK::collection, .scope = S::Boutique, .field = BK::boutiqueId, .readRights = P::readersOfBiens()},
                 .rights = WriteRights{{A::ajouterModifierBiens, A::gererBiensImmobiliers},
                                       {A::ajouterModifierBiens, A::gererBiensImmobiliers},
                                       {A::supprimerBiens},
                                       {FieldWriters{{BK::statut}, {A::ajouterModifierBiens, A::gererBiensImmobiliers, A::ajouterModifierContrats,
                                                                    A::gererContrats, A::resilierContrats}},
                                        FieldWriters{{BK::locataireActuel},
                                                     {A::ajouterModifierBiens, A::gererBiensImmobiliers, A::ajouterModifierContrats,
                                                      A::gererContrats, A::resilierContrats, A::ajouterModifierActeurs, A::gererActeurs}},
                                        FieldWriters{{BK::proprietaire},
                                                     {A::ajouterModifierBiens, A::gererBiensImmobiliers, A::ajouterModifierActeurs, A::gererActeurs}},
                                        FieldWriters{{BK::images}, {A::ajouterModifierBiens, A::gererBiensImmobiliers, A::genererDocumentsImmobiliers}}}},
                 .ownRule = true},
                {.access = {.path = AK::collection, .scope = S::Boutique, .field = AK::boutiqueId, .readRights = P::readersOfBiens()},
                 .rights = WriteRights{{A::ajouterModifierActeurs, A::gererActeurs},
                                       {A::ajouterModifierActeurs, A::gererActeurs},
                                       {A::supprimerActeurs, A::gererActeurs},
                                       {}}},
                {.access = {.path = CK::collection, .scope = S::Boutique, .field = CK::boutiqueId, .readRights = P::readersOfContrats()},
                 .rights = WriteRights{{A::ajouterModifierContrats, A::gererContrats},
                                       {A::ajouterModifierContrats, A::gererContrats},
                                       {A::gererContrats},
                                       {FieldWriters{{CK::statut, CK::dateResiliation, CK::motifResiliation},
                                                     {A::ajouterModifierContrats, A::gererContrats, A::resilierContrats}},
                                        FieldWriters{{CK::documentsUrls}, {A::ajouterModifierContrats, A::gererContrats, A::genererDocumentsImmobiliers}},
                                        FieldWriters{{CK::locataire, CK::proprietaire},
                                                     {A::ajouterModifierContrats, A::gererContrats, A::ajouterModifierActeurs, A::gererActeurs}},
                                        // A property's edit refreshes its copy in the leases.
                                        FieldWriters{{CK::bien}, {A::ajouterModifierContrats, A::gererContrats, A::ajouterModifierBiens,
                                                                  A::gererBiensImmobiliers}}}},
                 .ownRule = true},
                {.access = {.path = TK::collection, .scope = S::Boutique, .field = TK::boutiqueId,
                            .readRights = P::readersOfTransactions()},
                 .rights = WriteRights{{A::ajouterPaiementsImmobiliers, A::ajouterModifierContrats, A::gererContrats},
                                       {A::ajouterPaiementsImmobiliers},
                                       {A::ajouterPaiementsImmobiliers},
                                       {FieldWriters{{TK::statut}, {A::ajouterPaiementsImmobiliers, A::resilierContrats}},
                                        FieldWriters{{TK::commandeId, TK::numeroCommande},
                                                     {A::ajouterPaiementsImmobiliers, A::genererDocumentsImmobiliers}},
                                        FieldWriters{{TK::locataire}, {A::ajouterPaiementsImmobiliers, A::ajouterModifierActeurs, A::gererActeurs}},
                                        FieldWriters{{TK::bien}, {A::ajouterPaiementsImmobiliers, A::ajouterModifierBiens, A::gererBiensImmobiliers}}}},
                 .ownRule = true,
                 .ledger = LedgerKind::rent},
                // Any user of the enterprise adds to the trail; nobody changes it.
                {.access = {.path = ImmoAuditEventKeys::collection, .scope = S::Entreprise, .field = ImmoAuditEventKeys::entrepriseId,
                            .readRights = P::readersOfAudit(), .appendOnly = true},
                 .rights = WriteRights{{}, Writers::noDevice(), Writers::noDevice(), {}}},
            },
        // A property's photos lie under its id ("immobilier/biens/<id>/..."), a lease's documents
        // under the lease's ("immobilier/contrats/<id>/..."), each held to its enterprise through
        // that document.
        .storage = {{.prefix = QStringLiteral("immobilier/biens/"),
                     .scope = StorageFolder::Scope::Document,
                     .collection = BK::collection,
                     .writers = {A::ajouterModifierBiens, A::gererBiensImmobiliers, A::genererDocumentsImmobiliers}},
                    {.prefix = QStringLiteral("immobilier/contrats/"),
                     .scope = StorageFolder::Scope::Document,
                     .collection = CK::collection,
                     .writers = {A::genererDocumentsImmobiliers}}},
    };
}
