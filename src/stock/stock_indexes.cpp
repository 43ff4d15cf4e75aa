#include "stock/stock_indexes.h"

#include "foundation/record_fields.h"
#include "stock/emplacement_stock_keys.h"
#include "stock/entrepot_keys.h"
#include "stock/inventaire_keys.h"
#include "ledger/lot_keys.h"
#include "stock/mouvement_keys.h"
#include "stock/transfert_boutique_keys.h"

const docdb::IndexTable& stockIndexes() {
    namespace L = LotKeys;
    namespace S = EmplacementStockKeys;
    namespace E = EntrepotKeys;
    namespace M = MouvementKeys;
    namespace TBK = TransfertBoutiqueKeys;
    namespace IK = InventaireKeys;
    using Mode = docdb::CompositeIndex::Mode;
    static const docdb::IndexTable table{
        {
            // A product's lots in stock in one shop, consumed earliest expiry first.
            {L::collection, {L::boutiqueId, L::produitId, L::quantite}},
            // A warehouse's rows with stock for one shop, and whether a warehouse still holds any.
            {S::collection, {S::boutiqueId, S::entrepotId, S::quantite}},
            // An enterprise's warehouses, those listing one shop, and the search by name.
            {E::collection, {records::entrepriseIdPath, E::boutiqueIds, E::searchTerme}},
            // The stock movement journal, newest first, by enterprise or shop, type and product.
            {M::collection,
             {M::boutiqueEntrepriseId, M::boutiqueId, M::typeMouvement,
              M::produitIds, M::date}},
        },
        {
            // The journal of an enterprise and of a manager's shop, newest first: its pages and
            // its figures' walk read their own movements in order, not the date rows of every
            // enterprise the store holds, tested one by one.
            {M::collection, {{M::boutiqueEntrepriseId, Mode::Ascending}, {M::date, Mode::Descending}}},
            {M::collection, {{M::boutiqueId, Mode::Ascending}, {M::date, Mode::Descending}}},
            // The warehouse list: an enterprise's warehouses serving one shop, a key range.
            {E::collection, {{records::entrepriseIdPath, Mode::Ascending}, {E::boutiqueIds, Mode::ArrayContains}}},
            // A shop's pending transfers, newest first: those it receives and those it sends.
            {TBK::collection,
             {{TBK::srcEntrepriseId, Mode::Ascending}, {TBK::destId, Mode::Ascending}, {TBK::status, Mode::Ascending},
              {TBK::date, Mode::Descending}}},
            {TBK::collection,
             {{TBK::srcEntrepriseId, Mode::Ascending}, {TBK::srcId, Mode::Ascending}, {TBK::status, Mode::Ascending},
              {TBK::date, Mode::Descending}}},
            // All of a shop's transfers, newest first: received, then sent.
            {TBK::collection, {{TBK::srcEntrepriseId, Mode::Ascending}, {TBK::destId, Mode::Ascending}, {TBK::date, Mode::Descending}}},
            {TBK::collection, {{TBK::srcEntrepriseId, Mode::Ascending}, {TBK::srcId, Mode::Ascending}, {TBK::date, Mode::Descending}}},
            // A shop's counts newest first, one user's newest first, and a range of days.
            {IK::collection, {{IK::boutiqueId, Mode::Ascending}, {IK::date, Mode::Descending}}},
            {IK::collection, {{IK::boutiqueId, Mode::Ascending}, {IK::utilisateurId, Mode::Ascending}, {IK::date, Mode::Descending}}},
            {IK::collection, {{IK::boutiqueId, Mode::Ascending}, {IK::dateOnly, Mode::Ascending}}},
        },
    };
    return table;
}
