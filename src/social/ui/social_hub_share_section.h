#pragma once

#include "catalogue/produit.h"
#include "social/presence_en_ligne_page_state.h"
#include "social/ui/social_routes.h"

#include <QWidget>

#include <functional>

class QListView;
class SocialHubProductDelegate;
class SocialHubProductListModel;

// The hub's sharing and content: the bio link, the post templates, then the products not yet
// shared and the published ones as cards; a tap on a card hands its product on.
class SocialHubShareSection : public QWidget {
    Q_OBJECT
public:
    SocialHubShareSection(const SocialUiSources& sources, const PresenceEnLignePageState& state, std::function<void(const Produit&)> onProduct,
                          QWidget* parent = nullptr);
    QListView* unsharedList() const { return unshared_; }
    QListView* publishedList() const { return published_; }
    SocialHubProductDelegate* delegateOf(QListView* list) const;

private:
    QListView* productList(const QString& name, const std::vector<Produit>& products, const Boutique& shop, ProduitImageLoader& images);

    std::function<void(const Produit&)> onProduct_;
    QListView* unshared_ = nullptr;
    QListView* published_ = nullptr;
};
