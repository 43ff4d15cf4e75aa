#pragma once

#include "docdb/database.h"
#include "orders/commande.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

class OrderListFilterState;
class QueryListModel;

// The order screen's list behind its filter state: live, a paged model over the state's query
// whose rows are tested on the device; in archive mode, the archive's credit orders read once.
// The screen only binds to what this gives.
class OrderListService : public QObject {
    Q_OBJECT
public:
    // Cards and the grid ask 30 orders a page, the table 20.
    static constexpr int cardPageSize = 30;
    static constexpr int tablePageSize = 20;
    // An archive's credit orders (CurrencyArchiveSupport::loadCommandes over the archive area's reader).
    using ArchiveLoader = std::function<QCoro::Task<std::vector<Commande>>(QString archiveId)>;

    // Live: the model follows the state's query at once.
    explicit OrderListService(OrderListFilterState& filters, int pageSize = cardPageSize, QObject* parent = nullptr);
    // Archive mode: nothing is asked of the live orders.
    OrderListService(OrderListFilterState& filters, ArchiveLoader archive, QString archiveId, QObject* parent = nullptr);
    ~OrderListService() override;

    // The query for the current filters; the statistics and the orders' SMS read it too.
    static docdb::Query query(const OrderListFilterState& filters);
    // The device-side test of the current filters, as the model applies it.
    static std::function<bool(const docdb::DocumentSnapshot&)> localTest(const OrderListFilterState& filters);

    // Live mode's list; null in archive mode.
    QueryListModel* model() const { return model_; }

    bool archiveMode() const { return archived_ != nullptr; }
    bool archiveLoading() const;
    // Why the archive could not be read (its error's text); empty once read.
    QString archiveError() const;
    // Reads the archive again after a failure.
    void retryArchive();
    // An archived order changed on this screen (a payment into the archive) takes its place.
    void replaceArchived(const Commande& order);
    // The archive's orders in the order they were read, those passing the current filters;
    // the period does not restrict them.
    std::vector<Commande> filteredArchiveCommandes() const;

signals:
    // The archive was read, or the filters changed what of it is shown.
    void archiveChanged();

private:
    struct Archive;
    QCoro::Task<void> loadArchive();

    OrderListFilterState& filters_;
    QueryListModel* model_ = nullptr;
    std::unique_ptr<Archive> archived_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
