#include "catalogue/catalogue_indexes.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;

}  // namespace

const docdb::IndexTable& catalogueIndexes() {
    // A product's search terms are single-field rows, not a composite with the shop: a term's
    // rows then grow at one end as products come, where (shop, term) rows would be written at
    // fifty times as many places. The planner walks the shop's rows and probes the term, or
    // walks the stock composite and probes the term.
    static const docdb::IndexTable table{
        {
            {QStringLiteral("produits"),
             // A look-up by code finds the products holding one of the code's written forms,
             // then holds each to every stored form.
             {QStringLiteral("categorie.boutique.id"), QStringLiteral("categorie.id"), QStringLiteral("nom"),
              QStringLiteral("code_barres"),
              QStringLiteral("trashed"),
              // The stock forms' product picker lists only stock-tracked products.
              QStringLiteral("suivre_stock"),
              // A shop's products by search term (see above).
              QStringLiteral("search_terme")}},
            // A shop's categories.
            {QStringLiteral("categories"), {QStringLiteral("boutique.id")}},
        },
        {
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
            // A shop's categories by search term.
            {QStringLiteral("categories"),
             {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("search_terme"), Mode::ArrayContains}}},
            // A user's product assistant jobs, newest first.
            {QStringLiteral("product_ai_jobs"),
             {{QStringLiteral("uid"), Mode::Ascending}, {QStringLiteral("createdAt"), Mode::Descending}}},
        },
    };
    return table;
}
