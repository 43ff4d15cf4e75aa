/*
 * Turns a period and an optional employee into one document query, and shows its result as rows of
 * display texts. The constructor sets the period and then builds the list from query(); later
 * filter changes go through restart(), which hands the same model a new query. The row texts and
 * the row actions both decode the stored document afresh with Pointage::fromJson, so an entry that
 * does not read keeps a row of placeholders but cannot be validated. Rights and writes are left to
 * the service.
 */
#include "hr/pointages_page_state.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "foundation/view_mode_store.h"
#include "hr/employer_keys.h"
#include "hr/employer_service.h"
#include "hr/fmt_date_short.h"
#include "hr/pointage_keys.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPointagesPage, "dorvik.hr.timesheets")

// Seven days of seconds before now: with the end's day, eight calendar days.
constexpr qint64 kPpsPeriodSeconds = 604800;

// Reads the raw document, not a decoded Pointage, so the row of an entry that does not read can
// still name its employee. A copy that is no map, or a name that is missing, empty or not text,
// gives the dash.
QString ppsEmployerName(const docdb::Map& data) {
    const docdb::Value copy = data.value(PointageKeys::employer);
    if (!copy.isMap()) return QStringLiteral("—");
    const docdb::Value nom = copy.toMap().value(EmployerKeys::nom);
    return nom.isString() && !nom.toString().isEmpty() ? nom.toString() : QStringLiteral("—");
}
}  // namespace

PointagesPageState::PointagesPageState(PointagesPageSources sources, Boutique shop, QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      shop_(std::move(shop)),
      service_(sources_.hr),
      tableView_(ViewModeStore::isTable(sources_.store, LocalKeys::viewTypeRhPointages)) {
    const docdb::Value id = shop_.entreprise.value(QStringLiteral("id"));
    // Text is taken as it is and null gives an empty id; another kind goes through its variant's
    // text, so a number 42 becomes "42".
    entrepriseId_ = id.isString() ? id.toString() : id.isNull() ? QString() : id.toVariant().toString();
    // The clock is read once: the opening period stays fixed while the page is open, until
    // setPeriod replaces it.
    to_ = sources_.hr.clock.now();
    from_ = to_.addSecs(-kPpsPeriodSeconds);
    // Captures nothing and decodes the document at each call, whatever the role. A failed decode
    // is logged and leaves p empty, which every case below must allow for.
    const QueryListModel::Formatter format = [](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        std::optional<Pointage> p;
        try {
            p = Pointage::fromJson(doc.id(), doc.data());
        } catch (const std::exception& e) {
            qCWarning(lcPointagesPage) << "unreadable time entry" << doc.id() << e.what();
        }
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return ppsEmployerName(doc.data());
        case QueryListModel::SubtitleRole:
            return p ? fmtDateShort(std::optional<QDateTime>(p->dateOnly)) : QStringLiteral("—");
        case EntreeRole:
            return timeText(p ? p->entree : std::nullopt);
        case SortieRole:
            return timeText(p ? p->sortie : std::nullopt);
        case HoursRole:
            // An entry that does not read shows "0.0h" here, not the dash of the time columns.
            return hoursText(p ? p->dureeMinutes() : 0);
        case ValideRole:
            return p && p->valide;
        case SourceBadgeRole:
            if (!p || p->source != SourcePointage::biometrie) return QString();
            return p->deviceNom && !p->deviceNom->isEmpty() ? *p->deviceNom : SourcePointages::label(SourcePointage::biometrie);
        case QueryListModel::LeadingIconRole:
            return QStringLiteral("person");
        default:
            return {};
        }
    };
    // Built last, since query() reads the company id, the period and the employee filter set
    // before this point.
    list_ = std::make_unique<QueryListModel>(query(), format, kPageSize);
}

// Defined here because the header only declares QueryListModel, and the unique_ptr needs the
// complete type to delete it.
PointagesPageState::~PointagesPageState() = default;

