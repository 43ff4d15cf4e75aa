#pragma once

#include "ui/card_delegate.h"

class ProduitImageLoader;

// The contracts' cards: the round photo of the contract's employee copy (the initial while it
// loads and without one), then full-width lines: the name with the status pill, the type and
// job title, the base salary, the period and the reason in italics; the document mark or the
// chevron at the end. The period has the card's width, so that it stays whole on a phone.
class ContratsCardDelegate : public CardDelegate {
    Q_OBJECT
public:
    // images: where the photos are fetched; none shows the initials only.
    explicit ContratsCardDelegate(ProduitImageLoader* images, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The width the lines under the name get in a row.
    static int textWidth(const QRect& row);

protected:
    void paintLeading(QPainter& p, const QRect& tile, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ProduitImageLoader* images_;
};
