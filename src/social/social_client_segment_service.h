#pragma once

#include "docdb/database.h"
#include "orders/customer.h"
#include "social/social_client_segment.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>

#include <vector>

class Boutique;
class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
}

// What the shop's recent orders say of each customer id: the latest known order date and the
// number of known orders. A customer without an entry has none.
struct SocialClientOrderStats {
    QHash<QString, QDateTime> lastOrderAt;
    QHash<QString, int> orderCount;

    // Counts one stored order: skipped unless its "client" is a map with a non-empty "id"; a
    // "date_commande" that is not a date only counts.
    void add(const docdb::Map& order);
};

// Picks a segment of a shop's customers from their phones and the shop's order history.
class SocialClientSegmentService {
public:
    static constexpr int kOrdersRead = 500;
    static constexpr int kTopBuyers = 50;
    static constexpr int kCustomerPage = 20000;

    SocialClientSegmentService(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard,
                               const platform::Clock& clock);

    // The members of the segment, in the order of the shop's customer query (top buyers most
    // orders first). A failed read throws.
    QCoro::Task<std::vector<Customer>> getSegment(Boutique boutique, SocialClientSegment segment) const;
    // Every customer of the shop whose phone is not blank, read once in pages.
    QCoro::Task<std::vector<Customer>> customersWithPhone(Boutique boutique) const;
    // From the shop's 500 most recent orders, trashed ones and pro-formas left out.
    QCoro::Task<SocialClientOrderStats> loadClientOrderStats(QString boutiqueId) const;

    // The segment among customers already read: whole days are elapsed 24-hour spans to now.
    static std::vector<Customer> select(const std::vector<Customer>& withPhone, const SocialClientOrderStats& stats,
                                        SocialClientSegment segment, const QDateTime& now);
    // The elapsed time from then to now in whole days, truncated toward zero.
    static qint64 wholeDays(const QDateTime& then, const QDateTime& now);

private:
    const SessionUserSource* session_;
    docdb::Database db_;
    WriteGuardService* guard_;
    const platform::Clock* clock_;
};
