#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

class WriteGuardService;

// The unpaid order credit of each customer, in the order the customers first appear among the
// orders.
class OrderCreditByClient {
public:
    void add(const QString& clientId, qint64 credit);
    bool contains(const QString& clientId) const { return index_.contains(clientId); }
    qint64 value(const QString& clientId) const;
    const std::vector<std::pair<QString, qint64>>& entries() const { return entries_; }
    qint64 total() const;

private:
    std::vector<std::pair<QString, qint64>> entries_;
    QHash<QString, qsizetype> index_;
};

// A stored amount as the archive reads it: a number truncated, 0 when absent or null; any other
// kind fails with a type error naming the document and the field.
qint64 archivedAmount(const docdb::Map& map, const QString& field, const QString& path);
// The same read from a stored document's bytes, its map not built: what the selections and the
// totals read of 100,000 orders is a few fields of each.
qint64 archivedAmount(const docdb::DocumentSnapshot& doc, const QString& field);

// What a currency change of a shop takes from its live documents.
struct ArchiveSelection {
    std::vector<docdb::DocumentSnapshot> commandes;
    std::vector<docdb::DocumentSnapshot> clients;
    std::vector<docdb::DocumentSnapshot> depenses;
    std::vector<docdb::DocumentSnapshot> caisses;
    OrderCreditByClient orderCredit;
};

// Which live documents of a shop hold amounts in its old currency: those no archive has marked,
// or (for a resume) those marked by the archive being resumed. Every query through the
// offline-safe read, labelled for the index diagnostics.
class CurrencyArchiveSelection {
public:
    // Orders and cash sessions are read in pages of this many.
    static constexpr int kPageSize = 500;

    CurrencyArchiveSelection(docdb::Database db, WriteGuardService& guard);

    // Sales newest first, then pro-formas newest first, out of the trash.
    QCoro::Task<std::vector<docdb::DocumentSnapshot>> fetchAllCommandes(QString boutiqueId, std::optional<QString> forArchiveId);
    // The shop's customers holding a voucher, a balance or unpaid order credit, then those named
    // by the orders' credit that the shop's read did not return, one by one.
    QCoro::Task<std::vector<docdb::DocumentSnapshot>> fetchClientsForArchive(QString boutiqueId, OrderCreditByClient credit,
                                                                              std::optional<QString> forArchiveId);
    QCoro::Task<std::vector<docdb::DocumentSnapshot>> fetchDepenses(QString boutiqueId, std::optional<QString> forArchiveId);
    QCoro::Task<std::vector<docdb::DocumentSnapshot>> fetchCaisses(QString boutiqueId, std::optional<QString> forArchiveId);
    // The four in that order, with the orders' credit by customer.
    QCoro::Task<ArchiveSelection> selectAll(QString boutiqueId, std::optional<QString> forArchiveId);

    // Over the selected orders: each credit of at least 1 whose embedded customer has an id.
    static OrderCreditByClient orderCreditByClientId(const std::vector<docdb::DocumentSnapshot>& orders);

private:
    QCoro::Task<std::vector<docdb::DocumentSnapshot>> readPages(docdb::Query query, QString label);
    QCoro::Task<docdb::QuerySnapshot> readOnce(docdb::Query query, QString label);

    docdb::Database db_;
    WriteGuardService& guard_;
};
