#include "orders/orders_indexes.h"

#include "orders/client_keys.h"
#include "orders/commande_brouillon_keys.h"
#include "orders/boutique_livreur_keys.h"
#include "orders/commande_keys.h"
#include "orders/livraison_offre_keys.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;
namespace K = CommandeKeys;
namespace B = CommandeBrouillonKeys;
namespace C = ClientKeys;
namespace LV = BoutiqueLivreurKeys;
namespace LO = LivraisonOffreKeys;

}  // namespace

const docdb::IndexTable& ordersIndexes() {
    static const docdb::IndexTable table{
        {
            {K::collection,
             {K::boutiqueId, K::caissierId, K::clientId,
              K::dateOnly,
              // The order list's kind, trash flag, order and filters, and the look-up by number.
              K::proFormat, K::trashed, K::dateCommande,
              K::searchTerme, K::credit, K::reduction,
              K::produits, K::methodes, K::statutExpedition,
              K::statutPressing, K::commandeEnGros, K::vitrine,
              K::numeroCommande, K::restaurant}},
            // A shop's order drafts, by creator, search term and day, newest first.
            {B::collection,
             {B::boutiqueId, B::utilisateurId, B::searchTerme, B::dateOnly, B::dateCreation}},
            // A shop's customers, and the customer list's search by name.
            {C::collection, {C::boutiqueId, C::searchTerme}},
        },
        {
            // A shop's sales or pro-forma orders, newest first.
            {K::collection,
             {{K::boutiqueId, Mode::Ascending}, {K::proFormat, Mode::Ascending},
              {K::dateCommande, Mode::Descending}}},
            // A shop's order list, newest first.
            {K::collection,
             {{K::boutiqueId, Mode::Ascending}, {K::dateCommande, Mode::Descending}}},
            // The order list's sales or pro-formas out of the trash, newest first, their rows
            // carrying the credit and the discount that its filters test: an order without
            // either is passed over without being read.
            {K::collection,
             {{K::boutiqueId, Mode::Ascending}, {K::proFormat, Mode::Ascending}, {K::trashed, Mode::Ascending},
              {K::dateCommande, Mode::Descending}},
             {K::credit, K::reduction}},
            // The order list's search over all days, newest first: a term a few old orders hold
            // is not looked for in every newer order's row, and the trash flag the list and the
            // trash ask is in the key rather than probed on each row. The second for a
            // restaurant's list.
            {K::collection,
             {{K::boutiqueId, Mode::Ascending}, {K::proFormat, Mode::Ascending}, {K::trashed, Mode::Ascending},
              {K::searchTerme, Mode::ArrayContains}, {K::dateCommande, Mode::Descending}}},
            {K::collection,
             {{K::boutiqueId, Mode::Ascending}, {K::trashed, Mode::Ascending}, {K::searchTerme, Mode::ArrayContains},
              {K::dateCommande, Mode::Descending}}},
            // A shop's order drafts, newest first.
            {B::collection,
             {{B::boutiqueId, Mode::Ascending}, {B::dateCreation, Mode::Descending}}},
            // A shop's orders by day, their rows carrying the amounts a sale stores: the day, week
            // and month figures are summed from the rows.
            {K::collection,
             {{K::boutiqueId, Mode::Ascending}, {K::dateOnly, Mode::Ascending}},
             {K::montantTotal, K::montantPayer, K::reduction, K::credit,
              K::benefice}},
            // The dashboard's counted orders by day: the kind and the trash flag in the key, so a
            // week's or a year's count is a range of rows, each probed for nothing. The second
            // for a restaurant's open table orders.
            {K::collection,
             {{K::boutiqueId, Mode::Ascending}, {K::trashed, Mode::Ascending}, {K::proFormat, Mode::Ascending},
              {K::dateOnly, Mode::Ascending}},
             {K::montantPayer, K::reduction, K::credit, K::montantRembourseSav}},
            {K::collection,
             {{K::boutiqueId, Mode::Ascending}, {K::trashed, Mode::Ascending}, {K::proFormat, Mode::Ascending},
              {K::restaurant, Mode::Ascending}, {K::dateOnly, Mode::Ascending}},
             {K::montantPayer, K::reduction, K::credit, K::montantRembourseSav}},
            // A shop's orders of a few days, newest first: the days' rows, put in order by their keys.
            {K::collection,
             {{K::boutiqueId, Mode::Ascending}, {K::dateOnly, Mode::Ascending},
              {K::dateCommande, Mode::Descending}}},
            // A shop's orders with credit left: the tables they hold are not offered.
            {K::collection,
             {{K::boutiqueId, Mode::Ascending}, {K::credit, Mode::Ascending}}},
            // A shop's open restaurant pro-formas: the tables they hold are not offered either.
            {K::collection,
             {{K::boutiqueId, Mode::Ascending}, {K::restaurant, Mode::Ascending}, {K::proFormat, Mode::Ascending}}},
            // A shop's delivery people by name, and its active ones (the offer to all).
            {LV::collection, {{LV::boutiqueId, Mode::Ascending}, {LV::nom, Mode::Ascending}}},
            {LV::collection, {{LV::boutiqueId, Mode::Ascending}, {LV::actif, Mode::Ascending}}},
            // An order's offers still pending, expired when it is offered again or assigned.
            {LO::collection,
             {{LO::boutiqueId, Mode::Ascending}, {LO::commandeId, Mode::Ascending}, {LO::statut, Mode::Ascending}}},
        },
    };
    return table;
}
