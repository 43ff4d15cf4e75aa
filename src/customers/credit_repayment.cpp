/*
 * Takes payments against customers' unpaid orders, for one order, for an amount spread over
 * several, or for all of them. The payer functions read the orders and open the presenter's modal,
 * whose callback runs the matching confirm function and passes its outcome to report(). The
 * confirm functions check the right to pay and the amount, cut it into parts of one order each,
 * then choose between two ways to write. With an archive, payArchive() pays order by order and can
 * stop part way; otherwise payLive() hands all the parts to the sale writer as a single draft. The
 * outcome returns to the payer function through a shared pointer, read once the modal has ended.
 */
#include "customers/credit_repayment.h"

#include "cash/caisse.h"
#include "cash/currency_archive_support.h"
#include "customers/customer_credit.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "sale/order_payment_draft.h"
#include "sale/payment_helpers.h"

#include <QLoggingCategory>
#include <QUuid>

#include <algorithm>

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace {
Q_LOGGING_CATEGORY(lcCreditRepayment, "dorvik.customers.creditRepayment")

CreditRepayment::Outcome refusal(const QString& text, const QString& title = T("error")) {
    // Sets the text and title alone; payArchive() adds the count of orders already paid when it
    // stops on a refusal.
    CreditRepayment::Outcome o;
    o.text = text;
    o.title = title;
    return o;
}

CreditRepayment::Outcome done(const QString& text, const QString& title, int count) {
    CreditRepayment::Outcome o;
    o.success = true;
    o.text = text;
    o.title = title;
    o.count = count;
    return o;
}

QString paymentError(const QString& why) { return T("payment_error") + QStringLiteral(": ") + why; }

// The id is inserted beside the fields, as creditOrders() does for a document it reads, so a
// stored map names its order whichever way it was obtained.
Map storedOf(const Commande& c) {
    Map m = c.toJson();
    m.insert(K::id, c.id);
    return m;
}

// A date that is not a timestamp gives an invalid QDateTime, which Qt orders before valid ones:
// such orders are paid first in a spread.
QDateTime orderDate(const Map& stored) {
    const Value v = stored.value(K::dateCommande);
    return v.isTimestamp() ? v.toDateTime() : QDateTime();
}

qint64 totalOf(const std::vector<CreditRepayment::CreditOrder>& orders) {
    qint64 total = 0;
    for (const auto& o : orders) total += o.credit;
    return total;
}

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
}  // namespace

CreditRepayment::CreditRepayment(CashDevice device, std::shared_ptr<const SaleWrite> writer, Boutique shop,
                                 std::optional<Archive> archive)
    : device_(std::move(device)), writer_(std::move(writer)), shop_(std::move(shop)), archive_(std::move(archive)) {}

// Both the user callback and the user it returns may be absent; either way the payment is refused.
bool CreditRepayment::mayPay() const {
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    return user && user->can(UserAction::effectuerDesPaiements, device_.permissions());
}

// An archive is served from the orders held in memory, without a query. Both branches keep only
// credits above 0, which totalOf() and parts() build on.
QCoro::Task<std::vector<CreditRepayment::CreditOrder>> CreditRepayment::creditOrders(Customer client) const {
    std::vector<CreditOrder> out;
    if (archive_) {
        for (const Commande& c : CurrencyArchiveSupport::commandesForClient(client.id, archive_->commandes))
            if (c.credit > 0) out.push_back(CreditOrder{storedOf(c), c.credit, c});
        co_return out;
    }
    QCoro::Task<docdb::QuerySnapshot> reading = getQueryOfflineSafe(device_.guard, CustomerCredit::unpaidOrders(device_.db, shop_.id, client.id));
    const docdb::QuerySnapshot snap = co_await reading;
    for (const docdb::DocumentSnapshot& d : snap.docs()) {
        if (!CustomerCredit::counts(d.data())) continue;
        // Stays 0 when the reading below throws, so the order is dropped by the test after it and
        // the others are still listed.
        qint64 credit = 0;
        try {
            credit = CustomerCredit::roundedCredit(d.data());
        } catch (const std::exception& e) {
            // Read as the credit summary reads it: an unreadable credit counts nothing.
            qCWarning(lcCreditRepayment) << "credit unreadable" << d.id() << e.what();
        }
        if (credit <= 0) continue;
        Map stored = d.data();
        stored.insert(K::id, d.id());
        // Only the id and the credit are filled in here. The other fields are in stored, which is
        // what payLive() sends, so do not read them from commande on a live order.
        Commande c;
        c.id = d.id();
        c.credit = credit;
        out.push_back(CreditOrder{std::move(stored), credit, std::move(c)});
    }
    co_return out;
}

