#pragma once

#include "customers/client_orders.h"
#include "customers/credit_repayment.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class ClientPageState;
class Navigator;

// What the customer detail is given besides the list page: the till its payments go through
// and the sale writer; without them it shows the orders and pays nothing. On a page showing a
// currency-change archive, the orders and their payments are the archive's.
struct ClientDetailSources {
    std::optional<CashDevice> till;
    std::shared_ptr<const SaleWrite> writer;
};

// The selected customer's detail without its widgets: the orders, read whole when the selection
// or the page's refresh key changes (and when a payment asks), their figures and rankings, the
// tab shown, the credit payments and the opening of an order in order management.
class ClientDetailState : public QObject {
    Q_OBJECT
public:
    enum class Phase { Loading, Empty, Failed, Ready };
    enum Tab { summary = 0, orders = 1, insights = 2 };

    ClientDetailState(ClientPageState& page, Navigator& nav, ClientDetailSources sources, QObject* parent = nullptr);
    ~ClientDetailState() override;

    Phase phase() const { return phase_; }
    const std::vector<Commande>& commandes() const { return orders_; }
    const ClientOrders::Figures& figures() const { return figures_; }
    bool showsCreditBanner() const { return phase_ == Phase::Ready && figures_.remainingCredit > 0; }
    bool maySettle() const { return bool(repayment()); }
    const Boutique& shop() const;
    ClientPageState& page() const { return page_; }

    int tab() const { return tab_; }
    void setTab(int tab);
    // The previews' "see_all_in_analyses".
    void seeAllInAnalyses() { setTab(insights); }

    // Reads the orders again (a payment's rebuild); the first tab shows.
    void reload();

    // The credit payments of the selected customer (Part of the list page's actions).
    QCoro::Task<void> payerCredit(Commande order, CreditRepayment::Presenter& presenter);
    QCoro::Task<void> payerCreditPartiel(CreditRepayment::Presenter& presenter);
    QCoro::Task<void> payerTousLesCredits(CreditRepayment::Presenter& presenter);

    // The order in order management, on top; the page's refresh key is renewed once it closes.
    QCoro::Task<void> openCommande(Commande order);

signals:
    void changed();
    void tabChanged();

private:
    std::optional<CreditRepayment> repayment() const;
    void selectionOrKeyChanged();
    QCoro::Task<void> loadFor(QString clientId, int generation);

    ClientPageState& page_;
    Navigator& nav_;
    ClientDetailSources sources_;
    QString loadedClient_;
    QString loadedKey_;
    int generation_ = 0;
    Phase phase_ = Phase::Empty;
    std::vector<Commande> orders_;
    ClientOrders::Figures figures_;
    int tab_ = summary;
};
