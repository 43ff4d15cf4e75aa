#pragma once

#include "session/boutique.h"
#include "shop_admin/produit_copy_selection.h"
#include "shop_admin/produit_copy_service.h"

#include <QWidget>

#include <memory>

class BottomSheet;
class QComboBox;
class QLabel;
class QListView;
class QueryListModel;
class QCheckBox;
class ToastCenter;

// The copy sheet's body: the destination, the source's live categories, the products of the
// category opened, and copy. Categories and products are rows of live models, painted.
class ProduitCopyView : public QWidget {
    Q_OBJECT
public:
    ProduitCopyView(const ProduitCopyService& service, ToastCenter& toasts, Boutique source, QWidget* parent = nullptr);
    ~ProduitCopyView() override;

    ProduitCopySelection& selection() { return selection_; }
    QueryListModel* categoriesModel() const { return categories_.get(); }
    QueryListModel* produitsModel() const { return produits_.get(); }
    QComboBox* destination() const { return destination_; }
    // Ticks or opens a category's row as a tap on it does.
    void toggleCategory(int row);
    void openCategory(int row);
    void toggleProduct(int row);
    void setAllCategories(bool on);
    void setAllProducts(bool on);
    void runCopy();

signals:
    void copied();

private:
    QStringList categoryIds() const;
    QStringList productIds() const;
    void refresh();

    const ProduitCopyService& service_;
    ToastCenter& toasts_;
    Boutique source_;
    ProduitCopySelection selection_;
    std::unique_ptr<QueryListModel> shops_;
    std::unique_ptr<QueryListModel> categories_;
    std::unique_ptr<QueryListModel> produits_;
    QString openCategory_;
    QComboBox* destination_ = nullptr;
    QLabel* destinationError_ = nullptr;
    QCheckBox* allCategories_ = nullptr;
    QCheckBox* allProducts_ = nullptr;
    QLabel* productsTitle_ = nullptr;
    QListView* categoryList_ = nullptr;
    QListView* productList_ = nullptr;
};

namespace ProduitCopySheet {
BottomSheet* show(const ProduitCopyService& service, ToastCenter& toasts, QWidget* host, const Boutique& source);
}  // namespace ProduitCopySheet
