#pragma once

#include "docdb/database.h"
#include "session/boutique.h"
#include "storefront/publish_entry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

class SessionUserSource;
class WriteGuardService;
namespace platform {
class KeyValueStore;
}

struct PublishProductsSources {
    docdb::Database db;
    WriteGuardService& guard;
    platform::KeyValueStore& store;
    const SessionUserSource& session;
};

// The publishing page without widgets: the shop's products as entries, the filters over them,
// the bulk tools that only change entries, and the saves that write the changed ones through the
// catalogue. Rows are indexes into entries().
class PublishProductsState : public QObject {
    Q_OBJECT
public:
    enum class Filter { all, published, unpublished };
    enum class Layout { grid, list };

    PublishProductsState(PublishProductsSources sources, Boutique shop, QObject* parent = nullptr);
    ~PublishProductsState() override;

    const Boutique& shop() const { return shop_; }
    bool loading() const { return loading_; }
    bool saving() const { return saving_; }
    const std::optional<QString>& error() const { return error_; }
    std::vector<PublishEntry>& entries() { return entries_; }
    const std::vector<PublishEntry>& entries() const { return entries_; }
    bool siteActive() const { return shop_.siteWeb.actif; }
    bool mayCreate() const;

    // Replaces the entries (their unsaved edits are lost); loading() stays as it was until the end.
    QCoro::Task<void> load();

    // ---- Filters (read the edited values) ----
    const QString& search() const { return search_; }
    void setSearch(const QString& text);
    Filter filter() const { return filter_; }
    void setFilter(Filter f);
    const std::optional<QString>& category() const { return category_; }
    // The same id again clears it.
    void toggleCategory(const QString& id);
    void clearCategory();
    bool showAdvanced() const { return showAdvanced_; }
    void setShowAdvanced(bool on);
    Layout layout() const { return layout_; }
    void setLayout(Layout layout);
    // The grid only with the advanced tools open.
    bool gridShown() const { return layout_ == Layout::grid && showAdvanced_; }
    static Layout readLayoutPreference(const platform::KeyValueStore& store);

    std::vector<int> visibleRows() const;
    // (id, name) by name in lower case, the last entry's name winning for an id.
    std::vector<std::pair<QString, QString>> categories() const;
    int publishedCount() const;
    int dirtyCount() const;
    int withPhotoCount() const;

    // ---- Bulk tools (nothing written) ----
    void setPublishedOn(const std::vector<int>& rows, bool on);
    void publishAllVisible() { setPublishedOn(visibleRows(), true); }
    void unpublishAllVisible() { setPublishedOn(visibleRows(), false); }
    void publishWithPhoto();
    const QString& bulkDelivery() const { return bulkDelivery_; }
    void setBulkDelivery(const QString& text);
    static const QStringList& deliveryPresetKeys();
    // A preset only fills the field.
    void applyDeliveryPreset(const QString& key);
    bool presetSelected(const QString& key) const;
    void applyDeliveryToEntries(const std::vector<int>& rows, bool clear);
    void applyDeliveryToVisible() { applyDeliveryToEntries(visibleRows(), false); }
    void applyDeliveryToCategory();
    void applyDeliveryToPublished();
    void clearDeliveryOnVisible() { applyDeliveryToEntries(visibleRows(), true); }

    // ---- Edits of one entry by its tile ----
    void entryChanged(int row);
    // A sheet's own write, mirrored into the entry's data.
    void applyLocalPatch(int row, const docdb::Map& localPatch);

    // ---- Saves ----
    // True when every given entry landed; closeRequested() after that with close set.
    QCoro::Task<bool> saveEntries(std::vector<int> rows, bool close);
    QCoro::Task<bool> saveSingleEntry(int row);
    QCoro::Task<bool> save();


signals:
    void changed();
    void entriesReset();
    void entryUpdated(int row);
    void toast(bool success, const QString& message, const QString& title);
    void closeRequested();

private:
    bool passes(const PublishEntry& e) const;
    QCoro::Task<bool> writeEntries(std::vector<int> rows);

    PublishProductsSources sources_;
    Boutique shop_;
    std::vector<PublishEntry> entries_;
    bool loading_ = true;
    bool saving_ = false;
    std::optional<QString> error_;
    QString search_;
    QString bulkDelivery_;
    Filter filter_ = Filter::all;
    Layout layout_ = Layout::list;
    bool showAdvanced_ = false;
    std::optional<QString> category_;
    quint64 generation_ = 0;
};
