#pragma once

#include "printing/tickets/print_sources.h"
#include "purchase_orders/bon_commande_page_state.h"
#include "purchase_orders/bon_commande_presentation.h"

#include <QWidget>

#include <memory>

class BonCommandeDocuments;
class BonCommandeItemDelegate;
struct ReceptionExpenseChoices;
class CalendarDialog;
class ModulePageFrame;
class Navigator;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;
class QVBoxLayout;
class TapField;
class ToastCenter;

// The drawer's "Bons de commande": the title card, the filters, the four counts and the live
// list of the shop's orders as cards or table rows, each with the actions the user may take.
class BonCommandePage : public QWidget {
    Q_OBJECT
public:
    BonCommandePage(PurchaseOrderSources sources, PrintSources print, Boutique shop, bool withDrawer, Navigator& nav,
                    ToastCenter& toasts, QWidget* parent = nullptr);
    ~BonCommandePage() override;

    BonCommandePageState& state() { return *state_; }
    QListView* listView() const { return list_; }
    // What a tap on a row's point does: an action's button, else the detail sheet.
    void tapRow(int row, const QPoint& inRow);
    void openDetail(const BonCommande& order);
    void confirmValider(const BonCommande& order);
    void confirmAnnuler(const BonCommande& order);
    // The creation form, through the navigator.
    void openForm();
    // The order's payment form, through the navigator.
    void openPayments(const BonCommande& order);
    // The reception sheet, through the navigator.
    void openReception(const BonCommande& order);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout(bool force = false);
    void rebuildCounts();
    void syncTexts();
    void runAction(BonCommandePresentation::Action action, const BonCommande& order, const QPoint& at);
    void pickDates();
    void printPdf(const BonCommande& order);
    void printThermal(const BonCommande& order);
    QWidget* buildFilters(bool phone);
    QWidget* buildFilterFields(bool phone);
    bool phone() const;

    BonCommandePageState* state_;
    PrintSources print_;
    std::shared_ptr<BonCommandeDocuments> documents_;
    std::shared_ptr<ReceptionExpenseChoices> receptionChoices_;
    Navigator& nav_;
    ToastCenter& toasts_;
    ModulePageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* title_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* titleCard_ = nullptr;
    QVBoxLayout* filtersHost_ = nullptr;
    QWidget* filters_ = nullptr;
    QVBoxLayout* countsHost_ = nullptr;
    QWidget* counts_ = nullptr;
    QVBoxLayout* headerHost_ = nullptr;
    QWidget* header_ = nullptr;
    QListView* list_ = nullptr;
    BonCommandeItemDelegate* delegate_ = nullptr;
    QToolButton* layoutToggle_ = nullptr;
    QToolButton* guide_ = nullptr;
    QToolButton* reset_ = nullptr;
    QWidget* overflow_ = nullptr;  // the guide and the reset on a phone's bar
    QToolButton* barPrevious_ = nullptr;
    QToolButton* barNext_ = nullptr;
    QToolButton* cardPrevious_ = nullptr;  // the days' arrows by the range on a phone
    QToolButton* cardNext_ = nullptr;
    QWidget* fab_ = nullptr;
    QLineEdit* numero_ = nullptr;
    TapField* dates_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* fournisseur_ = nullptr;
    QComboBox* statut_ = nullptr;
    bool laidOut_ = false;
    bool phone_ = false;
    // What the phone's folded filters were built for: rebuilt when either changes.
    bool filtersOpen_ = false;
    int filtersActive_ = -1;
    bool table_ = false;
};
