#pragma once

#include "catalogue/produit_keys.h"
#include "docdb/value.h"
#include "foundation/navigator.h"
#include "foundation/search_terms.h"

#include <vector>

// What the product list's tests share: a navigator keeping the typed pages it is asked to
// open, and a product of shop "b1" in category "c1" with its search terms.
struct PageNavigator : Navigator {
    std::vector<ScreenOpening> pages;
    void push(const QString&, const docdb::Map&) override {}
    void pushOpening(ScreenOpening opening) override { pages.push_back(std::move(opening)); }
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
};

inline docdb::Map inShop(const QString& nom, docdb::Map extra = {}, const QString& categorie = QStringLiteral("Divers")) {
    docdb::Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(docdb::Value(t));
    docdb::Map m{{ProduitKeys::nom, nom},
                 {ProduitKeys::searchTerme, terms},
                 {ProduitKeys::categorie,
                  docdb::Map{{"id", "c1"}, {"nom", categorie}, {"boutique", docdb::Map{{"id", "b1"}}}}}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}
