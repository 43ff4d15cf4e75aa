#include "docdb/composite_indexes.h"

#include "docdb/local_client.h"

namespace docdb {

namespace {

using Mode = CompositeIndex::Mode;

}  // namespace

const std::vector<CompositeIndex>& applicationIndexes() {
    // A product's search terms are single-field rows ("produits" below), not a composite with
    // the shop: a term's rows then grow at one end as products come, where (shop, term) rows
    // would be written at fifty times as many places. The planner walks the shop's rows and
    // probes the term, or walks the stock composite and probes the term.
    static const std::vector<CompositeIndex> table = {
        // A shop's products, lowest stock first (with the term: the low-stock search).
        {QStringLiteral("produits"),
         {{QStringLiteral("categorie.boutique.id"), Mode::Ascending}, {QStringLiteral("stock"), Mode::Ascending}}},
        // The product list's filters on expiry, after-sales stock and critical threshold.
        {QStringLiteral("produits"),
         {{QStringLiteral("categorie.boutique.id"), Mode::Ascending}, {QStringLiteral("prochaine_peremption"), Mode::Ascending}}},
        {QStringLiteral("produits"),
         {{QStringLiteral("categorie.boutique.id"), Mode::Ascending}, {QStringLiteral("stock_defaut"), Mode::Ascending}}},
        {QStringLiteral("produits"),
         {{QStringLiteral("categorie.boutique.id"), Mode::Ascending}, {QStringLiteral("seuil_critique"), Mode::Ascending}}},
        // A shop's products published in the storefront.
        {QStringLiteral("produits"),
         {{QStringLiteral("categorie.boutique.id"), Mode::Ascending}, {QStringLiteral("publie_en_ligne"), Mode::Ascending}}},
        // A shop's sales or pro-forma orders, newest first.
        {QStringLiteral("commandes"),
         {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("pro_format"), Mode::Ascending},
          {QStringLiteral("date_commande"), Mode::Descending}}},
        // A shop's categories by search term.
        {QStringLiteral("categories"),
         {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("search_terme"), Mode::ArrayContains}}},
        // A shop's order list, newest first.
        {QStringLiteral("commandes"),
         {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("date_commande"), Mode::Descending}}},
        // A shop's order drafts, newest first.
        {QStringLiteral("commandes_brouillon"),
         {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("date_creation"), Mode::Descending}}},
        // A shop's users by search term.
        {QStringLiteral("utilisateurs"),
         {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("search_terme"), Mode::ArrayContains}}},
        // A shop's orders by day, their rows carrying "total": the day, week and month figures.
        {QStringLiteral("commandes"),
         {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("date_only"), Mode::Ascending}},
         {QStringLiteral("total")}},
        // A shop's orders with credit left: the tables they hold are not offered.
        {QStringLiteral("commandes"),
         {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("credit"), Mode::Ascending}}},
        // A cashier's sessions in a shop by day: opening, the watch, a cashier's totals.
        {QStringLiteral("caisses"),
         {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("utilisateur.id"), Mode::Ascending},
          {QStringLiteral("date_only"), Mode::Ascending}}},
        // A shop's notifications, newest first.
        {QStringLiteral("boutique_notifications"),
         {{QStringLiteral("boutique_id"), Mode::Ascending}, {QStringLiteral("created_at"), Mode::Descending}}},
        // A shop's sessions by day: a day's session, the totals and the history, newest first.
        {QStringLiteral("caisses"),
         {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("date_only"), Mode::Descending}}},
        // A shop's reservations of a day, earliest first: the tables booked around now.
        {QStringLiteral("reservations"),
         {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("date_heure"), Mode::Ascending}}},
        // What the kitchen already got of one order line: the shop's records, and a till's
        // records from before they named their shop.
        {QStringLiteral("lignes_cuisine_imprimees"),
         {{QStringLiteral("boutique_id"), Mode::Ascending}, {QStringLiteral("numero_commande"), Mode::Ascending},
          {QStringLiteral("ligne_index"), Mode::Ascending}}},
        {QStringLiteral("lignes_cuisine_imprimees"),
         {{QStringLiteral("numero_commande"), Mode::Ascending}, {QStringLiteral("ligne_index"), Mode::Ascending}}},
        // A user's product assistant jobs, newest first.
        {QStringLiteral("product_ai_jobs"),
         {{QStringLiteral("uid"), Mode::Ascending}, {QStringLiteral("createdAt"), Mode::Descending}}},
    };
    return table;
}

const std::vector<IndexedFieldsDeclaration>& applicationIndexedFields() {
    static const std::vector<IndexedFieldsDeclaration> table = {
        {QStringLiteral("produits"),
         {QStringLiteral("categorie.boutique.id"), QStringLiteral("categorie.id"), QStringLiteral("code_barre"), QStringLiteral("nom"),
          QStringLiteral("trashed"),
          // The stock forms' product picker lists only stock-tracked products.
          QStringLiteral("suivre_stock"),
          // A shop's products by search term (see the composites above).
          QStringLiteral("search_terme")}},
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
        {QStringLiteral("caisses"),
         {QStringLiteral("boutique.id"), QStringLiteral("caissier.id"), QStringLiteral("utilisateur.id"),
          QStringLiteral("date_only"), QStringLiteral("closedAt")}},
        // A shop's users, and its waiters; the shared server holds every query to the caller's
        // enterprise.
        {QStringLiteral("utilisateurs"),
         {QStringLiteral("boutique.id"), QStringLiteral("role"), QStringLiteral("entreprise.id")}},
        // A shop's categories.
        {QStringLiteral("categories"), {QStringLiteral("boutique.id")}},
        // A shop's customers, and the customer list's search by name.
        {QStringLiteral("clients"), {QStringLiteral("boutique.id"), QStringLiteral("search_terme")}},
        // A product's lots in stock in one shop, consumed earliest expiry first.
        {QStringLiteral("lots_produits"),
         {QStringLiteral("boutique_id"), QStringLiteral("produit_id"), QStringLiteral("quantite")}},
        // A warehouse's rows with stock for one shop, and whether a warehouse still holds any.
        {QStringLiteral("stock_emplacements"),
         {QStringLiteral("boutique_id"), QStringLiteral("entrepot_id"), QStringLiteral("quantite")}},
        // An enterprise's warehouses, those listing one shop, and the search by name.
        {QStringLiteral("entrepots"),
         {QStringLiteral("entreprise.id"), QStringLiteral("boutique_ids"), QStringLiteral("search_terme")}},
        // The stock movement journal, newest first, by enterprise or shop, type and product.
        {QStringLiteral("mouvements"),
         {QStringLiteral("boutique.entreprise.id"), QStringLiteral("boutique.id"), QStringLiteral("type_mouvement"),
          QStringLiteral("produit_ids"), QStringLiteral("date")}},
        // A shop's promotions, last updated first, and the look-up by code.
        {QStringLiteral("promotions_sociales"), {QStringLiteral("updated_at"), QStringLiteral("code")}},
    };
    return table;
}

void declareApplicationIndexes(LocalClient& client) {
    for (const auto& d : applicationIndexedFields()) client.declareIndexedFields(d.collectionId, d.fields);
    for (const auto& index : applicationIndexes()) client.addCompositeIndex(index);
}

std::shared_ptr<LocalClient> openApplicationDatabase(const QString& file) {
    auto client = LocalClient::open(file);
    declareApplicationIndexes(*client);
    return client;
}

}  // namespace docdb
