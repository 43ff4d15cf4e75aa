#pragma once

#include <QString>

class Boutique;
class Produit;

// What a Facebook card and an Instagram caption show of a product: its usable picture and its
// public price text.
namespace MetaProductCard {
// The trimmed picture address when it is a web one and not the placeholder; "" otherwise.
QString usableImage(const QString& image);
// The online price, else the price, in the shop's currency when the shop and the product show
// prices; the translated "price on request" otherwise.
QString priceText(const Boutique& boutique, const Produit& produit);
}  // namespace MetaProductCard
