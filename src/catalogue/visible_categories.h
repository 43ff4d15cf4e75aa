#pragma once

#include "docdb/database.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The categories of a shop that have something to sell: a product in stock, or one whose stock
// is not tracked. The selling screen shows only these.
class VisibleCategories {
public:
    using Output = std::function<void(const std::vector<docdb::Map>& categories)>;
    using Failure = std::function<void(const docdb::Error& error)>;

    // Starts listening to the shop's categories and products at once; both listeners are held
    // until cancel() (or the owner's end). Each new snapshot of either, once both have come,
    // emits the category maps with "id", sorted by lower-cased "nom"; a listener's error is
    // handed to onError.
    VisibleCategories(const QString& boutiqueId, Output onNext, Failure onError = {});
    ~VisibleCategories();
    VisibleCategories(const VisibleCategories&) = delete;
    VisibleCategories& operator=(const VisibleCategories&) = delete;

    void cancel();
    bool isActive() const { return categoriesListener_.isActive() || produitsListener_.isActive(); }

    // A stock stored as text that reads as a number, to be written back as that number.
    struct Repair {
        QString produitId;
        docdb::Value stock;
    };
    // The stored stock becomes the number: a write of the system, without a right check.
    static void repairStock(const Repair& repair);
    // The category a product makes visible; empty when it makes none visible. A "stock" text
    // that reads as a whole number or a real counts as that number and is listed in repairs;
    // one that does not counts as 0 for that product alone.
    static QString countedCategory(const QString& produitId, const docdb::Map& data, std::vector<Repair>* repairs);

private:
    void emitIfReady();
    // After the first snapshot only the changed products are looked at, so a sale in a large
    // catalogue does not walk every product again.
    void applyProducts(const docdb::QuerySnapshot& snap, std::vector<Repair>* repairs);
    void setContribution(const QString& produitId, const QString& category);

    Output onNext_;
    Failure onError_;
    std::optional<docdb::QuerySnapshot> categories_;
    bool produitsSeen_ = false;
    QHash<QString, QString> counted_;      // product id -> the category it makes visible
    QHash<QString, int> perCategory_;      // category id -> products making it visible
    docdb::ListenerRegistration categoriesListener_;
    docdb::ListenerRegistration produitsListener_;
};
