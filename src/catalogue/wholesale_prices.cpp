/*
 * Works out what a cart or order line costs from its sale unit and its product, and carries prices
 * between a product and its single unit when either is saved. LinePricing::read gathers the fields
 * of both maps in one go and the pricing rules work on that result; the Map overloads read first,
 * then ask the same rules. An unreadable price counts as absent and the next in order takes its
 * place, down to 0. Cart-wide answers walk the lines through anyLine, and the last functions build
 * patches without writing them.
 */
#include "catalogue/wholesale_prices.h"

#include "catalogue/conditionnement_keys.h"
#include "catalogue/produit_keys.h"
#include "foundation/integer_form.h"

#include <cstring>

namespace WholesalePrices {

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace P = ProduitKeys;
namespace U = ConditionnementKeys;

namespace {

// A cart or order line's keys; the lines' tables sit above the catalogue, which prices them.
namespace LineKeys {
const QString produit = QStringLiteral("produit");
const QString conditionnement = QStringLiteral("conditionnement");
const QString quantite = QStringLiteral("quantite");
}  // namespace LineKeys

// Read in place: the checkout asks these for every line after every change.
std::optional<qint64> field(const Map& map, const QString& key) {
    // A missing key and an unreadable value give the same empty answer, so callers need only one
    // fallback.
    const Value* v = map.find(key);
    if (!v) return std::nullopt;
    return parseGrosInt(*v);
}

std::optional<qint64> reachedGros(const Map& map, qint64 quantity) { return prixGrosAtteint(map, quantity); }

qint64 lineQuantity(const Map& line) { return field(line, LineKeys::quantite).value_or(0); }

Value optionalToValue(const std::optional<qint64>& v) { return v ? Value(*v) : Value(); }

}  // namespace

std::optional<qint64> parseGrosInt(const Value& value) { return records::integerForm(value); }

std::optional<qint64> prixGrosAtteint(const Map& map, qint64 quantity) {
    const auto prix = field(map, U::prixGros);
    if (!prix) return std::nullopt;
    const auto seuil = field(map, U::seuilGros);
    // The threshold itself counts: with a price of 800 from 10, a quantity of 10 gives 800 and 9
    // gives none. A price without a threshold is not reached at any quantity.
    if (seuil && quantity >= *seuil) return prix;
    return std::nullopt;
}

std::optional<qint64> parseOptionalGrosField(const Value& value) {
    if (value.isNull()) return std::nullopt;
    if (value.isString() && value.toString().trimmed().isEmpty()) return std::nullopt;
    const auto i = parseGrosInt(value);
    // Zero and negative amounts mean "not set" here, unlike in field(), which returns them as they
    // are.
    if (i && *i > 0) return i;
    return std::nullopt;
}

namespace {
// Same length already known: the UTF-16 units compared in place, without the library's
// general comparison, which is most of the cost of a line's read.
inline bool sameKey(const QString& key, const QString& name) {
    // Names of one length here differ in their last letter ("prix_vente", "prix_achat").
    const qsizetype last = name.size() - 1;
    // Needs two names of the same length, at least one character long; the callers compare the
    // length first.
    if (key.constData()[last] != name.constData()[last]) return false;
    return std::memcmp(key.constData(), name.constData(), size_t(name.size()) * sizeof(QChar)) == 0;
}

// parseGrosInt with the stored integer, by far the usual case, read first.
std::optional<qint64> gros(const Value& v) { return v.isInt() ? std::optional<qint64>(v.toInt()) : parseGrosInt(v); }
}  // namespace

LinePricing LinePricing::read(const Map& unit, const Map& product) {
    LinePricing l;
    // One pass per map; the key's length picks the one name it can be.
    for (const auto& [key, v] : unit) {
        // The lengths are written by hand beside the names. A key renamed to another length must
        // have its number changed too, here and in the switch below, or its value is silently no
        // longer read.
        if (key.size() == 10 && sameKey(key, U::prixVente)) l.unitPrixVente = gros(v);
        else if (key.size() == 9 && sameKey(key, U::prixGros)) l.unitPrixGros = gros(v);
        else if (key.size() == 10 && sameKey(key, U::seuilGros)) l.unitSeuilGros = gros(v);
    }
    for (const auto& [key, v] : product) {
        switch (key.size()) {
        case 3:
            if (sameKey(key, P::tva)) l.tva = v.isBool() && v.toBool();
            break;
        case 9:
            if (sameKey(key, P::prixGros)) l.produitPrixGros = gros(v);
            break;
        case 10:
            if (sameKey(key, P::prixVente)) {
                l.produitPrixVente = gros(v);
                // Filled only from a stored number: a price kept as text gives 0 here even when
                // produitPrixVente can read it.
                l.produitPrixVenteNombre = v.isNumber() ? v.toInt() : 0;
            } else if (sameKey(key, P::seuilGros)) {
                l.produitSeuilGros = gros(v);
            }
            break;
        case 14:
            if (sameKey(key, P::tarifAuPoids)) l.tarifAuPoids = v.isBool() && v.toBool();
            break;
        case 16:
            if (sameKey(key, P::conditionnements)) l.conditionnementsCount = v.isArray() ? qsizetype(v.toArray().size()) : 0;
            break;
        default: break;
        }
    }
    return l;
}

bool LinePricing::mayHavePrixGros(const Map& unit, const Map& product) {
    // A quick test that may say yes too often: a value that is not null passes even if it cannot
    // be read as a price. The unit's key is used for both maps, so the product's must stay the
    // same text.
    for (const Map* m : {&unit, &product})
        for (const auto& [key, v] : *m)
            if (key.size() == 9 && sameKey(key, U::prixGros) && !v.isNull()) return true;
    return false;
}

qint64 prixVenteNormal(const LinePricing& l) {
    const qint64 p = l.produitPrixVente.value_or(0);
    // With a unit price of 500 and a product price of 300, two or more units give 500 and a single
    // one gives 300. Without a product price above 0, the unit's 500 serves again.
    if (l.conditionnementsCount > 1 && l.unitPrixVente) return *l.unitPrixVente;
    if (p > 0) return p;
    return l.unitPrixVente.value_or(0);
}

qint64 calculerPrixVente(const LinePricing& l, qint64 quantity, bool forceGrosPrice) {
    // The unit's wholesale price goes before the product's, even when it is higher. With 450 from
    // 10 on the unit and 400 from 5 on the product, a quantity of 7 gives 400 and 12 gives 450.
    // Forcing skips the thresholds but keeps this order.
    if (l.unitPrixGros && (forceGrosPrice || (l.unitSeuilGros && quantity >= *l.unitSeuilGros))) return *l.unitPrixGros;
    if (l.produitPrixGros && (forceGrosPrice || (l.produitSeuilGros && quantity >= *l.produitSeuilGros)))
        return *l.produitPrixGros;
    return prixVenteNormal(l);
}

// Looks at quantities alone: it does not ask whether the wholesale price is lower, nor whether the
// order is a wholesale one.
bool grosAtteint(const LinePricing& l, qint64 quantity) {
    return (l.unitPrixGros && l.unitSeuilGros && quantity >= *l.unitSeuilGros) ||
           (l.produitPrixGros && l.produitSeuilGros && quantity >= *l.produitSeuilGros);
}

qint64 prixVenteNormal(const Map& unit, const Map& product) { return prixVenteNormal(LinePricing::read(unit, product)); }

qint64 calculerPrixVente(const Map& unit, qint64 quantity, const Map& product, bool forceGrosPrice) {
    return calculerPrixVente(LinePricing::read(unit, product), quantity, forceGrosPrice);
}

qint64 getPrixUnitaireLigne(bool wholesaleOrder, const Map& line) {
    const qint64 quantity = lineQuantity(line);
    const Value* produit = line.find(LineKeys::produit);
    // A line without a product map costs 0, while a missing unit below only leaves the product's
    // own prices to decide.
    if (!produit || !produit->isMap()) return 0;
    const Value* cond = line.find(LineKeys::conditionnement);
    static const Map none;
    return getPrixUnitaireLigne(wholesaleOrder, produit->toMap(), cond && cond->isMap() ? cond->toMap() : none, quantity);
}

// The product comes before the unit here, the reverse of calculerPrixVente; both are maps, so
// swapped arguments would compile unnoticed. A wholesale order takes the first wholesale price
// found without looking at a threshold.
qint64 getPrixUnitaireLigne(bool wholesaleOrder, const Map& product, const Map& unit, qint64 quantity) {
    if (!wholesaleOrder) return calculerPrixVente(unit, quantity, product, false);
    if (const auto p = field(unit, U::prixGros)) return *p;
    if (const auto p = field(product, P::prixGros)) return *p;
    return prixVenteNormal(unit, product);
}

// Judges the price actually charged by comparing amounts. With 800 from 10 and a quantity of 12, a
// line at 800 is wholesale and one at 750 is not; in a wholesale order the threshold is not
// needed.
bool estPrixEnGrosApplique(const Map& unit, bool wholesaleOrder, qint64 price, const Map& product,
                           qint64 quantity) {
    if (wholesaleOrder) {
        const auto u = field(unit, U::prixGros);
        const auto p = field(product, P::prixGros);
        if ((u && price == *u) || (p && price == *p)) return true;
    }
    if (const auto u = reachedGros(unit, quantity); u && price == *u) return true;
    if (const auto p = reachedGros(product, quantity); p && price == *p) return true;
    return false;
}

namespace {
// Each readable cart line as its sale unit, product and quantity, until visit answers true.
template <typename Visit>
bool anyLine(const Array& lines, Visit visit) {
    for (const Value& v : lines) {
        if (!v.isMap()) continue;
        const Map& line = v.toMap();
        const Value cond = line.value(LineKeys::conditionnement);
        const Value produit = line.value(LineKeys::produit);
        // Both maps are required here, so a line without a sale unit adds nothing to the cart's
        // answers.
        if (!cond.isMap() || !produit.isMap()) continue;
        if (visit(cond.toMap(), produit.toMap(), lineQuantity(line))) return true;
    }
    return false;
}
}  // namespace

qint64 calculerEconomieGros(bool wholesaleOrder, const Array& lines) {
    qint64 total = 0;
    anyLine(lines, [&](const Map& cond, const Map& produit, qint64 quantity) {
        const qint64 normal = prixVenteNormal(cond, produit);
        const qint64 applied = calculerPrixVente(cond, quantity, produit, wholesaleOrder);
        // A normal price of 1000 and an applied one of 800 on 12 pieces save 2400. A wholesale
        // price above the normal one is passed over, so it does not reduce the total.
        if (applied < normal) total += quantity * (normal - applied);
        // Answering false keeps the walk going, since the sum needs every line.
        return false;
    });
    return total;
}

bool estPanierEnGros(bool wholesaleOrder, const Array& lines) {
    if (wholesaleOrder) return true;
    return anyLine(lines, [](const Map& cond, const Map& produit, qint64 quantity) {
        return reachedGros(cond, quantity).has_value() || reachedGros(produit, quantity).has_value();
    });
}

Map parseGrosPricingPair(const Value& priceValue, const Value& thresholdValue) {
    const auto prix = parseOptionalGrosField(priceValue);
    // A threshold means nothing without a price, so a price of 0 with a threshold of 10 leaves
    // both empty. Both keys are present in the result either way, so merging it overwrites earlier
    // values.
    const auto seuil = prix ? parseOptionalGrosField(thresholdValue) : std::nullopt;
    return Map{{U::prixGros, optionalToValue(prix)}, {U::seuilGros, optionalToValue(seuil)}};
}

Map productPricePatchFromConditionnement(const Map& unit) {
    const Map pair = parseGrosPricingPair(unit.value(U::prixGros), unit.value(U::seuilGros));
    // An unreadable selling price becomes 0 in the patch rather than being left out.
    return Map{{P::prixVente, Value(field(unit, U::prixVente).value_or(0))},
               {P::prixGros, pair.value(U::prixGros)},
               {P::seuilGros, pair.value(U::seuilGros)}};
}

bool hasSingleConditionnement(const Array& units) { return units.size() == 1; }

Map conditionnementUpdatePayload(const Map& savedUnit, const Array& units) {
    Map payload{{P::conditionnements, Value(units)}};
    // With one unit, the product's own prices mirror it and are saved along with the list; with
    // several, the product's prices stay out of the payload. savedUnit should be the unit held in
    // the list.
    if (hasSingleConditionnement(units))
        for (const auto& [key, value] : productPricePatchFromConditionnement(savedUnit)) payload.insert(key, value);
    return payload;
}

Map applyProductPricesToSingleConditionnement(const Array& units, const Map& patch) {
    Map result = patch;
    if (!hasSingleConditionnement(units)) return result;
    // An entry that is not a map is replaced by an empty one, which then holds only the prices
    // from the patch.
    Map unit = units.front().isMap() ? units.front().toMap() : Map();
    if (patch.contains(P::prixVente)) {
        const Value raw = patch.value(P::prixVente);
        // A selling price that cannot be read goes into the unit as it came, so unit and product
        // hold the same value. Keys absent from the patch leave the unit's own values alone.
        const auto i = parseGrosInt(raw);
        unit.insert(U::prixVente, i ? Value(*i) : raw);
    }
    // Here the threshold stays even without a wholesale price: the patch says what to keep.
    for (const QString& key : {P::prixGros, P::seuilGros})
        if (patch.contains(key)) unit.insert(key, optionalToValue(parseOptionalGrosField(patch.value(key))));
    result.insert(P::conditionnements, Value(Array{Value(unit)}));
    return result;
}

}  // namespace WholesalePrices
