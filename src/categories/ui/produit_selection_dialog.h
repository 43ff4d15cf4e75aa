/*
 * Pairs a read-only list model with the dialog object that wires it to a bottom sheet. Both work
 * on one ProduitSelectionState, which the dialog creates and the model only refers to.
 */
#pragma once

#include "categories/produit_selection_state.h"

#include <QAbstractListModel>
#include <QPointer>

class BottomSheet;
class ProduitImageLoader;
class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class ToastCenter;

// The products of a selection dialog as list rows, ticked or not.
class ProduitSelectionModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The state is kept by reference and must outlive the model's use.
    explicit ProduitSelectionModel(const ProduitSelectionState& state, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Lets the row delegate read products, ticks and shop directly, without going through roles.
    const ProduitSelectionState& state() const { return state_; }
    // To be called after the state has changed; the model does not listen to it by itself.
    void refresh();

private:
    const ProduitSelectionState& state_;
};

// A selection dialog of the category's actions: tick products, then switch the field on or off
// for just those.
class ProduitSelectionDialog : public QObject {
    Q_OBJECT
public:
    // The only way to create a dialog, as the constructor is private. The result belongs to its
    // sheet, so callers must not delete it or keep it past the sheet's life.
    static ProduitSelectionDialog* open(CategorieSwitch which, std::vector<Produit> products, Boutique shop,
                                        ProduitBulkWriter writer, ProduitImageLoader& images, ToastCenter& toasts, QWidget* host,
                                        std::function<void()> onUpdated = {});

    ProduitSelectionState& state() { return *state_; }
    BottomSheet* sheet() const { return sheet_; }
    QListView* list() const { return list_; }
    QCheckBox* selectAllBox() const { return all_; }
    QPushButton* enableButton() const { return enable_; }
    QPushButton* disableButton() const { return disable_; }

private:
    ProduitSelectionDialog(CategorieSwitch which, std::vector<Produit> products, Boutique shop, ProduitBulkWriter writer,
                           ProduitImageLoader& images, ToastCenter& toasts, QWidget* host);
    void refresh();

    ToastCenter& toasts_;
    ProduitSelectionState* state_;
    ProduitSelectionModel* model_ = nullptr;
    // Turns null once the sheet is destroyed, so test it before use in late callbacks.
    QPointer<BottomSheet> sheet_;
    QListView* list_ = nullptr;
    QCheckBox* all_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* enable_ = nullptr;
    QPushButton* disable_ = nullptr;
};
