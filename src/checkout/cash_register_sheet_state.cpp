/*
 * Holds the figures and the submissions of a sheet that opens or closes a cash session. When
 * closing, a watch feeds session_, from which the balances and the variance are computed. Each
 * submission sets busy, awaits the till and returns an outcome, checking after the wait that the
 * object still exists.
 */
#include "checkout/cash_register_sheet_state.h"

#include "cash/caisse_watch.h"
#include "foundation/money.h"

#include <exception>

CashRegisterSheetState::CashRegisterSheetState(CashDevice device, Boutique shop, CashRegisterFlow::Mode mode, QObject* parent)
    : QObject(parent), device_(std::move(device)), shop_(std::move(shop)), mode_(mode) {
    // Only a closing compares against a running session, so the other modes start no watch.
    if (mode_ != CashRegisterFlow::Mode::Close) return;
    watch_ = Caisse::watchOpenSession(
        shop_,
        [this](const std::optional<Caisse>& c) {
            session_ = c;
            emit sessionChanged();
        },
        {}, device_);
}

CashRegisterSheetState::~CashRegisterSheetState() { *alive_ = false; }

const std::vector<qint64>& CashRegisterSheetState::quickAmounts() {
    static const std::vector<qint64> amounts = {0, 50000, 100000, 200000};
    return amounts;
}

QString CashRegisterSheetState::moneyText(qint64 amount) const { return Money::moneyFormat(docdb::Value(amount), shop_.devise); }

// What came in or went out since the opening: an expected balance of 180000 with 50000 at the
// start gives 130000. Without a session it is 0.
qint64 CashRegisterSheetState::transactionsTotal() const {
    return session_ ? session_->expectedBalance() - session_->initialAmount : 0;
}

qint64 CashRegisterSheetState::expectedBalance() const { return session_ ? session_->expectedBalance() : 0; }

// Gives the size of the gap and whether it is a surplus: 95000 counted against 100000 expected
// gives 5000 and false. An exact match gives none.
std::optional<CashRegisterSheetState::Variance> CashRegisterSheetState::variance(qint64 counted) const {
    const qint64 diff = counted - expectedBalance();
    if (diff == 0) return std::nullopt;
    return Variance{diff < 0 ? -diff : diff, diff > 0};
}

// Numbers are converted directly, because the digit filter below would turn 12.5 into 125. From
// text only the digits 0 to 9 are kept, so "50 000" gives 50000; no digits, or too many for a
// qint64, give 0.
qint64 CashRegisterSheetState::parseCashAmount(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        try {
            return Money::roundHalfAwayFromZero(value.toDouble());
        } catch (const std::exception&) {
            return 0;
        }
    default: break;
    }
    QString digits;
    for (QChar c : value.toString())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    return ok ? v : 0;
}

void CashRegisterSheetState::setBusy(bool on) {
    if (busy_ == on) return;
    busy_ = on;
    emit busyChanged(on);
}

// A second call while one is running returns Abandoned without reaching the till.
QCoro::Task<CashRegisterSheetState::Outcome> CashRegisterSheetState::submitOpen(QVariant montant) {
    if (busy_) co_return Outcome::Abandoned;
    setBusy(true);
    const std::shared_ptr<bool> alive = alive_;
    std::optional<QString> id;
    try {
        auto opening = Caisse::openDailyCashRegister(shop_, parseCashAmount(montant), device_);
        id = co_await opening;
    } catch (const std::exception&) {
        id.reset();
    }
    // The flag comes first: when it is false, abandoned_ belongs to a destroyed object and must
    // not be read.
    if (!*alive || abandoned_) co_return Outcome::Abandoned;
    // Busy is released only on failure, so that another try is possible; after success it stays on
    // and blocks a second opening.
    if (!id) {
        setBusy(false);
        co_return Outcome::Failed;
    }
    co_return Outcome::Done;
}

// Follows the same steps as submitOpen, with an exception counted as not closed.
QCoro::Task<CashRegisterSheetState::Outcome> CashRegisterSheetState::submitClose(QVariant montant) {
    if (busy_) co_return Outcome::Abandoned;
    setBusy(true);
    const std::shared_ptr<bool> alive = alive_;
    bool closed = false;
    try {
        auto closing = Caisse::closeSession(parseCashAmount(montant), device_);
        closed = co_await closing;
    } catch (const std::exception&) {
        closed = false;
    }
    if (!*alive || abandoned_) co_return Outcome::Abandoned;
    if (!closed) {
        setBusy(false);
        co_return Outcome::Failed;
    }
    co_return Outcome::Done;
}
