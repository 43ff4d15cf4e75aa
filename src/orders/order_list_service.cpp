/*
 * Supplies the order list from one of two sources, fixed by the constructor used: a paged model
 * over the live query, or an archive read into memory. In live mode a restart replaces the query
 * and the test, while a local change replaces the test alone. In archive mode both signals simply
 * become archiveChanged(), and filteredArchiveCommandes() applies the filters when it is called.
 * archived_ is null in live mode and model_ in archive mode, which is how the methods tell them
 * apart.
 */
#include "orders/order_list_service.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "orders/order_list_filter_state.h"

struct OrderListService::Archive {
    ArchiveLoader loader;
    QString id;
    // Starts true because the constructor begins reading at once; retryArchive() does nothing
    // until that reading has ended.
    bool loading = true;
    QString error;
    std::vector<Commande> orders;
};

OrderListService::OrderListService(OrderListFilterState& filters, int pageSize, QObject* parent)
    : QObject(parent), filters_(filters) {
    model_ = new QueryListModel(query(filters_), {}, pageSize, this);
    model_->setLocalTest(localTest(filters_));
    // The new query first: the rows held go with the old one rather than being tested again.
    connect(&filters_, &OrderListFilterState::restartRequested, this, [this] {
        model_->setQuery(query(filters_));
        model_->setLocalTest(localTest(filters_));
    });
    connect(&filters_, &OrderListFilterState::localTestChanged, this,
            [this] { model_->setLocalTest(localTest(filters_)); });
}

OrderListService::OrderListService(OrderListFilterState& filters, ArchiveLoader archive, QString archiveId,
                                   QObject* parent)
    : QObject(parent), filters_(filters), archived_(std::make_unique<Archive>()) {
    archived_->loader = std::move(archive);
    archived_->id = std::move(archiveId);
    connect(&filters_, &OrderListFilterState::restartRequested, this, &OrderListService::archiveChanged);
    connect(&filters_, &OrderListFilterState::localTestChanged, this, &OrderListService::archiveChanged);
    // Comes last, since loadArchive() uses the loader and the id stored above.
    runInBackground(loadArchive(), logBackgroundFailure(QStringLiteral("order list archive")));
}

// A reading may still be suspended; it shares this flag and learns from it that the object is
// gone.
OrderListService::~OrderListService() { *alive_ = false; }

docdb::Query OrderListService::query(const OrderListFilterState& filters) {
    return Commande::get(filters.db(), filters.shop(), filters.period(), filters.proFormat(), filters.filters(),
                         filters.includeOpenRestaurantOrders());
}

std::function<bool(const docdb::DocumentSnapshot&)> OrderListService::localTest(const OrderListFilterState& filters) {
    // The filters are copied into the test, so it does not follow later changes. That is why both
    // slots in the constructor set a new one.
    return [f = filters.filters(), open = filters.includeOpenRestaurantOrders()](const docdb::DocumentSnapshot& doc) {
        return f.matchesClientFilters(doc, open);
    };
}

bool OrderListService::archiveLoading() const { return archived_ && archived_->loading; }

QString OrderListService::archiveError() const { return archived_ ? archived_->error : QString(); }

void OrderListService::retryArchive() {
    if (!archived_ || archived_->loading) return;
    // Set before the signal, so a listener sees the loading state and a second call returns early.
    archived_->loading = true;
    archived_->error.clear();
    emit archiveChanged();
    runInBackground(loadArchive(), logBackgroundFailure(QStringLiteral("order list archive")));
}

void OrderListService::replaceArchived(const Commande& order) {
    if (!archived_) return;
    // An order whose id is not held is not added, though the signal still goes out.
    for (Commande& c : archived_->orders)
        if (c.id == order.id) c = order;
    emit archiveChanged();
}

std::vector<Commande> OrderListService::filteredArchiveCommandes() const {
    std::vector<Commande> out;
    if (!archived_) return out;
    const OrderFilters f = filters_.filters();
    // The filters read stored field names, so each order is turned back into its map first.
    for (const Commande& c : archived_->orders)
        if (f.matchesAllFilters(c.toJson())) out.push_back(c);
    return out;
}

QCoro::Task<void> OrderListService::loadArchive() {
    // A local copy keeps the flag alive after this object is destroyed.
    const std::shared_ptr<bool> alive = alive_;
    std::vector<Commande> orders;
    QString error;
    try {
        // An empty loader gives an empty list without an error.
        if (archived_->loader) {
            auto reading = archived_->loader(archived_->id);
            orders = co_await reading;
        }
    } catch (const dorvik::Error& e) {
        error = AppTranslations::tr(e.translationKey());
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what()).trimmed();
        // A blank message would pass for success, because an empty error means the archive was
        // read.
        if (error.isEmpty()) error = AppTranslations::tr(dorvik::kUnknownErrorKey);
    }
    // Must come before any member is touched: the object may have been destroyed during the wait.
    if (!*alive) co_return;
    // An unreadable archive says so and offers to read it again, rather than looking empty.
    archived_->orders = std::move(orders);
    archived_->error = error;
    archived_->loading = false;
    emit archiveChanged();
}