docdb::Query PointagesPageState::query() const {
    return service_.paginate(employee_ ? employee_->id : QString(), entrepriseId_, from_, to_);
}

void PointagesPageState::restart() {
    list_->setQuery(query());
    emit listRestarted();
}

std::optional<Pointage> PointagesPageState::pointageAt(int row) const {
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    try {
        return Pointage::fromJson(doc.id(), doc.data());
    } catch (const std::exception& e) {
        qCWarning(lcPointagesPage) << "unreadable time entry" << doc.id() << e.what();
        return std::nullopt;
    }
}

// An invalid date leaves the period as it was, and reversed dates are put in order: 10 March to 3
// March gives 3 March 00:00:00 to 10 March 23:59:59, in local time.
void PointagesPageState::setPeriod(const QDate& start, const QDate& end) {
    if (!start.isValid() || !end.isValid()) return;
    const QDate first = std::min(start, end);
    const QDate last = std::max(start, end);
    from_ = QDateTime(first, QTime(0, 0));
    to_ = QDateTime(last, QTime(23, 59, 59));
    restart();
    emit filtersChanged();
}

void PointagesPageState::setEmployeeFilter(const Employer& employee) {
    employee_ = employee;
    restart();
    emit filtersChanged();
}

// Without a filter nothing restarts and no signal goes out, so the list keeps its place.
void PointagesPageState::clearEmployeeFilter() {
    if (!employee_) return;
    employee_.reset();
    restart();
    emit filtersChanged();
}

void PointagesPageState::toggleLayout() {
    tableView_ = !tableView_;
    ViewModeStore::write(sources_.store, LocalKeys::viewTypeRhPointages, tableView_);
    emit layoutChanged();
}

bool PointagesPageState::canManage() const { return service_.canManage(); }
bool PointagesPageState::canClock() const { return service_.canClock(); }

// True means the write was handed to the service without an error, not that it has been stored, as
// guarded writes return at once. Only dorvik::Error is turned into false; another exception
// reaches the caller.
bool PointagesPageState::validate(int row) {
    if (!canManage()) return false;
    const std::optional<Pointage> p = pointageAt(row);
    if (!p || p->valide) return false;
    try {
        service_.valider(*p);
    } catch (const dorvik::Error& e) {
        qCWarning(lcPointagesPage) << "time entry not validated:" << e.what();
        return false;
    }
    return true;
}

// Failures come back inside the target instead of being thrown, so a caller tests employee first
// and shows the two texts when it is empty.
QCoro::Task<PointagesPageState::SelfClockTarget> PointagesPageState::selfClockTarget() const {
    SelfClockTarget target;
    try {
        EmployerService employers(sources_.hr);
        auto finding = employers.currentForAuth();
        target.employee = co_await finding;
    } catch (const dorvik::Error& e) {
        // messageKey holds finished text here, the error's own detail or else its translation,
        // while the case of no employee below gives translation keys.
        target.messageKey = e.detail().isEmpty() ? AppTranslations::tr(e.translationKey()) : e.detail();
        target.titleKey = QStringLiteral("error");
        co_return target;
    } catch (const std::exception& e) {
        target.messageKey = QString::fromUtf8(e.what());
        target.titleKey = QStringLiteral("error");
        co_return target;
    }
    if (!target.employee) {
        target.messageKey = trKey("self_clock_no_employer");
        target.titleKey = trKey("not_linked");
    }
    co_return target;
}

QColor PointagesPageState::toneColor(StatutColor tone) const {
    return statutToneColor(tone, sources_.tones);
}

QString PointagesPageState::timeText(const std::optional<QDateTime>& at) {
    if (!at || !at->isValid()) return QStringLiteral("—");
    return at->toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString PointagesPageState::hoursText(qint64 minutes) {
    // Dividing by 60.0 keeps the fraction: 510 minutes give "8.5h" and 50 give "0.8h".
    // QString::number writes a point whatever the locale.
    return QString::number(double(minutes) / 60.0, 'f', 1) + QLatin1Char('h');
}
