/*
 * Applies discounts, coupons and customer vouchers to the checkout page, and works out how voucher
 * balances must move. The page holds one reduction with one source, so a manual discount, a coupon
 * and a spent voucher share the same place and go through setReduction(). A voucher allocation is
 * separate: it is credit promised to the customer and does not lower the price. No balance is
 * written here; voucherMoves() lists the changes for its caller.
 */
#include "checkout/paiement_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/money_keypad.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"

#include <algorithm>
#include <cmath>

bool PaiementPageState::applyManualDiscount(qint64 montant) {
    // Strict: a discount equal to the amount due would leave nothing to pay.
    if (montant >= montantTtc_) {
        emit notice(true, trKey("discount_exceeds_total_message"), trKey("discount_exceeds_total"));
        return false;
    }
    setReduction(montant, CommandeKeys::sourceRemise);
    return true;
}

void PaiementPageState::applyCoupon(const QString& id, const QString& code, qint64 discount) {
    // Set ahead of the reduction and taken back below if the coupon did not stay as its source.
    couponId_ = id;
    couponCode_ = code;
    setReduction(discount, CommandeKeys::sourceCoupon);
    if (reductionSource_ != CommandeKeys::sourceCoupon) {  // a discount below 1 is none: no coupon either
        couponId_.reset();
        couponCode_.reset();
    }
}

void PaiementPageState::clearCoupon() { setReduction(0, QString()); }

qint64 PaiementPageState::couponSubtotal() const {
    // A fresh calculator, because calculerMontants() adds to what it holds. Passing no reduction
    // gives the net basket before VAT and before any discount now in force, so a coupon is not
    // measured against an already lowered amount.
    PaiementCalculator fresh(tauxTva_, args_.commandeEnGros);
    fresh.calculerMontants(appliquerTva_, panier_, 0, QString());
    return fresh.montantHt;
}

qint64 PaiementPageState::voucherBalance() const { return client_ ? client_->carteReduction : 0; }

QString PaiementPageState::voucherAmountPrefill() const {
    return MoneyKeypad::keyPadDigitsFromStored(voucherBalance(), devise());
}

bool PaiementPageState::useVoucher(const QString& amountText) {
    // Checked first, since without a customer the balance reads as 0 and the refusal would wrongly
    // speak of the amount.
    if (!client_) {
        emit notice(true, trKey("client_required_for_voucher"), trKey("client_required"));
        return false;
    }
    const qint64 amount = MoneyKeypad::parseKeyPadStoredAmount(amountText, devise(), true);
    QString refusal;
    if (amount <= 0) refusal = trKey("amount_must_positive");
    else if (amount > voucherBalance()) refusal = trKey("amount_exceeds_available");
    else if (amount > calculator_.montantTtc) refusal = trKey("amount_exceeds_order_total");
    if (!refusal.isEmpty()) {
        emit notice(true, refusal, trKey("invalid_amount"));
        return false;
    }
    setReduction(amount, CommandeKeys::sourceBonAchat);
    emit notice(false,
                trParams(trKey("voucher_applied_as_discount"), {{QStringLiteral("amount"), Money::moneyFormat(docdb::Value(amount), devise())}}),
                trKey("voucher_applied"));
    return true;
}

double PaiementPageState::voucherPercent(const QString& percentText) {
    bool ok = false;
    const double v = QString(percentText).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

qint64 PaiementPageState::voucherAllocationFor(double percent) const {
    // For a total of 9990, 12.5 percent is 1248.75 and is rounded to 1249.
    return Money::roundHalfAwayFromZero(double(calculator_.montantTtc) * percent / 100.0);
}

bool PaiementPageState::allocateVoucher(const QString& percentText) {
    const double percent = voucherPercent(percentText);
    if (percent < 1 || percent > 100) {
        emit notice(true, trKey("percentage_between_1_100"), trKey("invalid_percentage"));
        return false;
    }
    if (!client_) {
        emit notice(true, trKey("client_required_for_voucher"), trKey("client_required"));
        return false;
    }
    // Assigned, not added: a second allocation replaces the first.
    pendingAllocation_ = voucherAllocationFor(percent);
    emit notice(false,
                trParams(trKey("voucher_allocated_message"),
                         {{QStringLiteral("amount"), Money::moneyFormat(docdb::Value(pendingAllocation_), devise())}}),
                trKey("voucher_allocated"));
    emit changed();
    return true;
}

QList<QPair<QString, qint64>> PaiementPageState::voucherMoves(bool editInPlace) const {
    QList<QPair<QString, qint64>> moves;
    // Merges changes by customer id, so each customer appears once in the result. Positive amounts
    // give credit back, negative ones take it.
    auto add = [&moves](const QString& id, qint64 delta) {
        if (id.isEmpty() || delta == 0) return;
        for (auto& m : moves)
            if (m.first == id) {
                m.second += delta;
                return;
            }
        moves.append({id, delta});
    };
    // An order edited in place gives back what it took, then takes what the page holds now,
    // so the same customer moves only by the difference.
    if (editInPlace && args_.historique && args_.historique->reductionSource == CommandeKeys::sourceBonAchat && args_.historique->client)
        add(args_.historique->client->value(ClientKeys::id).toString(), args_.historique->reduction);
    // If the edited order took 500 and the page now takes 800 from the same customer, the entry
    // becomes 500 - 800 = -300. If the customer was changed, the old one gets 500 back and the new
    // one loses 800.
    if (client_ && reductionSource_ == CommandeKeys::sourceBonAchat && reduction_ >= 1) add(client_->id, -reduction_);
    if (client_) add(client_->id, pendingAllocation_);
    // Merged changes can cancel out, as when an edit keeps the same voucher amount; such a
    // customer needs no write.
    moves.erase(std::remove_if(moves.begin(), moves.end(), [](const auto& m) { return m.second == 0; }), moves.end());
    return moves;
}

QCoro::Task<bool> PaiementPageState::updateRecipient(docdb::Database db, Customer customer, QString nomDestinataire,
                                                     QString telephoneDestinataire, QString adresse) {
    // A copy of the shared flag lives in the coroutine's frame, so it can still be read after the
    // page is destroyed.
    const auto alive = alive_;
    if (!session_) co_return false;  // nobody signed in may change a customer
    try {
        QCoro::Task<void> write = Customer::update(*session_, db, guard_, customer, docdb::Map{{ClientKeys::nomDestinataire, nomDestinataire},
                                                                        {ClientKeys::telephoneDestinataire, telephoneDestinataire},
                                                                        {ClientKeys::adresse, adresse}});
        co_await write;
        // Read back so that the page takes the stored record instead of guessing the result of the
        // update.
        QCoro::Task<docdb::DocumentSnapshot> read = Customer::find(db, guard_, customer.id);
        const docdb::DocumentSnapshot snap = co_await read;
        // The write succeeded, hence true, but a destroyed page must not choose a client.
        if (!*alive) co_return true;
        if (snap.exists()) chooseClient(Customer::fromJson(snap.id(), snap.data()));
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}
