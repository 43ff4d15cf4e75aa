#pragma once

#include "ui/card_delegate.h"

// The view kit's card for a delivery person, its leading square holding the name's first letter.
class BoutiqueLivreurCardDelegate : public CardDelegate {
    Q_OBJECT
public:
    using CardDelegate::CardDelegate;

protected:
    void paintLeading(QPainter& p, const QRect& tile, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
