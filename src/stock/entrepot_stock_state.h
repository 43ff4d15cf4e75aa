#pragma once

#include "foundation/query_list_model.h"
#include "session/boutique.h"
#include "stock/entrepot.h"
#include "stock/entrepot_figures.h"
#include "stock/entrepot_view_mode.h"
#include "stock/stock_sources.h"

#include <QObject>

#include <memory>

// One warehouse's stock for one shop without its widgets: the live rows in pages of 10, the
// search as the list's local test, the three figures and the view mode.
class EntrepotStockState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    enum Role { QuantityRole = QueryListModel::FirstAreaRole };  // qint64

    EntrepotStockState(StockSources sources, Boutique shop, Entrepot entrepot, QObject* parent = nullptr);
    ~EntrepotStockState() override;

    const Boutique& shop() const { return shop_; }
    const Entrepot& entrepot() const { return entrepot_; }
    QString title() const;
    bool canAddStock() const { return EntrepotRights::canManage(sources_.session); }

    EntrepotViewMode& viewMode() { return mode_; }
    void toggleView();

    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    // The display name (the product's name, else its id) contains the search, compared in
    // lower case with its accents as typed.
    static bool matches(const docdb::Map& row, const QString& search);
    static QString displayName(const docdb::Map& row);

    QueryListModel* documents() const { return documents_.get(); }
    QAbstractItemModel* rows() const { return documents_.get(); }
    // Nothing to show: once the query is exhausted, "no_results_found_for" with a search,
    // otherwise "no_data"; none while rows show or pages are still coming.
    std::optional<QString> emptyText() const;
    bool loading() const { return documents_->status() == QueryListModel::Status::loading; }

    EntrepotFigures& figures() { return *figures_; }
    // After a stock-in that reported success: a new list and the figures again.
    QCoro::Task<void> refreshAfterStockIn();
    void restart();

signals:
    void listChanged();
    void emptyStateChanged();

private:
    void applySearch();

    StockSources sources_;
    Boutique shop_;
    Entrepot entrepot_;
    EntrepotViewMode mode_;
    QString searchText_;
    std::unique_ptr<QueryListModel> documents_;
    EntrepotFigures* figures_;
};
