#pragma once

#include "categories/categorie_page_state.h"
#include "categories/ui/categorie_list_paint.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QListView;
class QScrollArea;

// Paints the page's list as cards or table rows and hit-tests their buttons; no widget per row.
class CategorieListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CategorieListDelegate(CategoriePageState& state, bool table, QListView* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    CategorieListPaint::Look look(const QStyleOptionViewItem& option, const Categorie& c) const;
    CategorieListPaint::Buttons buttonsOf(const QRect& itemRect) const;

    static constexpr quint64 kLongPressMs = 500;

signals:
    void tapped(int row, CategorieListPaint::Hit hit);

private:
    CategoriePageState& state_;
    bool table_;
    QListView* list_;
    int pressedRow_ = -1;
    quint64 pressedAt_ = 0;
};

// The cards or the table (a header over the rows, at least 900 wide, scrolled sideways when
// narrower) over the page's list; it asks the list for the rows that fill it.
class CategorieListView : public QWidget {
    Q_OBJECT
public:
    CategorieListView(CategoriePageState& state, QWidget* parent = nullptr);

    bool isTable() const { return table_; }
    QListView* list() const { return list_; }
    CategorieListDelegate* delegate() const { return delegate_; }
    QScrollArea* sideways() const { return sideways_; }

signals:
    void tapped(int row, CategorieListPaint::Hit hit);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CategoriePageState& state_;
    bool table_;
    QListView* list_;
    CategorieListDelegate* delegate_;
    QScrollArea* sideways_ = nullptr;
};
