#include "orders/orders_module.h"

#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "module/writer_groups.h"
#include "orders/boutique_livreur_keys.h"
#include "orders/client_keys.h"
#include "orders/livraison_offre_keys.h"
#include "orders/orders_indexes.h"

Module ordersModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    namespace W = WriterGroups;
    const Writers none = Writers::noDevice();
    const auto ofShop = [](const QString& path, const QString& field) {
        return CollectionAccess{.path = path, .scope = S::Boutique, .field = field};
    };
    return Module{
        .name = QStringLiteral("orders"),
        .indexes = ordersIndexes(),
        .collections =
            {
                // A customer's debt is recorded as an unpaid order, and its reminder moved, by
                // whoever keeps the customers, as the customer list offers it.
                {.access = ofShop(Collections::commandes, records::boutiqueIdPath),
                 .rights = WriteRights{W::writesOrdersOrDebts(), W::writesOrders(), {A::annulerCommande},
                                       {{{QStringLiteral("date_rappel")}, W::writesOrdersOrDebts()}}},
                 .ledger = LedgerKind::order},
                {.access = ofShop(Collections::commandesBrouillon, records::boutiqueIdPath),
                 .rights = WriteRights{{A::vendreDesProduits}, {A::vendreDesProduits}, {A::vendreDesProduits}, {}}},
                // A customer's balances move with the movement or the order that explains them (the
                // back end's batch rule); the selling right alone edits the delivery recipient.
                {.access = ofShop(Collections::clients, records::boutiqueIdPath),
                 .rights = WriteRights{{A::ajouterModifierClients, A::vendreDesProduits},
                                       {A::ajouterModifierClients, A::vendreDesProduits, A::effectuerDesPaiements},
                                       {A::supprimerClient},
                                       {{{ClientKeys::soldeCompte}, {A::ajouterModifierClients, A::creerRetourDefectueux}},
                                        {{ClientKeys::carteReduction}, W::writesOrders()}}}},
                // Saved cart lines, a line holding its product: no screen writes them any more; a
                // product's removal takes its own.
                {.access = ofShop(Collections::paniers, QStringLiteral("produit.categorie.boutique.id")),
                 .rights = WriteRights{none, none, {A::supprimerDesProduits, A::supprimerCategorie}, {}}},
                // A shop's delivery people (its storefront settings) and the offers of an online
                // order's delivery made to them: offered and assigned from the order's sheet;
                // expired offers stay.
                // Kept by whoever runs the storefront; offered and assigned by whoever changes orders.
                {.access = ofShop(Collections::boutiqueLivreurs, BoutiqueLivreurKeys::boutiqueId),
                 .rights = WriteRights{{A::gererSiteVitrine}, {A::gererSiteVitrine}, {A::gererSiteVitrine}, {}}},
                {.access = ofShop(Collections::livraisonOffres, LivraisonOffreKeys::boutiqueId),
                 .rights = WriteRights{{A::modifierCommande}, {A::modifierCommande}, none, {}}},
            },
        .storage = {},
    };
}
