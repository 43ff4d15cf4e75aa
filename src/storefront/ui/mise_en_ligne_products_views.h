#pragma once

#include <QAbstractButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class ProduitImageLoader;
class QLabel;
class QToolButton;

// The products step's pieces: the selection toolbar with its bulk chips, and the product tiles
// drawn from the wizard's products model in list or grid form.

// A filter chip without a check mark; any tap calls back, its look follows selected only.
class BulkChip : public QAbstractButton {
    Q_OBJECT
public:
    BulkChip(const QString& label, bool selected, QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool selected_;
};

class ProductsToolbar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> toggleAll;  // none when there are no products
        std::function<void()> selectAll;
        std::function<void()> selectWithPhoto;
        std::function<void()> selectNone;
    };
    ProductsToolbar(int selectedCount, int total, int withPhotoCount, bool allSelected, bool wide, Actions actions,
                    QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

enum class ProductTileLayout { list, grid };

// One product of the step: its thumbnail, name and price (or the no-photo warning), ticked
// when selected. Pictures come through the application's loader and repaint once in memory.
class ProductSelectTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ProductSelectTileDelegate(ProduitImageLoader& images, QObject* parent = nullptr);
    void setLayout(ProductTileLayout layout, QSize gridCell = {});
    ProductTileLayout layout() const { return layout_; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void repaintWanted();

private:
    // The product's picture covering r, clipped to radius; the pale box and its icon otherwise.
    void paintThumb(QPainter* p, const QRect& r, const QString& url, bool hasPhoto, int radius) const;
    void paintList(QPainter* p, const QRect& cell, const QModelIndex& index) const;
    void paintGrid(QPainter* p, const QRect& cell, const QModelIndex& index) const;

    ProduitImageLoader& images_;
    ProductTileLayout layout_ = ProductTileLayout::list;
    QSize gridCell_;
    mutable QSet<QString> asked_;
    mutable QSet<QString> failed_;
};
