#pragma once

#include "catalogue/produit.h"
#include "foundation/query_list_model.h"
#include "session/boutique.h"
#include "session/utilisateur.h"
#include "stock/mouvement.h"
#include "stock/mouvement_journal.h"
#include "stock/stock_sources.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>

#include <memory>
#include <optional>
#include <vector>

// The stock movement journal screen without its widgets: the filters and their choices, the
// live list (15 a page, the search applied to the loaded rows), the selected movement, the view
// mode and the figures of the strip.
class MouvementJournalState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;

    // The list's rows (QueryListModel roles): Qt::DisplayRole the display date, and these.
    enum Role {
        ShopRole = QueryListModel::FirstAreaRole,  // the shop's name, "" when none
        EntryRole,                                 // bool: an entry
        TypeLabelRole,                             // "stock_entry" or "stock_exit", translated
        NoteRole,
        ArticlesRole,  // QStringList: at most five "• name: ±n (stock before)"
        MoreRole,      // "and_x_more_products" text, or none
        SelectedRole,  // bool
    };

    MouvementJournalState(StockSources sources, Utilisateur user, QObject* parent = nullptr);
    ~MouvementJournalState() override;

    const StockSources& sources() const { return sources_; }
    const Utilisateur& user() const { return user_; }
    // The add button, the new-movement sheet and the form's save.
    bool canAddMovement() const;

    const MouvementJournal::Filters& filters() const { return filters_; }
    int activeFiltersCount() const { return MouvementJournal::activeFiltersCount(filters_); }
    int changeCounter() const { return changes_; }
    void setShop(std::optional<QString> shopId);
    void setType(std::optional<QString> type);
    // Ignored while no shop is chosen.
    void setArticle(std::optional<QString> produitId);
    void setRange(std::optional<std::pair<QDateTime, QDateTime>> range);
    void setPreset(int days);
    bool isPresetSelected(int days) const;
    void setSearch(const QString& text);
    void clearAll();
    bool panelOpen() const { return panelOpen_; }
    void togglePanel();

    const std::vector<Boutique>& shops() const { return shops_; }
    const std::vector<Produit>& produits() const { return produits_; }
    // The local shops at once, then the enterprise's; only a manager's own shop is kept.
    void loadShops();
    void applyShops(std::vector<Boutique> shops);
    std::optional<QString> shopName(const QString& id) const;
    std::optional<QString> produitName(const QString& id) const;

    // The rows that pass the search, over the live paged list.
    QAbstractItemModel* list() const { return proxy_.get(); }
    QueryListModel* source() const { return source_.get(); }
    bool loaded() const { return source_ && source_->isLoaded(); }
    // A short text in place of the list when its query failed.
    const std::optional<QString>& listError() const { return listError_; }
    std::optional<Mouvement> movementAt(int row) const;

    const std::optional<Mouvement>& selected() const { return selected_; }
    void select(const Mouvement& m);

    MouvementJournal::ViewMode& viewMode() { return viewMode_; }
    // The table only on a wide layout (a compact one turns it off for the screen's life).
    bool showTable(bool compact) { return viewMode_.showTable(compact); }
    void toggleView();

    // The strip: none while loading or after a failure.
    const std::optional<MouvementJournal::Stats>& stats() const { return stats_; }
    bool statsLoading() const { return statsLoading_; }
    // Reads the figures again for the same filters.
    void refreshStats() { loadStats(); }

    // Every matching movement, newest first, with the search applied (the report's read).
    QCoro::Task<std::vector<Mouvement>> readAll() const;

signals:
    void filtersChanged();
    void listChanged();
    void choicesChanged();
    void selectionChanged();
    void statsChanged();
    void panelChanged();
    void viewChanged();

private:
    void onFilterChanged();
    void restartList();
    // Empties the figures; they are read once the list's first page is in.
    void loadStats();
    void readStatsNow(int generation);
    void loadProduits(std::optional<QString> shopId);
    QVariant format(const docdb::DocumentSnapshot& doc, int role) const;
    static QCoro::Task<void> readShops(QPointer<MouvementJournalState> self, Utilisateur user, docdb::Database db,
                                       WriteGuardService& guard);
    static QCoro::Task<void> readProduits(QPointer<MouvementJournalState> self, QString shopId, int generation);
    static QCoro::Task<void> readStats(QPointer<MouvementJournalState> self, docdb::Database db, Utilisateur user,
                                       MouvementJournal::Filters f, int generation);

    StockSources sources_;
    Utilisateur user_;
    MouvementJournal::Filters filters_;
    int changes_ = 0;
    bool panelOpen_ = false;
    std::vector<Boutique> shops_;
    bool shopsApplied_ = false;
    std::vector<Produit> produits_;
    int produitsGeneration_ = 0;
    std::unique_ptr<QueryListModel> source_;
    std::unique_ptr<QSortFilterProxyModel> proxy_;
    std::optional<QString> listError_;
    std::optional<Mouvement> selected_;
    MouvementJournal::ViewMode viewMode_;
    std::optional<MouvementJournal::Stats> stats_;
    bool statsLoading_ = false;
    int statsGeneration_ = 0;
    bool statsWaiting_ = false;  // for the list's first page
};
