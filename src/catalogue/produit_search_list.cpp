#include "catalogue/produit_search_list.h"

#include "catalogue/barcode_integrity.h"
#include "docdb/json.h"

namespace {

const QString kNom = QStringLiteral("nom");
const QString kPrixGros = QStringLiteral("prix_gros");

QString haystackOf(const Produit& p) {
    QString h = p.nom.toLower();
    h += QLatin1Char('\n');
    h += p.categorie.value(kNom).toString().toLower();
    for (const docdb::Value& code : p.codeBarres) {
        h += QLatin1Char('\n');
        h += code.toString().toLower();
    }
    return h;
}

}  // namespace

bool ProduitSearchList::hasWholesalePrice(const Produit& p) {
    if (p.prixGros.has_value()) return true;
    for (const docdb::Value& c : p.conditionnements)
        if (c.isMap() && c.toMap().contains(kPrixGros) && !c.toMap().value(kPrixGros).isNull()) return true;
    return false;
}

bool ProduitSearchList::produitMatches(const Produit& produit, const QString& text) {
    return haystackOf(produit).contains(text.toLower());
}

void ProduitSearchList::clear() {
    entries_.clear();
    byKey_.clear();
    anyWholesale_ = false;
}

void ProduitSearchList::assign(const std::vector<Produit>& produits) {
    clear();
    entries_.reserve(produits.size());
    byKey_.reserve(qsizetype(produits.size()));
    for (const Produit& p : produits) {
        const int index = int(entries_.size());
        entries_.push_back({p.id, docdb::json::write(docdb::Value(p.toJson())), haystackOf(p)});
        entries_.back().json.squeeze();
        entries_.back().haystack.squeeze();
        for (const docdb::Value& code : p.codeBarres)
            for (const QString& key : BarcodeIntegrity::keys(code.toString()))
                if (!byKey_.contains(key)) byKey_.insert(key, index);
        anyWholesale_ = anyWholesale_ || hasWholesalePrice(p);
    }
}

Produit ProduitSearchList::at(int index) const {
    const Entry& e = entries_[size_t(index)];
    return Produit::fromJson(e.id, docdb::json::read(e.json).toMap());
}

std::optional<int> ProduitSearchList::indexOfBarcode(const QString& code) const {
    std::optional<int> best;
    for (const QString& key : BarcodeIntegrity::keys(code)) {
        const auto it = byKey_.constFind(key);
        if (it != byKey_.constEnd() && (!best || *it < *best)) best = *it;
    }
    return best;
}

std::optional<Produit> ProduitSearchList::byBarcode(const QString& code) const {
    const auto index = indexOfBarcode(code);
    if (!index) return std::nullopt;
    return at(*index);
}

bool ProduitSearchList::matches(int index, const QString& text) const {
    return entries_[size_t(index)].haystack.contains(text.toLower());
}

std::optional<int> ProduitSearchList::matchPosition(int index, const QString& lowerNeedle) const {
    const QString& h = entries_[size_t(index)].haystack;
    const qsizetype at = h.indexOf(lowerNeedle);
    if (at < 0) return std::nullopt;
    // The name is the haystack's first line.
    return at < h.indexOf(QLatin1Char('\n')) ? int(at) : -1;
}

std::vector<int> ProduitSearchList::search(const QString& text, int limit) const {
    std::vector<int> out;
    const QString needle = text.toLower();
    for (int i = 0; i < size() && (limit < 0 || int(out.size()) < limit); ++i)
        if (entries_[size_t(i)].haystack.contains(needle)) out.push_back(i);
    return out;
}
