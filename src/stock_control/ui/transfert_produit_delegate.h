#pragma once

#include "catalogue/produit.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// Paints the transfer wizard's product rows from the product each row reads as: its name
// (green once chosen), its category and its stock, and at the end the chosen line's quantity
// pill or a grey mark. No widget per product; the wizard hit-tests the pill through pillRect.
class TransfertProduitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using ProduitAt = std::function<std::optional<Produit>(int row)>;
    using QuantityOf = std::function<std::optional<qint64>(const QString& produitId)>;

    TransfertProduitDelegate(ProduitAt produitAt, QuantityOf quantityOf, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a chosen row's "Qté: " pill is painted within the row.
    static QRect pillRect(const QRect& row, qint64 quantite);
    static QString pillText(qint64 quantite) { return QStringLiteral("Qté: ") + QString::number(quantite); }
    static QString stockText(qint64 stock) { return QStringLiteral("Stock: ") + QString::number(stock); }
    static constexpr int rowHeight = 76;

private:
    ProduitAt produitAt_;
    QuantityOf quantityOf_;
};
