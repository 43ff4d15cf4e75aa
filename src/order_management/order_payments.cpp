/*
 * Takes credit payments on a stored order and changes or removes payments already recorded on it.
 * A payment runs from payerCredit, which settles whose day the cash belongs to, through the
 * modal's callback payOne to processPayment, which checks it and hands the writer one draft. A
 * change runs from editPayment through changeOne, a removal stays within deletePayment, and both
 * end in the writer's correctPayment. Each flow hands back the updated order, or nothing when no
 * write succeeded.
 */
#include "order_management/order_payments.h"

#include "cash/caisse.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "sale/order_payment_patch.h"
#include "sale/payment_helpers.h"

namespace K = CommandeKeys;
namespace P = PaiementKeys;
using docdb::Map;
using docdb::Value;

namespace {

QString orderNumberLabel(const Commande& order) {
    return T("order_number_label").replace(QStringLiteral("{number}"), order.numeroCommande);
}

QString dateText(const QDateTime& at) { return Dates::dateFormat(Caisse::isoText(at)); }

// Empty when the order names no cashier; processPayment then leaves the cashier out of the draft.
QString cashierId(const Commande& order) {
    return records::textForm(order.caissier.value(QStringLiteral("id"))).value_or(QString());
}

// One map sure to carry the order's id, as drafts and corrections hand the writer no separate
// order id.
Map stored(const Commande& order) {
    Map m = order.toJson();
    m.insert(K::id, order.id);
    return m;
}

// A refusal's own text; any other failure's without its "Exception: ".
QString paymentTextOf(const std::exception& e) {
    if (const auto* r = dynamic_cast<const SaleWrite::Refused*>(&e)) return r->detail();
    QString text = WriteGuardService::errorText(e);
    // The prefix is 11 characters long: "Exception: disk full" becomes "disk full".
    if (text.startsWith(QStringLiteral("Exception: "))) text = text.mid(11);
    return text;
}

OrderPayments::Outcome failure(const QString& text) {
    OrderPayments::Outcome o;
    o.error = text;
    return o;
}
}  // namespace

OrderPayments::OrderPayments(CashDevice device, std::shared_ptr<const SaleWrite> writer, Boutique shop, QString archiveId)
    : device_(std::move(device)), writer_(std::move(writer)), shop_(std::move(shop)), archiveId_(std::move(archiveId)) {}

bool OrderPayments::mayPay(const Commande& order) const {
    // An unset user function counts as nobody signed in; calling an empty std::function would
    // throw.
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    if (!user || !user->can(UserAction::effectuerDesPaiements, device_.permissions())) return false;
    // A rent invoice is paid from its lease: the till never holds that money.
    if (order.isImmobilier()) return false;
    return archiveId_.isEmpty() ? order.credit >= 1 : order.credit > 0;
}

// The granted permissions are not consulted here, so a user who may take payments can still be
// refused a correction.
bool OrderPayments::mayCorrect() const {
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    return user && user->isOwnerAdmin();
}

QDate OrderPayments::orderDate(const Commande& order) const { return order.dateCommande.date(); }

bool OrderPayments::isPriorDayOpenOrder(const Commande& order) const {
    if (!order.restaurant && !shop_.isHospitality()) return false;
    // A dateOnly of 0 counts as not set, and the key is then rebuilt from the order's date. The
    // comparison is between whole days, so the hour plays no part.
    const qint64 day = order.dateOnly != 0 ? order.dateOnly : Dates::dayKey(orderDate(order));
    if (day == Dates::dateTimeToInt(device_.now())) return false;
    // A pro format order counts as open whatever its credit.
    return order.proFormat || order.credit >= 1;
}

