#pragma once

#include <QStyledItemDelegate>

class ProduitImageLoader;

// The contracts table's rows, painted from the page's list model: the employee with the avatar
// of his copy, the type and job title, the base salary, the period and the status badge.
class ContratsTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 60;
    static constexpr int minimumWidth = 1100;

    // The columns' header keys, flexes and alignments.
    static QStringList headerKeys();
    static QList<int> flexes();
    static QList<Qt::Alignment> aligns();

    // images: where the photos are fetched; none shows the initials only.
    explicit ContratsTableDelegate(ProduitImageLoader* images, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

signals:
    void tapped(int row);

private:
    ProduitImageLoader* images_;
};
