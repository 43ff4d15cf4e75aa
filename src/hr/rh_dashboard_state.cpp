/*
 * Holds what the HR dashboard shows: its indicators and alerts, the modules and quick actions the
 * user's rights allow, and two exports. Construction starts a first load and registers listeners
 * on the records behind the page; a change in one of them asks for a reload, and requests made
 * close together are merged into one. A load publishes its results when both of its reads succeed
 * and no later load has begun, then emits changed(). Without a company id nothing is read or
 * followed. Coroutines may outlast the page, so load() checks a guarded pointer after waiting and
 * the exports go on with locals.
 */
#include "hr/rh_dashboard_state.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/error_texts.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "hr/absence_keys.h"
#include "hr/bulletin_keys.h"
#include "hr/conge_keys.h"
#include "hr/contrat_employer_keys.h"
#include "hr/employer_keys.h"
#include "hr/hr_days.h"
#include "hr/pointage_keys.h"
#include "hr/prime_keys.h"
#include "hr/rh_etat_salaires_pdf_service.h"
#include "hr/rh_notification_service.h"
#include "hr/rh_stats_service.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcRhDashboard, "dorvik.hr.dashboard")

namespace {
// A refusal of our own in the user's language; what a database met as it says it.
QString rhdErrorText(const std::exception_ptr& error) { return ErrorTexts::shown(error); }

// One line of the module table in modules(): the texts and icon, the right that reveals it and the
// page it opens.
struct RhdModuleRow {
    const char* title;
    const char* subtitle;
    const char* icon;
    UserAction right;
    RhDashboardTarget target;
    // The alert type counted for the badge; null for a module without one.
    const QString* badgeKind;
};
}  // namespace

RhDashboardState::RhDashboardState(RhDashboardSources sources, Boutique shop, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)) {
    // Without a company there is nothing to query, so the page must not be left in its loading
    // state.
    if (!entrepriseId()) {
        loading_ = false;
        return;
    }
    runInBackground(load());
    follow(*entrepriseId());
}

// Ends the subscriptions, so changes stop being delivered once the page is gone.
RhDashboardState::~RhDashboardState() {
    for (docdb::ListenerRegistration& l : listeners_) l.remove();
}

// Registers one listener for each query. The snapshots themselves are not used: a change just
// triggers a full reload, so the figures are computed in one place.
void RhDashboardState::follow(const QString& entreprise) {
    const docdb::Database& db = sources_.hr.db;
    const QDate today = sources_.hr.clock.now().date();
    // Counted back from the first of the month so that the year follows: in January 2025 this is 1
    // December 2024, giving year 2024 and period "12".
    const QDate previous = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QString previousP = QStringLiteral("%1").arg(previous.month(), 2, 10, QLatin1Char('0'));
    // The last second of today, so that an absence starting at any hour of the day is within the
    // bound.
    const QDateTime dayEnd(today, QTime(23, 59, 59));
    // The reads of the load, each followed for what comes, changes or leaves.
    const std::vector<docdb::Query> followed{
        db.collection(EmployerKeys::collection).whereEqualTo(EmployerKeys::entrepriseId, entreprise),
        db.collection(EmployerKeys::collection).whereEqualTo(EmployerKeys::boutiqueEntrepriseId, entreprise),
        db.collection(PointageKeys::collection)
            .whereEqualTo(PointageKeys::entrepriseId, entreprise)
            .whereEqualTo(PointageKeys::dateOnly, HrDays::today(sources_.hr.clock)),
        db.collection(CongeKeys::collection)
            .whereEqualTo(CongeKeys::entrepriseId, entreprise)
            .whereEqualTo(CongeKeys::statut, QStringLiteral("enAttente")),
        db.collection(AbsenceKeys::collection)
            .whereEqualTo(AbsenceKeys::entrepriseId, entreprise)
            .whereEqualTo(AbsenceKeys::status, AbsenceStatus::enAttente),
        db.collection(AbsenceKeys::collection)
            .whereEqualTo(AbsenceKeys::entrepriseId, entreprise)
            .whereEqualTo(AbsenceKeys::status, AbsenceStatus::approuve)
            .whereLessThanOrEqualTo(AbsenceKeys::dateDebut, dayEnd),
        db.collection(ContratEmployerKeys::collection)
            .whereEqualTo(ContratEmployerKeys::entrepriseId, entreprise)
            .whereEqualTo(ContratEmployerKeys::actif, true),
        db.collection(BulletinKeys::collection)
            .whereEqualTo(BulletinKeys::entrepriseId, entreprise)
            .whereEqualTo(BulletinKeys::annee, today.year()),
        db.collection(BulletinKeys::collection)
            .whereEqualTo(BulletinKeys::entrepriseId, entreprise)
            .whereEqualTo(BulletinKeys::annee, previous.year())
            .whereEqualTo(BulletinKeys::periode, previousP),
        db.collection(PrimeKeys::collection)
            .whereEqualTo(PrimeKeys::entrepriseId, entreprise)
            .whereEqualTo(PrimeKeys::annee, today.year())
            .whereEqualTo(PrimeKeys::periode, currentPeriode()),
    };
    // The listeners hold a guarded pointer, which reads as null once the state is destroyed,
    // instead of a bare this.
    QPointer<RhDashboardState> self(this);
    for (const docdb::Query& q : followed)
        listeners_.push_back(q.addChangeListener(
            [self](const docdb::QuerySnapshot&) {
                if (self) self->reloadSoon();
            },
            [](const docdb::Error& e) { qCWarning(lcRhDashboard) << "dashboard records no longer followed:" << e.message(); }));
}