QCoro::Task<std::optional<Commande>> OrderPayments::payerCredit(Commande order, Presenter& presenter) const {
    // At most one of these two becomes true; both stay false when no day question is asked.
    bool today = false;
    bool orderDay = false;
    // An archive's payment moves no cash: no session is asked for.
    if (archiveId_.isEmpty() && isPriorDayOpenOrder(order)) {
        QCoro::Task<std::optional<Target>> asking = presenter.askPriorOrderCashTarget(Caisse::isoText(order.dateCommande));
        const std::optional<Target> target = co_await asking;
        // The screen may have gone during the wait, so shown() is read again after each question
        // or lookup before the flow goes on. A cancelled question ends it just as quietly.
        if (!presenter.shown() || !target) co_return std::nullopt;
        today = *target == Target::Today;
        orderDay = *target == Target::OrderDate;
    }
    if (orderDay) {
        // Only whether a session was found matters here, before the modal opens. Its id is
        // dropped: processPayment gives the writer the day and the cashier instead.
        QCoro::Task<std::optional<QString>> resolve =
            Caisse::resolveCaisseIdForDate(shop_.id, orderDate(order), cashierId(order), device_);
        const std::optional<QString> session = co_await resolve;
        if (!presenter.shown()) co_return std::nullopt;
        if (!session) {
            presenter.error(trParams(QStringLiteral("register_not_found_message"), {{QStringLiteral("date"), dateText(order.dateCommande)}}),
                            T("register_not_found"));
            co_return std::nullopt;
        }
    }

    // Shared with the callback's coroutine: payOne fills it on success, and it stays empty when
    // the modal closes unpaid.
    auto paid = std::make_shared<std::optional<Commande>>();
    Presenter* p = &presenter;
    // The presenter goes in as a plain pointer, so it must outlive the modal and any payment
    // started from it.
    PaymentModalState::Callback onPay = [self = *this, order, today, orderDay, paid, p](qint64 amount, QString method,
                                                                                      std::optional<QString> noCheque, qint64 tip) {
        return payOne(self, order, method, amount, today, noCheque, orderDay, tip, paid, p);
    };
    Presenter::Modal modal{QStringLiteral("payments"), false, order.credit, T("credit_payment"), orderNumberLabel(order)};
    QCoro::Task<void> showing = presenter.showPaymentModal(modal, std::move(onPay));
    co_await showing;
    co_return *paid;
}

// With today the order itself moves to the current day; with orderDay it keeps its date and the
// cash is booked on that day. The rights are tested here too, since they may have changed since
// the button was shown.
QCoro::Task<OrderPayments::Outcome> OrderPayments::processPayment(Commande order, QString method, qint64 amount, bool today,
                                                                  std::optional<QString> noCheque, bool orderDay, qint64 tip) const {
    try {
        // One clock reading dates the payment, the moved order and the cash line, so they cannot
        // fall on two sides of midnight.
        const QDateTime now = device_.now();
        const std::optional<qint64> tipped = tip > 0 ? std::optional<qint64>(tip) : std::nullopt;
        const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
        if (!user || !user->can(UserAction::effectuerDesPaiements, device_.permissions())) co_return failure(T("action_not_permitted"));
        if (order.isImmobilier()) co_return failure(T("order_rent_paid_from_lease"));
        // This branch must leave before the register test, or an archive payment would be refused
        // whenever no register is open.
        if (!archiveId_.isEmpty()) {
            Map entry = PaymentHelpers::buildPaiementEntry(method, amount, now, noCheque, tipped);
            QCoro::Task<Outcome> paying =
                CurrencyArchiveSupport::processArchiveCreditPayment(device_, archiveId_, order.id, std::move(entry), amount, tip);
            co_return co_await paying;
        }
        // With orderDay the cash belongs to the session of the order's day, so an open register
        // now is not required.
        if (!orderDay && !Caisse::haveOpenCashRegister(shop_.id, device_)) co_return failure(T("must_open_cash_register"));
        // Paying exactly what is left is allowed: with 5000 due, 5000 passes and 5001 is refused.
        if (amount > order.credit) co_return failure(T("amount_exceeds_remaining"));

        const bool prior = today || orderDay;
        Map entry = PaymentHelpers::buildPaiementEntry(method, amount, now, noCheque, tipped);
        // The payment keeps the order's original date itself, because with today the order's own
        // date is replaced below.
        if (prior) {
            entry.insert(P::jourAnterieur, true);
            entry.insert(P::dateOrigine, Value(order.dateCommande));
        }
        Map extra;
        // Full settlement ends the pro format in a hospitality shop: 5000 paid on 5000 due clears
        // it, 3000 does not. Left set, it would keep the order open for isPriorDayOpenOrder.
        if (amount == order.credit && shop_.isHospitality()) extra.insert(K::proFormat, false);
        // Both date fields must move together: isPriorDayOpenOrder prefers dateOnly, so an old key
        // would still make the order look like another day's.
        if (today) {
            extra.insert(K::dateCommandeOrigine, Value(order.dateCommande));
            extra.insert(K::dateCommande, Value(now));
            extra.insert(K::dateOnly, qint64(Dates::dateTimeToInt(now)));
        }
        const QString descriptionKey = prior ? QStringLiteral("prior_order_payment_line")
                                             : order.restaurant ? QStringLiteral("order_payment_desc")
                                                                : QStringLiteral("credit_payment_desc");

        OrderPaymentDraft d;
        d.shop = shop_;
        d.orders.push_back(OrderPaymentDraft::Order{stored(order), entry, amount, tip, extra});
        d.cash.amount = amount;
        // Built from the order's id and the payment's own id, so the entry has to exist first.
        d.cash.transactionId = SaleWrite::creditTransactionId(order.id, entry.value(P::id).toString());
        d.cash.description = trParams(descriptionKey, {{QStringLiteral("number"), order.numeroCommande}});
        d.cash.at = now;
        // The same day and cashier with which payerCredit looked up the session.
        if (orderDay) {
            d.cash.day = orderDate(order);
            const QString cashier = cashierId(order);
            if (!cashier.isEmpty()) d.cash.dayCashier = cashier;
        }
        d.batchTag = QStringLiteral("commande.creditPayment");
        QCoro::Task<std::vector<Map>> paying = writer_->payOrders(std::move(d));
        const std::vector<Map> written = co_await paying;
        Outcome o;
        o.success = true;
        // The draft holds a single order, so the first map is its new state. Credit and paid total
        // are read from it rather than worked out from the order passed in, which may be older.
        o.order = Commande::fromJson(order.id, written.front(), writer_->clock());
        o.nouveauCredit = o.order->credit;
        o.nouveauMontantPaye = o.order->montantPayer;
        co_return o;
    } catch (const SaleWrite::Refused& r) {
        // Caught ahead of the general handler, so a refusal's text reaches the user without the
        // processing error wrapped around it.
        co_return failure(r.detail());
    } catch (const std::exception& e) {
        co_return failure(trParams(QStringLiteral("payment_processing_error"), {{QStringLiteral("error"), paymentTextOf(e)}}));
    }
}

