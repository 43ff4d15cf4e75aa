#pragma once

#include "cash/caisse.h"
#include "cash/cash_device.h"
#include "docdb/database.h"
#include "orders/commande.h"
#include "orders/customer.h"
#include "orders/customer_credit_info.h"
#include "orders/customer_stat_cards.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

// What the cash, order and customer screens use of a currency change's archive until that area
// is built: the shop shown in the archive's currency, and the sessions, credit orders and
// customers saved in one archive.
namespace CurrencyArchiveSupport {

// A copy of the shop, from its map without logo, whose "devise" is the given code.
Boutique boutiqueWithDevise(const Boutique& shop, const QString& currencyCode);

// One session per archived row: the row's "snapshot" read as a session, its "caisse_id" as the
// id ("" when missing). A row without a "snapshot" map, or whose session cannot be read, throws
// its records::RecordError: a damaged archive says so rather than losing sessions unseen.
std::vector<Caisse> caissesFromRows(const docdb::Array& rows, const platform::Clock& clock);

// How an archive's rows are read, given by the archive area; without one an archive holds none.
using RowsLoader = std::function<QCoro::Task<docdb::Array>(QString archiveId)>;

// The rows of one subcollection of an archive's document (CurrencyArchiveKeys), each document's
// map, read through the offline-safe query; a failed read fails it.
RowsLoader rowsOf(docdb::Database db, WriteGuardService& guard, QString subcollection);

// Each row with its id under idKey ("" when missing) and its "snapshot"; a row that is not a map
// or whose "snapshot" is not one throws records::RecordError ("snapshot").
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

// One order from an archived credit row: its "snapshot" read as an order whose "credit" is the
// row's unless that is null (payments on the archive move the row's), its "commande_id" as the
// id ("" when missing). Throws records::RecordError when the row has no "snapshot" map or its
// order cannot be read.
Commande commandeFromArchiveRow(const docdb::Map& row, const platform::Clock& clock);
// One order per row, in the rows' order; any damaged row fails the whole list.
std::vector<Commande> commandesFromRows(const docdb::Array& rows, const platform::Clock& clock);
QCoro::Task<std::vector<Commande>> loadCommandes(RowsLoader loader, QString archiveId, const platform::Clock& clock);

// The order screen's figures over archived orders, pro-formas included.
struct CommandeArchiveSummary {
    qint64 bonAchatCount = 0;  // discounts paid by voucher ("reduction_source" "bon_achat")
    qint64 count = 0;
    qint64 totalBenefice = 0;  // by each order's own shop copy; an order whose profit fails adds none
    qint64 totalCredit = 0;
    qint64 totalEncaisse = 0;  // paid less after-sales refunds, never below 0 per order
    qint64 totalFacture = 0;   // net totals
    qint64 totalReduction = 0;
    friend bool operator==(const CommandeArchiveSummary&, const CommandeArchiveSummary&) = default;
};
CommandeArchiveSummary summarizeCommandes(const std::vector<Commande>& orders);

// One customer per archived row, in the rows' order: the row's "snapshot" read as the embedded
// copy is, with the row's "bon_achat" as "carte_reduction" and its "solde_compte" as its own
// when they are not null (what the customer held when the currency changed), its "client_id" as
// the id ("" when missing). A damaged row fails the list, as for the orders.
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
    std::optional<Commande> order;  // as it now stands, on success
};
// A payment on an archived credit order, no cash moved. It pays what the archive's row holds,
// read (offline-safe) just before writing, never the screen's copy: a credit another till took
// is not taken twice, and an earlier payment is never overwritten. Refused: without
// effectuerDesPaiements ("access_denied"), below 1 ("invalid_amount"), above the stored credit
// ("amount_exceeds_remaining"), without order id or archived row ("error"). entry is the
// caller's payment line; a tip above 0 makes "pourboire" the sum of the payments' tips. The row
// is merge-set by a LedgerBatch through the till's guard (still pending offline counts as done).
// Never throws.
QCoro::Task<CreditPaymentOutcome> processArchiveCreditPayment(CashDevice device, QString archiveId, QString orderId,
                                                              docdb::Map entry, qint64 amount, qint64 tip);

}  // namespace CurrencyArchiveSupport
