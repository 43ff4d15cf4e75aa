#pragma once

#include "ui/card_delegate.h"

#include <functional>

class ProduitImageLoader;

// The time entries' cards, painted from the page's list model: the employee's round photo, the
// name, the day, the entry and exit times with the terminal's badge for a terminal's entry, and
// at the right the hours over the status ("validated", or "validate" for a manager, which
// validates when tapped). The card itself does not react to taps.
class PointagesCardDelegate : public CardDelegate {
    Q_OBJECT
public:
    // images: where the photos are fetched (none: the initials); mayManage: read at each paint.
    PointagesCardDelegate(ProduitImageLoader* images, std::function<bool()> mayManage, QObject* parent = nullptr);

    static int cardHeight();
    // Where the status chip of a row is drawn: the tap on "validate" lands there.
    static QRect statusRect(const QRect& row, const QString& text);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

signals:
    void validateTapped(int row);

private:
    ProduitImageLoader* images_;
    std::function<bool()> mayManage_;
};