// Links the modal's callback to processPayment. The updated order goes into out, where payerCredit
// picks it up once the modal has closed; a failure leaves out untouched.
QCoro::Task<void> OrderPayments::payOne(OrderPayments self, Commande order, QString method, qint64 amount, bool today,
                                        std::optional<QString> noCheque, bool orderDay, qint64 tip,
                                        std::shared_ptr<std::optional<Commande>> out, Presenter* shown) {
    QCoro::Task<Outcome> processing = self.processPayment(std::move(order), method, amount, today, noCheque, orderDay, tip);
    const Outcome o = co_await processing;
    if (o.success) {
        *out = o.order;
        shown->success(T("payment_successful"), T("payment_success_title"));
    } else {
        shown->error(o.error.isEmpty() ? T("payment_error") : o.error, T("error"));
    }
}

QCoro::Task<void> OrderPayments::changeOne(OrderPayments self, Commande order, Map entry, qsizetype index, qint64 amount,
                                           QString method, std::optional<QString> noCheque,
                                           std::shared_ptr<std::optional<Commande>> out, Presenter* shown) {
    const qint64 oldAmount = Commande::parseMoneyField(entry.value(P::montant));
    const Map shownOrder = stored(order);
    const qint64 total = OrderPaymentPatch::total(shownOrder);
    // Swaps the old amount for the new one in the paid sum. With 8000 paid, 3000 of it by this
    // entry, and a total of 10000, a change to 5000 just passes and 5001 is refused.
    if (order.montantPayer - oldAmount + amount > total) {
        shown->error(T("amount_cannot_exceed_total").replace(QStringLiteral("{total}"), Money::moneyFormat(Value(total), self.shop_.devise)),
                     T("invalid_amount"));
        co_return;
    }
    // Changing only the method or the cheque number needs no open register.
    if (amount != oldAmount && !Caisse::haveOpenCashRegister(self.shop_.id, self.device_)) {
        shown->error(T("must_open_cash_register"), T("error"));
        co_return;
    }
    PaymentCorrection c;
    c.kind = PaymentCorrection::Kind::Change;
    c.shop = self.shop_;
    c.shownOrder = shownOrder;
    // The entry and its position go along as shown, since nothing else here tells which payment is
    // meant.
    c.shownEntry = entry;
    c.shownIndex = index;
    c.methode = method;
    c.montant = amount;
    c.noCheque = noCheque;
    try {
        QCoro::Task<Map> correcting = self.writer_->correctPayment(std::move(c));
        const Map written = co_await correcting;
        *out = Commande::fromJson(order.id, written, self.writer_->clock());
        shown->success(T("payment_modified_success"), T("modification_successful"));
    } catch (const SaleWrite::Refused& r) {
        // The writer can refuse for the same limit as the test above, and the message then gets
        // the same title.
        shown->error(r.detail(), T(r.translationKey() == QStringLiteral("amount_cannot_exceed_total") ? "invalid_amount" : "error"));
    } catch (const std::exception& e) {
        shown->error(T("error_modifying_payment").replace(QStringLiteral("{error}"), paymentTextOf(e)), T("error"));
    }
}

