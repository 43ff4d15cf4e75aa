#pragma once

#include "cash/caisse_keys.h"
#include "cash/cash_device.h"
#include "docdb/database.h"
#include "ledger/ledger_batch.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Boutique;
class CaisseWatch;

namespace CaisseTags {
inline const QString openDaily = QStringLiteral("caisse.openDaily");
inline const QString closeSession = QStringLiteral("caisse.closeSession");
}  // namespace CaisseTags

// One signed cash movement of a session: positive into the drawer, negative out of it.
struct PosTransaction {
    QString transactionId;
    qint64 amount = 0;
    QString type;
    QDateTime timestamp;
    // Where the writer added it among the session's transactions; none for those stored before.
    std::optional<qint64> sequence;

    docdb::Map toMap() const;
    // Never fails: an amount that is no whole number (nor a text of one) reads 0, a missing or
    // unreadable time reads as clock's now.
    static PosTransaction fromMap(const docdb::Map& map, const platform::Clock& clock);
    // Same id, amount, type and time (to the millisecond, as read back).
    bool sameAs(const PosTransaction& other) const;
};

// One cashier's drawer in one shop for one day, in "caisses".
class Caisse {
public:
    QString id;
    QString openedAt;
    std::optional<QString> closedAt;
    qint64 initialAmount = 0;
    std::optional<qint64> closingAmount;
    qint64 dateOnly = 0;
    // The array's transactions; with the documents' merged in once documentsRead.
    std::vector<PosTransaction> transactions;
    // The running totals of the transactions' documents, as the session document keeps them.
    qint64 documentsTotal = 0;
    qint64 documentsCount = 0;
    bool documentsRead = false;
    docdb::Map utilisateur;

    bool isOpen() const { return !closedAt.has_value(); }

    // Throws records::RecordError for a stored value of the wrong kind ("boutique" is checked
    // and dropped).
    static Caisse fromJson(const QString& id, const docdb::Map& map, const platform::Clock& clock);

    // shop_user_yyyymmdd, and _suffix for a day reopened after its session was closed.
    static QString dailySessionDocId(const QString& shopId, qint64 day, const QString& userId,
                                     const QString& reopenSuffix = {});
    // Eight lower-case hexadecimal characters of a new random UUID.
    static QString newReopenSuffix();

    static qint64 computeExpectedBalance(qint64 initialAmount, const std::vector<PosTransaction>& transactions);
    // The listed transactions once read, else the array's plus the documents' running totals.
    qint64 transactionsTotal() const;
    qint64 transactionCount() const;
    qint64 expectedBalance() const { return initialAmount + transactionsTotal(); }

    // The stored time form: local ISO 8601 without zone, with milliseconds.
    static QString isoText(const QDateTime& time);
    static int todayDateInt(const platform::Clock& clock);

    static docdb::DocumentReference find(const QString& id, const CashDevice& device);

    // ---- The device's mirror of its open session (caisse_local_session.cpp) ----
    // Writes the seven keys; the opening amount and time only when given.
    static void updateLocalStorage(const CashDevice& device, const QString& id, qint64 day, const Boutique& shop,
                                   std::optional<qint64> initialAmount, std::optional<QString> openedAt);
    static void clearLocalSession(const CashDevice& device);
    // Today's open session of the signed-in user in the shop, from the mirror alone.
    static bool haveOpenCashRegister(const QString& shopId, const CashDevice& device);
    static bool hasOpenSession(const CashDevice& device);
    // A shop that does not manage cash always may sell.
    static bool assertOpenForSale(const Boutique& shop, const CashDevice& device);
    static std::optional<Caisse> caisseFromLocalStorage(const Boutique& shop,
                                                        const CashDevice& device);

    // ---- Opening, finding and closing (caisse_sessions.cpp) ----
    // Never fails: none on failure. Never replaces a stored session (see the .cpp).
    static QCoro::Task<std::optional<QString>> openDailyCashRegister(Boutique shop, qint64 amount,
                                                                     CashDevice device);
    static QCoro::Task<std::optional<Caisse>> loadOpenSession(Boutique shop, CashDevice device);
    static QCoro::Task<std::optional<QString>> getOpenCashRegisterId(Boutique shop,
                                                                     CashDevice device);
    static QCoro::Task<std::optional<Caisse>> tryLoadCachedOpenCaisse(QString id,
                                                                      CashDevice device);
    // False when the mirror names no session; the mirror is cleared whatever the commit does.
    static QCoro::Task<bool> closeSession(qint64 closingAmount, CashDevice device);

