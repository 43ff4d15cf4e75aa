#pragma once

#include "stock_control/transfert_presentation.h"

#include <QStyledItemDelegate>

#include <functional>

// Paints a shop's transfers as cards (no widget per transfer): the status icon and chip, "Vers:"
// or "De:" with the date, the direction and the count of products, and the note when there is one.
class TransfertCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using TransfertAt = std::function<const TransfertBoutique*(int row)>;
    TransfertCardDelegate(TransfertAt at, QString boutiqueId, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QColor colorOf(TransfertPresentation::Famille famille);
    // Every text a card shows, in reading order, for the screen checks.
    QStringList texts(const TransfertBoutique& t) const;

private:
    TransfertAt at_;
    QString boutiqueId_;
};
