#pragma once

#include "catalogue/produit.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QString>

#include <optional>
#include <vector>

// The two steps of a new movement without widgets: the type and the shop, then the products
// and a comment; the result is the movement form's request.
class NewMouvementSheet {
public:
    enum class Next { missingChoice, secondStep, noArticle, done };

    int step() const { return step_; }
    QString titleKey() const;
    // The company's shops as the user may pick them: a manager only his own; a single one is chosen.
    void setShops(std::vector<Boutique> shops, const Utilisateur& user);
    const std::vector<Boutique>& shops() const { return shops_; }
    const std::optional<Boutique>& chosenShop() const { return chosen_; }
    void chooseShop(const QString& id);
    void setType(const QString& type) { type_ = type; }
    const std::optional<QString>& type() const { return type_; }
    void setNote(const QString& note) { note_ = note; }
    void setPicked(std::vector<Produit> produits) { picked_ = std::move(produits); }
    const std::vector<Produit>& picked() const { return picked_; }

    Next next();
    // {"type_mouvement", "boutique" (without its logo), "note", "articles"}.
    docdb::Map request() const;

private:
    int step_ = 1;
    std::vector<Boutique> shops_;
    std::optional<Boutique> chosen_;
    std::optional<QString> type_;
    QString note_;
    std::vector<Produit> picked_;
};
