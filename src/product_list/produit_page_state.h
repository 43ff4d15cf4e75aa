#pragma once

#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "docdb/database.h"
#include "foundation/query_list_model.h"
#include "printing/article_print_sheets_state.h"
#include "product_list/produit_list_rules.h"
#include "product_list/produit_stock_report.h"
#include "catalogue/produit_walk.h"
#include "session/boutique.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Navigator;
class ProduitAlertsState;
class ProduitImageLoader;
class ProduitStatsState;
class SessionUserSource;
class TransfertIndicatorState;
class WriteGuardService;
namespace platform {
class HttpClient;
class Clock;
class KeyValueStore;
}  // namespace platform

// What the product list page is given by the wiring.
struct ProduitPageSources {
    platform::KeyValueStore& store;
    platform::Clock& clock;
    const SessionUserSource& session;
    docdb::Database db;
    ProduitImageLoader& images;  // the products' pictures
    WriteGuardService& guard;    // its reads and writes go offline-safe through it
    platform::HttpClient& http;  // the shop's logo on the stock report
};

// The product list page without its widgets: the filters, the view mode, one live paged query
// behind the views, the per-product operations with their rights, the figures of what the
// filters select, the shop's alerts, its pending transfers, the barcode labels and the stock
// report. The query starts over when the search, the category, the stock filter or the view
// mode changes, never otherwise.
class ProduitPageState : public QObject {
    Q_OBJECT
public:
    enum class View { table, grid, list };

    ProduitPageState(Boutique shop, Navigator& nav, ProduitPageSources sources, QObject* parent = nullptr);
    ~ProduitPageState() override;

    const Boutique& shop() const { return viewer_.shop; }
    const ProduitListRules::Viewer& viewer() const { return viewer_; }
    platform::Clock& clock() const { return clock_; }
    ProduitImageLoader& images() const { return images_; }

    // Filters. A search text holding a digit and an equivalence key is first looked up as a
    // code: when a product of the shop holds it (in any of its forms: EAN-13, UPC-A, ISBN-10),
    // the list shows the products holding it, else those whose name terms hold the text. The
    // query changes once the look-up has answered (searchPending until then).
    const QString& search() const { return search_; }
    void setSearch(const QString& text);
    bool searchPending() const { return probing_; }
    // The search found its products by their barcode.
    bool searchByBarcode() const { return barcode_.has_value(); }
    // A search, a category or a stock filter narrows the list: an empty list is then no
    // result, not an empty shop.
    bool narrowed() const { return !search_.isEmpty() || categorie_ || stockFilter_; }
    const std::optional<Categorie>& categorie() const { return categorie_; }
    // The first loaded category with that id; none clears it.
    void setCategorie(const std::optional<QString>& id);
    const std::optional<QString>& stockFilter() const { return stockFilter_; }
    void setStockFilter(const std::optional<QString>& key);
    // Clears the category and the stock filter, not the search.
    void resetForm();
    QStringList stockFilterOptions() const { return ProduitListRules::stockFilterOptions(shop()); }

    // The shop's categories, read once; a failed read leaves them empty.
    const QList<Categorie>& categories() const { return categories_; }
    void loadCategories();

    // View mode: the stored choice on wide screens; the plain list for good once laid out at a
    // phone size.
    bool isTableView() const { return table_; }
    bool isListViewMobileOnly() const { return listOnly_; }
    View view() const;
    void layoutFor(bool mobile);
    void toggleView();

    // The current list; replaced (listReplaced) when the view mode changes the page size.
    QueryListModel* list() const { return list_.get(); }
    // The product of a shown row; none when its document cannot be read.
    std::optional<Produit> produitAt(int row) const;

    // Operations; edit and delete ask the session user's right again and do nothing without it.
    bool mayEdit() const;
    bool mayDelete() const;
    void openDetail(const Produit& p);
    bool openEditor(const Produit& p);
    bool openCreate();
    // Starts the delete without waiting; the row leaves when the document is gone.
    bool deleteProduit(const Produit& p);

    // The figures of the filters' products; reloaded as the filters change, and as the
    // products their query selects change (a stock movement, an import, a sale elsewhere):
    // at once while the page is shown, when it is shown again otherwise.
    ProduitStatsState& stats() const { return *stats_; }
    // The shop's alerts, counted while the page is shown (setShown).
    ProduitAlertsState& alerts() const { return *alerts_; }
    void setShown(bool shown);
    // An alert's filter, the search and the category kept.
    void showAlert(const QString& filterKey);
    TransfertIndicatorState& transfers() const { return *transfers_; }
    void openTransfers();

    // The barcode labels of one product (see ProduitLabels::print); a generated code is a write
    // from this page, after which the alerts are counted again. Fails with what the write or
    // the print fails with.
    QCoro::Task<void> printLabels(Produit p, BarcodeLabelRequest request);
    // The stock report of what the filters select.
    QCoro::Task<ProduitStockReport::Built> stockReport();

signals:
    void listReplaced();
    void queryChanged();
    void viewChanged();
    void categoriesChanged();
    void filtersChanged();

private:
    docdb::Query query() const;
    QueryListModel::LocalTest localTest() const;
    void requery();
    void rebuildList();
    void setCategories(QList<Categorie> categories);

    Navigator& nav_;
    platform::KeyValueStore& store_;
    platform::Clock& clock_;
    ProduitImageLoader& images_;
    const SessionUserSource& session_;
    ProduitListRules::Viewer viewer_;
    QCoro::Task<void> lookUpBarcode(quint64 generation, QString text);
    QString search_;
    std::optional<Produit::BarcodeHeld> barcode_;
    quint64 searchGeneration_ = 0;
    bool probing_ = false;
    std::optional<Categorie> categorie_;
    std::optional<QString> stockFilter_;
    QList<Categorie> categories_;
    bool table_ = true;
    bool listOnly_ = false;
    void loadStatsAfterFirstPage();
    ProduitWalk::GiveWay listGiveWay();
    // How long after the list's last answer the walks behind it still wait.
    static constexpr qint64 kListQuietMs = 100;
    qint64 lastAnswerMs_ = 0;
    // Follows the figures' query from the first page on; moved to each new query.
    void followFigures();
    void figuresQueryChanged();
    docdb::ListenerRegistration figuresListener_;
    bool figuresStale_ = false;
    bool editorOpened_ = false;
    bool firstPageIn_ = false;
    bool shown_ = false;
    std::unique_ptr<QueryListModel> list_;
    docdb::Database db_;
    WriteGuardService& guard_;
    platform::HttpClient& http_;
    ProduitStatsState* stats_;
    ProduitAlertsState* alerts_;
    TransfertIndicatorState* transfers_;
};
