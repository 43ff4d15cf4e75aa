#pragma once

#include "docdb/database.h"
#include "shop_admin/currency_archive_summary.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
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

// What the job still owes a selected document.
enum ArchiveDocWork : quint8 { kNeedsRow = 1, kNeedsMark = 2 };

// The live documents a currency change takes, by id, with the work each still needs. Ids only:
// the documents themselves are read again, page by page, by each phase that writes them.
struct ArchiveDocIds {
    QHash<QString, quint8> commandes;
    QHash<QString, quint8> clients;
    QHash<QString, quint8> depenses;
    QHash<QString, quint8> caisses;
};

// One reading of the selection: which documents, the orders' credit by customer and the totals
// of the live documents.
struct ArchiveSurvey {
    ArchiveDocIds docs;
    OrderCreditByClient orderCredit;
    CurrencyArchiveSummary summary;
};

// Which live documents of a shop hold amounts in its old currency: those no archive has marked,
// or (for a resume) those marked by the archive being resumed. Every query through the
// offline-safe read, in pages, labelled for the index diagnostics; each page is handed on as it
// is read and let go, so a shop of any size is selected in the memory of one page.
class CurrencyArchiveSelection {
public:
    // Every kind is read in pages of this many.
    static constexpr int kPageSize = 500;
    // One page of selected documents; the next page is read when its task ends.
    using Page = std::function<QCoro::Task<void>(const std::vector<docdb::DocumentSnapshot>& docs)>;

    CurrencyArchiveSelection(docdb::Database db, WriteGuardService& guard);

    // Sales newest first, then pro-formas newest first, out of the trash.
    QCoro::Task<void> forEachCommande(QString boutiqueId, std::optional<QString> forArchiveId, Page page);
    // The shop's customers holding a voucher, a balance or unpaid order credit, then those named
    // by the orders' credit that the shop's read did not return, one by one.
    QCoro::Task<void> forEachClient(QString boutiqueId, const OrderCreditByClient& credit, std::optional<QString> forArchiveId,
                                    Page page);
    QCoro::Task<void> forEachDepense(QString boutiqueId, std::optional<QString> forArchiveId, Page page);
    QCoro::Task<void> forEachCaisse(QString boutiqueId, std::optional<QString> forArchiveId, Page page);

    // The four in that order: every selected id needing its row and its mark, except the marks
    // the archive being resumed has already made.
    QCoro::Task<ArchiveSurvey> survey(QString boutiqueId, std::optional<QString> forArchiveId);

    // Every document of a query, page by page, in the query's order.
    QCoro::Task<void> readPages(docdb::Query query, QString label, Page page);

private:
    QCoro::Task<docdb::QuerySnapshot> readOnce(docdb::Query query, QString label);

    docdb::Database db_;
    WriteGuardService& guard_;
};
