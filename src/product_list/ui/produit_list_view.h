#pragma once

#include "product_list/produit_page_state.h"
#include "product_list/ui/produit_list_paint.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QListView;
class QScrollArea;

// Paints the rows of the page's list as cards, table rows or phone list items and hit-tests
// their buttons; no widget per product.
class ProduitListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Held this long, a press on a card or a row asks for its barcode labels.
    static constexpr quint64 kLongPressMs = 500;
    ProduitListDelegate(ProduitPageState& state, ProduitPageState::View view, QListView* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    ProduitListPaint::Buttons buttonsOf(const QRect& itemRect) const;
    // The card's rectangle inside its grid cell.
    static QRect cardRect(const QRect& cell);
    void setCell(QSize cell) { cell_ = cell; }

signals:
    // A tap on a row (Hit::none) or on one of its buttons; at: the global position.
    void tapped(int row, ProduitListPaint::Hit hit, QPoint at);

private:
    ProduitListPaint::Look look(const QStyleOptionViewItem& option) const;

    ProduitPageState& state_;
    ProduitPageState::View view_;
    QListView* list_;
    QSize cell_;
    // The row under the last press and when it began, for a long press.
    int pressedRow_ = -1;
    quint64 pressedAt_ = 0;
};

// One of the page's three views over its current list: the grid, the table (a header over the
// rows, at least 1280 wide, scrolled sideways when narrower) or the phone list. It asks the list
// for the rows that fill it.
class ProduitListView : public QWidget {
    Q_OBJECT
public:
    ProduitListView(ProduitPageState& state, QWidget* parent = nullptr);

    ProduitPageState::View view() const { return view_; }
    QListView* list() const { return list_; }
    ProduitListDelegate* delegate() const { return delegate_; }
    QScrollArea* sideways() const { return sideways_; }
    // The grid's columns at its width now.
    int columns() const;
    // The size it will have, told while it waits hidden behind the list's loading: the first
    // page is asked at the rows that fill it, not followed by a second before it is full.
    void expectSize(QSize size);

signals:
    void tapped(int row, ProduitListPaint::Hit hit, QPoint at);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    QSize gridCell(int listWidth, int viewportWidth) const;

    ProduitPageState& state_;
    ProduitPageState::View view_;
    QListView* list_;
    ProduitListDelegate* delegate_;
    QScrollArea* sideways_ = nullptr;
};
