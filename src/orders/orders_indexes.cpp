#include "orders/orders_indexes.h"

#include "orders/commande_keys.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;

}  // namespace

const docdb::IndexTable& ordersIndexes() {
    static const docdb::IndexTable table{
        {
            {QStringLiteral("commandes"),
             {QStringLiteral("boutique.id"), QStringLiteral("caissier.id"), QStringLiteral("client.id"),
              QStringLiteral("date_only"),
              // The order list's kind, trash flag, order and filters, and the look-up by number.
              QStringLiteral("pro_format"), QStringLiteral("trashed"), QStringLiteral("date_commande"),
              QStringLiteral("search_terme"), QStringLiteral("credit"), QStringLiteral("reduction"),
              QStringLiteral("produits"), QStringLiteral("methodes"), QStringLiteral("statut_expedition"),
              QStringLiteral("statut_pressing"), QStringLiteral("commande_en_gros"), QStringLiteral("vitrine"),
              QStringLiteral("numero_commande"), QStringLiteral("restaurant")}},
            // A shop's order drafts, by creator, search term and day, newest first.
            {QStringLiteral("commandes_brouillon"),
             {QStringLiteral("boutique.id"), QStringLiteral("utilisateur.id"), QStringLiteral("search_terme"),
              QStringLiteral("date_only"), QStringLiteral("date_creation")}},
            // A shop's customers, and the customer list's search by name.
            {QStringLiteral("clients"), {QStringLiteral("boutique.id"), QStringLiteral("search_terme")}},
        },
        {
            // A shop's sales or pro-forma orders, newest first.
            {QStringLiteral("commandes"),
             {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("pro_format"), Mode::Ascending},
              {QStringLiteral("date_commande"), Mode::Descending}}},
            // A shop's order list, newest first.
            {QStringLiteral("commandes"),
             {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("date_commande"), Mode::Descending}}},
            // A shop's order drafts, newest first.
            {QStringLiteral("commandes_brouillon"),
             {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("date_creation"), Mode::Descending}}},
            // A shop's orders by day, their rows carrying the amounts a sale stores: the day, week
            // and month figures are summed from the rows.
            {QStringLiteral("commandes"),
             {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("date_only"), Mode::Ascending}},
             {CommandeKeys::montantTotal, CommandeKeys::montantPayer, CommandeKeys::reduction, CommandeKeys::credit,
              CommandeKeys::benefice}},
            // A shop's orders of a few days, newest first: the days' rows, put in order by their keys.
            {QStringLiteral("commandes"),
             {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("date_only"), Mode::Ascending},
              {QStringLiteral("date_commande"), Mode::Descending}}},
            // A shop's orders with credit left: the tables they hold are not offered.
            {QStringLiteral("commandes"),
             {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("credit"), Mode::Ascending}}},
        },
    };
    return table;
}
