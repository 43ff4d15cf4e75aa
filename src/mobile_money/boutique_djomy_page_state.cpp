/*
 * Loads a shop's payments and turns them into display rows, and supplies the labels, colours,
 * dates and error texts that the payouts screen uses too. load reads the ledger first, then asks
 * the back end, and hands the merged overview and any error text to finishLoad. fillRows works
 * from the overview held at that moment through shownPayments, which applies the current filter,
 * so neither of them fetches anything. The static helpers keep no state of the screen.
 */
#include "mobile_money/boutique_djomy_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "mobile_money/boutique_djomy_exception.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcDjomyPage, "dorvik.mobile_money.page")

}  // namespace

BoutiqueDjomyPageState::BoutiqueDjomyPageState(BoutiqueDjomyService service, Boutique shop, QObject* parent)
    : BoutiqueDjomyScreenState(std::move(service), std::move(shop), parent) {}

QCoro::Task<void> BoutiqueDjomyPageState::load() {
    // Without a number from beginLoad there is nothing to do; with one, superseded can tell later
    // whether this run still counts.
    const std::optional<int> mine = beginLoad();
    if (!mine) co_return;
    // The screen can be destroyed while a task is awaited. The pointer then becomes null, so it is
    // tested after each wait before a member is touched again.
    const QPointer<BoutiqueDjomyPageState> self(this);
    std::vector<BoutiqueDjomyPayment> ledger;
    try {
        auto reading = service_.ledger(shop_.id);
        ledger = co_await reading;
    } catch (const std::exception& e) {
        // The back end's overview is what counts; the ledger only stands in for it.
        qCInfo(lcDjomyPage) << "payment ledger not read:" << e.what();
    }
    if (!self) co_return;
    std::optional<BoutiqueDjomyOverview> overview;
    std::optional<QString> error;
    try {
        auto asking = service_.overview(shop_.id);
        overview = (co_await asking).withLedger(ledger);
    } catch (...) {
        // A failed request does not end the load, since the ledger may still give something to
        // show.
        error = failureText(std::current_exception());
    }
    // Checked after the last wait: a run that has been superseded must not put its result over a
    // newer one.
    if (!self || superseded(*mine)) co_return;
    // If the request failed but the ledger has entries, both a local overview and the error text
    // are handed on; with an empty ledger, only the error is.
    if (!overview && !ledger.empty())
        overview = BoutiqueDjomyOverview::local(shop_.id, shop_.nom, shop_.devise, ledger);
    finishLoad(std::move(overview), std::move(error));
}

bool BoutiqueDjomyPageState::passes(const std::optional<DjomyStatusGroup>& filter, const QString& status) {
    // No filter lets every status through; otherwise the group of the status must be the one
    // chosen.
    return !filter || DjomyStatus::groupOf(status) == *filter;
}

std::vector<BoutiqueDjomyPayment> BoutiqueDjomyPageState::shownPayments() const {
    std::vector<BoutiqueDjomyPayment> out;
    if (!overview_) return out;
    for (const BoutiqueDjomyPayment& p : overview_->payments)
        if (passes(filter_, p.status)) out.push_back(p);
    return out;
}

void BoutiqueDjomyPageState::fillRows() {
    std::vector<BoutiqueDjomyRowsModel::Row> rows;
    for (const BoutiqueDjomyPayment& p : shownPayments()) {
        BoutiqueDjomyRowsModel::Row r;
        r.date = formatDate(p.createdAt);
        // A payment is shown in its own currency, and in the screen's only when it names none.
        r.amount = Money::moneyFormat(docdb::Value(p.amount), p.devise.isEmpty() ? currency() : p.devise);
        r.who = sourceLabel(p.source);
        r.reference = p.reference;
        r.phone = p.phone;
        r.status = statusLabel(p.status);
        r.statusColor = groupColor(DjomyStatus::groupOf(p.status));
        rows.push_back(std::move(r));
    }
    rows_->setRows(std::move(rows));
}

QString BoutiqueDjomyPageState::title(int width) const {
    if (width < kCompactWidth) return T("boutique_djomy_title");
    return T("boutique_djomy_title") + QStringLiteral(" · ") + shop_.nom;
}

QColor BoutiqueDjomyPageState::groupColor(DjomyStatusGroup group) {
    switch (group) {
    // QColor ignores the alpha bits of a plain RGB number, so these six-digit values are opaque.
    case DjomyStatusGroup::success: return QColor(0x0D4A38);
    case DjomyStatusGroup::pending: return QColor(0xB45309);
    case DjomyStatusGroup::failed: return QColor(0xEF4444);
    case DjomyStatusGroup::other: return QColor(0x64748B);
    }
    // Reached only by a value outside the enumerators; it gets the same colour as the group
    // "other".
    return QColor(0x64748B);
}

QString BoutiqueDjomyPageState::statusLabel(const QString& status) {
    const QString key = QStringLiteral("boutique_djomy_status_") + status.toUpper();
    // A status without a translation is shown as it was passed in, not in the upper-cased form
    // used for the key.
    if (!AppTranslations::contains(AppTranslations::locale(), key)) return status;
    return AppTranslations::tr(key);
}

QString BoutiqueDjomyPageState::sourceLabel(const QString& source) {
    if (source == QLatin1String("pos")) return T("boutique_djomy_source_pos");
    if (source == QLatin1String("storefront")) return T("boutique_djomy_source_storefront");
    if (source == QLatin1String("djomy")) return T("boutique_djomy_source_djomy");
    // A source not listed above is shown as it came.
    return source;
}

QString BoutiqueDjomyPageState::formatDate(const std::optional<QString>& iso) {
    if (!iso || iso->isEmpty()) return {};
    // A text ending in Z is read as UTC, so 23:30 shows as 01:30 of the next day on a device two
    // hours ahead. A text without an offset is taken as local time already.
    const QDateTime at = QDateTime::fromString(*iso, Qt::ISODateWithMs);
    if (!at.isValid()) return {};
    return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

const QList<std::optional<DjomyStatusGroup>>& BoutiqueDjomyPageState::filters() {
    // The group "other" has no entry here, so its payments show only when no filter is set.
    static const QList<std::optional<DjomyStatusGroup>> f{std::nullopt, DjomyStatusGroup::success, DjomyStatusGroup::pending,
                                                          DjomyStatusGroup::failed};
    return f;
}

QString BoutiqueDjomyPageState::filterLabel(const std::optional<DjomyStatusGroup>& group) {
    if (!group) return T("boutique_djomy_filter_all");
    switch (*group) {
    case DjomyStatusGroup::success: return T("boutique_djomy_filter_success");
    case DjomyStatusGroup::pending: return T("boutique_djomy_filter_pending");
    case DjomyStatusGroup::failed: return T("boutique_djomy_filter_failed");
    case DjomyStatusGroup::other: break;
    }
    return {};
}

QString BoutiqueDjomyPageState::failureText(std::exception_ptr e) {
    // Rethrowing lets the handlers sort the error by type, and the first match wins, so the
    // specific types must stand before std::exception. The pointer must not be null; callers pass
    // one caught in a handler.
    try {
        std::rethrow_exception(e);
    } catch (const BoutiqueDjomyException& ex) {
        return ex.message();
    } catch (const dorvik::Error& ex) {
        return ex.detail().isEmpty() ? AppTranslations::tr(ex.translationKey()) : ex.detail();
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return T("error_unknown");
    }
}
