/*
 * Works out what the catalogue shows from plain values: ranked suggestions, measures by width,
 * short texts and a valid category index. The functions keep nothing between calls.
 */
#include "selling/catalogue_area_rules.h"

#include "catalogue/categorie_keys.h"
#include "foundation/device_helpers.h"

#include <algorithm>

namespace CatalogueArea {

std::vector<int> suggestions(const ProduitSearchList& list, const QString& text) {
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty()) return {};
    // Each hit pairs the match position, used for sorting, with the product's index in the list,
    // which is what gets returned.
    std::vector<std::pair<int, int>> hits = list.matchPositions(needle);
    // Stable, so equal positions keep the list's order from one keystroke to the next.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The cut comes after the sort, so of 70 hits the 50 with the earliest matches remain.
    const size_t shown = std::min<size_t>(hits.size(), size_t(kMaxSuggestions));
    std::vector<int> out;
    out.reserve(shown);
    for (size_t i = 0; i < shown; ++i) out.push_back(hits[i].second);
    return out;
}

QString suggestionLine(const Produit& p) {
    const QString category = p.categorie.value(CategorieKeys::nom).toString();
    return category.isEmpty() ? p.nom : p.nom + QStringLiteral(" - ") + category;
}

bool opensPackagingSheet(const Produit& p) { return p.conditionnements.size() >= 2; }

double cardAspectRatio(double width) {
    // The bounds are exclusive: a width of 767 gives 0.72, while 768 already gives 0.76.
    if (width < 768) return 0.72;
    if (width < 1024) return 0.76;
    if (width < 1440) return 0.80;
    return 0.82;
}

GridLayout gridFor(double panelWidth) { return {getGridSize(panelWidth).columns, panelWidth >= 1024 ? 14 : 10}; }

QString badgeText(qint64 quantity) { return quantity >= 100 ? QStringLiteral("99+") : QString::number(quantity); }

int shownCategory(int selectedIndex, int categories) {
    // Must come before the clamp, whose upper bound would be -1, below its lower bound, which
    // std::clamp does not allow. Index 5 among 3 categories gives 2.
    if (categories <= 0) return -1;
    return std::clamp(selectedIndex, 0, categories - 1);
}

}  // namespace CatalogueArea
