#pragma once

#include "catalogue/catalogue_sources.h"
#include "catalogue/categorie.h"
#include "foundation/query_list_model.h"
#include "session/boutique.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class FilePicker;
class ProduitImageLoader;
class SessionUserSource;
class WriteGuardService;
namespace platform {
class BrowserLauncher;
class Clock;
class DeploymentSettings;
class FileStorage;
class HttpClient;
class KeyValueStore;
class Timer;
}  // namespace platform

// What the category page is given by the wiring.
struct CategoriePageSources {
    docdb::Database db;
    platform::KeyValueStore& store;
    platform::Clock& clock;
    const SessionUserSource& session;
    platform::HttpClient& http;
    platform::BrowserLauncher& browser;
    QString imageSearchPage;  // the deployment's image search page; empty: none
    QString downloadFolder;   // where fetched pictures are written before their upload
    WriteGuardService& guard;  // the bulk product writes' batches report to it
    platform::FileStorage* files;  // the pictures' storage; none in a world without one
    CallableFunctions& callable;
    const platform::DeploymentSettings& settings;  // the background-removal service's address and key
    ProduitImageLoader& images;  // the categories' and products' pictures
    FilePicker& picker;          // where a category's picture is chosen

    CatalogueSources catalogue() const { return CatalogueSources{db, store, clock, session, files, callable, guard, http}; }
};

// The category page without its widgets: the view mode ("viewTypeCategorie"; a phone keeps the
// cards without storing it), the search, one live paged list, the product count of each
// category shown, the selection the side panel follows and the delete with its rights.
class CategoriePageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;
    static constexpr int kCountRefreshMs = 60000;

    enum class SidePanel { nothing, placeholder, products };

    CategoriePageState(Boutique shop, CategoriePageSources sources, QObject* parent = nullptr);
    ~CategoriePageState() override;

    const Boutique& shop() const { return shop_; }
    const CategoriePageSources& sources() const { return sources_; }

    // View mode.
    bool isTableView() const { return table_; }
    bool isCompact() const { return compact_; }
    bool showTable() const { return table_ && !compact_; }
    // Compact: the cards in memory, the stored mode left alone.
    void layoutFor(bool compact);
    void toggleView();

    // The list restarts from its first page at every change of the text.
    const QString& search() const { return search_; }
    void setSearch(const QString& text);
    QueryListModel* list() const { return list_.get(); }
    std::optional<Categorie> categorieAt(int row) const;

    // Products of a category, 0 until counted; "n article" below 2, else "n articles".
    qint64 produitCount(const QString& categoryId) const { return counts_.value(categoryId, 0); }
    static QString countText(qint64 n);
    // Counts every category shown, from the index rows of the products.
    void refreshCounts();
    // While shown the counts are read again every minute; showing again (back on top) counts.
    void setShown(bool shown);

    const std::optional<Categorie>& selected() const { return selected_; }
    void select(const Categorie& c);
    SidePanel sidePanel() const;

    bool mayAdd() const;
    bool mayDelete() const;
    // The products one by one, then the category; a product that stops it, or a refusal, is told
    // by an error toast. False without the right (nothing started).
    bool deleteCategorie(const Categorie& c);
    // After a write from the page (sheet, picture): the counts are read again.
    void wrote();

signals:
    void viewChanged();
    void listReplaced();
    void countsChanged();
    void selectionChanged();
    void sidePanelChanged();
    void toast(bool success, const QString& message, const QString& title);
    void deleteFinished();

private:
    docdb::Query query() const;
    void listenSide();
    void scheduleRefresh();
    QCoro::Task<void> countAll(QStringList ids);

    Boutique shop_;
    CategoriePageSources sources_;
    bool table_ = true;
    bool compact_ = false;
    bool shown_ = false;
    QString search_;
    std::unique_ptr<QueryListModel> list_;
    std::optional<Categorie> selected_;
    QHash<QString, qint64> counts_;
    std::optional<bool> sideHasDocuments_;
    docdb::ListenerRegistration side_;
    std::unique_ptr<platform::Timer> refresh_;
};
