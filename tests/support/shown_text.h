#pragma once

#include <QString>

// What a person reads on a screen or a page, judged against the translation tables.
namespace renders {

// The translation key shown raw in the text, if any: the whole text when it is a key the
// current locale translates to something else, or when it has the keys' shape (snake case with
// an underscore) though no table holds it; else a key of the tables standing as a word in it.
QString rawKeyIn(const QString& text);

// Whether the text carries an ellipsis that no text of the current locale's table has there,
// i.e. it was cut to fit.
bool cutWithEllipsis(const QString& text);

// In an English screen, the first word of the text that only the French table uses ("Filtrer
// par date", "Reçu", "Nouveau stock: 3"): a text left untranslated. Names and figures, in no
// table, never count. Empty in any other locale.
QString frenchWordIn(const QString& text);

}  // namespace renders
