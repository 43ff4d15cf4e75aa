/*
 * Holds the choices of a two-step form and turns them into one request map. setShops() supplies
 * the list that chooseShop() picks from, and next() opens step 2 once a type and a shop are set.
 * At step 2 next() changes nothing and only tells whether products were picked.
 */
#include "stock/new_mouvement_sheet.h"

#include "stock/mouvement_journal.h"

QString NewMouvementSheet::titleKey() const {
    return step_ == 1 ? QStringLiteral("select_transfer_type") : QStringLiteral("select_articles_for_transfer");
}

void NewMouvementSheet::setShops(std::vector<Boutique> shops, const Utilisateur& user) {
    shops_ = MouvementJournal::shopsForRole(std::move(shops), user);
    // A lone shop replaces an earlier choice; otherwise the choice survives only while its id is
    // in the new list.
    if (shops_.size() == 1) chosen_ = shops_.front();
    else if (chosen_ && std::none_of(shops_.begin(), shops_.end(), [&](const Boutique& b) { return b.id == chosen_->id; }))
        chosen_.reset();
}

void NewMouvementSheet::chooseShop(const QString& id) {
    // Cleared first, so an unknown id leaves no shop chosen.
    chosen_.reset();
    for (const Boutique& b : shops_)
        if (b.id == id) chosen_ = b;
}

NewMouvementSheet::Next NewMouvementSheet::next() {
    if (step_ == 1) {
        if (!type_ || type_->isEmpty() || !chosen_) return Next::missingChoice;
        step_ = 2;
        // Step 2 starts empty: products set earlier are dropped.
        picked_.clear();
        return Next::secondStep;
    }
    return picked_.empty() ? Next::noArticle : Next::done;
}

docdb::Map NewMouvementSheet::request() const {
    docdb::Array articles;
    for (const Produit& p : picked_) articles.push_back(p.toJson());
    docdb::Map shop;
    if (chosen_) {
        shop = chosen_->toJson();
        shop.remove(QStringLiteral("logo"));
    }
    return docdb::Map{{QStringLiteral("type_mouvement"), type_.value_or(QString())},
                      {QStringLiteral("boutique"), shop},
                      {QStringLiteral("note"), note_},
                      {QStringLiteral("articles"), articles}};
}
