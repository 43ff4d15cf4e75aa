/*
 * Loads a shop's payouts into rows, and runs the sheet on which a new payout is typed, checked and
 * sent. The page's load reads both ledgers before asking the back end, because
 * limitedToSuccessfulBalance needs them to work out what is left to pay out. The sheet keeps its
 * own overview, from which limit is derived; editAmount, errorLine and submit all measure the
 * typed amount against that limit. submit tells its caller of success by returning a text, and
 * leaves failures in error_.
 */
#include "mobile_money/boutique_djomy_payouts_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "mobile_money/boutique_djomy_page_state.h"

#include <QLoggingCategory>
#include <QPointer>

#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcDjomyPayouts, "dorvik.mobile_money.payouts")

qint64 whole(double stored) { return qint64(std::llround(stored)); }
}  // namespace

BoutiqueDjomyPayoutsPageState::BoutiqueDjomyPayoutsPageState(BoutiqueDjomyService service, Boutique shop, QObject* parent)
    : BoutiqueDjomyScreenState(std::move(service), std::move(shop), parent) {}

QCoro::Task<void> BoutiqueDjomyPayoutsPageState::load() {
    const std::optional<int> mine = beginLoad();
    if (!mine) co_return;
    // Becomes null if the page is destroyed during a wait; it is tested after each one before
    // members are used.
    const QPointer<BoutiqueDjomyPayoutsPageState> self(this);
    std::vector<BoutiqueDjomyPayment> payments;
    try {
        auto reading = service_.ledger(shop_.id);
        payments = co_await reading;
    } catch (const std::exception& e) {
        // An unread payment ledger is only logged, and the load goes on with an empty list.
        qCInfo(lcDjomyPayouts) << "payment ledger not read:" << e.what();
    }
    if (!self) co_return;
    auto readingPayouts = service_.payoutLedger(shop_.id);
    const std::vector<BoutiqueDjomyPayout> payouts = co_await readingPayouts;
    if (!self) co_return;
    std::optional<BoutiqueDjomyOverview> overview;
    std::optional<QString> error;
    try {
        auto asking = service_.overview(shop_.id);
        // Payments and payouts are both passed, as each can replace an empty list in the reply.
        overview = (co_await asking).limitedToSuccessfulBalance(payments, payouts);
    } catch (...) {
        error = BoutiqueDjomyPageState::failureText(std::current_exception());
    }
    if (!self || superseded(*mine)) co_return;
    // Only payments allow a local overview: payouts alone, after a failed request, leave just the
    // error to show.
    if (!overview && !payments.empty())
        overview = BoutiqueDjomyOverview::local(shop_.id, shop_.nom, shop_.devise, payments, payouts);
    finishLoad(std::move(overview), std::move(error));
}

std::vector<BoutiqueDjomyPayout> BoutiqueDjomyPayoutsPageState::shownPayouts() const {
    std::vector<BoutiqueDjomyPayout> out;
    if (!overview_) return out;
    for (const BoutiqueDjomyPayout& p : overview_->payouts)
        if (BoutiqueDjomyPageState::passes(filter_, p.status)) out.push_back(p);
    return out;
}

void BoutiqueDjomyPayoutsPageState::fillRows() {
    std::vector<BoutiqueDjomyRowsModel::Row> rows;
    for (const BoutiqueDjomyPayout& p : shownPayouts()) {
        BoutiqueDjomyRowsModel::Row r;
        r.date = BoutiqueDjomyPageState::formatDate(p.createdAt);
        r.amount = Money::moneyFormat(docdb::Value(p.amount), p.devise.isEmpty() ? currency() : p.devise);
        r.who = p.beneficiaryName;
        r.phone = p.phone;
        // A payout that names no provider is shown as "OM".
        r.provider = p.provider.isEmpty() ? QStringLiteral("OM") : p.provider;
        r.status = BoutiqueDjomyPageState::statusLabel(p.status);
        r.statusColor = BoutiqueDjomyPageState::groupColor(DjomyStatus::groupOf(p.status));
        r.error = p.errorMessage.value_or(QString());
        rows.push_back(std::move(r));
    }
    rows_->setRows(std::move(rows));
}

QString BoutiqueDjomyPayoutsPageState::title(int width) const {
    if (width < kTitleWidth) return T("boutique_djomy_payouts_title");
    return T("boutique_djomy_payouts_title") + QStringLiteral(" · ") + shop_.nom;
}

BoutiqueDjomyPayoutSheetState::BoutiqueDjomyPayoutSheetState(BoutiqueDjomyService service, Boutique shop,
                                                             BoutiqueDjomyOverview overview, QString currency, QObject* parent)
    : QObject(parent),
      service_(std::move(service)),
      shop_(std::move(shop)),
      overview_(std::move(overview)),
      currency_(std::move(currency)) {}

int BoutiqueDjomyPayoutSheetState::decimals() const { return MoneyField::decimalsOf(currency_); }