QCoro::Task<std::optional<Commande>> OrderPayments::editPayment(Commande order, Map entry, qsizetype index,
                                                                Presenter& presenter) const {
    if (!mayCorrect()) {
        presenter.error(QStringLiteral("Vous n'avez pas les permissions nécessaires pour modifier un paiement."), T("error"));
        co_return std::nullopt;
    }
    const qint64 oldAmount = Commande::parseMoneyField(entry.value(P::montant));
    auto changed = std::make_shared<std::optional<Commande>>();
    Presenter* p = &presenter;
    // The modal's tip is ignored: a correction covers the amount, the method and the cheque
    // number.
    PaymentModalState::Callback onPay = [self = *this, order, entry, index, changed, p](qint64 amount, QString method,
                                                                                      std::optional<QString> noCheque, qint64) {
        return changeOne(self, order, entry, index, amount, method, noCheque, changed, p);
    };
    Presenter::Modal modal{QStringLiteral("edit"), true, oldAmount, T("modify_payment"), orderNumberLabel(order)};
    QCoro::Task<void> showing = presenter.showPaymentModal(modal, std::move(onPay));
    co_await showing;
    co_return *changed;
}

QCoro::Task<std::optional<Commande>> OrderPayments::deletePayment(Commande order, Map entry, qsizetype index,
                                                                  Presenter& presenter) const {
    if (!mayCorrect()) {
        presenter.error(QStringLiteral("Vous n'avez pas les permissions nécessaires pour supprimer un paiement."), T("error"));
        co_return std::nullopt;
    }
    const qint64 amount = Commande::parseMoneyField(entry.value(P::montant));
    const QString method = records::textForm(entry.value(P::methode)).value_or(QString());
    const QString text = T("delete_payment_confirmation")
                             .replace(QStringLiteral("{amount}"), Money::moneyFormat(Value(amount), shop_.devise))
                             .replace(QStringLiteral("{method}"), method);
    QCoro::Task<bool> asking = presenter.confirmDeletion(text);
    // The left side is evaluated first, so shown() is asked after the wait, when its answer
    // counts.
    if (!co_await asking || !presenter.shown()) co_return std::nullopt;

    PaymentCorrection c;
    // A removal sets no new amount or method; the shown entry and index are enough.
    c.kind = PaymentCorrection::Kind::Removal;
    c.shop = shop_;
    c.shownOrder = stored(order);
    c.shownEntry = entry;
    c.shownIndex = index;
    try {
        QCoro::Task<Map> correcting = writer_->correctPayment(std::move(c));
        const Map written = co_await correcting;
        // Read before the sheet closes, so a failure here leaves it open and ends in the error
        // message.
        const Commande updated = Commande::fromJson(order.id, written, writer_->clock());
        presenter.closeDetailSheet();
        presenter.success(T("payment_deleted_success"), T("deletion_successful"));
        co_return updated;
    } catch (const SaleWrite::Refused& r) {
        presenter.error(r.detail(), T("error"));
    } catch (const std::exception& e) {
        presenter.error(T("error_deleting_payment").replace(QStringLiteral("{error}"), paymentTextOf(e)), T("error"));
    }
    // Reached from the handlers above, once the error has been told.
    co_return std::nullopt;
}
