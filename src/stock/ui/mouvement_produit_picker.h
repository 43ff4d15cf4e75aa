#pragma once

#include "stock/produit_picker_state.h"

#include <QWidget>

class BarcodeWedgeFilter;
class ToastCenter;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QScrollArea;
class QStackedLayout;

// The product chooser of the stock forms over ProduitPickerState: the count of selected
// products, their chips with "clear all", the category chips, the search bar and the live list of
// the shop's stock-tracked products with their stock at one place. Scans of a keyboard-wedge
// reader select a product while the picker is on the shown page or the topmost sheet.
//
// Use it as a controlled field: it fills the space it is given and never keeps a selection of
// its own. Each change comes to onSelectionChanged as a fresh list; keep it and hand it back:
//
//   auto* picker = new MouvementProduitPicker(sources, shop, picked, [this](std::vector<Produit> next) {
//       picked_ = std::move(next);
//       picker_->setSelection(picked_);
//   }, EmplacementStock::entrepot(id, nom));
//
// location: none or the shop floor shows each product's own "stock"; a warehouse shows its rows.
class MouvementProduitPicker : public QWidget {
    Q_OBJECT
public:
    // toasts: where a refused pick shows.
    MouvementProduitPicker(StockSources sources, ToastCenter& toasts, Boutique shop, std::vector<Produit> selection,
                           ProduitPickerState::SelectionChanged onSelectionChanged,
                           std::optional<EmplacementStock> location = std::nullopt, BarcodeWedgeFilter* scanner = nullptr,
                           QWidget* parent = nullptr);
    ~MouvementProduitPicker() override;

    void setSelection(std::vector<Produit> selection) { state_->setSelection(std::move(selection)); }
    // A shop without a product to pick offers this (the product editor) to a user who may add one.
    void offerProductCreation(std::function<void()> open);
    const std::vector<Produit>& selection() const { return state_->selection(); }
    ProduitPickerState& state() { return *state_; }

    // Reached by tests and renders.
    QLineEdit* searchField() const { return search_; }
    QListView* list() const { return list_; }
    QWidget* selectedChips() const { return selectedHost_; }
    QWidget* categoryChips() const { return categoryHost_; }
    QWidget* emptyView() const { return empty_; }
    void tapRow(int row);
    void dismissKeyboard();

private:
    void rebuildSelected();
    void rebuildCategories();
    void attachModel();
    void showListOrEmpty();

    ProduitPickerState* state_;
    QLabel* header_;
    QScrollArea* selectedScroll_;
    QWidget* selectedHost_ = nullptr;
    QScrollArea* categoryScroll_;
    QWidget* categoryHost_ = nullptr;
    QLineEdit* search_;
    QStackedLayout* listStack_;
    QWidget* loading_;
    QWidget* empty_;
    QLabel* emptyText_;
    QWidget* createProduct_;
    std::function<void()> openEditor_;
    QListView* list_;
    int scanSubscription_ = 0;
};