// The most that may be paid out, in whole stored units, each figure rounded to the nearest.
// Without payments to count from, the overview's own figure stands alone.
qint64 BoutiqueDjomyPayoutSheetState::limitOf(const BoutiqueDjomyOverview& overview) {
    const qint64 available = whole(overview.stats.availableAmount);
    if (overview.payments.empty()) return available;
    const qint64 local = whole(BoutiqueDjomyStats::fromPayments(overview.payments, overview.payouts).availableAmount);
    // With 50000 counted from the lists, an overview figure of 30000 gives 30000, one of 70000
    // gives 50000, and one of 0 or less gives 50000.
    if (available <= 0) return local;
    return std::min(available, local);
}

qint64 BoutiqueDjomyPayoutSheetState::limit() const { return limitOf(overview_); }

// Text that cannot be parsed counts as 0, which submit refuses as below 1.
qint64 BoutiqueDjomyPayoutSheetState::typedAmount() const { return MoneyField::parse(amount_, currency_).value_or(0); }

bool BoutiqueDjomyPayoutSheetState::amountExceedsLimit() const {
    // An empty field is not an error while typing; only submit objects to it.
    return !amount_.trimmed().isEmpty() && typedAmount() > limit();
}

void BoutiqueDjomyPayoutSheetState::editAmount(const QString& typed) {
    // The previous text is passed along with the new one, and the limit check below must see the
    // formatted result.
    amount_ = MoneyField::formatEdit(amount_, typed, decimals());
    // The amount check's own message goes once the amount fits again.
    if (!amountExceedsLimit() && error_ == T("boutique_djomy_amount_invalid")) error_.reset();
    emit changed();
}

std::optional<QString> BoutiqueDjomyPayoutSheetState::blockedNotice() const {
    // A refusal without a reason gives no notice, and submit is then not stopped by this check.
    if (overview_.canPayout || !overview_.payoutBlockedReason || overview_.payoutBlockedReason->isEmpty()) return std::nullopt;
    const QString& reason = *overview_.payoutBlockedReason;
    const QString key = QStringLiteral("boutique_djomy_block_") + reason;
    // A reason without a translation is shown as the back end worded it.
    if (!AppTranslations::contains(AppTranslations::locale(), key)) return reason;
    return AppTranslations::tr(key);
}

QString BoutiqueDjomyPayoutSheetState::errorLine() const {
    // An amount over the limit hides any stored error until it is corrected.
    if (amountExceedsLimit()) return T("boutique_djomy_amount_invalid");
    return error_.value_or(QString());
}

// Returns the text to show after a successful request, and nothing when the call was ignored,
// refused here or failed. A refusal or failure leaves its message in error_, while an ignored call
// changes nothing.
QCoro::Task<std::optional<QString>> BoutiqueDjomyPayoutSheetState::submit() {
    if (submitting_ || blockedNotice()) co_return std::nullopt;
    const qint64 amount = typedAmount();
    // With a limit of 30000, 1 and 30000 pass while 0 and 30001 are refused; a limit of 0 refuses
    // everything.
    if (amount < 1 || amount > limit()) {
        error_ = T("boutique_djomy_amount_invalid");
        emit changed();
        co_return std::nullopt;
    }
    const QString number = phone.trimmed();
    if (number.isEmpty()) {
        error_ = T("boutique_djomy_payout_fields");
        emit changed();
        co_return std::nullopt;
    }
    const QPointer<BoutiqueDjomyPayoutSheetState> self(this);
    // Set before the wait, so that a second call made meanwhile returns at the top and sends no
    // second request.
    submitting_ = true;
    error_.reset();
    emit changed();
    std::optional<BoutiqueDjomyPayoutResult> reply;
    std::exception_ptr failure;
    // Built before the await: a temporary inside a co_await expression is not kept safely by
    // this compiler.
    BoutiqueDjomyService::PayoutRequest request{shop_.id, amount, shop_.nom, number};
    try {
        auto asking = service_.requestPayout(std::move(request));
        reply = co_await asking;
    } catch (...) {
        // Kept for later, so that the sheet is known to still exist before its members are
        // written.
        failure = std::current_exception();
    }
    if (!self) co_return std::nullopt;
    // Cleared on success and failure alike, so another attempt can be made.
    submitting_ = false;
    if (failure) {
        error_ = BoutiqueDjomyPageState::failureText(failure);
        emit changed();
        co_return std::nullopt;
    }
    emit changed();
    // Past the failure branch the reply is set. A required top-up also returns a text, one that
    // names the amount in the reply's currency, or in the sheet's if the reply has none.
    if (reply->topupRequired)
        co_return AppTranslations::trParams(
            QStringLiteral("boutique_djomy_payout_topup"),
            {{QStringLiteral("amount"), Money::moneyFormat(docdb::Value(reply->topupAmount), reply->devise.isEmpty() ? currency_ : reply->devise)}});
    co_return T("boutique_djomy_payout_sent");
}
