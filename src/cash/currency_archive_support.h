#pragma once

#include "cash/caisse.h"
#include "docdb/database.h"
#include "orders/commande.h"
#include "orders/customer.h"
#include "orders/customer_credit_info.h"
#include "orders/customer_stat_cards.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <type_traits>
#include <vector>

// What the cash, order and customer screens use of a currency change's archive until that area
// is built: the shop shown in the archive's currency, and the sessions, credit orders and
// customers saved in one archive.
namespace CurrencyArchiveSupport {

// A copy of the shop, from its map without logo, whose "devise" is the given code.
Boutique boutiqueWithDevise(const Boutique& shop, const QString& currencyCode);

// One session per archived row: the row's "snapshot" read as a session, its "caisse_id" as the
// id ("" when missing). A row that cannot be read is left out.
std::vector<Caisse> caissesFromRows(const docdb::Array& rows, const platform::Clock& clock);

// How an archive's rows are read, given by the archive area; without one an archive holds none.
using RowsLoader = std::function<QCoro::Task<docdb::Array>(QString archiveId)>;

// The rows of one subcollection of an archive's document (CurrencyArchiveKeys), each document's
// map, read through the offline-safe query; a failed read fails it.
RowsLoader rowsOf(docdb::Database db, WriteGuardService& guard, QString subcollection);

// Each row that is a map with a map "snapshot", with its id under idKey ("" when missing).
void forEachSnapshot(const docdb::Array& rows, const QString& idKey,
                     const std::function<void(const docdb::Map& row, const QString& id, const docdb::Map& snapshot)>& each);

// An archive's rows read through loader and made records by fromRows; a failed read fails it.
template <class FromRows>
QCoro::Task<std::invoke_result_t<FromRows, const docdb::Array&>> loadRows(RowsLoader loader, QString archiveId,
                                                                         FromRows fromRows) {
    if (!loader) co_return {};
    auto reading = loader(archiveId);
    const docdb::Array rows = co_await reading;
    co_return fromRows(rows);
}
QCoro::Task<std::vector<Caisse>> loadCaisses(RowsLoader loader, QString archiveId, const platform::Clock& clock);

// One order per archived credit row, in the rows' order: the row's "snapshot" read as an order
// whose "credit" is the row's when it has one (payments on the archive move only the row's),
// its "commande_id" as the id ("" when missing). A row that cannot be read is left out.
std::vector<Commande> commandesFromRows(const docdb::Array& rows, const platform::Clock& clock);
QCoro::Task<std::vector<Commande>> loadCommandes(RowsLoader loader, QString archiveId, const platform::Clock& clock);

// One customer per archived row, in the rows' order: the row's "snapshot" read as the embedded
// copy is, with the row's "bon_achat" as "carte_reduction" and its "solde_compte" as its own
// when the row has them (what the customer held when the currency changed), its "client_id" as
// the id ("" when missing). A row that cannot be read is left out.
std::vector<Customer> customersFromRows(const docdb::Array& rows);
QCoro::Task<std::vector<Customer>> loadClients(RowsLoader loader, QString archiveId);

// The customer list's figures over archived customers and orders, in the archive's currency:
// the customers counted, the credit of the orders that are not pro-formas and owe at least 1,
// and the customers' balances (when accounts are on) and vouchers.
std::vector<StatCardItem> clientStats(const std::vector<Customer>& customers, const std::vector<Commande>& orders,
                                      bool comptesOn, const QString& devise);

// The archived orders of one customer ("client" map's "id"), pro-formas left out, newest
// "date_commande" first; orders of one date keep the archive's order.
std::vector<Commande> commandesForClient(const QString& clientId, const std::vector<Commande>& archived);
// The sum and count of those whose credit is above 0.
CustomerCreditInfo creditInfoForClient(const QString& clientId, const std::vector<Commande>& archived);

// What one credit payment came to, an archived order's as a live one's.
struct CreditPaymentOutcome {
    bool success = false;
    QString error;  // translated, on failure
    qint64 nouveauCredit = 0;
    qint64 nouveauMontantPaye = 0;
};
// A payment on an archived credit order: its row of the archive's "ventes_credit" rewritten by a
// merge-set in a LedgerBatch committed through the till's guard without waiting (a refusal is
// shown by the guard), no cash moved, the order updated in place. entry is the payment line the
// caller built; an amount above the credit, or an order without id, is refused.
CreditPaymentOutcome processArchiveCreditPayment(const CashDevice& device, const QString& archiveId, Commande& order,
                                                 const docdb::Map& entry, qint64 amount, qint64 tip);

}  // namespace CurrencyArchiveSupport
