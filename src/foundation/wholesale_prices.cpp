/*
 * Works out sale prices from loosely typed maps and keeps a product's prices in step with those of
 * its unit. Numbers pass through one strict integer reader, and the price choices look at the unit
 * before the product. The cart functions rest on the same price and threshold rules, so a change
 * to those rules also moves the savings and the wholesale mark. The last functions only build maps
 * to be saved, one for each direction between unit and product.
 */
#include "foundation/wholesale_prices.h"

#include <QRegularExpression>

namespace WholesalePrices {

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

std::optional<qint64> field(const Map& map, const QString& key) { return parseGrosInt(map.value(key)); }

// A wholesale price and its threshold, both present, with the threshold reached.
std::optional<qint64> reachedGros(const Map& map, qint64 quantity) {
    const auto prix = field(map, Keys::prixGros);
    const auto seuil = field(map, Keys::seuilGros);
    // With a price of 900 and a threshold of 10, quantity 9 gives nothing and quantity 10 gives
    // 900.
    if (prix && seuil && quantity >= *seuil) return prix;
    return std::nullopt;
}

// A missing or unreadable quantity counts as 0, so such a line adds nothing to the savings.
qint64 lineQuantity(const Map& line) { return field(line, Keys::quantite).value_or(0); }

// An absent number still yields a Value, so its key stays in the map being built.
Value optionalToValue(const std::optional<qint64>& v) { return v ? Value(*v) : Value(); }

}  // namespace

