/*
 * Checks the sale-unit sheet's fields and builds the unit, the new unit list and the patch that
 * stores them. build works on the list as it stands now rather than on the one the sheet was
 * opened with, so it can fail when a base unit has gone meanwhile. Units are matched by their id
 * throughout.
 */
#include "catalogue/sale_unit_form.h"

#include "catalogue/conditionnement_keys.h"
#include "catalogue/produit_keys.h"
#include "catalogue/readings.h"
#include "catalogue/wholesale_prices.h"
#include "foundation/record_fields.h"

#include <QUuid>

namespace SaleUnitForm {

namespace {
using docdb::Array;
using docdb::Map;
using docdb::Value;

// An entry that is not a map, or has no id, reads as the empty id.
QString idOf(const Value& unit) {
    return unit.isMap() ? records::textForm(unit.toMap().value(ConditionnementKeys::id)).value_or(QString()) : QString();
}

std::optional<Map> unitWithId(const Array& units, const QString& id) {
    for (const Value& u : units)
        if (u.isMap() && idOf(u) == id) return u.toMap();
    return std::nullopt;
}

Outcome failure(QString field, QString key) {
    Outcome o;
    o.errorField = std::move(field);
    o.errorKey = std::move(key);
    return o;
}
}  // namespace

QString checkRequired(const QString& text) { return text.trimmed().isEmpty() ? requiredKey : QString(); }

// Without a base unit any non-blank text passes, since the quantity then takes no part in the
// conversion.
QString checkQuantity(const QString& text, bool baseChosen) {
    if (const QString e = checkRequired(text); !e.isEmpty()) return e;
    if (!baseChosen) return {};
    const auto qty = readings::wholeByText(Value(text));
    // A unit of no base units (or fewer) would sell without counting any stock.
    return qty && *qty >= 1 ? QString() : wholeNumberKey;
}

QString checkThreshold(const QString& prixGrosText, const QString& seuilText) {
    if (prixGrosText.trimmed().isEmpty() || seuilText.trimmed().isEmpty()) return {};
    // A threshold that is not a whole number would be dropped by the wholesale pair: say so.
    return readings::wholeByText(Value(seuilText)) ? QString() : wholeNumberKey;
}

// Failures come back as an Outcome without a patch: with a field name when the user can correct
// the entry, without one when the stored data is the obstacle.
Outcome build(const Array& currentUnits, const Input& input, const std::optional<Map>& edited,
              const std::function<QString()>& newId) {
    std::optional<Map> base;
    if (!input.uniteBaseId.isEmpty()) {
        base = unitWithId(currentUnits, input.uniteBaseId);
        if (!base) return failure({}, saveErrorKey);  // removed meanwhile
    }

    qint64 totalUnite = 1;
    if (base) {
        // Checked again here, which also makes the dereference on the next line valid.
        if (!checkQuantity(input.quantite, true).isEmpty()) return failure(ConditionnementKeys::quantite, wholeNumberKey);
        const qint64 qty = *readings::wholeByText(Value(input.quantite));
        const auto baseTotal = readings::wholeByText(base->value(ConditionnementKeys::totalUnite));
        if (!baseTotal) return failure({}, saveErrorKey);
        // With a base of 12 elementary units and a quantity of 3, the new unit counts for 36.
        totalUnite = *baseTotal * qty;
    } else if (edited) {
        // The stored conversion as it stands now, the sheet's copy when the unit went meanwhile.
        const Map current = unitWithId(currentUnits, idOf(Value(*edited))).value_or(*edited);
        const auto stored = readings::wholeByText(current.value(ConditionnementKeys::totalUnite));
        if (!stored) return failure({}, saveErrorKey);
        totalUnite = *stored;
    }

    const Map pair = WholesalePrices::parseGrosPricingPair(Value(input.prixGros), Value(input.seuilGros));
    // An edited unit keeps its id, which is how its old entry is found and replaced below.
    const QString id = edited ? idOf(Value(*edited)) : newId();
    // The base is stored as a full copy, so later changes to that unit do not reach this one. The
    // quantity stays the typed text, while the total is a number.
    Map unit{{ConditionnementKeys::nom, input.nom},
             {ConditionnementKeys::id, id},
             {ConditionnementKeys::uniteBase, base ? Value(*base) : Value()},
             {ConditionnementKeys::quantite, input.quantite},
             {ConditionnementKeys::totalUnite, totalUnite},
             {ConditionnementKeys::prixVente, input.prixVente},
             {ConditionnementKeys::prixGros, pair.value(ConditionnementKeys::prixGros)},
             {ConditionnementKeys::seuilGros, pair.value(ConditionnementKeys::seuilGros)}};

    Array units;
    units.reserve(currentUnits.size() + 1);
    for (const Value& u : currentUnits)
        if (!edited || idOf(u) != id) units.push_back(u);
    units.push_back(Value(unit));

    Outcome o;
    // Made before the two moves below, which empty unit and units.
    o.patch = WholesalePrices::conditionnementUpdatePayload(unit, units);
    o.unit = std::move(unit);
    o.units = std::move(units);
    return o;
}

// An unknown id gives a patch with the list unchanged.
Map deletionPatch(const Array& currentUnits, const QString& unitId) {
    Array kept;
    for (const Value& u : currentUnits)
        if (idOf(u) != unitId) kept.push_back(u);
    return Map{{ProduitKeys::conditionnements, Value(kept)}};
}

QString newUnitId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace SaleUnitForm
