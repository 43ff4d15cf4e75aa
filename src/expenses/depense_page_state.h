#pragma once

#include "cash/cash_device.h"
#include "cash/currency_archive_support.h"
#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "expenses/depense.h"
#include "expenses/depense_figures.h"
#include "expenses/depense_report_context.h"
#include "expenses/type_mouvement_cash.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DepenseArchiveModel;
class DepenseEntryState;
class DepenseService;
class TypeMouvementCashService;
namespace platform {
class FileStorage;
}
class QAbstractItemModel;
class QueryListModel;

// The expenses screen's arguments: the shop, whether it carries the drawer (opened from the
// bottom bar), and in archive mode the archive and its old currency.
struct DepensePageArgs {
    Boutique boutique;
    bool showDrawer = false;
    QString archiveId;
    std::optional<QString> archiveDevise;
};

// What the screen is handed: its till, the reader of an archive's rows and where receipts are
// kept (none: receipts are not kept).
struct DepensePageSources {
    CashDevice device;
    CurrencyArchiveSupport::RowsLoader archiveRows;
    platform::FileStorage* files = nullptr;
};

// The expenses screen without widgets: the period, the six filters and the pickers' texts, the
// live list (10 a page, restarted by its key) or an archive's movements, the view choice kept
// on the user, the figures and the shop's users, types, categories and products that feed the
// pickers and the breakdown.
class DepensePageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    // Products read per turn of the event loop for the product picker.
    static constexpr int kCataloguePage = 500;
    using Period = std::pair<QDateTime, QDateTime>;

    enum class Layout { phone, compact, wide };
    // Phone: the device counts as one; compact: a phone or a window narrower than 1,024.
    static Layout layoutFor(int windowWidth, bool phone);
    // Below 1,100 the four live figures take two rows.
    static bool figuresInTwoRows(int windowWidth, int cards) { return windowWidth < 1100 && cards == 4; }

    enum class Picker { user, type, category, product };
    struct Suggestion {
        QString id;
        QString text;      // the box's line, and what the field shows once chosen (users)
        QString subtitle;  // a category's description, a product's description and price
        QString chosen;    // the field's text once chosen
    };

    struct StatCard {
        enum class Kind { cash, expenses, net, types } kind;
        QString titleKey;
        QString value;
        QColor color;
        bool tappable = false;
    };

    DepensePageState(DepensePageSources sources, DepensePageArgs args, QObject* parent = nullptr);
    ~DepensePageState() override;

    const Boutique& shop() const { return shop_; }
    // The device's clock: the screen's animations and dates run on it.
    platform::Clock& clock() const { return device_.clock; }
    bool showDrawer() const { return showDrawer_; }
    bool archiveMode() const { return !archiveId_.isEmpty(); }
    QString titleKey(bool compact) const;
    // The first load: live, the four lists and the till's balance; archive, its movements.
    bool isLoading() const { return loading_; }
    bool archiveLoading() const { return archiveLoading_; }
    // The archive could not be read; retryArchive() reads it again.
    const std::optional<QString>& archiveError() const { return archiveError_; }
    void retryArchive();

    // ---- Period ----
    const Period& dateRange() const { return dateRange_; }
    std::pair<QDate, QDate> days() const { return {dateRange_.first.date(), dateRange_.second.date()}; }
    QString periodText() const;
    // The day of the period's start moved by days calendar days, 00:00:00 to 23:59:59.
    void updateDateRange(int days);
    // A picked range, both ends at the start of their days.
    void setPeriod(const QDate& start, const QDate& end);
    // The period was moved or picked since the screen opened (the wide period field is empty until then).
    bool periodMoved() const { return periodMoved_; }
    // The picker of the date strip: 1 January 2023 to 24 hours from now.
    std::pair<QDate, QDate> pickerBounds() const;

    // ---- View choice ----
    bool isTableView() const { return tableView_; }
    bool showTable(Layout layout) const { return tableView_ && layout == Layout::wide; }
    // Flips the choice, restarts the list and keeps it in the session's copy and the user's document.
    void toggleView();

    // ---- Filters ----
    const DepenseFilters& filters() const { return filters_; }
    int activeFilterCount() const;
    bool hasActiveFilters() const { return activeFilterCount() > 0; }
    bool filtersExpanded() const { return filtersExpanded_; }
    void toggleFilters();
    void setSearch(const QString& text);
    // The suggestions for a typed text: each whose name holds it, case aside; none for no text.
    std::vector<Suggestion> suggestions(Picker picker, const QString& typed) const;
    void select(Picker picker, const Suggestion& s);
    void clearPicker(Picker picker);
    QString pickerText(Picker picker) const;
    // None (all), "sortie" or "entree"; the chips and the drop-down.
    void setTransactionType(const QString& type);
    // Every filter and picker text emptied; the period stays.
    void clearAll();

    // ---- List ----
    const QString& listKey() const { return listKey_; }
    // Live: the paged query; archive: the archived movements not cancelled, whatever the period.
    QAbstractItemModel* list() const;
    QueryListModel* liveList() const { return live_; }
    std::optional<Depense> depenseAt(int row) const;
    const std::optional<Depense>& selected() const { return selected_; }
    void select(const Depense& d);
    // Never in archive mode.
    bool mayEdit(const Depense& d) const;
    bool mayCancel(const Depense& d) const;
    bool canManageTypes() const;

    // ---- Recording, editing, cancelling ----
    // This device's open session of today: every form needs it, whatever the source.
    bool mayRecord() const;
    // One opening of the wizard (money out) or the cash entry form (money in); an entry edited
    // opens the form of its kind.
    std::shared_ptr<DepenseEntryState> newEntry(bool entree) const;
    std::shared_ptr<DepenseEntryState> editEntry(const Depense& d) const;
    // After a write: the figures and the list again, and the till's balance.
    void recorded();
    struct CancelOutcome {
        bool cancelled = false;
        QString titleKey;
        QString message;  // translated
    };
    // A till entry needs this device's open session for its reversal; the writer reads the
    // entry again and refuses one cancelled already.
    static QCoro::Task<CancelOutcome> cancel(QPointer<DepensePageState> self, Depense d);

    // ---- Figures ----
    DepenseFigures& figures() { return *figures_; }
    const DepenseFigures& figures() const { return *figures_; }
    // Reloads the figures of the period and filters and restarts the list.
    void refreshStatistics();
    std::vector<StatCard> statCards(bool phone) const;
    // The breakdown: the loaded types, and one type's total for the shown filters.
    const std::vector<TypeMouvementCash>& types() const { return types_; }
    QCoro::Task<qint64> typeTotal(TypeMouvementCash type) const;
    bool breakdownFiltered() const;

    // ---- Reports (depense_page_reports.cpp) ----
    enum class Report { etatCaisse, rentabilite };
    struct PrintOption {
        Report report;
        bool share;
        QString icon;
        QString title;
        QString subtitle;
    };
    // The print sheet's rows, in their fixed French texts. An archive offers the cash-state report
    // only: the profitability report reads live orders, which the old currency would misstate.
    std::vector<PrintOption> printOptions() const;
    // The period, filters, lists and balance as they are now.
    DepenseReportContext reportContext() const;
    // Reads afresh, builds the report and hands it to the print dialog, or to the share sheet;
    // false when anything failed.
    static QCoro::Task<bool> printReport(QPointer<DepensePageState> self, Report report, bool share);
    static QString reportFailureTitle() { return QStringLiteral("Erreur d'impression"); }
    static QString reportFailureMessage(Report report);

    const std::vector<Utilisateur>& utilisateurs() const { return users_; }
    const std::vector<Categorie>& categories() const { return categories_; }
    const std::vector<Produit>& produits() const { return produits_; }

