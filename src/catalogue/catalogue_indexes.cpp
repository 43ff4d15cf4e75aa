#include "catalogue/catalogue_indexes.h"

#include "catalogue/categorie_keys.h"
#include "catalogue/produit_ai_job_keys.h"
#include "catalogue/produit_keys.h"
#include "catalogue/produit_vitrine_keys.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;
namespace P = ProduitKeys;
namespace CatK = CategorieKeys;
namespace AiK = ProduitAiKeys;
namespace PvK = ProduitVitrineKeys;

}  // namespace

const docdb::IndexTable& catalogueIndexes() {
    // A product's search terms are single-field rows, not a composite with the shop: a term's
    // rows then grow at one end as products come, where (shop, term) rows would be written at
    // fifty times as many places. The planner walks the shop's rows and probes the term, or
    // walks the stock composite and probes the term.
    static const docdb::IndexTable table{
        {
            {P::collection,
             // A look-up by code finds the products holding one of the code's written forms,
             // then holds each to every stored form.
             {P::categorieBoutiqueId, P::categorieId, P::nom,
              P::codeBarres,
              P::trashed,
              // The stock forms' product picker lists only stock-tracked products.
              P::suivreStock,
              // The product list's expiry alerts are counted from index rows: a probe of this
              // field decides them, where a filter it did not hold would decode every product.
              P::suivrePeremption,
              // A shop's products by search term (see above).
              P::searchTerme}},
            // A shop's categories.
            {CatK::collection, {CatK::boutiqueId}},
            // A shop's public products, removed together when its storefront goes offline.
            {PvK::collection, {PvK::boutiqueId}},
        },
        {
            // A shop's category by its exact name (a transfer's destination looks it up).
            {CatK::collection, {{CatK::boutiqueId, Mode::Ascending}, {CatK::nom, Mode::Ascending}}},
            // A shop's products, lowest stock first (with the term: the low-stock search).
            {P::collection,
             {{P::categorieBoutiqueId, Mode::Ascending}, {P::stock, Mode::Ascending}}},
            // The product list's filters on expiry, after-sales stock and critical threshold.
            {P::collection,
             {{P::categorieBoutiqueId, Mode::Ascending}, {P::prochainePeremption, Mode::Ascending}}},
            {P::collection,
             {{P::categorieBoutiqueId, Mode::Ascending}, {P::stockDefaut, Mode::Ascending}}},
            {P::collection,
             {{P::categorieBoutiqueId, Mode::Ascending}, {P::seuilCritique, Mode::Ascending}}},
            // The same filters in one category: a page reads the category's (tracked) rows in
            // the filter's order, where the shop's composites above walk the whole shop in that
            // order and probe the category. Of these, only a sale's stock change rewrites a row
            // (the first one's).
            {P::collection,
             {{P::categorieBoutiqueId, Mode::Ascending}, {P::categorieId, Mode::Ascending},
              {P::suivreStock, Mode::Ascending}, {P::stock, Mode::Ascending}}},
            {P::collection,
             {{P::categorieBoutiqueId, Mode::Ascending}, {P::categorieId, Mode::Ascending},
              {P::suivreStock, Mode::Ascending}, {P::prochainePeremption, Mode::Ascending}}},
            {P::collection,
             {{P::categorieBoutiqueId, Mode::Ascending}, {P::categorieId, Mode::Ascending},
              {P::suivreStock, Mode::Ascending}, {P::seuilCritique, Mode::Ascending}}},
            {P::collection,
             {{P::categorieBoutiqueId, Mode::Ascending}, {P::categorieId, Mode::Ascending},
              {P::stockDefaut, Mode::Ascending}}},
            // A shop's products published in the storefront.
            {P::collection,
             {{P::categorieBoutiqueId, Mode::Ascending}, {P::publieEnLigne, Mode::Ascending}}},
            // The same held to the shop's enterprise, as the storefront's republishing asks.
            {P::collection,
             {{P::categorieEntrepriseId, Mode::Ascending}, {P::categorieBoutiqueId, Mode::Ascending},
              {P::publieEnLigne, Mode::Ascending}}},
            // A category's products, counted from these rows alone by the category page (no
            // product of the category is decoded for its count).
            {P::collection, {{P::categorieId, Mode::Ascending}}},
            // A shop's categories by search term.
            {CatK::collection,
             {{CatK::boutiqueId, Mode::Ascending}, {CatK::searchTerme, Mode::ArrayContains}}},
            // A user's product assistant jobs, newest first.
            {AiK::collection,
             {{AiK::uid, Mode::Ascending}, {AiK::createdAt, Mode::Descending}}},
        },
    };
    return table;
}
