#pragma once

#include "cash/cash_device.h"
#include "order_management/order_stat_card.h"
#include "orders/commande.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OrderListFilterState;
class OrderStatsCache;

// The order screen's figure strip without widgets. It asks again on every change of a filter,
// the period, a toggle or the statistics revision and on every change the live list delivers,
// always through the window's 30-second cache; only the answer to the last request is shown.
// A new key shows the progress until its figures arrive; a failure keeps the cards shown, or
// offers a retry when there were none. In archive mode the archive's orders are summed at once.
class OrderStatsState : public QObject {
    Q_OBJECT
public:
    struct Sources {
        std::shared_ptr<OrderStatsCache> cache;
        std::optional<CashDevice> device;
        // Who looks and the shop's kind, as the screen knows them now.
        std::function<OrderStatCard::View()> view;
        // Archive mode: the archive's orders that pass the filters.
        std::function<std::vector<Commande>()> archiveOrders;
    };

    OrderStatsState(OrderListFilterState& filters, Sources sources, QObject* parent = nullptr);
    ~OrderStatsState() override;

    // "stats_<shop>_<period>_<terme>_<methode>_…": "all" with no period, else its first and
    // last instant in milliseconds joined by "-".
    QString key() const;
    void request();
    void retry() { request(); }

    const std::vector<OrderStatCard>& cards() const { return cards_; }
    const std::optional<OrderStatsFigures>& figures() const { return figures_; }
    bool loading() const { return loading_; }
    // Nothing to show and the last computation failed.
    bool failed() const { return failed_ && cards_.empty(); }
    // A tap on a card: the credit and discount cards switch their filters.
    void tap(int index);
    // The shop kind or the rights changed: the same figures, other cards.
    void rebuildCards();

signals:
    void changed();

private:
    void apply(const QString& key, std::optional<OrderStatsFigures> figures);

    OrderListFilterState& filters_;
    Sources sources_;
    QString shownKey_;
    QString requestedKey_;
    quint64 serial_ = 0;
    std::optional<OrderStatsFigures> figures_;
    std::vector<OrderStatCard> cards_;
    bool loading_ = false;
    bool failed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
