#pragma once

#include "catalogue/produit.h"
#include "catalogue/produit_search_list.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class WriteGuardService;
namespace platform {
class KeyValueStore;
}

// The shop's products as the cashier searches and scans them: the offline copy at once, then
// the fresh list. Callers arriving during a load share it.
class SellingSearch : public QObject {
    Q_OBJECT
public:
    // changed: told each time the list changes (the screen redraws).
    // The shop's products are read from db (from its cache while guard is not online), kept in
    // store for offline use, stamped on clock.
    SellingSearch(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& store, platform::Clock& clock,
                  QString boutiqueId, std::function<void()> changed, QObject* parent = nullptr);

    QCoro::Task<void> ensureLoaded();
    // The product of a barcode: the loaded list's, else the shop's stored one.
    QCoro::Task<std::optional<Produit>> findByBarcode(QString code);
    std::vector<int> search(const QString& text, int limit = -1) const { return list_.search(text, limit); }
    const ProduitSearchList& list() const { return list_; }
    bool loaded() const { return loaded_; }

signals:
    void loadSettled();

private:
    QCoro::Task<void> load();

    docdb::Database db_;
    WriteGuardService& guard_;
    platform::KeyValueStore& store_;
    platform::Clock& clock_;
    QString boutiqueId_;
    std::function<void()> changed_;
    ProduitSearchList list_;
    bool loaded_ = false;
    bool loading_ = false;
};
