#include "stock/stock_module.h"

#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "ledger/lot_keys.h"
#include "ledger/stock_application_keys.h"
#include "module/writer_groups.h"
#include "stock/emplacement_stock_keys.h"
#include "stock/inventaire_keys.h"
#include "stock/stock_indexes.h"

Module stockModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    namespace W = WriterGroups;
    // Shop-to-shop transfers: both shops are of the sending shop's enterprise. Created, confirmed,
    // rejected and cancelled by who may move stock between places; never deleted.
    CollectionAccess transfers{.path = Collections::transfertsBoutiques, .scope = S::Entreprise,
                               .field = QStringLiteral("boutiqueSrc.entreprise.id")};
    transfers.shopFields = {QStringLiteral("boutiqueSrc.id"), QStringLiteral("boutiqueDest.id")};
    return Module{
        .name = QStringLiteral("stock"),
        .indexes = stockIndexes(),
        .collections =
            {
                // A movement is the stock keeper's, or a new product's opening stock by its editor.
                {.access = {.path = Collections::mouvements, .scope = S::Boutique, .field = records::boutiqueIdPath},
                 .rights = WriteRights{{A::ajouterModifierMouvements, A::ajouterModifierDesProduits}, {A::ajouterModifierMouvements},
                                       {A::ajouterModifierMouvements}, {}},
                 .ledger = LedgerKind::stock},
                {.access = {.path = Collections::entrepots, .scope = S::Entreprise, .field = records::entrepriseIdPath},
                 .rights = WriteRights{{A::gererEntrepot}, {A::gererEntrepot, A::transfererEntrepot}, {A::gererEntrepot}, {}}},
                {.access = {.path = Collections::stockEmplacements, .scope = S::Boutique, .field = EmplacementStockKeys::boutiqueId},
                 .rights = WriteRights{W::movesStock(), W::movesStock(), {A::gererEntrepot}, {}},
                 .ledger = LedgerKind::stock},
                // A document's once-only stock mark: created with its stock, never changed after.
                {.access = {.path = Collections::stockApplications, .scope = S::Boutique, .field = StockApplicationKeys::boutiqueId},
                 .rights = WriteRights{W::movesStock(), Writers::noDevice(), Writers::noDevice(), {}},
                 .ledger = LedgerKind::stock},
                {.access = {.path = Collections::lotsProduits, .scope = S::Boutique, .field = LotKeys::boutiqueId},
                 .rights = WriteRights{W::movesStock(), W::movesStock(), W::movesStock(), {}},
                 .ledger = LedgerKind::stock},
                {.access = {.path = Collections::transfertsEmplacements, .scope = S::Entreprise,
                            .field = QStringLiteral("entreprise_id")},
                 .rights = WriteRights{{A::gererEntrepot, A::transfererEntrepot}, {A::gererEntrepot, A::transfererEntrepot},
                                       {A::gererEntrepot}, {}}},
                // A count is created with its corrections and never edited; its deletion first marks
                // it (refused once it is gone, so its corrections are reversed once), then removes it.
                {.access = {.path = Collections::inventaires, .scope = S::Boutique, .field = records::boutiqueIdPath},
                 .rights = WriteRights{{A::creerInventaire, A::gererLInventaire}, {A::modifierInventaire, A::gererLInventaire},
                                       {A::supprimerInventaire, A::gererLInventaire},
                                       {{{InventaireKeys::suppressionAt}, {A::supprimerInventaire, A::gererLInventaire}}}}},
                // A large count's further lines: written with it, never changed, deleted with it.
                {.access = {.path = Collections::inventaires + QStringLiteral("/*/") + InventaireKeys::lignesCollection, .scope = S::Parent},
                 .rights = WriteRights{{A::creerInventaire, A::gererLInventaire}, Writers::noDevice(),
                                       {A::supprimerInventaire, A::gererLInventaire}, {}}},
                {.access = transfers,
                 .rights = WriteRights{{A::transfererEntrepot}, {A::transfererEntrepot}, Writers::noDevice(), {}}},
            },
        .storage = {},
    };
}
