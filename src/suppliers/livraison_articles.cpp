/*
 * Holds the products picked for a delivery and the quantity and price typed for them. The entries
 * stay as text, keyed by product id and apart from the selection, and become numbers when a line
 * or the total is asked for. A half-typed entry is thus kept as it stands and counts 0 while it
 * cannot be read.
 */
#include "suppliers/livraison_articles.h"

#include "foundation/money.h"

#include <algorithm>
#include <cmath>
#include <limits>

double LivraisonArticles::nombreSaisi(const QString& text) {
    const std::optional<docdb::Value> v = Money::parseTaux(docdb::Value(text));
    if (!v || !v->isNumber()) return 0;
    const double d = v->toDouble();
    return std::isfinite(d) ? d : 0;
}

LivraisonArticles::LivraisonArticles(std::function<QString(const Produit&)> prixParDefaut, QObject* parent)
    : QObject(parent), prixParDefaut_(std::move(prixParDefaut)) {}

void LivraisonArticles::setProduits(std::vector<Produit> produits) {
    produits_ = std::move(produits);
    emit produitsChanged();
}

bool LivraisonArticles::estChoisi(const QString& produitId) const {
    return std::any_of(selection_.begin(), selection_.end(), [&](const Produit& p) { return p.id == produitId; });
}

// Matches the text anywhere in the name, whatever the case, and leaves out products already
// chosen. The list order decides which ones fit under maxSuggestions.
std::vector<Produit> LivraisonArticles::suggestions(const QString& text) const {
    std::vector<Produit> out;
    if (text.isEmpty()) return out;
    const QString needle = text.toLower();
    for (const Produit& p : produits_) {
        if (int(out.size()) >= maxSuggestions) break;
        if (!estChoisi(p.id) && p.nom.toLower().contains(needle)) out.push_back(p);
    }
    return out;
}

void LivraisonArticles::addProduit(const Produit& produit) {
    if (produit.id.isEmpty() || estChoisi(produit.id)) return;
    selection_.push_back(produit);
    // Defaults fill gaps only. Removing a product keeps its texts, so one typed as "3", removed
    // and picked again comes back with "3", not "1".
    if (!quantites_.contains(produit.id)) quantites_.insert(produit.id, QStringLiteral("1"));
    if (!prix_.contains(produit.id)) prix_.insert(produit.id, prixParDefaut_(produit));
    ouverts_ = true;
    emit selectionChanged();
}

void LivraisonArticles::removeProduit(const QString& produitId) {
    const auto before = selection_.size();
    std::erase_if(selection_, [&](const Produit& p) { return p.id == produitId; });
    if (selection_.size() != before) emit selectionChanged();
}

void LivraisonArticles::setQuantiteText(const QString& produitId, const QString& text) {
    quantites_.insert(produitId, text);
    emit textsChanged();
}

void LivraisonArticles::setPrixText(const QString& produitId, const QString& text) {
    prix_.insert(produitId, text);
    emit textsChanged();
}

void LivraisonArticles::basculer() {
    ouverts_ = !ouverts_;
    emit ouvertsChanged();
}

// Ordinary, no-break and narrow no-break spaces are dropped as digit grouping, so "1 200" gives
// 1200. "2,5", "0" and an empty text give 0.
int LivraisonArticles::quantiteLigne(const QString& produitId) const {
    QString text = quantites_.value(produitId);
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    bool ok = false;
    const qint64 q = text.toLongLong(&ok);
    // Below 1 a quantity would lower what is owed while its line is left out.
    if (!ok || q < 1 || q > std::numeric_limits<int>::max()) return 0;
    // The cast cannot overflow, since larger values were turned away above.
    return int(q);
}

double LivraisonArticles::prixMajeur(const QString& produitId) const {
    // A price below 0 would make a line that owes the shop.
    return std::max(0.0, nombreSaisi(prix_.value(produitId)));
}

double LivraisonArticles::totalProduitsMajeur() const {
    double sum = 0;
    // Prices are in major units and nothing is rounded here: 3 at 2.5 add 7.5. A line whose
    // quantity or price cannot be read adds 0.
    for (const Produit& p : selection_) sum += quantiteLigne(p.id) * prixMajeur(p.id);
    return sum;
}