    // Today's open session of the user in the shop, live (caisse_watch.cpp). Cancelled when the
    // returned watch is destroyed.
    using WatchCallback = std::function<void(const std::optional<Caisse>&)>;
    using WatchErrorCallback = std::function<void(std::exception_ptr)>;
    static std::unique_ptr<CaisseWatch> watchOpenSession(const Boutique& shop, WatchCallback onNext,
                                                         WatchErrorCallback onError,
                                                         CashDevice device);

    // ---- Cash movements into a caller's batch (caisse_queue.cpp) ----
    // The face over the ledger's CashTransaction: the session resolved, its id from
    // CashTransactionIds. False, with the batch unchanged, when no session id is known (no
    // caisseId, no mirror).
    static bool queueTransactionInBatch(qint64 amount, LedgerBatch& ledger, const QString& transactionId,
                                        const QString& type, const std::optional<QString>& caisseId,
                                        const std::optional<QDateTime>& timestamp,
                                        const CashDevice& device);
    // transactionId when the session (caisseId, else the mirrored one) holds no transaction of
    // that id in either form, else it with a random suffix: a transaction is written once.
    static QCoro::Task<QString> unusedTransactionId(QString transactionId, std::optional<QString> caisseId,
                                                    CashDevice device);
    // False when the day has no session. The batch must outlive the task.
    static QCoro::Task<bool> queueTransactionForDateInBatch(qint64 amount, LedgerBatch& ledger, Boutique shop,
                                                            QDate day, QDateTime timestamp, QString transactionId,
                                                            QString type, std::optional<QString> preferredUserId,
                                                            CashDevice device);
    static QCoro::Task<std::optional<QString>> resolveCaisseIdForDate(QString shopId, QDate day,
                                                                      std::optional<QString> preferredUserId,
                                                                      CashDevice device);

    // ---- Both stored forms of the transactions read as one list (caisse_transactions.cpp) ----
    static docdb::CollectionReference transactionDocuments(const QString& sessionId, const CashDevice& device);
    // The array's transactions, then the documents' whose id the array lacks, in the order they
    // were added: by their sequence, by time for those stored without one (the given order kept
    // among equals).
    static std::vector<PosTransaction> mergeTransactions(std::vector<PosTransaction> inArray,
                                                         std::vector<PosTransaction> documents);
    // The session with its documents' transactions merged in (documentsRead).
    static QCoro::Task<Caisse> withTransactions(Caisse session, CashDevice device);
    static QCoro::Task<std::optional<Caisse>> read(QString id, CashDevice device);

    // ---- Corrections and totals (caisse_corrections.cpp) ----
    // Corrections need the session's own user or a user who manages the enterprise; else they
    // throw dorvik::Error "access_denied" (permission-denied) and write nothing.
    void update(const docdb::Map& fields, const CashDevice& device) const;
    // Removes exactly the stored transaction equal to the chosen one: the array's element, or
    // the transaction's document with the running totals taken down by it.
    QCoro::Task<void> removeTransaction(PosTransaction transaction, CashDevice device) const;
    void clearClosingAmount(const CashDevice& device) const;
    void clearInitialAmount(const CashDevice& device) const;

    static QCoro::Task<qint64> getTotalTransactions(Boutique shop, std::optional<QDateTime> date,
                                                    CashDevice device);
    static QCoro::Task<qint64> getTotalTransactionsByDates(Boutique shop, std::optional<QDateTime> end,
                                                           std::optional<QDateTime> start,
                                                           CashDevice device);
    // A session archived by a currency change counts 0. From the session document alone: the
    // array and the documents' running totals.
    static qint64 sumCaisseBalance(const docdb::Map& map, const QString& id, const platform::Clock& clock);
    // The history list: the range's days, else from the shop's first transaction day.
    static docdb::Query buildBaseQuery(const Boutique& shop, const std::optional<std::pair<QDateTime, QDateTime>>& range,
                                       const CashDevice& device);
};
