#pragma once

#include "ui/card_delegate.h"

class ProduitImageLoader;

// The contracts' cards: the module card with the round photo of the contract's employee copy
// before the texts, the initial while it loads and without one.
class ContratsCardDelegate : public CardDelegate {
    Q_OBJECT
public:
    // images: where the photos are fetched; none shows the initials only.
    explicit ContratsCardDelegate(ProduitImageLoader* images, QObject* parent = nullptr);

protected:
    void paintLeading(QPainter& p, const QRect& tile, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ProduitImageLoader* images_;
};
