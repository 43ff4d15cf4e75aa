#include "selling/catalogue_area_rules.h"

#include "foundation/device_helpers.h"

#include <algorithm>

namespace CatalogueArea {

IndexedProduit IndexedProduit::of(const Produit& p) {
    IndexedProduit e{p, p.nom.toLower(), p.categorie.value(QStringLiteral("nom")).toString().toLower(), {}};
    for (const docdb::Value& code : p.codeBarres) e.lowerBarcodes << code.toString().toLower();
    return e;
}

QList<Produit> suggestions(const QList<IndexedProduit>& index, const QString& text) {
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty()) return {};
    struct Hit {
        qsizetype position;
        const IndexedProduit* entry;
    };
    std::vector<Hit> hits;
    for (const IndexedProduit& e : index) {
        const qsizetype at = e.lowerName.indexOf(needle);
        const bool matches = at >= 0 || e.lowerCategory.contains(needle) ||
                             std::any_of(e.lowerBarcodes.begin(), e.lowerBarcodes.end(),
                                         [&](const QString& c) { return c.contains(needle); });
        if (matches) hits.push_back({at, &e});
    }
    // Stable, so equal positions keep the index's order from one keystroke to the next.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.position < b.position; });
    QList<Produit> out;
    for (size_t i = 0; i < hits.size() && out.size() < kMaxSuggestions; ++i) out << hits[i].entry->produit;
    return out;
}

QString suggestionLine(const Produit& p) {
    const QString category = p.categorie.value(QStringLiteral("nom")).toString();
    return category.isEmpty() ? p.nom : p.nom + QStringLiteral(" - ") + category;
}

bool opensPackagingSheet(const Produit& p) { return p.conditionnements.size() >= 2; }

double cardAspectRatio(double width) {
    if (width < 768) return 0.72;
    if (width < 1024) return 0.76;
    if (width < 1440) return 0.80;
    return 0.82;
}

GridLayout gridFor(double panelWidth) { return {getGridSize(panelWidth).columns, panelWidth >= 1024 ? 14 : 10}; }

QString badgeText(qint64 quantity) { return quantity >= 100 ? QStringLiteral("99+") : QString::number(quantity); }

int shownCategory(int selectedIndex, int categories) {
    if (categories <= 0) return -1;
    return std::clamp(selectedIndex, 0, categories - 1);
}

}  // namespace CatalogueArea
