#pragma once

#include "foundation/query_list_model.h"
#include "session/boutique.h"
#include "stock/entrepot.h"
#include "stock/entrepot_figures.h"
#include "stock/stock_sources.h"
#include "stock/entrepot_view_mode.h"

#include <QObject>
#include <QSortFilterProxyModel>

#include <memory>
#include <optional>

// The rows of the warehouse list that take space: active warehouses the shop may use. The
// others still count towards the query's pages.
class EntrepotRowsFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    EntrepotRowsFilter(QString boutiqueId, QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString boutiqueId_;
};

// The warehouses screen without its widgets: the shop's live list in pages of 10, its search
// on the stored terms, the view mode, and the deactivation.
class EntrepotPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    // A row's own values beside the card's title (the name) and subtitle (the address).
    enum Role {
        AddressRole = QueryListModel::FirstAreaRole,  // the address, "" without one
        ShopCountRole,                                // "2 boutiques"
        SharedRole,                                   // bool: more than one linked shop
    };

    EntrepotPageState(StockSources sources, Boutique shop, QObject* parent = nullptr);
    ~EntrepotPageState() override;

    const Boutique& shop() const { return shop_; }
    const StockSources& sources() const { return sources_; }
    bool canManage() const { return EntrepotRights::canManage(sources_.session); }
    bool canTransfer() const { return EntrepotRights::canTransfer(sources_.session); }
    bool canViewStock() const { return EntrepotRights::canViewStock(sources_.session); }

    EntrepotViewMode& viewMode() { return mode_; }
    void toggleView();

    const QString& searchText() const { return searchText_; }
    const std::optional<QString>& searchTerm() const { return term_; }
    void setSearchText(const QString& text);
    void clearSearch() { setSearchText(QString()); }
    // The whole text, trimmed, lower-cased and with its accents folded; none when blank.
    static std::optional<QString> termFor(const QString& text);

    // With a term: the enterprise's warehouses whose name or a word of it starts with it;
    // without: those listing the shop.
    docdb::Query query() const;
    // Every document of the query, as loaded; the rows shown are rows().
    QueryListModel* documents() const { return documents_.get(); }
    QAbstractItemModel* rows() const { return rows_.get(); }
    std::optional<Entrepot> entrepotAt(int row) const;
    // The empty state shows once the query has returned no document at all (or failed).
    bool showsEmptyState() const { return failed_ || (documents_->isLoaded() && documents_->rowCount() == 0); }
    // A new list: the query starts again from its first page.
    void restart();

    // Refused with "warehouse_not_empty" while it holds stock; the list restarts on success.
    QCoro::Task<EntrepotOutcome> deactivate(Entrepot entrepot);

    static QVariant cell(const Entrepot& e, int role);
    static QString shopCountText(const Entrepot& e);

signals:
    // The list was replaced (search, toggle, save, deactivation, stock-in).
    void listChanged();
    void emptyStateChanged();

private:
    StockSources sources_;
    Boutique shop_;
    EntrepotViewMode mode_;
    QString searchText_;
    std::optional<QString> term_;
    bool failed_ = false;
    std::unique_ptr<QueryListModel> documents_;
    std::unique_ptr<EntrepotRowsFilter> rows_;
};
