#pragma once

#include "cash/cash_device.h"
#include "customers/client_compte_args.h"
#include "orders/mouvement_compte_client.h"
#include "printing/tickets/print_sources.h"
#include "ui/modal_overlay.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class ClientComptePageState;
class ModulePageFrame;
class Navigator;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class ToastCenter;

// One customer's prepaid account: the balance and totals, the live movements with their search
// and kind, deposits and withdrawals through a form, and the receipt of every movement. A phone
// gets the compact layout (tabs under the balance, the action button); a wider window the two
// columns.
class ClientComptePage : public QWidget {
    Q_OBJECT
public:
    ClientComptePage(CashDevice device, PrintSources sources, ToastCenter& toasts, ClientCompteArgs args, Navigator& nav,
                     QWidget* parent = nullptr);
    ~ClientComptePage() override;

    ClientComptePageState& state() const { return *state_; }
    bool compact() const { return compact_; }
    void showTab(int index);
    int currentTab() const;
    // The form of a kind, when the user may record; the form open now.
    ModalOverlay* openForm(TypeMouvementCompteClient kind);
    ModalOverlay* form() const { return form_; }
    // The compact layout's sheet of the two actions.
    ModalOverlay* openActions();
    QListView* movementsList() const { return list_; }
    QListView* recentList() const { return recentList_; }
    QLineEdit* searchField() const { return search_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildCompact();
    QWidget* buildWide();
    QWidget* balanceCard();
    QWidget* movementsTab();
    QWidget* wideSummaryTab();
    QWidget* tabs(QWidget* summary);
    // The deposits and withdrawals totals and the balance, one row each.
    void addTotals(QVBoxLayout* l) const;
    void update();
    QCoro::Task<void> confirm(TypeMouvementCompteClient kind, QString typed, QString note);
    QCoro::Task<void> receiptOf(QModelIndex index);

    ClientComptePageState* state_;
    Navigator& nav_;
    ToastCenter& toasts_;
    PrintSources sources_;
    ModulePageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* body_ = nullptr;
    bool compact_ = false;
    bool built_ = false;
    // The views the state's changes reach, those of the layout shown.
    QToolButton* refresh_ = nullptr;
    QList<QPushButton*> barButtons_;
    QPushButton* fab_ = nullptr;
    QTabBar* tabBar_ = nullptr;
    QStackedWidget* tabStack_ = nullptr;
    QListView* list_ = nullptr;
    QListView* recentList_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* updating_ = nullptr;
    QPointer<ModalOverlay> form_;
};