// Signs and outer spaces are accepted: " 12 " gives 12 and "-3" gives -3, while "12.0" gives none.
// Digits beyond the qint64 range fail the conversion and also give none.
std::optional<qint64> parseGrosInt(const Value& value) {
    if (value.isNull()) return std::nullopt;
    if (value.isInt()) return value.toInt();
    // Only texts can still read as integers: a real's text always carries a point or exponent.
    if (!value.isString()) return std::nullopt;
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = value.toString().trimmed();
    if (!integer.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 i = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(i) : std::nullopt;
}

// Stricter than parseGrosInt, since zero and negative numbers count as not filled in: "0", "-5"
// and a blank text all give none.
std::optional<qint64> parseOptionalGrosField(const Value& value) {
    if (value.isNull()) return std::nullopt;
    if (value.isString() && value.toString().trimmed().isEmpty()) return std::nullopt;
    const auto i = parseGrosInt(value);
    if (i && *i > 0) return i;
    return std::nullopt;
}

// The unit's own price leads only when the product has several units. With a unit at 500 and a
// product at 450, two units give 500 and a single one gives 450; were the product's price 0, the
// single unit would give 500.
qint64 prixVenteNormal(const Map& unit, const Map& product) {
    const Value units = product.value(Keys::conditionnements);
    const qsizetype n = units.isArray() ? qsizetype(units.toArray().size()) : 0;
    const auto u = field(unit, Keys::prixVente);
    const qint64 p = field(product, Keys::prixVente).value_or(0);
    if (n > 1 && u) return *u;
    if (p > 0) return p;
    return u.value_or(0);
}

// A unit whose threshold is not reached does not end the search. With the unit at 400 from 10
// pieces and the product at 420 from 5, quantity 6 gives 420, quantity 10 gives 400, and a forced
// wholesale price gives 400 at either quantity.
qint64 calculerPrixVente(const Map& unit, qint64 quantity, const Map& product, bool forceGrosPrice) {
    for (const Map* map : {&unit, &product}) {
        const auto prix = field(*map, Keys::prixGros);
        if (!prix) continue;
        const auto seuil = field(*map, Keys::seuilGros);
        if (forceGrosPrice || (seuil && quantity >= *seuil)) return *prix;
    }
    return prixVenteNormal(unit, product);
}

qint64 getPrixUnitaireLigne(bool wholesaleOrder, const Map& line) {
    const qint64 quantity = lineQuantity(line);
    const Value produit = line.value(Keys::produit);
    if (!produit.isMap()) return 0;
    const Map& product = produit.toMap();
    const Value cond = line.value(Keys::conditionnement);
    // A line without a unit gets an empty map, so the lookups below find nothing there and move on
    // to the product.
    const Map unit = cond.isMap() ? cond.toMap() : Map();
    if (!wholesaleOrder) return calculerPrixVente(unit, quantity, product, false);
    if (const auto p = field(unit, Keys::prixGros)) return *p;
    if (const auto p = field(product, Keys::prixGros)) return *p;
    return prixVenteNormal(unit, product);
}

// Decides by comparing amounts, not by how the price came about, so a normal price equal to the
// wholesale one counts as wholesale. A wholesale order needs no threshold for the match.
bool estPrixEnGrosApplique(const Map& unit, bool wholesaleOrder, qint64 price, const Map& product,
                           qint64 quantity) {
    if (wholesaleOrder) {
        const auto u = field(unit, Keys::prixGros);
        const auto p = field(product, Keys::prixGros);
        if ((u && price == *u) || (p && price == *p)) return true;
    }
    if (const auto u = reachedGros(unit, quantity); u && price == *u) return true;
    if (const auto p = reachedGros(product, quantity); p && price == *p) return true;
    return false;
}

// Compares computed prices, not an amount kept on the line. At 500 normally and 400 applied, 12
// pieces add 12 * 100 = 1200. A wholesale price above the normal one adds nothing, so it never
// lowers the total.
qint64 calculerEconomieGros(bool wholesaleOrder, const Array& lines) {
    qint64 total = 0;
    for (const Value& v : lines) {
        if (!v.isMap()) continue;
        const Map& line = v.toMap();
        const Value cond = line.value(Keys::conditionnement);
        const Value produit = line.value(Keys::produit);
        if (!cond.isMap() || !produit.isMap()) continue;
        const qint64 quantity = lineQuantity(line);
        const qint64 normal = prixVenteNormal(cond.toMap(), produit.toMap());
        const qint64 applied = calculerPrixVente(cond.toMap(), quantity, produit.toMap(), wholesaleOrder);
        if (applied < normal) total += quantity * (normal - applied);
    }
    return total;
}

// One line reaching a threshold marks the whole cart, and a wholesale order counts even when the
// cart is empty.
bool estPanierEnGros(bool wholesaleOrder, const Array& lines) {
    if (wholesaleOrder) return true;
    for (const Value& v : lines) {
        if (!v.isMap()) continue;
        const Map& line = v.toMap();
        const Value cond = line.value(Keys::conditionnement);
        const Value produit = line.value(Keys::produit);
        if (!cond.isMap() || !produit.isMap()) continue;
        const qint64 quantity = lineQuantity(line);
        if (reachedGros(cond.toMap(), quantity) || reachedGros(produit.toMap(), quantity)) return true;
    }
    return false;
}

// A threshold is dropped when there is no price for it to apply to. A price without a threshold is
// kept, and calculerPrixVente then uses it only when forced.
Map parseGrosPricingPair(const Value& priceValue, const Value& thresholdValue) {
    const auto prix = parseOptionalGrosField(priceValue);
    const auto seuil = prix ? parseOptionalGrosField(thresholdValue) : std::nullopt;
    return Map{{Keys::prixGros, optionalToValue(prix)}, {Keys::seuilGros, optionalToValue(seuil)}};
}

Map productPricePatchFromConditionnement(const Map& unit) {
    const Map pair = parseGrosPricingPair(unit.value(Keys::prixGros), unit.value(Keys::seuilGros));
    return Map{{Keys::prixVente, Value(field(unit, Keys::prixVente).value_or(0))},
               {Keys::prixGros, pair.value(Keys::prixGros)},
               {Keys::seuilGros, pair.value(Keys::seuilGros)}};
}

bool hasSingleConditionnement(const Array& units) { return units.size() == 1; }

// With exactly one unit the product's own prices are written along with the list. They come from
// savedUnit, which the caller must pass as that same unit, since nothing here compares them.
Map conditionnementUpdatePayload(const Map& savedUnit, const Array& units) {
    Map payload{{Keys::conditionnements, Value(units)}};
    if (hasSingleConditionnement(units))
        for (const auto& [key, value] : productPricePatchFromConditionnement(savedUnit)) payload.insert(key, value);
    return payload;
}

// The opposite direction: prices edited on the product are copied into its only unit. With no unit
// or several, the patch comes back as it was.
Map applyProductPricesToSingleConditionnement(const Array& units, const Map& patch) {
    Map result = patch;
    if (!hasSingleConditionnement(units)) return result;
    Map unit = units.front().isMap() ? units.front().toMap() : Map();
    if (patch.contains(Keys::prixVente)) {
        const Value raw = patch.value(Keys::prixVente);
        const auto i = parseGrosInt(raw);
        // A text such as "500" is stored as the number 500; what does not read as an integer is
        // passed on unchanged.
        unit.insert(Keys::prixVente, i ? Value(*i) : raw);
    }
    // Here the threshold stays even without a wholesale price: the patch says what to keep.
    for (const QString& key : {Keys::prixGros, Keys::seuilGros})
        if (patch.contains(key)) unit.insert(key, optionalToValue(parseOptionalGrosField(patch.value(key))));
    // The unit was copied before its prices were set, so its other keys survive this replacement
    // of the list.
    result.insert(Keys::conditionnements, Value(Array{Value(unit)}));
    return result;
}

}  // namespace WholesalePrices
