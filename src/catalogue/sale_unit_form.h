#pragma once

#include "docdb/value.h"
#include "foundation/app_translations.h"

#include <QString>

#include <functional>
#include <optional>

// A product's sale units ("conditionnements") as the detail screen adds and edits them: the
// unit built from the sheet's fields, its conversion to elementary units, and the patch that
// writes the whole list back. Pure: the caller writes the patch.
namespace SaleUnitForm {

inline const QString saveErrorKey = trKey("sale_unit_save_error");
inline const QString requiredKey = trKey("required");
inline const QString wholeNumberKey = trKey("must_be_whole_number");

// The sheet's values: amounts already in the shop's stored unit (0 for an empty field), the
// other fields as typed.
struct Input {
    QString nom;
    qint64 prixVente = 0;
    qint64 prixGros = 0;
    QString seuilGros;
    QString quantite;
    QString uniteBaseId;  // empty: no base unit
};

struct Outcome {
    // Set when the unit could be built: the patch for Produit::update and the saved unit.
    std::optional<docdb::Map> patch;
    docdb::Map unit;
    docdb::Array units;  // the list as written
    // Otherwise why: a field's message (errorField names it), or saveErrorKey for the sheet.
    QString errorField;
    QString errorKey;
    bool ok() const { return patch.has_value(); }
};

// Field checks before building; an empty text means valid.
QString checkRequired(const QString& text);
// Required; with a base unit chosen the quantity is a conversion: a whole number above 0.
QString checkQuantity(const QString& text, bool baseChosen);
// The threshold is checked only when a wholesale price is typed too.
QString checkThreshold(const QString& prixGrosText, const QString& seuilText);

// edited: the unit the sheet was opened on, none for a new one. newId gives a new unit's id.
// The base unit's "total_unite" times the quantity (a whole number above 0) when a base is
// chosen; else 1 for a new unit and the edited unit's stored value, so units made elsewhere
// keep the conversion stock counts rely on. An edited unit moves to the end of the list.
Outcome build(const docdb::Array& currentUnits, const Input& input, const std::optional<docdb::Map>& edited,
              const std::function<QString()>& newId);

// The list without any unit of that id, written whole; the product's prices stay.
docdb::Map deletionPatch(const docdb::Array& currentUnits, const QString& unitId);

// A new version-4 UUID, without braces.
QString newUnitId();

}  // namespace SaleUnitForm
