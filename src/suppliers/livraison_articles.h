#pragma once

#include "catalogue/produit.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

// The articles of a direct delivery: the shop's products to choose from, those chosen in their
// order, and each one's quantity and price texts. Texts are kept for the whole opening, so a
// product taken out and chosen again gets its quantity and price back. A quantity counts only
// as a whole number of at least 1, a price only from 0 up; anything else counts 0.
class LivraisonArticles : public QObject {
    Q_OBJECT
public:
    static constexpr int maxSuggestions = 10;
    // A typed number as the forms read it ("8 600", "12,5"); 0 for anything else.
    static double nombreSaisi(const QString& text);

    // prixParDefaut: the price text a product chosen for the first time starts with.
    explicit LivraisonArticles(std::function<QString(const Produit&)> prixParDefaut, QObject* parent = nullptr);

    const std::vector<Produit>& produits() const { return produits_; }
    void setProduits(std::vector<Produit> produits);
    const std::vector<Produit>& selection() const { return selection_; }
    // None for an empty text; else the first 10 products not chosen whose name holds it.
    std::vector<Produit> suggestions(const QString& text) const;
    // Appended once; a first choice gets the quantity "1" and the price it starts with.
    void addProduit(const Produit& produit);
    void removeProduit(const QString& produitId);
    QString quantiteText(const QString& produitId) const { return quantites_.value(produitId); }
    void setQuantiteText(const QString& produitId, const QString& text);
    QString prixText(const QString& produitId) const { return prix_.value(produitId); }
    void setPrixText(const QString& produitId, const QString& text);
    bool ouverts() const { return ouverts_; }
    void basculer();

    int quantiteLigne(const QString& produitId) const;
    // In major units of the delivery's currency.
    double prixMajeur(const QString& produitId) const;
    double totalProduitsMajeur() const;

signals:
    void produitsChanged();
    void selectionChanged();  // a product chosen or removed
    void textsChanged();      // a quantity or a price
    void ouvertsChanged();

private:
    bool estChoisi(const QString& produitId) const;

    std::function<QString(const Produit&)> prixParDefaut_;
    std::vector<Produit> produits_;
    std::vector<Produit> selection_;
    QHash<QString, QString> quantites_;
    QHash<QString, QString> prix_;
    bool ouverts_ = false;
};
