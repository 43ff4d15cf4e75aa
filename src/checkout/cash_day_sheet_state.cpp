/*
 * Looks up whether a chosen day has a cash session and words the sheet's texts from the outcome.
 * chooseDay stores the day, clears the earlier finding and awaits the lookup; the text methods
 * then read those two values, and changed tells the view when to read them again.
 */
#include "checkout/cash_day_sheet_state.h"

#include "cash/caisse.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"

namespace {
QString dayLabel(const QDate& d) { return Dates::dateFormat(d.toString(Qt::ISODate)); }
}  // namespace

CashDaySheetState::CashDaySheetState(CashDevice device, Boutique shop, qint64 originalPaid, qint64 newPaid, QDate today,
                                     QObject* parent)
    : QObject(parent), device_(std::move(device)), shop_(std::move(shop)), originalPaid_(originalPaid), newPaid_(newPaid), today_(today) {}

// Emits changed twice for an accepted day: once with the finding still open, which keeps
// canConfirm() false, and once with the answer.
QCoro::Task<void> CashDaySheetState::chooseDay(QDate day) {
    if (!day.isValid() || day < firstDay() || day > lastDay()) co_return;
    // A copy of the shared flag lives in the coroutine's frame, so it can still be read if the
    // object is destroyed during the await.
    const auto alive = alive_;
    day_ = day;
    found_.reset();
    emit changed();
    std::optional<QString> session;
    try {
        QCoro::Task<std::optional<QString>> resolve = Caisse::resolveCaisseIdForDate(shop_.id, day, {}, device_);
        session = co_await resolve;
    } catch (const std::exception&) {
        session.reset();  // unreadable counts as none: the difference then goes to today's session
    }
    // The flag is tested first, as day_ may no longer exist. The second test drops a late answer:
    // if the 3rd is chosen and then the 5th, the result for the 3rd must not be shown for the 5th.
    if (!*alive || day_ != day) co_return;
    found_ = session.has_value();
    emit changed();
}

QString CashDaySheetState::dayText() const {
    if (!day_) return AppTranslations::tr(trKey("no_date_selected"));
    return trParams(trKey("selected_date"), {{QStringLiteral("date"), dayLabel(*day_)}});
}

QString CashDaySheetState::chooseLabel() const { return AppTranslations::tr(day_ ? trKey("edit") : trKey("select")); }

QString CashDaySheetState::originalText() const {
    return trParams(trKey("original_amount"), {{QStringLiteral("amount"), Money::moneyFormat(docdb::Value(originalPaid_), shop_.devise)}});
}
QString CashDaySheetState::newText() const {
    return trParams(trKey("new_amount"), {{QStringLiteral("amount"), Money::moneyFormat(docdb::Value(newPaid_), shop_.devise)}});
}
// Signed: 50000 changed to 30000 gives -20000.
QString CashDaySheetState::differenceText() const {
    return trParams(trKey("difference"), {{QStringLiteral("amount"), Money::moneyFormat(docdb::Value(difference()), shop_.devise)}});
}

// Empty until the lookup has ended, so no destination is named too early.
QString CashDaySheetState::noteText() const {
    if (!day_ || !found_) return {};
    const QString date = dayLabel(*day_);
    if (*found_) return trParams(trKey("register_found_message"), {{QStringLiteral("date"), date}});
    return trParams(trKey("register_not_found_message"), {{QStringLiteral("date"), date}}) + QLatin1Char(' ') +
           AppTranslations::tr(trKey("register_today_instead"));
}

QString CashDaySheetState::confirmLabel() const {
    return AppTranslations::tr(canConfirm() ? trKey("confirm_and_continue") : trKey("select_date_first"));
}
