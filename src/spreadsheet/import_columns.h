#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// A sheet's columns matched to an import's fields by their header names.
namespace ImportColumns {

// A header as a person means it, without case, accents, spaces or punctuation: "Code Barres",
// "code_barres" and "CODE-BARRES" are one name, "Catégorie" and "categorie" another.
QString folded(const QString& header);

// The names the mapping offers for a sheet's columns: each header, or "Colonne C" for a column
// without one or repeating an earlier one, so that every column can be told apart.
QStringList names(const QStringList& headers);

// Each field (with the names it goes by) to the first column of one of those names; a column
// feeds one field at most, the earlier field winning. Fields without such a column are absent.
using FieldNames = std::vector<std::pair<QString, QStringList>>;
QHash<QString, QString> match(const FieldNames& fields, const QStringList& columns);

}  // namespace ImportColumns
