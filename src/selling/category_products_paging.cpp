/*
 * Keeps products that do not track stock or have some left, in order.
 */
#include "selling/category_products_paging.h"

QList<Produit> CategoryProductsPaging::shown(const QList<Produit>& produits) {
    QList<Produit> out;
    out.reserve(produits.size());
    for (const Produit& p : produits)
        if (!p.suivreStock || p.stock > 0) out << p;
    return out;
}
