/*
 * Holds the state of one payment: the amount as keypad text, the chosen method and a cheque
 * number. Key presses and typed text both end in text_, from which the preview, the button label
 * and the paid amount are computed, so they cannot drift apart. pay() first makes sure a cash
 * register is open, then checks the method and the amount, and only then awaits the caller's
 * callback. Its result is an Outcome the view turns into a toast, while paying_ blocks a second
 * run in the meantime.
 */
#include "checkout/payment_modal_state.h"

#include "cash/caisse.h"
#include "checkout/cash_register_flow.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/money_keypad.h"
#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "sale/payment_helpers.h"
#include "session/boutique.h"
#include "session/boutique_keys.h"

#include <exception>

const std::vector<PaymentModalState::Method>& PaymentModalState::methods() {
    // Built once, on the first call. The "Chèque" text is a spelling that isChequePaymentMethod
    // accepts, which is what makes the cheque field appear; renaming it would hide the field.
    static const std::vector<Method> all = {
        {QStringLiteral("Cash"), QStringLiteral("assets/images/cash.jpg")},
        {QStringLiteral("Orange Money"), QStringLiteral("assets/images/orange.png")},
        {QStringLiteral("Carte Visa/Master"), QStringLiteral("assets/images/credit.jpg")},
        {QStringLiteral("Chèque"), QStringLiteral("assets/images/cheque.jpg")},
        {QStringLiteral("Virement bancaire"), QStringLiteral("assets/images/virement.png")},
    };
    return all;
}

// text_ is filled from args_, not from the moved parameter. This relies on args_ being declared
// before text_ in the class, since members are initialised in declaration order.
PaymentModalState::PaymentModalState(CashRegisterFlow& flow, Args args, QObject* parent)
    : QObject(parent), flow_(flow), device_(flow.device()), args_(std::move(args)), text_(MoneyKeypad::keyPadDigitsFromStored(args_.amount, args_.currency)) {}

bool PaymentModalState::decimalsAllowed() const { return MoneyKeypad::keyPadAllowsDecimals(args_.currency, true); }

QString PaymentModalState::preview() const { return MoneyKeypad::formatKeyPadPreview(text_, args_.currency, true); }

qint64 PaymentModalState::payAmount() const { return MoneyKeypad::parseKeyPadStoredAmount(text_, args_.currency, true); }

QString PaymentModalState::payLabel() const {
    return QStringLiteral("Payer ") + Money::moneyFormat(docdb::Value(payAmount()), args_.currency);
}

void PaymentModalState::pressKey(const QString& key) {
    const QString next =
        MoneyKeypad::applyKeyPadDigit(text_, key, decimalsAllowed(), Money::getCurrencyDecimals(args_.currency));
    // A key that leaves the text as it was emits nothing, so listeners redraw only on a real
    // change.
    if (next == text_) return;
    text_ = next;
    emit changed();
}

void PaymentModalState::setDirectText(const QString& fieldText) {
    const QString next = MoneyKeypad::normalizeKeyPadInput(fieldText);
    if (next == text_) return;
    text_ = next;
    emit changed();
}

void PaymentModalState::selectMethod(const QString& method) {
    method_ = method;
    // Leaving the cheque method drops the number typed for it, so it is not handed over with a
    // cash or card payment.
    if (!PaymentHelpers::isChequePaymentMethod(method)) cheque_.clear();
    emit changed();
}

bool PaymentModalState::chequeShown() const { return method_ && PaymentHelpers::isChequePaymentMethod(*method_); }

void PaymentModalState::setChequeNumber(const QString& number) { cheque_ = number; }

void PaymentModalState::setPaying(bool on) {
    if (paying_ == on) return;
    paying_ = on;
    emit payingChanged(on);
}

