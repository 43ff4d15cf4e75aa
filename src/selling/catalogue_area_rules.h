#pragma once

#include "catalogue/produit.h"
#include "catalogue/produit_search_list.h"

#include <QList>
#include <QString>

#include <vector>

// The rules of the selling screen's catalogue: search suggestions, card and grid measures,
// badges and the category index.
namespace CatalogueArea {

inline constexpr int kMaxSuggestions = 50;

// The positions in the list of the products whose name, category name or a barcode contains
// the trimmed, lower-cased text, by where the text first occurs in the name (a match by
// category or barcode only comes first), at most kMaxSuggestions. A blank text gives none.
std::vector<int> suggestions(const ProduitSearchList& list, const QString& text);
// "Jus - Cocktails", or the name alone without a category name.
QString suggestionLine(const Produit& p);
// Fewer than two packagings add the primary one; more open the packaging sheet.
bool opensPackagingSheet(const Produit& p);

double cardAspectRatio(double width);
struct GridLayout {
    int columns;
    int gap;
};
GridLayout gridFor(double panelWidth);
// "99" up to 99, then "99+".
QString badgeText(qint64 quantity);
// The category shown for an index that may lie past a list that shrank; -1 for no category.
int shownCategory(int selectedIndex, int categories);
// Whether the bar's button at position draws as selected.
inline bool buttonSelected(int position, int selectedIndex) { return position == selectedIndex; }

}  // namespace CatalogueArea
