#pragma once

#include "product_list/produit_page_state.h"
#include "product_list/ui/produit_list_paint.h"
#include "spreadsheet/excel_service.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

class BadgeButton;
class BottomSheet;
class FormState;
class ModelStatusView;
class ProduitStatsStrip;
class ModulePageFrame;
class ProduitListView;
class QBoxLayout;
class QStackedLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ToastCenter;

// The product list page (route "produits"): the filter bar over the grid, the table or, on a
// phone, the plain list, and the way into the product detail and editor.
class ProduitPage : public QWidget {
    Q_OBJECT
public:
    // excel: the spreadsheet service of the import; none offers no import.
    ProduitPage(Boutique shop, bool withDrawer, Navigator& nav, ProduitPageSources sources, ToastCenter& toasts,
                std::optional<ExcelService> excel = std::nullopt, QWidget* parent = nullptr);
    ~ProduitPage() override;

    ProduitPageState& state() { return *state_; }
    ProduitListView* listView() const { return view_; }
    ModelStatusView* statusView() const { return status_; }
    QToolButton* viewToggle() const { return toggle_; }
    QLineEdit* searchEdit() const { return searchEdit_; }
    QPushButton* addButton() const { return fab_; }
    ModulePageFrame* frame() const { return frame_; }
    ProduitStatsStrip* statsStrip() const { return stats_; }
    BadgeButton* alertsButton() const { return alertsButton_; }
    BadgeButton* transfersButton() const { return transfersButton_; }
    QToolButton* printButton() const { return printButton_; }
    QToolButton* guideButton() const { return guideButton_; }
    QToolButton* importButton() const { return importButton_; }
    // A phone's bar folds the guide, the import and the print into this menu, made when first
    // asked for.
    QToolButton* moreButton() const { return moreButton_; }
    QMenu* moreMenu();
    // The menu of a phone list item, built when it opens; kept for tests until it closes.
    QMenu* openMenu() const { return menu_; }

    // What a tap on a row or one of its buttons does.
    void onTapped(int row, ProduitListPaint::Hit hit, QPoint at);
    // The label print sheet of one product; its print runs the labels.
    void printBarcodeLabels(const Produit& p);
    // The stock report of the filters, behind the wait, then its preview.
    void printList();
    void showAlerts();
    BottomSheet* showGuide();
    // The question first; confirmed, the import sheet.
    void askImport();
    BottomSheet* openImport();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildView();
    void placeFab();
    void rebuildCombos();
    void syncCombos();
    void relayoutFilters();
    void askDelete(const Produit& p, const QString& title);
    void openItemMenu(const Produit& p, QPoint at);
    void refused();
    QWidget* emptyState();
    // The empty shop's invitation, or the narrowed list's "no result".
    void syncEmptyState();
    QWidget* noResultPanel(const QString& subtitle);

    ProduitPageState* state_;
    ToastCenter& toasts_;
    std::optional<ExcelService> excel_;
    FormState* form_;
    ModulePageFrame* frame_;
    QToolButton* toggle_ = nullptr;
    BadgeButton* transfersButton_ = nullptr;
    BadgeButton* alertsButton_ = nullptr;
    QToolButton* printButton_ = nullptr;
    QToolButton* guideButton_ = nullptr;
    QToolButton* importButton_ = nullptr;
    QToolButton* moreButton_ = nullptr;
    QMenu* moreMenu_ = nullptr;
    ProduitStatsStrip* stats_ = nullptr;
    QPushButton* fab_ = nullptr;
    QBoxLayout* filters_;
    QWidget* searchField_;
    QLineEdit* searchEdit_ = nullptr;
    QWidget* categoryField_ = nullptr;
    QWidget* stockField_ = nullptr;
    QVBoxLayout* viewHost_;
    ProduitListView* view_ = nullptr;
    ModelStatusView* status_ = nullptr;
    QPointer<QMenu> menu_;
    QPointer<QStackedLayout> emptyStack_;
    QPointer<QWidget> invitation_;
    QPointer<QWidget> noResult_;
    bool wideFilters_ = false;
};
