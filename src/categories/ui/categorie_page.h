#pragma once

#include "categories/categorie_image_actions.h"
#include "categories/categorie_page_state.h"
#include "categories/ui/categorie_list_paint.h"

#include <QWidget>

class BarcodeWedgeFilter;
class CategorieActionsOpener;
class CategorieProduitsPanel;
class CategorieProduitsState;
class CategorieListView;
class ModelStatusView;
class ModulePageFrame;
class Navigator;
class QHBoxLayout;
class QLineEdit;
class ToastCenter;
class QPushButton;
#include <QStackedWidget>
class QToolButton;
class QVBoxLayout;

// The category page (route "categories"): the shop's categories as cards or a table, searched,
// each with its picture and product count; the add and edit sheet, the delete, and beside the
// cards on wide screens the side panel.
class CategoriePage : public QWidget, public WebImagePorts {
    Q_OBJECT
public:
    // scanner: the session's wedge listener for the barcode sheets; none makes the page's own.
    CategoriePage(Boutique shop, bool withDrawer, Navigator& nav, CategoriePageSources sources, ToastCenter& toasts,
                  BarcodeWedgeFilter* scanner = nullptr, QWidget* parent = nullptr);
    ~CategoriePage() override;

    CategoriePageState& state() { return *state_; }
    CategorieImageActions& images() { return *images_; }
    ModulePageFrame* frame() const { return frame_; }
    CategorieListView* listView() const { return view_; }
    ModelStatusView* statusView() const { return status_; }
    QToolButton* viewToggle() const { return toggle_; }
    QPushButton* addButton() const { return fab_; }
    QWidget* sidePanel() const { return side_; }
    CategorieProduitsState& produits() { return *produits_; }
    CategorieActionsOpener& actions() { return *opener_; }
    // The panel beside the list; the category sheet holds one of its own.
    CategorieProduitsPanel* produitsPanel() const { return panel_; }

    void onTapped(int row, CategorieListPaint::Hit hit);
    void showAddCategorieWidget(std::optional<Categorie> categorie = std::nullopt);
    void openCategorieModal();
    void showGuide();
    // A category's bulk actions (a long press on a card off a phone, or on a table row).
    void addProductFromCategorie(const Categorie& c);
    // The quick actions of the panel's product at that row.
    void produitOptions(int row);
    // The picture of this product for others of its category.
    void selectProduitByCategorie(const Produit& p);
    void setProductPrice(std::vector<Produit> products);
    void addProductToSelected();
    QCoro::Task<std::optional<QString>> askImageUrl() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildView();
    void refreshSide();
    void relayoutSearch();
    void placeFab();
    void askDelete(const Categorie& c);
    void refused();
    QWidget* emptyState();
    CategorieProduitsPanel* makePanel();

    CategoriePageState* state_;
    CategorieImageActions* images_;
    Navigator& nav_;
    ToastCenter& toasts_;
    BarcodeWedgeFilter* scanner_;
    CategorieProduitsState* produits_;
    CategorieActionsOpener* opener_;
    CategorieProduitsPanel* panel_ = nullptr;
    ModulePageFrame* frame_;
    QWidget* content_;
    QToolButton* toggle_ = nullptr;
    QPushButton* fab_ = nullptr;
    QWidget* compactSearch_ = nullptr;
    QLineEdit* compactEdit_ = nullptr;
    QWidget* wideSearch_ = nullptr;
    QLineEdit* wideEdit_ = nullptr;
    QHBoxLayout* listRow_ = nullptr;
    QVBoxLayout* listHost_ = nullptr;
    CategorieListView* view_ = nullptr;
    ModelStatusView* status_ = nullptr;
    QStackedWidget* side_ = nullptr;
    bool builtShowTable_ = false;
    bool builtCompact_ = false;
};