// Three results: true when the flow let the sale pass, false when it did not, and none when no
// shop could be loaded. pay() answers the last with a toast and the second silently.
QCoro::Task<std::optional<bool>> PaymentModalState::ensureCashRegisterOpen() {
    std::optional<Boutique> shop;
    const docdb::Value last = device_.store->read(LocalKeys::lastCaisse);
    try {
        // The locally stored shop serves only if its id is the one being paid for; otherwise the
        // database is asked.
        if (last.isMap() && last.toMap().value(BoutiqueKeys::id).toString() == args_.shopId)
            shop = Boutique::fromJson(args_.shopId, last.toMap());
    } catch (const std::exception&) {
        // A stored record that cannot be parsed counts as absent, which leads to the database read
        // below.
        shop.reset();
    }
    if (!shop) {
        try {
            auto read = getDocOfflineSafe(device_.guard, Boutique::find(device_.db, args_.shopId));
            const docdb::DocumentSnapshot snap = co_await read;
            if (snap.exists()) shop = Boutique::fromJson(snap.id(), snap.data());
        } catch (const std::exception&) {
            shop.reset();
        }
    }
    if (!shop) co_return std::nullopt;
    auto guard = flow_.guardSale(*shop);
    const bool passed = co_await guard;
    co_return passed;
}

QCoro::Task<PaymentModalState::Outcome> PaymentModalState::pay() {
    // One tap pays once: later taps are ignored until this one has returned.
    if (paying_) co_return Outcome{};
    setPaying(true);
    // The modal may be closed, and this state deleted, while the sheet or the callback runs.
    const std::shared_ptr<bool> alive = alive_;
    // Clears paying_ on every way out, including early returns and exceptions. It goes through the
    // shared flag because the destructor may run after this object is gone.
    struct Reset {
        PaymentModalState* s;
        std::shared_ptr<bool> alive;
        ~Reset() {
            if (*alive) s->setPaying(false);
        }
    } reset{this, alive};

    if (!Caisse::haveOpenCashRegister(args_.shopId, device_)) {
        std::optional<bool> opened;
        try {
            auto ensure = ensureCashRegisterOpen();
            opened = co_await ensure;
        } catch (const std::exception&) {
            // A failure while opening is treated like a shop that was not found: the user is told
            // to open the register.
            opened.reset();
        }
        // Must come before any member is read again, as the wait above may have outlived this
        // object.
        if (!*alive) co_return Outcome{};
        if (!opened)
            co_return Outcome{false, AppTranslations::tr(QStringLiteral("cash_register")),
                              AppTranslations::tr(QStringLiteral("must_open_cash_register"))};
        if (!*opened) co_return Outcome{};
    }
    if (!method_) co_return Outcome{false, QStringLiteral("Méthode manquante"), QStringLiteral("Veuillez sélectionner une méthode de paiement.")};
    try {
        const qint64 amount = payAmount();
        // With exactAmount, both a smaller and a larger sum are refused: for a required 5000, 4500
        // and 5500 both stop here, before the callback.
        if (args_.exactAmount && amount != args_.amount)
            co_return Outcome{false, QStringLiteral("Montant incorrect"),
                              QStringLiteral("Le montant doit correspondre exactement au montant requis")};
        if (amount < 1) co_return Outcome{false, QStringLiteral("Montant invalide"), QStringLiteral("Le montant doit être supérieur à 0.")};
        const QString trimmed = cheque_.trimmed();
        // A blank number becomes none, so the callback never receives an empty or space-only
        // string.
        const std::optional<QString> noCheque = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
        if (args_.onPay) {
            // The tip is passed as 0, since the modal has no input for one.
            auto paying = args_.onPay(amount, *method_, noCheque, 0);
            co_await paying;
        }
        co_return Outcome{true, {}, {}};
    } catch (const std::exception& e) {
        // The one outcome with the error flag set. The refusals above leave it false because the
        // callback had not started.
        co_return Outcome{false, QStringLiteral("Erreur"), QStringLiteral("Erreur lors du paiement: ") + WriteGuardService::errorText(e), true};
    }
}
