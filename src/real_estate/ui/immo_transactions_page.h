#pragma once

#include "real_estate/immo_transactions_state.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "session/boutique.h"

#include <QWidget>

class ImmoTransactionDelegate;
class ModelStatusView;
class Navigator;
class QListView;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// The shop's due dates and payments, live and newest due first, filtered by status, as cards or
// the desktop table; from it a payment is recorded, a due date cashed or its invoice printed,
// one or many transactions deleted with their invoices, and the list exported as CSV.
class ImmoTransactionsPage : public QWidget {
    Q_OBJECT
public:
    ImmoTransactionsPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);
    ~ImmoTransactionsPage() override;

    ImmoTransactionsState* state() const { return state_; }
    QListView* listView() const { return list_; }
    ImmoTransactionDelegate* delegate() const { return delegate_; }
    ModelStatusView* statusView() const { return status_; }
    QPushButton* fab() const { return fab_; }

    // The actions, as the page's controls run them.
    void tapRow(int row, const QPoint& inViewport, bool longPress = false);
    void encaisser(const TransactionImmobiliere& t);
    void genererRecu(const TransactionImmobiliere& t);
    void confirmDelete(const TransactionImmobiliere& t);
    void confirmDeleteBulk();
    void nouveauPaiement();
    void exporter();
    // The late sweep again (the list follows its query by itself).
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBar();
    void buildBanner();
    void buildFilters();
    void buildList();
    void selectionChanged();
    bool mobile() const;

    ImmoUiSources sources_;
    Navigator& nav_;
    ImmoTransactionsState* state_;
    QVBoxLayout* barHost_;
    QVBoxLayout* bannerHost_;
    QVBoxLayout* filterHost_;
    QVBoxLayout* listHost_;
    QStackedLayout* stack_;
    QWidget* body_;
    QListView* list_ = nullptr;
    ImmoTransactionDelegate* delegate_ = nullptr;
    ModelStatusView* status_ = nullptr;
    QPushButton* fab_ = nullptr;
    bool builtMobile_ = false;
    bool builtTable_ = false;
    // The press being followed on the list: its row and when it began (the event's time).
    int pressRow_ = -1;
    quint64 pressAt_ = 0;
    int hoverRow_ = -1;
};
