/*
 * Keeps the ticks of the copy sheet in step with each other. Whole categories and single products
 * are held apart: ticking a category does not list its products in chosen_, so a reader must ask
 * isWhole as well as isChosen. The two "all" marks are set directly by the bulk ticks and worked
 * out again after a single one.
 */
#include "shop_admin/produit_copy_selection.h"

void ProduitCopySelection::setAllCategories(const QStringList& ids, bool on) {
    allCategories_ = on;
    for (const QString& id : ids) {
        if (on) {
            whole_.insert(id);
            allProducts_.insert(id);
        } else {
            whole_.remove(id);
            allProducts_.remove(id);
            // Forgets the single ticks too, or they would still be copied once the category is
            // unticked.
            chosen_.erase(id);
        }
    }
}

void ProduitCopySelection::setCategory(const QString& id, bool on, const QStringList& allIds) {
    if (on) {
        whole_.insert(id);
        allProducts_.insert(id);
    } else {
        whole_.remove(id);
        allProducts_.remove(id);
        chosen_.erase(id);
    }
    // An empty list does not count as all ticked. With a and b listed and only a whole the mark is
    // off; ticking b turns it on.
    allCategories_ = !allIds.isEmpty();
    for (const QString& c : allIds) allCategories_ = allCategories_ && whole_.contains(c);
}

void ProduitCopySelection::setAllProducts(const QString& categorieId, const QStringList& produitIds, bool on) {
    if (on) allProducts_.insert(categorieId);
    else allProducts_.remove(categorieId);
    QSet<QString>& set = chosen_[categorieId];
    for (const QString& p : produitIds) {
        if (on) set.insert(p);
        else set.remove(p);
    }
}

void ProduitCopySelection::setProduct(const QString& categorieId, const QString& produitId, bool on,
                                      const QStringList& shownProduitIds) {
    // A whole category already includes the product, so a single tick or untick changes nothing.
    if (whole_.contains(categorieId)) return;
    QSet<QString>& set = chosen_[categorieId];
    if (on) set.insert(produitId);
    else set.remove(produitId);
    // Judged on the products shown: with p1 and p2 shown, ticking both sets the mark and unticking
    // either removes it.
    bool all = !shownProduitIds.isEmpty();
    for (const QString& p : shownProduitIds) all = all && set.contains(p);
    if (all) allProducts_.insert(categorieId);
    else allProducts_.remove(categorieId);
}

bool ProduitCopySelection::isChosen(const QString& categorieId, const QString& produitId) const {
    const auto it = chosen_.find(categorieId);
    return it != chosen_.end() && it->second.contains(produitId);
}

QSet<QString> ProduitCopySelection::chosen(const QString& categorieId) const {
    const auto it = chosen_.find(categorieId);
    return it == chosen_.end() ? QSet<QString>{} : it->second;
}

bool ProduitCopySelection::isEmpty() const {
    if (!whole_.isEmpty()) return false;
    // Looks inside the sets, because unticking the last product leaves an empty set under its
    // category.
    for (const auto& [id, set] : chosen_)
        if (!set.isEmpty()) return false;
    return true;
}
