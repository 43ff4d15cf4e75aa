#pragma once

#include "catalogue/produit.h"
#include "session/boutique.h"

#include <QColor>
#include <QString>

#include <vector>

// The quick actions of one product on the category page, with their fixed French texts.
namespace ProduitQuickActions {

enum class Kind { edit, removeBackground, applyImage, selectImage };

struct Item {
    Kind kind;
    QString title, subtitle, icon;
    QColor tint;
};

// Edit and choose a picture always; the background and the copy to other products only with
// an "image" (the placeholder address counts).
std::vector<Item> items(const Produit& p);
// "Prix: " and the sale price in the shop's currency.
QString priceLine(const Produit& p, const Boutique& shop);
QString stockLine(const Produit& p);

}  // namespace ProduitQuickActions
