#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>

// What the copy sheet has ticked: whole categories, and products one by one per category. The
// ticking rules of the sheet, kept apart from it so a test plays them without widgets.
class ProduitCopySelection {
public:
    // Every category of the list, ticked or not, with their products.
    void setAllCategories(const QStringList& categorieIds, bool on);
    // A whole category; unticking it clears the products ticked in it.
    void setCategory(const QString& categorieId, bool on, const QStringList& allCategorieIds);
    // Every product of a category shown, one by one; the category itself is not ticked.
    void setAllProducts(const QString& categorieId, const QStringList& produitIds, bool on);
    // One product: changes only while its category is not ticked whole.
    void setProduct(const QString& categorieId, const QString& produitId, bool on, const QStringList& shownProduitIds);

    bool allCategories() const { return allCategories_; }
    bool isWhole(const QString& categorieId) const { return whole_.contains(categorieId); }
    bool allProducts(const QString& categorieId) const { return allProducts_.contains(categorieId); }
    bool isChosen(const QString& categorieId, const QString& produitId) const;
    QSet<QString> chosen(const QString& categorieId) const;
    bool isEmpty() const;

private:
    bool allCategories_ = false;
    QSet<QString> whole_;
    QSet<QString> allProducts_;
    std::map<QString, QSet<QString>> chosen_;
};