// Merges a burst of changes: the first request sets the flag and the following ones return at once
// until the timer has fired.
void RhDashboardState::reloadSoon() {
    if (reloadPending_) return;
    reloadPending_ = true;
    // A zero delay runs the load when control is back in the event loop, so ten listeners firing
    // in one pass cause one load. With this as context, the timer is dropped if the state is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the load starts, so a change arriving while it runs can ask for another.
        reloadPending_ = false;
        runInBackground(load());
    });
}

// The id may be stored as text or as an integer; 42 becomes "42". An empty text or another type
// counts as no company.
std::optional<QString> RhDashboardState::entrepriseId() const {
    const docdb::Value id = shop_.entreprise.value(QStringLiteral("id"));
    if (id.isString() && !id.toString().isEmpty()) return id.toString();
    if (id.isInt()) return QString::number(id.toInt());
    return std::nullopt;
}

// The count is capped by the list's size, so the end iterator stays in range when there are few
// alerts.
std::vector<RhAlerte> RhDashboardState::shownAlerts() const {
    const auto n = std::min<std::size_t>(alerts_.size(), kShownAlerts);
    return std::vector<RhAlerte>(alerts_.begin(), alerts_.begin() + qsizetype(n));
}

QCoro::Task<void> RhDashboardState::load() {
    const std::optional<QString> company = entrepriseId();
    if (!company) {
        loading_ = false;
        emit changed();
        co_return;
    }
    // Numbers this load so that an older one can tell it was overtaken: if load 2 starts while
    // load 1 waits, load 1 resumes with 1 against 2 and leaves without touching the page.
    const int generation = ++loadGeneration_;
    loading_ = true;
    emit changed();
    QPointer<RhDashboardState> self(this);
    // The frame keeps what the reads use: the page may close before they end.
    const HrSources hr = sources_.hr;
    const QString shopId = shop_.id;
    const QString entreprise = *company;
    RhStatsService statsService(hr);
    RhNotificationService alertService(hr);
    // QCoro tasks start when they are called, so both reads are under way before the first is
    // awaited.
    auto statsRead = statsService.snapshot(shopId, entreprise);
    auto alertsRead = alertService.getAlerts(entreprise);
    std::exception_ptr failure;
    QVariantMap stats;
    std::vector<RhAlerte> alerts;
    // Each read has its own try so that the second is still awaited when the first fails. The
    // first error is the one kept.
    try {
        stats = co_await statsRead;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        alerts = co_await alertsRead;
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    // The pointer has to be tested first: once the page is closed there is no generation left to
    // read. From here on, members are reached through self.
    if (!self || generation != self->loadGeneration_) co_return;  // closed, or a later load owns the page
    if (failure) {
        qCWarning(lcRhDashboard) << "dashboard not loaded:" << rhdErrorText(failure);
        // The last good alerts stay; the indicators give way to the error and its retry.
        self->loadError_ = rhdErrorText(failure);
        self->loading_ = false;
        emit self->changed();
        co_return;
    }
    // Both results are replaced together, so the indicators and alerts on the page come from the
    // same load.
    self->stats_ = std::move(stats);
    self->alerts_ = std::move(alerts);
    self->loadError_.clear();
    self->loading_ = false;
    emit self->changed();
}

// Counts the whole list, not just the alerts shown, so a badge can exceed what the page lists. A
// type seen for the first time starts at 0.
QHash<QString, int> RhDashboardState::alertCounts() const {
    QHash<QString, int> out;
    for (const RhAlerte& a : alerts_) ++out[a.type];
    return out;
}

std::vector<RhDashboardModule> RhDashboardState::modules() const {
    using T = RhDashboardTarget;
    // The order of the rows is the order of the modules on the page.
    static const std::vector<RhdModuleRow> rows{
        {"employees", "rh_mod_employees_sub", "people", UserAction::consulterLesEmployes, T::employes, nullptr},
        {"leaves", "rh_mod_leaves_sub", "beach_access", UserAction::consulterConges, T::conges, &RhAlerte::congeAttente},
        {"absences", "rh_mod_absences_sub", "event_busy", UserAction::consulterAbsences, T::absences, &RhAlerte::absenceAttente},
        {"timesheets", "rh_mod_timesheets_sub", "schedule", UserAction::consulterPointages, T::pointages, nullptr},
        {"bonuses", "rh_mod_bonuses_sub", "card_giftcard", UserAction::consulterPrimes, T::primes, nullptr},
        {"contracts", "rh_mod_contracts_sub", "description", UserAction::consulterContratsEmployes, T::contrats, &RhAlerte::contratFin},
        {"payslips", "rh_mod_payslips_sub", "receipt_long", UserAction::consulterBulletins, T::bulletins, &RhAlerte::bulletinEnRetard},
    };
    const QHash<QString, int> counts = alertCounts();
    std::vector<RhDashboardModule> out;
    for (const RhdModuleRow& r : rows) {
        if (!sources_.hr.session.can(r.right)) continue;
        RhDashboardModule m{QString::fromLatin1(r.title), QString::fromLatin1(r.subtitle), QString::fromLatin1(r.icon), r.target, std::nullopt};
        // A type without alerts counts as 0 and leaves the badge unset, so no "0" is displayed.
        if (r.badgeKind && counts.value(*r.badgeKind) >= 1) m.badge = counts.value(*r.badgeKind);
        out.push_back(std::move(m));
    }
    return out;
}

// The order of the tests is the order of the buttons; a user with none of these rights gets an
// empty list.
std::vector<RhQuickAction> RhDashboardState::quickActions() const {
    const SessionUserSource& s = sources_.hr.session;
    std::vector<RhQuickAction> out;
    if (s.can(UserAction::consulterBulletins)) out.push_back(RhQuickAction::printPayrollState);
    if (s.can(UserAction::gererBulletins)) out.push_back(RhQuickAction::generatePayslips);
    if (s.can(UserAction::ajouterModifierEmployes)) out.push_back(RhQuickAction::addEmployee);
    if (s.can(UserAction::consulterLesEmployes)) out.push_back(RhQuickAction::employees);
    return out;
}

// Types not tested here, late payslips among them, lead to the payslips page.
RhDashboardTarget RhDashboardState::targetOf(const RhAlerte& alerte) {
    if (alerte.type == RhAlerte::congeAttente) return RhDashboardTarget::conges;
    if (alerte.type == RhAlerte::absenceAttente) return RhDashboardTarget::absences;
    if (alerte.type == RhAlerte::contratFin) return RhDashboardTarget::contrats;
    return RhDashboardTarget::bulletins;
}

bool RhDashboardState::canChooseLayout() const { return sources_.hr.session.can(UserAction::gererBulletins); }

// The right alone isn't enough: a new employee needs a company to belong to.
bool RhDashboardState::canAddEmployee() const {
    return entrepriseId().has_value() && sources_.hr.session.can(UserAction::ajouterModifierEmployes);
}

// On 7 March 2025 this gives "indicateurs_rh_20250307.csv".
QString RhDashboardState::exportFileName() const {
    return QStringLiteral("indicateurs_rh_") + sources_.hr.clock.now().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
}

// Returns the error's text, or an empty one when the export succeeded or there was no company to
// export.
QCoro::Task<QString> RhDashboardState::exportIso() {
    const std::optional<QString> company = entrepriseId();
    if (!company) co_return QString();
    try {
        // What is needed after the first wait is copied into the frame, because the page may close
        // while the file is being built.
        const HrSources hr = sources_.hr;
        const auto share = sources_.share;
        const QString name = exportFileName();
        RhStatsService service(hr);
        auto building = service.exportIso30414Csv(shop_.id, *company, shop_.devise);
        const QByteArray csv = co_await building;
        auto sharing = share(csv, name);
        co_await sharing;
        co_return QString();
    } catch (...) {
        const QString text = rhdErrorText(std::current_exception());
        qCWarning(lcRhDashboard) << "indicators not exported:" << text;
        co_return text;
    }
}

// Reports its outcome as exportIso() does. The shop is copied into the frame, but the feedback is
// held by reference and has to outlive the printing.
QCoro::Task<QString> RhDashboardState::printEtatSalaires(int annee, QString periode) {
    if (!entrepriseId()) co_return QString();
    try {
        const HrSources hr = sources_.hr;
        ApiFeedback& feedback = sources_.feedback;
        const Boutique shop = shop_;
        RhEtatSalairesPdfService service(hr);
        auto printing = service.printOrShare(annee, shop, periode, feedback, false);
        co_await printing;
        co_return QString();
    } catch (...) {
        const QString text = rhdErrorText(std::current_exception());
        qCWarning(lcRhDashboard) << "payroll state not printed:" << text;
        co_return text;
    }
}

int RhDashboardState::currentYear() const { return sources_.hr.clock.now().date().year(); }

// Two digits, as the stored period is compared as text: March is "03", and "3" would not match it.
QString RhDashboardState::currentPeriode() const {
    return QStringLiteral("%1").arg(sources_.hr.clock.now().date().month(), 2, 10, QLatin1Char('0'));
}
