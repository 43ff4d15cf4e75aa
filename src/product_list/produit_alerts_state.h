#pragma once

#include "docdb/database.h"
#include "catalogue/produit_walk.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

namespace platform {
class Clock;
class Timer;
}  // namespace platform

// The shop's stock and expiry alerts behind the product list's badge: four counts of the whole
// shop, whatever the list's filters. They are counted, not followed: when the page opens, when
// it is back on top, after a write from it and every minute while it is shown, so a sale
// re-runs no query of theirs.
class ProduitAlertsState : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 60000;

    struct Counts {
        qint64 outOfStock = 0;
        qint64 belowThreshold = 0;
        qint64 expiringSoon = 0;
        qint64 expired = 0;
        qint64 total() const { return outOfStock + belowThreshold + expiringSoon + expired; }
        friend bool operator==(const Counts&, const Counts&) = default;
    };

    // Every read waits for way (the page's list answering).
    ProduitAlertsState(docdb::Database db, WriteGuardService& guard, Boutique shop, platform::Clock& clock, ProduitWalk::GiveWay way = {},
                       QObject* parent = nullptr);
    ~ProduitAlertsState() override;

    // 0 until counted; a count that cannot be had stays 0.
    const Counts& counts() const { return counts_; }
    bool tracksExpiry() const { return shop_.suivrePeremption; }

    void refresh();
    // Shown: counts now and every minute after; hidden: stops.
    void setShown(bool shown);

    // The counts' queries: out of stock and the two expiry filters with the product's own expiry
    // tracking, each answered by a count aggregate from index rows; every product with a
    // threshold, walked and held to it.
    docdb::Query outOfStock(const QString& boutiqueId) const;
    docdb::Query expiringSoon(const QString& boutiqueId) const;
    docdb::Query expired(const QString& boutiqueId) const;
    docdb::Query withThreshold(const QString& boutiqueId) const;

signals:
    void changed();

private:
    QCoro::Task<void> countAll(quint64 generation);
    void schedule();

    Boutique shop_;
    docdb::Database db_;
    WriteGuardService& guard_;
    platform::Clock& clock_;
    ProduitWalk::GiveWay way_;
    Counts counts_;
    bool shown_ = false;
    quint64 generation_ = 0;
    std::unique_ptr<platform::Timer> timer_;
};
