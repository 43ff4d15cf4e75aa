/*
 * Loads and holds what one shop's real-estate dashboard displays, and derives its menus, badges
 * and occupancy texts. load() runs up to two status sweeps, then three overlapping reads, while
 * loadChartYear() repeats the income read alone for another year. Both write revenus_ and
 * loadingChart_, and selectedYear_ settles which answer may do so. After each wait a QPointer is
 * tested before any member is touched, because the object can be destroyed in between. The entry
 * lists all pass through mayOpen(); watchImmeubles() is static and uses none of this state.
 */
#include "real_estate/immobilier_dashboard_state.h"

#include "foundation/money.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/error_texts.h"
#include "foundation/app_translations.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/offline_safe.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/immobilier_contrat_service.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/immobilier_stats_service.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
// Compared character for character with AlerteImmobiliere::type, for the menu badges and in
// targetOf(). A spelling that differs from the alert's own would give a zero count and no target,
// without any error.
const QString immoDashRetard = QStringLiteral("paiement_retard");
const QString immoDashProche = QStringLiteral("paiement_proche");
const QString immoDashContrat = QStringLiteral("contrat_expiration");
}  // namespace

// The year is read from sources_, not from the parameter, which has already been moved from at
// that point. This relies on sources_ being declared before selectedYear_, since members are
// initialised in declaration order.
ImmobilierDashboardState::ImmobilierDashboardState(ImmoSources sources, Boutique shop, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)), selectedYear_(sources_.clock.now().date().year()) {}

// Reads the clock at each call, so the list moves on at New Year while selectedYear_ stays as it
// was. In 2025 it gives 2025, 2024, 2023, 2022, 2021.
std::vector<int> ImmobilierDashboardState::yearChoices() const {
    const int year = sources_.clock.now().date().year();
    std::vector<int> out;
    for (int i = 0; i < kYearChoices; ++i) out.push_back(year - i);
    return out;
}

void ImmobilierDashboardState::start() { runInBackground(load(), logBackgroundFailure(QStringLiteral("real-estate dashboard"))); }

QString ImmobilierDashboardState::errorText(const std::exception_ptr& error) { return ErrorTexts::shown(error); }

