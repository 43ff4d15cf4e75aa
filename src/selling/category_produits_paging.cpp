/*
 * Drops products that track their stock and have none left, keeping the order.
 */
#include "selling/category_produits_paging.h"

QList<Produit> CategoryProduitsPaging::shown(const QList<Produit>& produits) {
    QList<Produit> out;
    out.reserve(produits.size());
    for (const Produit& p : produits)
        if (!p.suivreStock || p.stock > 0) out << p;
    return out;
}
