/*
 * Holds the period, the returns loaded for it and the filtered part from which the figures, the
 * list model and the printed report are drawn. A load reads every compensation of the period and
 * setFilter narrows that in memory; both end in refilter(), which rebuilds the filtered list and
 * the model together. Each load takes a number from generation_, and only the latest one may
 * change the page when its read comes back.
 */
#include "stock_control/retour_defectueux_page_state.h"

#include "clock/clock.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "shell/shell_routes.h"
#include "stock_control/retour_rapport_model.h"
#include "stock_control/retours_report_pdf.h"

#include <QPointer>

#include <stdexcept>

namespace {
// Takes a timestamp or ISO text. Empty text, text that does not parse and any other type give
// nothing instead of an error.
std::optional<QDateTime> retourPageDate(const docdb::Value& v) {
    if (v.isTimestamp()) return v.toDateTime();
    if (!v.isString() || v.toString().isEmpty()) return std::nullopt;
    try {
        const QDateTime d = Dates::parseIsoDateTime(v.toString());
        if (d.isValid()) return d;
    } catch (const std::invalid_argument&) {
    }
    return std::nullopt;
}
}  // namespace

RetourDefectueuxPageState::RetourDefectueuxPageState(RetourDefectueuxSources sources, Boutique shop, std::optional<Period> initial,
                                                     QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)), model_(new RetourRapportModel(this)) {
    if (initial) {
        // Only the two days count; the times of day in the given period are dropped.
        period_ = wholeDays(initial->first.date(), initial->second.date());
    } else {
        const QDate today = sources_.control.clock.now().date();
        // On 17 March the period is 1 March to 17 March.
        period_ = wholeDays(QDate(today.year(), today.month(), 1), today);
    }
}

RetourDefectueuxPageState::~RetourDefectueuxPageState() = default;

std::optional<RetourDefectueuxPageState::Period> RetourDefectueuxPageState::periodOf(const docdb::Map& args) {
    const std::optional<QDateTime> first = retourPageDate(args.value(ModuleArgs::dateDebut));
    const std::optional<QDateTime> last = retourPageDate(args.value(ModuleArgs::dateFin));
    // One bound alone is not a period, so the other is not guessed.
    if (!first || !last) return std::nullopt;
    return Period{*first, *last};
}

// Picking 10 March and then 3 March gives 3 March to 10 March.
RetourDefectueuxPageState::Period RetourDefectueuxPageState::wholeDays(const QDate& first, const QDate& last) {
    // A period picked backwards still covers its days.
    const QDate a = std::min(first, last), b = std::max(first, last);
    return RetourDefectueux::rapportBounds(QDateTime(a, QTime(0, 0)), QDateTime(b, QTime(0, 0)));
}

QDate RetourDefectueuxPageState::today() const { return sources_.control.clock.now().date(); }

QString RetourDefectueuxPageState::periodText() const { return Dates::formatDateRange(period_.first, period_.second); }

QCoro::Task<void> RetourDefectueuxPageState::setPeriod(QDate first, QDate last) {
    // An invalid day keeps the current period and starts no read.
    if (!first.isValid() || !last.isValid()) co_return;
    // Set before load(), which takes its bounds from period_.
    period_ = wholeDays(first, last);
    QCoro::Task<void> loading = load();
    co_await loading;
}

QCoro::Task<void> RetourDefectueuxPageState::load() {
    QPointer<RetourDefectueuxPageState> self(this);
    // If load 1 still waits when a new period starts load 2, generation_ is 2. Load 1 then comes
    // back with 1, stops at the check below and leaves loading_ set for load 2.
    const quint64 mine = ++generation_;
    loading_ = true;
    error_.reset();
    emit changed();
    // The frame keeps its own writer and service: the read may outlive the page.
    const RetourDefectueuxSources sources = sources_;
    const RetourDefectueuxService service = sources.service();
    std::vector<RetourDefectueux> read;
    std::optional<QString> failure;
    try {
        // No compensation is passed, even with a filter set, so that a later change of filter
        // finds all the returns in memory.
        QCoro::Task<std::vector<RetourDefectueux>> reading = service.lireRapport(shop_.id, period_.first, period_.second, std::nullopt);
        read = co_await reading;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // A later period's load answers for the page; this one is forgotten.
    if (!self || mine != generation_) co_return;
    loading_ = false;
    if (failure) {
        error_ = failure;
    } else {
        retours_ = std::move(read);
        // Done before changed() is emitted, so listeners find the list and the figures already in
        // step.
        refilter();
    }
    emit changed();
}

void RetourDefectueuxPageState::setFilter(std::optional<CompensationRetourDefectueux> filter) {
    if (filter_ == filter) return;
    filter_ = filter;
    refilter();
    emit changed();
}

// Without a filter every return is kept. The model is reset from the same list the sums and the
// report use, so the three cannot differ.
void RetourDefectueuxPageState::refilter() {
    filtered_.clear();
    for (const RetourDefectueux& r : retours_)
        if (!filter_ || r.compensation == *filter_) filtered_.push_back(r);
    model_->reset(filtered_);
}

qint64 RetourDefectueuxPageState::quantite() const {
    qint64 sum = 0;
    for (const RetourDefectueux& r : filtered_) sum += r.quantite;
    return sum;
}

qint64 RetourDefectueuxPageState::montant() const {
    qint64 sum = 0;
    for (const RetourDefectueux& r : filtered_) sum += r.montant;
    return sum;
}

QString RetourDefectueuxPageState::montantText() const { return Money::moneyFormat(docdb::Value(montant()), shop_.devise); }

QString RetourDefectueuxPageState::tileFooter(const RetourDefectueux& r) {
    QString line = Dates::formatDateFr(r.date.toString(Qt::ISODateWithMs));
    const QString sep = QStringLiteral(" · ");
    // The separator is added with the name, so a return without a customer reads as the date, " ·
    // " and the operator, with no gap.
    if (r.clientNom && !r.clientNom->isEmpty()) line += sep + *r.clientNom;
    if (r.operateurNom && !r.operateurNom->isEmpty()) line += sep + *r.operateurNom;
    return line;
}

QCoro::Task<RetourDefectueuxPageState::PrintOutcome> RetourDefectueuxPageState::print() {
    // The filtered list decides: a filter that leaves nothing stops the print even when returns
    // are loaded.
    if (filtered_.empty()) co_return PrintOutcome::empty;
    const RetourDefectueuxSources sources = sources_;
    QCoro::Task<void> printing =
        RetoursReportPdf::generate(sources.control.db, sources.control.guard, sources.http, shop_, periodText(), filtered_);
    co_await printing;
    co_return PrintOutcome::printed;
}