// All three loading flags go up together, and each way out with the object still alive lowers the
// stats and alerts flags. The chart's flag is lowered only if the year has not changed since the
// start.
QCoro::Task<void> ImmobilierDashboardState::load() {
    loadingStats_ = loadingAlerts_ = loadingChart_ = true;
    emit changed();
    // Turns null when the object is destroyed. After a co_await the members may be reached through
    // self only, once it has been tested.
    QPointer<ImmobilierDashboardState> self(this);
    // The frame keeps what the reads use: the page may close before they end.
    const ImmoSources sources = sources_;
    const Boutique shop = shop_;
    // The year this load answers for. It is compared with selectedYear_ later, because
    // loadChartYear() can change the selection while this coroutine is suspended.
    const int year = selectedYear_;
    std::exception_ptr failure;
    try {
        // The sweeps first, one after the other, so the figures and alerts already count them;
        // each by a user who may read what it sweeps.
        const ImmoPermissions can(sources.session);
        ImmobilierEcheanceService echeances(sources);
        if (can.canAny(ImmoPermissions::readersOfTransactions())) {
            // Awaited to its end before the lease sweep starts. If it throws, the lease sweep and
            // the three reads are both skipped.
            auto late = echeances.syncStatutsRetard(shop);
            co_await late;
        }
        ImmobilierContratService contrats(sources);
        if (can.canAny(ImmoPermissions::readersOfContrats())) {
            auto expired = contrats.syncContratsExpires(shop);
            co_await expired;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed sweep ends the load here, leaving stats_, alerts_ and revenus_ as the previous load
    // set them. The error is logged even when the object is gone, since logging needs none of its
    // members.
    if (failure) {
        FirestoreIndexDebug::logError(failure, QStringLiteral("Dashboard._loadData"));
        if (!self) co_return;
        self->loadingStats_ = self->loadingAlerts_ = false;
        // If another year was chosen meanwhile, its own read is still responsible for the flag,
        // and lowering it here would end the waiting state too early.
        if (self->selectedYear_ == year) self->loadingChart_ = false;
        emit self->changed();
        // A missing index and any other failure go out on different signals, so one failure never
        // raises both.
        if (FirestoreIndexDebug::isIndexError(failure)) emit self->indexErrorsMet({failure});
        else emit self->loadFailed(errorText(failure));
        co_return;
    }
    // The three reads never fail: each keeps its zeros and hands back the indexes it missed.
    const ImmobilierStatsService statsService(sources);
    const ImmobilierNotificationService alertService(sources);
    // QCoro tasks start when they are called, so all three reads are under way before the first
    // co_await. The total wait is then close to the slowest read rather than the sum of the three.
    auto statsRead = statsService.calculateStats(shop);
    auto alertsRead = alertService.getAlerts(shop);
    auto revenueRead = statsService.getRevenusParMois(year, shop);
    ImmobilierDashboardStats stats = co_await statsRead;
    ImmobilierAlertes alerts = co_await alertsRead;
    ImmobilierRevenusMensuels revenus = co_await revenueRead;
    if (!self) co_return;
    // Copied before stats is moved into stats_ below; after the move its error list could no
    // longer be relied on.
    std::vector<std::exception_ptr> missing = stats.indexErrors;
    missing.insert(missing.end(), alerts.indexErrors.begin(), alerts.indexErrors.end());
    self->stats_ = std::move(stats);
    self->alerts_ = std::move(alerts.alertes);
    self->loadingStats_ = self->loadingAlerts_ = false;
    // Another year chosen meanwhile owns the chart: this year's income is dropped.
    if (self->selectedYear_ == year) {
        self->revenus_ = revenus.parMois;
        self->loadingChart_ = false;
        // The income read's missing indexes are reported only when its result is used, so a
        // dropped year raises no message.
        missing.insert(missing.end(), revenus.indexErrors.begin(), revenus.indexErrors.end());
    }
    emit self->changed();
    // Sent once, after the new state is in place and announced, with the errors of all the reads
    // gathered in one list.
    if (!missing.empty()) emit self->indexErrorsMet(std::move(missing));
}

// selectedYear_ changes as soon as loadChartYear() starts, not when its answer arrives. Choosing
// the same year again during the wait therefore starts no second read.
void ImmobilierDashboardState::chooseYear(int year) {
    if (year == selectedYear_) return;
    runInBackground(loadChartYear(year), logBackgroundFailure(QStringLiteral("real-estate revenue chart")));
}

// Touches only the chart's state; the figures and alerts stay as they are. The selection is set
// before the read, which is what lets the checks after the wait recognise an outdated answer.
QCoro::Task<void> ImmobilierDashboardState::loadChartYear(int year) {
    selectedYear_ = year;
    loadingChart_ = true;
    emit changed();
    QPointer<ImmobilierDashboardState> self(this);
    const ImmoSources sources = sources_;
    const Boutique shop = shop_;
    ImmobilierRevenusMensuels revenus;
    try {
        const ImmobilierStatsService statsService(sources);
        auto read = statsService.getRevenusParMois(year, shop);
        revenus = co_await read;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        FirestoreIndexDebug::logError(failure, QStringLiteral("Dashboard._loadChartYear"));
        // Applies to errors as well: a failure for a year no longer selected is logged but leaves
        // the flag to the newer read.
        if (!self || self->selectedYear_ != year) co_return;
        self->loadingChart_ = false;
        emit self->changed();
        // Only a missing index is signalled from here. Other failures are just logged, and
        // loadFailed is not emitted.
        if (FirestoreIndexDebug::isIndexError(failure)) emit self->indexErrorsMet({failure});
        co_return;
    }
    // The year last asked wins: a slower answer for an earlier choice is dropped.
    if (!self || self->selectedYear_ != year) co_return;
    self->revenus_ = revenus.parMois;
    self->loadingChart_ = false;
    emit self->changed();
    if (!revenus.indexErrors.empty()) emit self->indexErrorsMet(revenus.indexErrors);
}

std::vector<AlerteImmobiliere> ImmobilierDashboardState::firstAlerts(int n) const {
    // Limited to the list's size, so asking for 5 of 3 alerts gives 3 and an empty list gives
    // none. n must not be negative: the cast to an unsigned type would make it huge and return the
    // whole list.
    const auto count = std::min<std::size_t>(alerts_.size(), std::size_t(n));
    return std::vector<AlerteImmobiliere>(alerts_.begin(), alerts_.begin() + qsizetype(count));
}

// An empty type, the default argument, counts every alert; otherwise only exact matches count.
int ImmobilierDashboardState::alertCount(const QString& type) const {
    if (type.isEmpty()) return int(alerts_.size());
    return int(std::count_if(alerts_.begin(), alerts_.end(), [&](const AlerteImmobiliere& a) { return a.type == type; }));
}

// 0 gives an empty text, 99 gives "99", and 100 gives "99+".
QString ImmobilierDashboardState::badgeText(int n) {
    if (n < 1) return {};
    return n >= 100 ? QStringLiteral("99+") : QString::number(n);
}

// The switch has no default, which lets a compiler warn when a new target is left out. The final
// return refuses any value that no case handles.
bool ImmobilierDashboardState::mayOpen(ImmoDashboardTarget target) const {
    const ImmoPermissions can(sources_.session);
    switch (target) {
    case ImmoDashboardTarget::biens:
    case ImmoDashboardTarget::immeubles: return can.canConsultBiens();
    case ImmoDashboardTarget::acteurs: return can.canConsultActeurs();
    case ImmoDashboardTarget::contrats: return can.canConsultContrats();
    // The alerts and the calendar show payments and send reminders: the payments' right.
    case ImmoDashboardTarget::transactions:
    case ImmoDashboardTarget::alertes:
    case ImmoDashboardTarget::calendrier: return can.canConsultTransactions();
    }
    return false;
}

bool ImmobilierDashboardState::canEditInvoiceSettings() const { return ImmoPermissions(sources_.session).canGenerateDocuments(); }

// Keeps the given order and drops what the user may not open, so callers list every entry without
// testing rights themselves.
std::vector<ImmoDashboardEntry> ImmobilierDashboardState::entries(const std::vector<ImmoDashboardEntry>& all) const {
    std::vector<ImmoDashboardEntry> out;
    for (const ImmoDashboardEntry& e : all)
        if (mayOpen(e.target)) out.push_back(e);
    return out;
}

std::vector<ImmoDashboardEntry> ImmobilierDashboardState::menuEntries() const {
    using T = ImmoDashboardTarget;
    // Turns a count of zero into no badge at all. With 2 late payments, 1 due soon and 1 ending
    // lease, the leases show 1, the payments 2 and the alerts 4: payments due soon count only in
    // the last.
    const auto badge = [](int n) { return n >= 1 ? std::optional<int>(n) : std::nullopt; };
    return entries({
        {T::biens, QStringLiteral("immo_mod_biens"), QStringLiteral("immo_mod_biens_sub"), std::nullopt},
        {T::acteurs, QStringLiteral("immo_mod_acteurs"), QStringLiteral("immo_mod_acteurs_sub"), std::nullopt},
        {T::contrats, QStringLiteral("immo_mod_contrats"), QStringLiteral("immo_mod_contrats_sub"), badge(alertCount(immoDashContrat))},
        {T::transactions, QStringLiteral("immo_mod_paiements"), QStringLiteral("immo_mod_paiements_sub"), badge(alertCount(immoDashRetard))},
        {T::alertes, QStringLiteral("immo_mod_alertes"), QStringLiteral("immo_mod_alertes_sub"), badge(alertCount())},
        {T::calendrier, QStringLiteral("immo_mod_calendrier"), QStringLiteral("immo_mod_calendrier_sub"), std::nullopt},
    });
}

// Unlike the menu's keys, these titles go through the translation here, so entries already handed
// out keep the wording they were built with.
std::vector<ImmoDashboardEntry> ImmobilierDashboardState::navEntries() const {
    using T = ImmoDashboardTarget;
    return entries({
        {T::biens, AppTranslations::tr(QStringLiteral("immo_nav_biens")), {}, std::nullopt},
        {T::acteurs, AppTranslations::tr(QStringLiteral("immo_nav_locataires")), {}, std::nullopt},
        {T::contrats, AppTranslations::tr(QStringLiteral("immo_nav_contrats")), {}, std::nullopt},
        {T::transactions, AppTranslations::tr(QStringLiteral("immo_nav_paiements")), {}, std::nullopt},
        {T::alertes, AppTranslations::tr(QStringLiteral("immo_nav_alertes")), {}, std::nullopt},
        {T::calendrier, AppTranslations::tr(QStringLiteral("immo_nav_calendrier")), {}, std::nullopt},
    });
}

std::vector<ImmoDashboardEntry> ImmobilierDashboardState::quickEntries() const {
    using T = ImmoDashboardTarget;
    return entries({
        {T::biens, AppTranslations::tr(QStringLiteral("immo_nav_biens")), AppTranslations::tr(QStringLiteral("immo_quick_biens")), std::nullopt},
        {T::acteurs, AppTranslations::tr(QStringLiteral("immo_nav_locataires")), AppTranslations::tr(QStringLiteral("immo_quick_acteurs")), std::nullopt},
        {T::contrats, AppTranslations::tr(QStringLiteral("immo_nav_contrats")), AppTranslations::tr(QStringLiteral("immo_quick_contrats")), std::nullopt},
        {T::transactions, AppTranslations::tr(QStringLiteral("immo_nav_paiements")), AppTranslations::tr(QStringLiteral("immo_quick_paiements")), std::nullopt},
        {T::alertes, AppTranslations::tr(QStringLiteral("immo_nav_alertes")), AppTranslations::tr(QStringLiteral("immo_quick_alertes")), std::nullopt},
        {T::calendrier, AppTranslations::tr(QStringLiteral("immo_nav_calendrier")), AppTranslations::tr(QStringLiteral("immo_quick_calendrier")), std::nullopt},
    });
}

// An unknown kind gives no target instead of a default page, so callers must handle the empty
// case.
std::optional<ImmoDashboardTarget> ImmobilierDashboardState::targetOf(const AlerteImmobiliere& alerte) {
    if (alerte.type == immoDashRetard || alerte.type == immoDashProche) return ImmoDashboardTarget::transactions;
    if (alerte.type == immoDashContrat) return ImmoDashboardTarget::contrats;
    return std::nullopt;
}

// Both counts are converted before dividing, as a whole-number division would give 0 for 3 of 4
// instead of 0.75.
double ImmoImmeubleApercu::ratio() const {
    return occupancy.unitCount > 0 ? double(occupancy.occupiedCount) / double(occupancy.unitCount) : 0.0;
}

int ImmoImmeubleApercu::percent() const { return int(std::floor(ratio() * 100.0 + 0.5)); }

QString ImmoImmeubleApercu::text(bool compact) const {
    if (compact)
        return QStringLiteral("%1/%2 · %3 %").arg(occupancy.occupiedCount).arg(occupancy.unitCount).arg(percent());
    // A share of the whole: the units stay plural whatever the counts ("0 / 0", "1 / 1").
    return trParams(QStringLiteral("immo_occupation_appartements"),
                    {{QStringLiteral("count"), QString::number(occupancy.occupiedCount)}, {QStringLiteral("total"), QString::number(occupancy.unitCount)}});
}

QString ImmoImmeubleApercu::percentText() const {
    return trParams(QStringLiteral("immo_pourcent_occupes"), {{QStringLiteral("percent"), QString::number(percent())}});
}

// Compares the exact ratio, not the rounded percentage. 43 of 54 is shown as 80 % but is about
// 0.796, so it does not qualify, whereas 4 of 5 does.
bool ImmoImmeubleApercu::goodRate() const { return occupancy.unitCount > 0 && ratio() >= 0.8; }

ImmoLiveSource<std::vector<ImmoImmeubleApercu>> ImmobilierDashboardState::watchImmeubles(docdb::Database db, const Boutique& shop,
                                                                                         const platform::Clock& clock) {
    using Buildings = std::vector<BienImmobilier>;
    const docdb::Query query = BienImmobilier::getImmeubles(db, shop).limit(kStripBuildings);
    // Only the clock's address is kept, and it is used at every snapshot, so the clock must
    // outlive all subscriptions to the returned source.
    const platform::Clock* at = &clock;
    const ImmoLiveSource<Buildings> buildings([query, at](ImmoLiveSource<Buildings>::OnValue onValue, ImmoLiveSource<Buildings>::OnError onError) {
        // Each subscription adds its own listener. The registration is shared with the returned
        // ImmoSubscription, whose callback removes that listener.
        auto registration = std::make_shared<docdb::ListenerRegistration>(query.addSnapshotListener(
            [onValue, at](const docdb::QuerySnapshot& snap) {
                Buildings out;
                const docdb::QuerySnapshot keep = snap;
                for (const docdb::DocumentSnapshot& d : keep.docs()) out.push_back(BienImmobilier::fromJson(d.id(), d.data(), at->now()));
                // Called for an empty snapshot too, so a shop without buildings still delivers a
                // list.
                onValue(out);
            },
            FirestoreIndexDebug::watch([onError](const docdb::Error& e) { onError(std::make_exception_ptr(e)); },
                                       QStringLiteral("Dashboard.Immeubles"))));
        return ImmoSubscription([registration] { registration->remove(); });
    });
    const ImmoLiveSource<ImmeubleOccupancyMap> occupancy = ImmobilierOccupancyService(db).watchByImmeuble(shop);
    std::function<std::vector<ImmoImmeubleApercu>(const Buildings&, const ImmeubleOccupancyMap&)> pair =
        [](const Buildings& list, const ImmeubleOccupancyMap& map) {
            std::vector<ImmoImmeubleApercu> out;
            for (const BienImmobilier& b : list) {
                // Starts from an occupancy holding only the building's id, which stays when the
                // map has no entry for it. The result follows the buildings' order, and
                // occupancies of buildings outside the strip are ignored.
                ImmoImmeubleApercu a{b, ImmeubleOccupancy{b.id}};
                for (const ImmeubleOccupancy& o : map)
                    if (o.immeubleId == b.id) a.occupancy = o;
                out.push_back(std::move(a));
            }
            return out;
        };
    return ImmobilierOccupancyService::combine2(std::move(pair), buildings, occupancy);
}

QString ImmobilierDashboardState::impayesMontant() const {
    // An empty text means that no figures have been loaded yet, which differs from a formatted
    // amount of zero.
    if (!stats_) return QString();
    return Money::moneyFormat(docdb::Value(stats_->montantImpayes), shop_.devise);
}

QString ImmobilierDashboardState::impayesTitre() const {
    return AppTranslations::trParams(QStringLiteral("immo_card_impayes"),
                                     {{QStringLiteral("count"), QString::number(stats_ ? stats_->nombreImpayes : 0)}});
}
