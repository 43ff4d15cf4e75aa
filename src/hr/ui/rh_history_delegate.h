#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>

// The rows of an employee's histories, painted from the list model (no widget per row): the
// title with its status pill, the subtitle (after its glyph) and detail lines, then either a
// column of icon buttons at the right (every row) or a row of labelled buttons under the texts
// (only the rows whose offerRole is true). A tap on a button names it; elsewhere, the row's.
class RhHistoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Button {
        QString id;
        QString icon;
        QString label;  // the tooltip of an icon button
        QColor color;
    };

    // icons: the right-hand column; wide: the labelled buttons, shown where offerRole is true.
    RhHistoryDelegate(QList<Button> icons, QList<Button> wide, int offerRole, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override;

    // Where each button of a row lies.
    QList<QRect> iconRects(const QRect& row) const;
    QList<QRect> wideRects(const QRect& row) const;
    bool offers(const QModelIndex& index) const;

signals:
    void tapped(int row);
    void buttonTapped(int row, const QString& id);

private:
    QList<Button> icons_;
    QList<Button> wide_;
    int offerRole_;
};
