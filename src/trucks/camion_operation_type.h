#pragma once

#include "docdb/value.h"

#include <QString>
#include <QStringList>

// An operation of a truck's ledger: money out (depense) or money in (recette).
enum class CamionOperationType { depense, recette };

namespace CamionOperationTypes {

// The category through which a user types one of his own; last in every list.
inline const QString autre = QStringLiteral("autre");

// "depense" or "recette".
QString storedText(CamionOperationType type);
// Only the text "recette", exactly, is an income: anything else, a missing type included, reads
// as an expense.
CamionOperationType fromFirestore(const docdb::Value& value);
// The built-in category codes of the kind, in the screens' order, "autre" last.
const QStringList& builtInCategories(CamionOperationType type);
// "camion_depense_cat_" or "camion_recette_cat_": a category's label key is this and its code.
QString categoryKeyPrefix(CamionOperationType type);

}  // namespace CamionOperationTypes
