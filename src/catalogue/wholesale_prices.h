#pragma once

#include "docdb/value.h"

#include <optional>

// Which unit price a cart line gets, whether it is a wholesale price, what the customer saves,
// and how a product's prices and its only sale unit follow each other. Pure functions over the
// maps as stored (product, sale unit "conditionnement", cart line) so that the live cart,
// stored orders and returns share the same rules. Amounts are in the shop's stored unit.
namespace WholesalePrices {

// An integer, or an integer text; absent for anything else (a stored 1500.0 included).
std::optional<qint64> parseGrosInt(const docdb::Value& value);
// parseGrosInt kept only when greater than 0; blank texts are absent.
std::optional<qint64> parseOptionalGrosField(const docdb::Value& value);

// The price fields of one line's sale unit and product, each map read in one pass: the
// checkout asks these rules of every line after every change. Values as parseGrosInt reads
// them; the flags are true only for a stored true.
struct LinePricing {
    std::optional<qint64> unitPrixVente, unitPrixGros, unitSeuilGros;
    std::optional<qint64> produitPrixVente, produitPrixGros, produitSeuilGros;
    qsizetype conditionnementsCount = 0;
    bool tva = false;
    bool tarifAuPoids = false;
    qint64 produitPrixVenteNombre = 0;  // any number's whole part, for the weight price

    static LinePricing read(const docdb::Map& unit, const docdb::Map& product);
    // Whether either map names a "prix_gros" at all: lines without one are sold at their
    // normal price, so the wholesale questions skip them without reading the rest.
    static bool mayHavePrixGros(const docdb::Map& unit, const docdb::Map& product);
    bool hasPrixGros() const { return unitPrixGros || produitPrixGros; }
};
qint64 prixVenteNormal(const LinePricing& line);
qint64 calculerPrixVente(const LinePricing& line, qint64 quantity, bool forceGrosPrice = false);
// A wholesale price reached by the quantity, on the sale unit or the product.
bool grosAtteint(const LinePricing& line, qint64 quantity);

// The map's ("prix_gros", "seuil_gros") price when both are present and quantity reaches the
// threshold.
std::optional<qint64> prixGrosAtteint(const docdb::Map& map, qint64 quantity);

// With several sale units the unit's own price wins; with one or none the product's.
qint64 prixVenteNormal(const docdb::Map& unit, const docdb::Map& product);
// The unit price for a number of sale units; a wholesale price without a threshold applies
// only when forced.
qint64 calculerPrixVente(const docdb::Map& unit, qint64 quantity, const docdb::Map& product,
                         bool forceGrosPrice = false);
qint64 getPrixUnitaireLigne(bool wholesaleOrder, const docdb::Map& line);
// The same of a line already taken apart: its product, its sale unit (an empty map without
// one) and its quantity.
qint64 getPrixUnitaireLigne(bool wholesaleOrder, const docdb::Map& product, const docdb::Map& unit, qint64 quantity);
bool estPrixEnGrosApplique(const docdb::Map& unit, bool wholesaleOrder, qint64 price,
                           const docdb::Map& product, qint64 quantity);
qint64 calculerEconomieGros(bool wholesaleOrder, const docdb::Array& lines);
bool estPanierEnGros(bool wholesaleOrder, const docdb::Array& lines);

// {"prix_gros", "seuil_gros"}: positive integers or null; a threshold without a price is dropped.
docdb::Map parseGrosPricingPair(const docdb::Value& priceValue, const docdb::Value& thresholdValue);
// {"prix_vente", "prix_gros", "seuil_gros"} for the product, taken from a sale unit.
docdb::Map productPricePatchFromConditionnement(const docdb::Map& unit);
// {"conditionnements": units}, plus the saved unit's prices when it is the only unit.
docdb::Map conditionnementUpdatePayload(const docdb::Map& savedUnit, const docdb::Array& units);
bool hasSingleConditionnement(const docdb::Array& units);
// The product's price patch, carried over to its only sale unit when it has exactly one.
docdb::Map applyProductPricesToSingleConditionnement(const docdb::Array& units, const docdb::Map& patch);

}  // namespace WholesalePrices
