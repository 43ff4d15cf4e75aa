#pragma once

#include "categories/categorie_barcodes_state.h"

#include <QAbstractListModel>
#include <QPointer>

class SessionUserSource;
class BottomSheet;
class ProduitImageLoader;
class QListView;
class ToastCenter;

// The category's products with their codes as rows of a list model (the state's products).
class BarcodeProductsModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit BarcodeProductsModel(const CategorieBarcodesState& state, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const Produit& produitAt(int row) const;
    const Boutique& shop() const { return state_.shop(); }
    void reload();

private:
    const CategorieBarcodesState& state_;
};

// The management sheet: every product of the category with its codes as chips, each chip's
// cross removing that code after the question.
class BarcodeManagementSheet : public QObject, public CategorieBarcodesPorts {
    Q_OBJECT
public:
    static BarcodeManagementSheet* open(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop, ProduitImageLoader& images,
                                        ToastCenter& toasts, QWidget* host);

    CategorieBarcodesState& state() { return *state_; }
    BottomSheet* sheet() const { return sheet_; }
    QListView* list() const { return list_; }
    // The cross of a chip in the list's viewport, for the row's product and code; empty when
    // the row has no such code.
    QRect chipCloseRect(int row, const QString& code) const;

    QCoro::Task<bool> confirm(QString title, QString message) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BarcodeManagementSheet(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop, ProduitImageLoader& images,
                           ToastCenter& toasts, QWidget* host);

    ToastCenter& toasts_;
    CategorieBarcodesState* state_;
    BarcodeProductsModel* model_ = nullptr;
    QPointer<BottomSheet> sheet_;
    QListView* list_ = nullptr;
};
