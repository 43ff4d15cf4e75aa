#pragma once

#include "backend/access_rules.h"
#include "backend/enterprise_roles.h"
#include "docdb/types.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace docdb {
class LocalClient;
struct ChangedDocument;
}

// Which rights inside his enterprise a device's write asks of its user: the same right the
// screen asks before it makes that write, checked again on the server for every commit.
namespace backend::access {

// The caller of a commit as the commit begins: his user record and the enterprise's roles.
struct Rights {
    QString uid;
    QString entrepriseId;
    docdb::Map record;
    EnterpriseRoles roles;
    QDateTime at;  // the server's time the writes are judged at

    bool may(UserAction action) const { return roles.allows(record, action); }
    bool mayAny(const std::vector<UserAction>& actions) const;
    bool hasEveryRight() const { return EnterpriseRoles::hasEveryRight(record); }
};

// at: the server's time of the request; record: the user's record when the request has read it already.
QCoro::Task<std::shared_ptr<const Rights>> rightsOf(std::shared_ptr<docdb::LocalClient> db, QString uid, QString entrepriseId,
                                                    QDateTime at, std::optional<docdb::Map> record = std::nullopt);

// Who may make one kind of write (module/module.h).
using Who = Writers;

// One collection's rights as its module declares them, found by its path pattern as its access
// rule is ("boutiques/*/promotions_sociales"). A change to a listed field needs one of that
// field's actions instead of the update's; without them it still passes when the field's
// keptEqual holds of the document after the write (a copy kept equal to its source).
struct FieldRight {
    QStringList fields;
    std::vector<UserAction> actions;
    std::function<bool(const Rights& rights, const docdb::Map& after, const Reader& read)> keptEqual;
};
struct WriteRight {
    QString path;
    Who create, update, remove;
    std::vector<FieldRight> fields;
};
// Every module's rights, in their order.
const std::vector<WriteRight>& writeRights();
// The row of a collection's path pattern, or nullptr: a write to it is refused.
const WriteRight* writeRightOf(const QString& path);
// The path patterns the back end has a rule of its own for (below), which judges their writes
// when their module says so instead of the table.
const QStringList& ownRulePaths();

// Throws Error("permission-denied") when the caller lacks the right the write asks for. read
// reads the documents some rights compare with (a transaction's cash session, the enterprise).
void checkRights(const Rights& rights, const docdb::Write& write, const std::optional<docdb::Map>& before,
                 const std::optional<docdb::Map>& after, const Reader& read = {});

// The module table's judgement of a write to the collection of path pattern path, which the
// rules of their own that start from the table call.
void checkTableRights(const Rights& rights, const docdb::Write& write, const QString& path, const std::optional<docdb::Map>& before,
                      const std::optional<docdb::Map>& after, const Reader& read = {});

// The top-level fields whose value differs (present on one side only included).
QStringList changedFields(const docdb::Map* before, const docdb::Map* after);

// Rules of their own, beside the table: user records, roles, cash sessions, expenses, account
// movements and truck operations.
void checkUserRecord(const Rights& rights, const QString& uid, const std::optional<docdb::Map>& before,
                     const std::optional<docdb::Map>& after);
void checkRole(const Rights& rights, const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after);
void checkCashSession(const Rights& rights, const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after);
// An expense or cash entry, judged at the server's time now; the write tells a server timestamp.
void checkDepense(const Rights& rights, const docdb::Write& write, const std::optional<docdb::Map>& before,
                  const std::optional<docdb::Map>& after, const QDateTime& now);
// A customer-account movement: recorded with the right to edit customers, never changed.
void checkMouvementCompteClient(const Rights& rights, const std::optional<docdb::Map>& before,
                                const std::optional<docdb::Map>& after);
// A truck's income or expense: recorded with the right its "type" asks, never changed or removed.
void checkCamionOperation(const Rights& rights, const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after);
// A transaction of a cash session (caisses/{id}/transactions), with its session as stored.
void checkCashTransaction(const Rights& rights, const std::optional<docdb::Map>& session,
                          const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after);
// Whether a shop's copy of its enterprise (after the write) holds what the enterprise document
// as stored holds, as the tills copy it.
bool followsEntreprise(const Rights& rights, const docdb::Map& shopAfter, const Reader& read);
// The payment fields of an order already stored.
void checkOrderPayment(const Rights& rights, const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after);

// Rules between the documents of one batch, each of its writes allowed alone: a cash session's
// totals and its transactions, a customer's balances and what explains them, an order's
// payment and its cash. read gives a document as the batch leaves it.
void checkCashBatch(const Rights& rights, const std::vector<docdb::ChangedDocument>& changes, const Reader& read);
// A currency change's neutralisation is the exception: a shop's editor zeroes the balance and
// the voucher of a customer whose row the archive named by the new mark already holds.
void checkCustomerBalances(const Rights& rights, const std::vector<docdb::ChangedDocument>& changes,
                           const platform::Clock& clock, const Reader& read = {});
void checkOrderPaymentBatch(const std::vector<docdb::ChangedDocument>& changes);
// A supplier's kept balance and the deliveries and orders that move it.
void checkSupplierBalances(const std::vector<docdb::ChangedDocument>& changes, const Reader& read);
// What the money checks read: a whole amount at a dotted field (absent: 0), and the session
// ("caisses/<id>") a transaction document's path is under (else empty).
qint64 moneyAt(const std::optional<docdb::Map>& doc, const QString& field);
QString sessionOfTransaction(const QString& path);

}  // namespace backend::access