void CreditRepayment::sortOldestFirst(std::vector<CreditOrder>& orders) {
    // The sort is stable: orders of the same date keep the order they were read in, so sorting the
    // list again changes nothing.
    std::stable_sort(orders.begin(), orders.end(),
                     [](const CreditOrder& a, const CreditOrder& b) { return orderDate(a.stored) < orderDate(b.stored); });
}

// Fills the orders in the sequence given, each up to its credit. With credits of 300 and 500 and
// an amount of 600, the parts are 300 and 300, and the second order keeps 200. An amount above the
// total would lose its excess here without notice, so callers compare it with totalOf() first. The
// entries share the one time passed in.
std::vector<CreditRepayment::Part> CreditRepayment::parts(const std::vector<CreditOrder>& orders, qint64 amount,
                                                          const QString& method, const std::optional<QString>& noCheque,
                                                          const QDateTime& at) const {
    std::vector<Part> out;
    qint64 remaining = amount;
    for (const CreditOrder& o : orders) {
        if (remaining < 1) break;
        if (o.credit <= 0) continue;
        const qint64 part = std::min(remaining, o.credit);
        out.push_back(Part{o, part, PaymentHelpers::buildPaiementEntry(method, part, at, noCheque)});
        remaining -= part;
    }
    return out;
}

// Pays one part after another and stops at the first refusal; the parts before it stay paid. The
// caller learns how far it got from count, not from success.
QCoro::Task<CreditRepayment::Outcome> CreditRepayment::payArchive(std::vector<Part> parts) const {
    int count = 0;
    std::optional<Commande> last;
    for (Part& p : parts) {
        // Each part is checked against the archive's stored credit, read just before its write.
        QCoro::Task<CurrencyArchiveSupport::CreditPaymentOutcome> paying = CurrencyArchiveSupport::processArchiveCreditPayment(
            device_, archive_->id, p.order.commande.id, p.entry, p.amount, 0);
        const CurrencyArchiveSupport::CreditPaymentOutcome r = co_await paying;
        if (!r.success) {
            const QString why = r.error.isEmpty() ? T("payment_error") : r.error;
            // With three parts and the second refused, count is 1 and the reason is followed by
            // the number of orders paid in brackets. A refusal on the first part shows the reason
            // alone.
            Outcome o = refusal(count == 0 ? why : QStringLiteral("%1 (%2)").arg(why, CountText::tr(QStringLiteral("orders_paid"), count)));
            o.count = count;
            if (parts.size() == 1) o.order = p.order.commande;
            co_return o;
        }
        // Called after each paid part, not at the end, so the archive's holder also receives the
        // orders paid before a later refusal.
        if (archive_->paid) archive_->paid(*r.order);
        last = r.order;
        ++count;
    }
    // The text is left empty for the confirm functions, each of which has its own wording.
    Outcome o = done({}, T("payment_success_title"), count);
    // An order is returned only for a single part, since no one order could stand for several.
    if (parts.size() == 1) o.order = last;
    co_return o;
}

