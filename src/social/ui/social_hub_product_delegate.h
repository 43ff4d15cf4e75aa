#pragma once

#include "ui/card_delegate.h"

#include <QPointer>
#include <QSet>

class ProduitImageLoader;
class QAbstractItemView;

// The hub's product cards: the product's picture cropped into the leading square once the
// application's loader has it, the neutral product glyph without a picture or when it fails.
class SocialHubProductDelegate : public CardDelegate {
    Q_OBJECT
public:
    SocialHubProductDelegate(ProduitImageLoader& images, QAbstractItemView* view);
    // The row's picture is drawn (loaded and decoded), not the neutral glyph.
    bool showsPicture(const QModelIndex& index) const;

protected:
    void paintLeading(QPainter& p, const QRect& tile, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void request(const QString& url) const;

    ProduitImageLoader& images_;
    QPointer<QAbstractItemView> view_;
    mutable QSet<QString> asked_;
};