signals:
    void changed();
    void loadingChanged();
    void listRestarted();
    void selectionChanged();

private:
    void renewListKey();
    QVariant format(const docdb::DocumentSnapshot& doc, int role) const;
    docdb::Query listQuery() const;
    void refreshArchiveStats();
    void storeViewChoice();
    QString& textOf(Picker picker);
    static QCoro::Task<void> initializeData(QPointer<DepensePageState> self);
    static QCoro::Task<void> readTypes(QPointer<DepensePageState> self);
    static QCoro::Task<void> loadCategories(QPointer<DepensePageState> self);
    static QCoro::Task<void> loadProduits(QPointer<DepensePageState> self);
    static QCoro::Task<void> loadPickers(QPointer<DepensePageState> self);
    static QCoro::Task<void> reloadTypes(QPointer<DepensePageState> self);
    static QCoro::Task<void> initArchive(QPointer<DepensePageState> self);

    CashDevice device_;
    CurrencyArchiveSupport::RowsLoader archiveRows_;
    Boutique shop_;
    bool showDrawer_;
    QString archiveId_;
    Period dateRange_;
    bool periodMoved_ = false;
    QString listKey_;
    bool tableView_ = true;
    DepenseFilters filters_;
    QString userText_, typeText_, categoryText_, productText_;
    bool filtersExpanded_ = false;
    std::vector<Utilisateur> users_;
    std::vector<TypeMouvementCash> types_;
    std::vector<Categorie> categories_;
    std::vector<Produit> produits_;
    bool categoriesLoaded_ = false;
    bool categoriesLoading_ = false;
    bool produitsLoaded_ = false;
    bool produitsLoading_ = false;
    std::unique_ptr<DepenseService> service_;
    std::unique_ptr<TypeMouvementCashService> typeService_;
    bool loading_ = true;
    bool archiveLoading_ = false;
    std::optional<QString> archiveError_;
    std::vector<Depense> archived_;
    std::optional<Depense> selected_;
    mutable std::optional<Depense> shown_;  // the row whose roles were last asked
    mutable bool shownActions_ = false;
    DepenseFigures* figures_;
    QueryListModel* live_ = nullptr;
    DepenseArchiveModel* archive_ = nullptr;
};