QCoro::Task<CreditRepayment::Outcome> CreditRepayment::payLive(std::vector<Part> parts, qint64 amount, QString transactionId,
                                                               QString label, QString tag) const {
    // Also guards parts.front() below, which needs at least one part.
    if (parts.empty()) co_return refusal(T("no_credit_to_pay_for_client"), T("no_credit"));
    if (!Caisse::haveOpenCashRegister(shop_.id, device_)) co_return refusal(T("must_open_cash_register"));
    OrderPaymentDraft d;
    d.shop = shop_;
    // All the orders go into one draft with one cash amount, so the parts must add up to amount.
    // The confirm functions ensure it by checking the amount before cutting it.
    for (const Part& p : parts) d.orders.push_back(OrderPaymentDraft::Order{p.order.stored, p.entry, p.amount, 0, {}});
    d.cash.amount = amount;
    d.cash.transactionId = transactionId;
    d.cash.description = label;
    // The cash side takes its time from the first entry, so it carries the same time as the
    // payments rather than a second reading of the clock.
    d.cash.at = parts.front().entry.value(PaiementKeys::datePaiement).toDateTime();
    d.batchTag = tag;
    // A refusal within the offline-safe wait is told; a commit still pending then counts as done.
    d.awaited = true;
    try {
        QCoro::Task<std::vector<Map>> paying = writer_->payOrders(std::move(d));
        const std::vector<Map> written = co_await paying;
        Outcome o = done({}, T("payment_successful"), int(written.size()));
        // The order is rebuilt from the map the writer returned, not from the one sent, so the
        // caller gets it as written. An id that cannot be read as text becomes an empty one.
        if (written.size() == 1) o.order = Commande::fromJson(records::textForm(written.front().value(K::id)).value_or(QString()),
                                                              written.front(), writer_->clock());
        co_return o;
    } catch (const SaleWrite::Refused& r) {
        // A refusal by the writer brings its own detail and is shown as it is; other failures get
        // the payment error prefix.
        co_return refusal(r.detail());
    } catch (const std::exception& e) {
        co_return refusal(paymentError(WriteGuardService::errorText(e)));
    }
}

QCoro::Task<CreditRepayment::Outcome> CreditRepayment::confirmOne(Commande order, qint64 amount, QString method,
                                                                  std::optional<QString> noCheque) const {
    if (!mayPay()) co_return refusal(T("action_not_permitted"));
    // Compared with the credit of the order passed in. An amount of 0 on a credit of 500 passes
    // this test and is stopped by the next one.
    if (order.credit < amount) co_return refusal(T("amount_exceeds_remaining"), T("amount_exceeds_remaining_title"));
    if (amount < 1) co_return refusal(T("amount_must_be_greater_than_zero"), T("invalid_amount"));
    // Built once: the entry's id also goes into the transaction id below, which ties the cash side
    // to this payment.
    const Map entry = PaymentHelpers::buildPaiementEntry(method, amount, device_.now(), noCheque);
    std::vector<Part> one{Part{CreditOrder{storedOf(order), order.credit, order}, amount, entry}};
    if (archive_) {
        QCoro::Task<Outcome> paying = payArchive(std::move(one));
        Outcome o = co_await paying;
        if (o.success) o.text = T("payment_successful");
        co_return o;
    }
    const QString transactionId = SaleWrite::creditTransactionId(order.id, entry.value(PaiementKeys::id).toString());
    const QString label = order.restaurant ? T("order_payment") : T("credit_payment");
    QCoro::Task<Outcome> paying = payLive(std::move(one), amount, transactionId, label, CreditRepaymentTags::one);
    Outcome o = co_await paying;
    if (o.success) o.text = T("payment_completed_successfully");
    co_return o;
}

