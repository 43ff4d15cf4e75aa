#include "suppliers/suppliers_module.h"

#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur_solde.h"
#include "suppliers/suppliers_indexes.h"

Module suppliersModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    const Writers none = Writers::noDevice();
    const auto ofShop = [](const QString& path) {
        return CollectionAccess{.path = path, .scope = S::Boutique, .field = records::boutiqueIdPath};
    };
    return Module{
        .name = QStringLiteral("suppliers"),
        .indexes = suppliersIndexes(),
        .collections =
            {
                // A supplier's kept balance moves with the deliveries and orders that change it,
                // written by whoever writes those (the server holds it to them).
                {.access = ofShop(Collections::fournisseurs),
                 .rights = WriteRights{{A::creerFournisseur},
                                       {A::modifierFournisseur},
                                       {A::supprimerFournisseur},
                                       {{FournisseurSoldeTenu::fields(),
                                         {A::modifierFournisseur, A::creerFournisseur, A::modifierBonCommande, A::supprimerBonCommande}}}}},
                // A cancellation is an update by whoever may remove the order; the supplier's
                // payments spread over its received orders by whoever keeps the suppliers.
                {.access = ofShop(Collections::bonsCommande),
                 .rights = WriteRights{{A::creerBonCommande},
                                       {A::modifierBonCommande, A::supprimerBonCommande},
                                       {A::supprimerBonCommande},
                                       {{{BonCommandeKeys::paiements, BonCommandeKeys::montantPaye, BonCommandeKeys::montantRestant},
                                         {A::modifierBonCommande, A::modifierFournisseur}}}},
                 .ledger = LedgerKind::supplierPayment},
                // Deliveries are soft-deleted, never removed.
                {.access = ofShop(Collections::livraisonsFournisseur),
                 .rights = WriteRights{{A::modifierFournisseur}, {A::modifierFournisseur}, none, {}},
                 .ledger = LedgerKind::supplierPayment},
                // The trail is written by whoever deletes, and never changed by a device.
                {.access = ofShop(Collections::tracesFournisseur),
                 .rights = WriteRights{{A::modifierFournisseur, A::modifierBonCommande, A::supprimerBonCommande}, none, none, {}}},
            },
        // Delivery receipts, "fournisseurs/livraisons/<shop id>/<delivery id>/<ms>_<name>".
        .storage = {{QStringLiteral("fournisseurs/livraisons/"), StorageFolder::Scope::Boutique, Collections::boutiques}},
    };
}
