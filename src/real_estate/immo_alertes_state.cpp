/*
 * Drives the alerts page. load() runs the late-payment sweep before reading the alerts, so the
 * read comes after the statuses have been brought up to date. A generation number and a guarded
 * pointer let a load publish only if no newer one has begun and the object still exists.
 * relancer() sends one reminder under the same rule as canRemind() and reduces every outcome to
 * one of two texts.
 */
#include "real_estate/immo_alertes_state.h"

#include "foundation/firestore_index_debug.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/view_mode_store.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/immobilier_dashboard_state.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/immobilier_relance_service.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcImmoAlertes, "dorvik.real_estate.alertes")

ImmoAlertesState::ImmoAlertesState(ImmoSources sources, const SessionServices* sms, platform::KeyValueStore& store, Boutique shop,
                                   QObject* parent)
    : QObject(parent), sources_(std::move(sources)), sms_(sms), store_(store), shop_(std::move(shop)),
      table_(ViewModeStore::isTable(store_, LocalKeys::viewTypeImmoAlertes)) {}

// The rights are built from the session at each call and not kept, so each load asks afresh.
bool ImmoAlertesState::allowed() const { return ImmoPermissions(sources_.session).canConsultTransactions(); }

// load() does not catch a failed read of the alerts; started from here, that exception goes to the
// background failure log.
void ImmoAlertesState::start() { runInBackground(load(), logBackgroundFailure(QStringLiteral("real-estate alerts"))); }

QCoro::Task<void> ImmoAlertesState::load() {
    if (!allowed()) {
        loading_ = false;
        // Alerts held from an earlier load are dropped too, since the right may have gone since.
        alerts_.clear();
        emit changed();
        co_return;
    }
    // Each load takes the next number. If a second load starts while the first waits, generation_
    // is 2 and the first, holding 1, discards its result even if it finishes last.
    const int generation = ++generation_;
    loading_ = true;
    emit changed();
    // The pointer turns null if the object is destroyed during a wait. The sources and the shop
    // are copied for the same reason: the services below work from the coroutine's own copies, not
    // from members.
    QPointer<ImmoAlertesState> self(this);
    const ImmoSources sources = sources_;
    const Boutique shop = shop_;
    std::exception_ptr sweepError;
    try {
        ImmobilierEcheanceService echeances(sources);
        auto late = echeances.syncStatutsRetard(shop);
        co_await late;
    } catch (...) {
        // Kept for the end instead of being reported now, so the alerts are read first and the
        // failure is announced after them.
        sweepError = std::current_exception();
        FirestoreIndexDebug::logError(sweepError, QStringLiteral("Alertes._load"));
    }
    // A failed sweep only leaves some late payments pending: the alerts are still worth reading.
    const ImmobilierNotificationService service(sources);
    auto read = service.getAlerts(shop);
    ImmobilierAlertes alerts = co_await read;
    // self is tested first, as reading generation_ needs a living object. An outdated load leaves
    // without publishing its alerts or its sweep error.
    if (!self || generation != self->generation_) co_return;
    self->alerts_ = std::move(alerts.alertes);
    self->loading_ = false;
    emit self->changed();
    // Sent after changed(), so the page already has its new alerts when the error text arrives.
    if (sweepError) emit self->sweepFailed(ImmobilierDashboardState::errorText(sweepError));
}

bool ImmoAlertesState::canRemind(const AlerteImmobiliere& alerte) const {
    // sms_ may be null, and this test is what allows relancer() to dereference it.
    return sms_ && alerte.type == QLatin1String("paiement_retard") && ImmoPermissions(sources_.session).canAddPaiements();
}

QCoro::Task<QString> ImmoAlertesState::relancer(AlerteImmobiliere alerte) {
    // Checked again here and not left to the page, so a call for another kind of alert, or without
    // the right, sends nothing.
    if (!canRemind(alerte)) co_return notSent;
    const ImmoSources sources = sources_;
    const SessionServices& sms = *sms_;
    const Boutique shop = shop_;
    // Stays false if the sending throws, so an exception and a reported refusal give the same
    // text.
    bool ok = false;
    try {
        const ImmobilierRelanceService service(sources, sms);
        auto sending = service.envoyerRappel(std::move(alerte), shop);
        ok = co_await sending;
    } catch (...) {
        // The tenant's record could not be read: nothing went out.
        qCWarning(lcImmoAlertes) << "reminder not sent:" << ImmobilierDashboardState::errorText(std::current_exception());
    }
    // No member of this object is read after the wait: both texts are static and the rest are
    // locals, so the answer does not depend on the page still being open.
    co_return ok ? sent : notSent;
}

void ImmoAlertesState::setTableMode(bool table) {
    // An unchanged choice returns before the store is written.
    if (table == table_) return;
    table_ = table;
    ViewModeStore::write(store_, LocalKeys::viewTypeImmoAlertes, table);
    emit changed();
}

// The match is exact and case-sensitive, so "High" reads as "Info".
QString ImmoAlertesState::priorityLabel(const QString& priority) {
    if (priority == QLatin1String("high")) return QStringLiteral("Haute");
    if (priority == QLatin1String("medium")) return QStringLiteral("Moyenne");
    return QStringLiteral("Info");
}