QCoro::Task<CreditRepayment::Outcome> CreditRepayment::confirmSpread(Customer client, std::vector<CreditOrder> orders,
                                                                     qint64 amount, QString method,
                                                                     std::optional<QString> noCheque) const {
    if (!mayPay()) co_return refusal(T("action_not_permitted"));
    // The order decides who is paid when the amount runs short, so it is settled here whatever the
    // caller did; the list is this call's own copy.
    sortOldestFirst(orders);
    // With the test below it, this keeps amount between 1 and the total, so the parts add up to it
    // exactly and cannot be empty.
    if (amount > totalOf(orders)) co_return refusal(T("amount_exceeds_total_credits"), T("amount_exceeds_total"));
    if (amount < 1) co_return refusal(T("amount_must_be_greater_than_zero"), T("invalid_amount"));
    std::vector<Part> spread = parts(orders, amount, method, noCheque, device_.now());
    if (archive_) {
        QCoro::Task<Outcome> paying = payArchive(std::move(spread));
        Outcome o = co_await paying;
        if (o.success) o.text = T("payment_successful");
        co_return o;
    }
    const QString label = T("partial_credit_payment") + QStringLiteral(" - ") + client.nom;
    // One transaction covers several orders, so no single payment id can name it; a new UUID tells
    // apart two payments by the same customer.
    const QString transactionId = QStringLiteral("credit_partial_%1_%2").arg(client.id, newUuid());
    QCoro::Task<Outcome> paying = payLive(std::move(spread), amount, transactionId, label, CreditRepaymentTags::spread);
    Outcome o = co_await paying;
    // The number is that of the orders written, which can be lower than that of the orders listed
    // when the amount ran out early.
    if (o.success)
        o.text = QStringLiteral("%1 (%2)").arg(CountText::tr(QStringLiteral("orders_paid"), o.count), Money::moneyFormat(Value(amount), shop_.devise));
    co_return o;
}

QCoro::Task<CreditRepayment::Outcome> CreditRepayment::confirmAll(Customer client, std::vector<CreditOrder> orders, qint64 amount,
                                                                  QString method, std::optional<QString> noCheque) const {
    if (!mayPay()) co_return refusal(T("action_not_permitted"));
    const qint64 total = totalOf(orders);
    // The modal asks for exactly the total; anything else would leave a credit behind or pay too much.
    if (amount != total)
        co_return refusal(QStringLiteral("Le montant doit correspondre exactement au montant requis"), QStringLiteral("Montant incorrect"));
    // No sorting is needed for the amounts: as amount equals the total, each order gets its whole
    // credit. Credits of 200 and 300 with 500 paid give parts of 200 and 300.
    std::vector<Part> all = parts(orders, total, method, noCheque, device_.now());
    // Reached when the total and the amount are both 0: they pass the equality test but yield no
    // part.
    if (all.empty()) co_return refusal(T("no_credit_to_pay_for_client"), T("no_credit"));
    Outcome o;
    if (archive_) {
        QCoro::Task<Outcome> paying = payArchive(std::move(all));
        o = co_await paying;
        if (o.success) o.title = T("payment_success_title");
    } else {
        const QString transactionId = QStringLiteral("credit_full_%1_%2").arg(client.id, newUuid());
        const QString label = T("full_credit_payment") + QStringLiteral(" - ") + client.nom;
        QCoro::Task<Outcome> paying = payLive(std::move(all), amount, transactionId, label, CreditRepaymentTags::all);
        o = co_await paying;
    }
    if (o.success) o.text = T("all_credits_paid_successfully");
    co_return o;
}

// Waits for the confirmation, stores its outcome for the payer function, then tells the presenter.
// The presenter is a plain pointer used after the wait, so it must still exist then.
QCoro::Task<void> CreditRepayment::report(QCoro::Task<Outcome> confirming, Presenter* presenter, bool renew,
                                          std::shared_ptr<Outcome> out) {
    Outcome o = co_await confirming;
    *out = o;
    // An archive's loop stopped part way has paid the orders before the refusal: they show.
    if (o.success || o.count > 0) presenter->paid(renew);
    if (o.success)
        presenter->success(o.text, o.title);
    else
        presenter->error(o.text, o.title);
}

QCoro::Task<std::optional<Commande>> CreditRepayment::payerCredit(Commande order, Presenter& presenter) const {
    auto out = std::make_shared<Outcome>();
    Presenter* p = &presenter;
    // The callback holds a copy of this repayment, and the confirmation runs on that copy. The
    // modal must therefore keep the callback alive until the task it returned has ended. The
    // shared outcome is owned by both sides.
    OnPay onPay = [self = *this, order, p, out](qint64 amount, QString method, std::optional<QString> noCheque, qint64) {
        return report(self.confirmOne(order, amount, std::move(method), std::move(noCheque)), p, false, out);
    };
    Presenter::Modal modal{T("credit_payment"), T("order") + QStringLiteral(" #") + order.numeroCommande, order.credit};
    QCoro::Task<void> showing = presenter.showPaymentModal(modal, std::move(onPay));
    co_await showing;
    // A modal closed without paying leaves the outcome unsuccessful and gives no order; after
    // several tries the last one counts.
    if (out->success) co_return out->order;
    co_return std::nullopt;
}

