#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class WriteGuardService;

// The categories of a shop that have something to sell: a product in stock, or one whose stock
// is not tracked. The selling screen shows only these.
class VisibleCategories {
public:
    using Output = std::function<void(const std::vector<docdb::Map>& categories)>;
    using Failure = std::function<void(const docdb::Error& error)>;

    // Starts listening to the shop's categories and products at once; both listeners are held
    // until cancel() (or the owner's end). Once both have come, each new snapshot of the
    // categories, and each product change that makes a category appear or disappear, emits the
    // category maps with "id", sorted by lower-cased "nom"; a listener's error is handed to
    // onError.
    //
    // With quickLookFirst the products are not followed yet: the first list comes from a look at
    // each category's first page (a category whose first page has nothing to sell waits), and
    // goLive() starts following them all. A screen paints its first frame before the whole
    // catalogue is read.
    enum class Start { live, quickLookFirst };
    VisibleCategories(docdb::Database db, WriteGuardService& guard, const QString& boutiqueId, Output onNext, Failure onError = {}, Start start = Start::live);
    ~VisibleCategories();
    VisibleCategories(const VisibleCategories&) = delete;
    VisibleCategories& operator=(const VisibleCategories&) = delete;

    void cancel();
    void goLive();
    // The tracked products without stock, which the till hides: told once the products are
    // followed, then on each change of their number.
    using OutOfStock = std::function<void(int count)>;
    void onOutOfStock(OutOfStock watcher) { onOutOfStock_ = std::move(watcher); }
    // Tracked and not above 0: the product the till does not show.
    static bool hiddenForStock(const docdb::Map& data);
    bool isActive() const { return categoriesListener_.isActive() || produitsListener_.isActive(); }

    // A stock stored as text that reads as a number, to be written back as that number.
    struct Repair {
        QString produitId;
        docdb::Value stock;
    };
    // The stored stock becomes the number: a write of the system, without a right check.
    static void repairStock(WriteGuardService& guard, const docdb::Database& db, const Repair& repair);
    // The category a product makes visible; empty when it makes none visible. A "stock" text
    // that reads as a whole number or a real counts as that number and is listed in repairs;
    // one that does not counts as 0 for that product alone.
    static QString countedCategory(const QString& produitId, const docdb::Map& data, std::vector<Repair>* repairs);

private:
    void emitIfReady();
    // After the first snapshot only the changed products are looked at, so a sale in a large
    // catalogue does not walk every product again. True when a category came or went.
    bool applyProducts(const docdb::QuerySnapshot& snap, std::vector<Repair>* repairs);
    bool setContribution(const QString& produitId, const QString& category);
    QCoro::Task<void> quickLook(docdb::QuerySnapshot categories);
    QCoro::Task<void> seedProducts(docdb::Query query);

    void noteStock(const QString& produitId, const docdb::Map* data);
    void tellOutOfStock();

    Output onNext_;
    Failure onError_;
    OutOfStock onOutOfStock_;
    QSet<QString> outOfStock_;
    std::optional<int> toldOutOfStock_;
    std::optional<docdb::QuerySnapshot> categories_;
    bool produitsSeen_ = false;
    std::vector<docdb::QuerySnapshot> early_;  // product changes before the first read ended
    QHash<QString, QString> counted_;      // product id -> the category it makes visible
    QHash<QString, int> perCategory_;      // category id -> products making it visible
    docdb::Database db_;
    WriteGuardService& guard_;
    QString boutiqueId_;
    bool quickLookStarted_ = false;
    std::optional<QSet<QString>> quickVisible_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    docdb::ListenerRegistration categoriesListener_;
    docdb::ListenerRegistration produitsListener_;
};
