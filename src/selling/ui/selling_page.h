#pragma once

#include "selling/selling_controller.h"
#include "selling/selling_screen_layout.h"
#include "selling/ui/cart_panel.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class BarcodeWedgeFilter;
class CartLineActions;
class CashRegisterAppBarButton;
class QCheckBox;
class CartPanel;
class CatalogueAreaState;
class CatalogueAreaView;
class ModulePageFrame;
class Navigator;
class QBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class TableAssignmentState;
class ToastCenter;
class VisibleCategories;

// The selling screen: the catalogue beside the cart panel (desktop 6 : 3, tablet 7 : 3), or the
// catalogue under its order buttons on a phone with the cart in a sheet; all over one
// selling controller.
class SellingPage : public QWidget {
    Q_OBJECT
public:
    // hooks: what a test watches; the page fills the ones it draws itself.
    // toasts: where the page's notices show.
    SellingPage(SellingArgs args, Navigator& nav, SellingContext context, SellingNeighbours neighbours, ToastCenter& toasts,
                SellingScreenHooks hooks = {}, BarcodeWedgeFilter* scanner = nullptr, QWidget* parent = nullptr);
    ~SellingPage() override;

    // The route's page: the page in the module frame with its app-bar actions.
    static QWidget* create(const docdb::Map& args, Navigator& nav, const SellingContext& context,
                           const SellingNeighbours& neighbours, ToastCenter& toasts, BarcodeWedgeFilter* scanner);

    SellingController& controller() { return *controller_; }
    ToastCenter& toasts() const { return toasts_; }
    CatalogueAreaState& catalogue() { return *catalogueState_; }
    CatalogueAreaView* catalogueView() const { return catalogueView_; }
    CartPanel* cartPanel() const { return cartPanel_; }
    SellingScreenLayout::Arrangement arrangement() const { return arrangement_; }
    QList<QPushButton*> mobileButtons() const { return mobileButtons_; }
    // Whether the compact test (phones) holds: the app bar and the cart panel's form follow it.
    bool compact() const;
    void setCompactOverride(std::optional<bool> compact);

    // The app bar's actions, added to the frame that holds the page.
    void addBarActions(ModulePageFrame* frame);
    QLabel* cartBadge() const { return badge_; }
    QToolButton* viewSwitch() const { return viewSwitch_; }
    QWidget* customerDisplayAction() const { return displayAction_; }
    // The assignment sheet's state while it is open (or its floor plan loads).
    TableAssignmentState* assignment() const { return assignment_.get(); }
    // Opens the cart sheet (phones); completes when it is closed.
    QCoro::Task<void> showCart();
    void orderPress(bool fromMobile, bool proformat);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();
    void refreshBar();
    // The shop's name whole in the bar when a quarter of the window holds it, else cut with an
    // ellipsis: never clipped.
    void fitShopName();
    // The phone's bar: the cart behind its icon, the pill's icon only, the rarer actions in a menu.
    bool narrowBar() const;
    void refreshMobileButtons();
    QCoro::Task<void> comment(Panier line);
    void startFloorPlan();
    void startWholeCatalogue();
    QCoro::Task<RestaurantAssignment> selectTable();

    Navigator& nav_;
    ToastCenter& toasts_;
    std::unique_ptr<SellingController> controller_;
    std::unique_ptr<CatalogueAreaState> catalogueState_;
    std::unique_ptr<CartLineActions> actions_;
    std::unique_ptr<VisibleCategories> categories_;
    std::shared_ptr<TableAssignmentState> assignment_;
    SellingScreenLayout::Arrangement arrangement_ = SellingScreenLayout::Arrangement::desktop;
    std::optional<bool> compactOverride_;
    bool arrangedCompact_ = false;
    bool arranged_ = false;
    bool wholeCatalogueStarted_ = false;
    bool categoriesShown_ = false;
    QBoxLayout* body_ = nullptr;
    CatalogueAreaView* catalogueView_ = nullptr;
    QPointer<CartPanel> cartPanel_;
    QWidget* mobileBar_ = nullptr;
    QList<QPushButton*> mobileButtons_;
    QPointer<QWidget> cartSheet_;
    QLabel* badge_ = nullptr;
    QToolButton* cartAction_ = nullptr;
    QToolButton* viewSwitch_ = nullptr;
    QWidget* displayAction_ = nullptr;
    std::shared_ptr<DisplayServices> displays_;  // held so its listener is removed where it was added
    int displayListener_ = 0;
    QLabel* shopName_ = nullptr;
    QString shopNameText_;
    CashRegisterAppBarButton* pill_ = nullptr;
    QWidget* freeInvoice_ = nullptr;
    QToolButton* drafts_ = nullptr;
    QCheckBox* wholesale_ = nullptr;
    QToolButton* overflow_ = nullptr;
};

void registerSellingPage(BarcodeWedgeFilter* scanner, SellingContext context, SellingNeighbours neighbours,
                         ToastCenter& toasts);