// An empty result means the presenter has already shown why, so callers just stop. A list that is
// returned holds at least one order.
QCoro::Task<std::optional<std::vector<CreditRepayment::CreditOrder>>> CreditRepayment::ordersToSettle(Customer client,
                                                                                                      Presenter& presenter) const {
    std::vector<CreditOrder> orders;
    try {
        QCoro::Task<std::vector<CreditOrder>> reading = creditOrders(std::move(client));
        orders = co_await reading;
    } catch (const std::exception& e) {
        presenter.error(paymentError(WriteGuardService::errorText(e)), T("error"));
        co_return std::nullopt;
    }
    if (orders.empty()) {
        presenter.error(T("no_credit_to_pay_for_client"), T("no_credit"));
        co_return std::nullopt;
    }
    co_return orders;
}

QCoro::Task<bool> CreditRepayment::payerCreditPartiel(std::optional<Customer> client, Presenter& presenter) const {
    // No customer ends the call silently, before anything is read or shown.
    if (!client) co_return false;
    QCoro::Task<std::optional<std::vector<CreditOrder>>> reading = ordersToSettle(*client, presenter);
    std::optional<std::vector<CreditOrder>> read = co_await reading;
    if (!read) co_return false;
    std::vector<CreditOrder> orders = std::move(*read);
    sortOldestFirst(orders);
    const qint64 total = totalOf(orders);
    auto out = std::make_shared<Outcome>();
    Presenter* p = &presenter;
    // The callback keeps the orders as read before the modal opened, so the total in the subtitle
    // and the limit in confirmSpread() come from the same list.
    OnPay onPay = [self = *this, c = *client, orders, p, out](qint64 amount, QString method, std::optional<QString> noCheque, qint64) {
        return report(self.confirmSpread(c, orders, amount, std::move(method), std::move(noCheque)), p, true, out);
    };
    const QString subtitle = QStringLiteral("%1 · %2: %3")
                                 .arg(CountText::tr(QStringLiteral("orders_with_credit"), qint64(orders.size())), T("total"),
                                      Money::moneyFormat(Value(total), shop_.devise));
    // The last value is the total in an archive and 0 otherwise; in both cases confirmSpread() is
    // what holds the amount to the total.
    Presenter::Modal modal{T("partial_credit_payment"), subtitle, archive_ ? total : 0};
    QCoro::Task<void> showing = presenter.showPaymentModal(modal, std::move(onPay));
    co_await showing;
    co_return out->success;
}

QCoro::Task<bool> CreditRepayment::payerTousLesCredits(std::optional<Customer> client, Presenter& presenter) const {
    if (!client) co_return false;
    QCoro::Task<std::optional<std::vector<CreditOrder>>> reading = ordersToSettle(*client, presenter);
    std::optional<std::vector<CreditOrder>> read = co_await reading;
    if (!read) co_return false;
    const std::vector<CreditOrder> orders = std::move(*read);
    // confirmAll() computes this sum again from the same captured orders, so the amount handed to
    // the modal is the one it accepts.
    const qint64 total = totalOf(orders);
    auto out = std::make_shared<Outcome>();
    Presenter* p = &presenter;
    OnPay onPay = [self = *this, c = *client, orders, p, out](qint64 amount, QString method, std::optional<QString> noCheque, qint64) {
        return report(self.confirmAll(c, orders, amount, std::move(method), std::move(noCheque)), p, true, out);
    };
    Presenter::Modal modal{T("full_credit_payment"), CountText::tr(QStringLiteral("orders_with_credit"), qint64(orders.size())), total,
                           true, false};
    QCoro::Task<void> showing = presenter.showPaymentModal(modal, std::move(onPay));
    co_await showing;
    // False also after an archive run that stopped part way, although some orders are then paid;
    // report() has already told the presenter of those.
    co_return out->success;
}
