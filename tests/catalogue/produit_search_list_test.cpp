// Products rebuilt from the search list's texts: the copies it keeps for the next time a
// product is chosen never outlive the list they came from, nor stand for another product.
#include "catalogue/produit_search_list.h"

#include <gtest/gtest.h>

namespace {

QString ean13(int n) {
    const QString body = QStringLiteral("20") + QString::number(n).rightJustified(10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += body[i].digitValue() * (i % 2 ? 3 : 1);
    return body + QString::number((10 - sum % 10) % 10);
}

Produit produit(int i, qint64 prix) {
    Produit p;
    p.id = QStringLiteral("p%1").arg(i);
    p.nom = QStringLiteral("Article %1").arg(i);
    p.prixVente = prix;
    p.codeBarres.push_back(ean13(i));
    p.searchTerme = docdb::Array{QStringLiteral("ar"), QStringLiteral("art")};
    return p;
}

std::vector<Produit> catalogue(int count, qint64 prix) {
    std::vector<Produit> out;
    for (int i = 0; i < count; ++i) out.push_back(produit(i, prix + i));
    return out;
}

}  // namespace

TEST(ProduitSearchList, ProductsChosenAgainAreTheListsOwnWhateverWasKeptBefore) {
    // More products than the list keeps, chosen over and over in two orders, then a new list
    // under the same ids and codes with other prices.
    constexpr int kCount = 150;
    ProduitSearchList list;
    list.assign(catalogue(kCount, 1000));
    for (int round = 0; round < 3; ++round)
        for (int k = 0; k < kCount; ++k) {
            const int i = round == 1 ? kCount - 1 - k : (k * 7) % kCount;
            const Produit p = list.at(i);
            ASSERT_EQ(p.id, QStringLiteral("p%1").arg(i));
            ASSERT_EQ(p.prixVente, 1000 + i);
            ASSERT_EQ(p.searchTerme, (docdb::Array{QStringLiteral("ar"), QStringLiteral("art")}));
        }
    const Produit scanned = list.byBarcode(ean13(3)).value();
    EXPECT_EQ(scanned.id, QStringLiteral("p3"));

    list.assign(catalogue(kCount, 5000));
    EXPECT_EQ(list.at(3).prixVente, 5003);
    EXPECT_EQ(list.byBarcode(ean13(3)).value().prixVente, 5003);
    list.clear();
    list.assign(catalogue(2, 9000));
    EXPECT_EQ(list.at(1).prixVente, 9001);
}
