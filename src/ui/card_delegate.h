#pragma once

#include <QStyledItemDelegate>

// Draws a list model's rows as the module pages' cards, painted rather than built from
// widgets so that a list of any length costs only the rows on screen: the title
// (Qt::DisplayRole) and subtitle on the left, the trailing value and a status pill on the
// right, read through QueryListModel's roles. Every row without a detail line has the same height.
// A row may add a tinted glyph before its texts, an accent colour, a third line, a small glyph
// and a menu button at its right (QueryListModel's LeadingIconRole to MenuRole); a row without
// them draws as before.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CardDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static int rowHeight();
    // The menu button's square in a row's cell; the list's owner handles a tap on it.
    static QRect menuRect(const QRect& row);
    // The leading square's place in a row's cell.
    static QRect leadingRect(const QRect& row);

protected:
    // The leading square before the texts (rows with a LeadingIconRole): the tinted glyph; a
    // screen's cards may draw their own picture there.
    virtual void paintLeading(QPainter& p, const QRect& tile, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};
