/*
 * Reads a period's figures in the background and keeps them for display: the till's total from
 * Caisse, and the sums of expenses from a query whose documents are filtered again on the device.
 * refresh() starts both reads; each carries the generation_ it began with and drops its result if
 * that has since changed. changed() is emitted as each part arrives, and while current_ is empty
 * the texts read as loading. The sums are also cached for kCacheSeconds.
 */
#include "expenses/depense_figures.h"

#include "cash/caisse.h"
#include "errors/what_of.h"
#include "expenses/depense_keys.h"
#include "expenses/depense_rows.h"
#include "expenses/expenses_log.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"

namespace {
const QString kPrefix = QStringLiteral("depenses_jour_");
const QString kInt = QStringLiteral("_int");
const QString kHors = QStringLiteral("_hors");

QString orNull(const QString& v) { return v.isEmpty() ? QStringLiteral("null") : v; }
std::pair<QDate, QDate> daysOf(const DepenseFigures::Period& p) { return {p.first.date(), p.second.date()}; }
}  // namespace

// cacheTime_ reads the clock through device_, so device_ must stay declared before it in the
// class.
DepenseFigures::DepenseFigures(CashDevice device, Boutique shop, QObject* parent)
    : QObject(parent), device_(std::move(device)), shop_(std::move(shop)), cacheTime_(device_.now()) {}

QString DepenseFigures::cacheKey(const QDateTime& start, const DepenseFilters& f) {
    return kPrefix + QString::number(start.toMSecsSinceEpoch()) + QLatin1Char('_') + orNull(f.search) + QLatin1Char('_') +
           orNull(f.caissier) + QLatin1Char('_') + orNull(f.type) + QLatin1Char('_') + orNull(f.categorie) +
           QLatin1Char('_') + orNull(f.produit) + QLatin1Char('_') + orNull(f.transactionType);
}

// The generation is raised before the reads start, as they take its value: a read begun under 4
// finds 5 on its return and drops its result. Emptying current_ brings the loading text back,
// while the till's total stays as it was until its new read ends.
void DepenseFigures::refresh(const Period& period, const DepenseFilters& filters) {
    cache_.clear();
    cacheTime_ = device_.now();
    current_.reset();
    ++generation_;
    loadExpenses(period, filters);
    loadCash(period);
    emit changed();
}

void DepenseFigures::loadCash(const Period& period) {
    runInBackground(readCash(QPointer<DepenseFigures>(this), period, generation_));
}

void DepenseFigures::loadExpenses(const Period& period, const DepenseFilters& filters) {
    runInBackground(readExpenses(QPointer<DepenseFigures>(this), period, filters, generation_));
}

QCoro::Task<void> DepenseFigures::readCash(QPointer<DepenseFigures> self, Period period, int generation) {
    if (!self) co_return;
    // Copied before the await, since the object may be deleted while the read is under way; self
    // is tested again afterwards for the same reason.
    const Boutique shop = self->shop_;
    const CashDevice device = self->device_;
    try {
        // This call takes the end of the period before its start.
        const qint64 total = co_await Caisse::getTotalTransactionsByDates(shop, period.second, period.first, device);
        if (!self || generation != self->generation_) co_return;
        self->totalCaisse_ = total;
        emit self->changed();
    } catch (...) {
        // The balance shown stays as it was.
        qCWarning(lcExpenses) << "the till's total for the period not read:" << dorvik::whatOf(std::current_exception());
    }
}

QCoro::Task<void> DepenseFigures::readExpenses(QPointer<DepenseFigures> self, Period period, DepenseFilters filters,
                                               int generation) {
    if (!self) co_return;
    const Totals totals = co_await self->calculate(period, filters);
    if (!self || generation != self->generation_) co_return;
    self->totals_ = totals;
    self->current_ = Money::moneyFormat(docdb::Value(totals.total), self->shop_.devise);
    emit self->changed();
}

QCoro::Task<DepenseFigures::Totals> DepenseFigures::calculate(Period period, DepenseFilters filters) {
    const QString key = cacheKey(period.first, filters);
    const auto total = cache_.find(key + kInt);
    const auto hors = cache_.find(key + kHors);
    if (total != cache_.end() && hors != cache_.end() && cacheTime_.secsTo(device_.now()) < kCacheSeconds)
        co_return Totals{total->second, hors->second};
    // Guards the cache writes after the await: if the object is gone by then, the sums are
    // returned without touching a member.
    QPointer<DepenseFigures> self(this);
    Totals sums;
    try {
        const docdb::QuerySnapshot snap =
            co_await getQueryOfflineSafe(device_.guard, Depense::get(device_.db, shop_.id, daysOf(period), filters));
        const auto onDevice = Depense::localTest(filters);
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            if (!onDevice(doc)) continue;
            const std::optional<Depense> d = Depense::tryFromJson(doc.id(), doc.data());
            if (!d || d->annulee || d->isEntree() || !DepenseRows::holdsCategoryAndProduct(*d, filters)) continue;
            sums.total += d->montant;
            // Expenses of 5000 from the till and 3000 from the bank give a total of 8000 and a
            // horsCaisse of 3000.
            if (d->source != DepenseKeys::Sources::caisse) sums.horsCaisse += d->montant;
        }
    } catch (...) {
        qCWarning(lcExpenses) << "the period's expenses not read, shown as 0:" << dorvik::whatOf(std::current_exception());
        co_return Totals{};  // never cached
    }
    if (!self) co_return sums;
    cache_[key + kInt] = sums.total;
    cache_[key + kHors] = sums.horsCaisse;
    cacheTime_ = device_.now();
    co_return sums;
}

// Archive totals are known at once, so current_ is filled without a query; the till's total is set
// to 0.
void DepenseFigures::setArchiveTotals(Totals totals) {
    totalCaisse_ = 0;
    totals_ = totals;
    current_ = Money::moneyFormat(docdb::Value(totals.total), shop_.devise);
    emit changed();
}

QString DepenseFigures::depensesOrLoading() const {
    return current_ ? *current_ : AppTranslations::tr(QStringLiteral("loading"));
}

QString DepenseFigures::resultatNetOrLoading() const {
    if (!current_) return AppTranslations::tr(QStringLiteral("loading"));
    return Money::moneyFormat(docdb::Value(resultatNet()), shop_.devise);
}

// Takes its arguments by value, so the coroutine holds them across the await. Cancelled entries,
// cash entries and unreadable documents add nothing, and a failed read gives 0 rather than a
// partial sum. Neither the cache nor generation_ is involved.
QCoro::Task<qint64> DepenseFigures::typeTotal(TypeMouvementCash type, QString cashierId, std::pair<QDate, QDate> days,
                                              QString search) const {
    qint64 sum = 0;
    try {
        const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(device_.guard, type.getDepenses(device_.db, cashierId, days, search));
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            const std::optional<Depense> d = Depense::tryFromJson(doc.id(), doc.data());
            if (d && !d->annulee && !d->isEntree()) sum += d->montant;
        }
    } catch (...) {
        qCWarning(lcExpenses) << "the expenses of type" << type.id << "not read, counted as 0:" << dorvik::whatOf(std::current_exception());
        co_return 0;
    }
    co_return sum;
}
