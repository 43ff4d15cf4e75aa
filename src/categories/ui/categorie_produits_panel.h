#pragma once

#include "categories/categorie_produits_state.h"

#include <QStyledItemDelegate>
#include <QWidget>

class ModelStatusView;
class QLabel;
class QListView;
class QVBoxLayout;

// Paints a product tile of the panel's grid: picture with the stock badge, name, price pill.
// A long press, or a right click with a mouse, asks for the product's quick actions.
class CategorieProduitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr quint64 kLongPressMs = 500;
    CategorieProduitDelegate(const CategorieProduitsState& state, ProduitImageLoader& images, bool phone, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The grid's cell: an icon view paints its items at their hint, not at the grid size.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void held(int row);

private:
    const CategorieProduitsState& state_;
    ProduitImageLoader& images_;
    bool phone_;
    int pressedRow_ = -1;
    quint64 pressedAt_ = 0;
};

// The selected category's products beside the category list, or in the category's sheet on
// a phone: its name and count, the live grid, and the way to a first product when empty.
class CategorieProduitsPanel : public QWidget {
    Q_OBJECT
public:
    CategorieProduitsPanel(CategorieProduitsState& state, const CategoriePageState& page, bool phone, QWidget* parent = nullptr);

    QListView* grid() const { return grid_; }
    ModelStatusView* status() const { return status_; }
    // The columns and ratio the grid has now.
    GridSize shape() const { return shape_; }
    void refreshHeader();

signals:
    void produitHeld(int row);
    void addProduct();

protected:
    void resizeEvent(QResizeEvent* e) override;
    // The grid's viewport is sized after the panel: its own resize sets the cells again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildGrid();
    void applyShape();
    QWidget* emptyState();

    CategorieProduitsState& state_;
    const CategoriePageState& page_;
    bool phone_;
    QLabel* name_ = nullptr;
    QLabel* count_ = nullptr;
    QVBoxLayout* gridHost_ = nullptr;
    QListView* grid_ = nullptr;
    ModelStatusView* status_ = nullptr;
    GridSize shape_;
};
