/*
 * Drives the dashboard page: chooses a shop, loads its figures and reports changes by signals.
 * start() leads to loadStoreData(), which chooses a shop and refreshes; choosing empties the
 * figures and raises generation_, and refresh() hands that number to the three loads. Each load
 * compares it after its wait and applies its result only if no shop was chosen meanwhile. The
 * coroutines may outlive the page, so members are reached through a QPointer after a wait.
 */
#include "dashboard/dashbord_page_state.h"

#include "clock/clock.h"
#include "customer_display/display_services.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "platform/key_value_store.h"
#include "roles/user_action.h"
#include "session/local_session.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcDashboard, "dorvik.dashboard")

// The day of a refresh as the summary covers it: its first and last millisecond.
std::pair<QDateTime, QDateTime> dayBounds(const QDate& day) {
    // These bounds only name the cache entry; the query itself takes the date.
    return {day.startOfDay(), QDateTime(day, QTime(23, 59, 59, 999))};
}
}  // namespace

// The member sources_ is declared before expenses_, so it is already filled when the figure takes
// its database from it; the parameter has been moved from by then. The figure is a child of the
// page, which deletes it.
DashbordPageState::DashbordPageState(Navigator& nav, DashboardSources sources, QObject* parent)
    : QObject(parent), nav_(nav), sources_(std::move(sources)), expenses_(new DashboardExpenseFigure(sources_.db, this)) {
    // A page given no cache makes its own, so the loads can use it without a test.
    if (!sources_.cache) sources_.cache = std::make_shared<DashboardSummaryCache>(sources_.clock);
}

DashbordPageState::~DashbordPageState() = default;

void DashbordPageState::start() {
    if (sources_.listenUser) sources_.listenUser();
    // A shop made or dropped elsewhere (the shops page reached from the drawer, another till's
    // change heard by the session) is offered at once; the chosen one stays chosen.
    connect(&sources_.store, &platform::KeyValueStore::changed, this, [this](const QString& key) {
        if (key != LocalKeys::boutiques) return;
        boutiques_ = LocalSession::getLocalBoutiques(sources_.store);
        emit shopsChanged();
    });
    if (sources_.pushRegistration)
        runInBackground(sources_.pushRegistration(), logBackgroundFailure(QStringLiteral("push registration")));
    runInBackground(loadStoreData(), logBackgroundFailure(QStringLiteral("dashboard")));
}

void DashbordPageState::choose(std::optional<Boutique> shop) {
    boutique_ = std::move(shop);
    ++generation_;
    summary_.reset();
    week_.reset();
    year_.reset();
    // A load overtaken by this change returns without touching its flag, so the flags have to be
    // cleared here.
    loadingSummary_ = loadingWeek_ = loadingYear_ = false;
    expenses_->follow(boutique_, sources_.clock.now().date());
    emit shopsChanged();
    emit figuresChanged();
}

QCoro::Task<void> DashbordPageState::loadStoreData() {
    boutiques_.clear();
    // Drops the loads under way and the followed expenses before the shops are read again, so
    // generation_ rises twice in one call.
    choose(std::nullopt);
    boutiques_ = LocalSession::getLocalBoutiques(sources_.store);
    std::optional<Boutique> chosen;
    if (!boutiques_.empty()) chosen = boutiques_.front();
    // A favourite this user may not see (left by another user of the device, a shop whose
    // access was withdrawn) is passed over.
    if (const auto favourite = LocalSession::getFavorisStore(sources_.store))
        for (const Boutique& b : boutiques_)
            if (b.id == favourite->id) chosen = b;
    choose(chosen);
    if (!boutique_) co_return;
    // Not awaited, so a slow display does not hold back the figures.
    runInBackground(openCustomerDisplayOnLaunch(*boutique_), logBackgroundFailure(QStringLiteral("customer display")));
    co_await refresh();
}

// An id that is not among the offered shops changes nothing.
QCoro::Task<void> DashbordPageState::selectShop(QString id) {
    for (const Boutique& b : boutiques_) {
        if (b.id != id) continue;
        // The shop picked here is the one the device works in from now on, on every screen.
        LocalSession::setFavorisStore(sources_.store, b, true);
        choose(b);
        co_await refresh();
        // Leaves the loop at once: boutiques_ may have been replaced during the wait, which would
        // invalidate the loop's iterators.
        co_return;
    }
}

QCoro::Task<void> DashbordPageState::refresh() {
    // The expense figure follows the day of the refresh too.
    expenses_->follow(boutique_, sources_.clock.now().date());
    // A QCoro task starts running when it is called, so all three loads are under way before the
    // first wait.
    auto summary = loadSummary(generation_);
    auto week = loadWeek(generation_);
    auto year = loadYear(generation_);
    co_await summary;
    co_await week;
    co_await year;
}

QCoro::Task<void> DashbordPageState::loadSummary(int generation) {
    QPointer<DashbordPageState> self(this);
    if (!boutique_) {
        summary_ = SalesSummary{};
        loadingSummary_ = false;
        emit figuresChanged();
        co_return;
    }
    const Boutique shop = *boutique_;
    // Taken before the read: the entry's age runs from here, and a load begun just before midnight
    // keeps the day it began on.
    const QDateTime started = sources_.cache->now();
    const auto [start, end] = dayBounds(started.date());
    const QString key = DashboardSummaryCache::keyFor(shop.id, start, end);
    if (const auto cached = sources_.cache->fresh(key)) {
        summary_ = cached;
        loadingSummary_ = false;
        emit figuresChanged();
        co_return;
    }
    loadingSummary_ = true;
    emit figuresChanged();
    // A hold of its own on the cache, since sources_ goes with the page while the put() after the
    // wait still needs somewhere to write.
    const std::shared_ptr<DashboardSummaryCache> cache = sources_.cache;
    std::optional<SalesSummary> read;
    try {
        auto reading = DashboardFigures::summary(sources_.db, sources_.guard, shop, started.date(), sources_.path);
        read = co_await reading;
        // Stored before the generation test: a summary read for a shop just left is still valid
        // under that shop's key and serves it if it is chosen again in time.
        cache->put(key, *read, started);
    } catch (const std::exception& e) {
        qCWarning(lcDashboard) << "the day's summary could not be read" << e.what();
    }
    // The pointer is tested first, as generation_ cannot be read once the page is gone.
    if (!self || self->generation_ != generation) co_return;
    // After a failure the page shows zeros, but nothing was cached, so the next refresh reads
    // again.
    self->summary_ = read.value_or(SalesSummary{});
    self->loadingSummary_ = false;
    emit self->figuresChanged();
}

QCoro::Task<void> DashbordPageState::loadWeek(int generation) {
    QPointer<DashbordPageState> self(this);
    if (!boutique_) {
        week_ = DashboardCounts{};
        loadingWeek_ = false;
        emit figuresChanged();
        co_return;
    }
    // Unlike the summary, the week's and year's counts are not cached: each refresh with a shop
    // reads them again.
    loadingWeek_ = true;
    emit figuresChanged();
    QList<QDate> days;
    for (const QDateTime& d : Dates::getCurrentWeekDays(sources_.clock.now())) days << d.date();
    DashboardCounts counts;
    try {
        auto reading = DashboardFigures::week(sources_.db, sources_.guard, *boutique_, days, sources_.path);
        counts = co_await reading;
    } catch (const std::exception& e) {
        qCWarning(lcDashboard) << "the week's counts could not be read" << e.what();
    }
    if (!self || self->generation_ != generation) co_return;
    // After a failure the map has no keys at all, whereas a week without orders holds its days at
    // 0.
    self->week_ = std::move(counts);
    self->loadingWeek_ = false;
    emit self->figuresChanged();
}

QCoro::Task<void> DashbordPageState::loadYear(int generation) {
    QPointer<DashbordPageState> self(this);
    if (!boutique_) {
        year_ = DashboardCounts{};
        loadingYear_ = false;
        emit figuresChanged();
        co_return;
    }
    loadingYear_ = true;
    emit figuresChanged();
    const int yearNumber = Dates::getCurrentYearMonths(sources_.clock.now()).front().date().year();
    DashboardCounts counts;
    try {
        auto reading = DashboardFigures::year(sources_.db, sources_.guard, *boutique_, yearNumber, sources_.path);
        counts = co_await reading;
    } catch (const std::exception& e) {
        qCWarning(lcDashboard) << "the year's counts could not be read" << e.what();
    }
    if (!self || self->generation_ != generation) co_return;
    // Empty after a failure, as for the week, so readers must not count on twelve keys.
    self->year_ = std::move(counts);
    self->loadingYear_ = false;
    emit self->figuresChanged();
}

QCoro::Task<void> DashbordPageState::openCustomerDisplayOnLaunch(Boutique shop) {
    if (!sources_.displays) co_return;
    QPointer<DashbordPageState> self(this);
    // Keeps the services alive through the wait even if the page is closed meanwhile.
    const std::shared_ptr<DisplayServices> displays = sources_.displays;
    auto opening = displays->openOnLaunch(std::move(shop));
    const std::optional<CustomerDisplayOpenResult> result = co_await opening;
    // An empty result is no failure: it compares unequal to failed and stays silent.
    if (self && result == CustomerDisplayOpenResult::failed) emit self->customerDisplayFailed();
}

QString DashbordPageState::title() const {
    // The shop's name is put in upper case with the rest; without a shop the title ends after the
    // colon and space.
    return (AppTranslations::tr(QStringLiteral("dashboard_title")) + QStringLiteral(": ") +
            (boutique_ ? boutique_->nom : QString()))
        .toUpper();
}

bool DashbordPageState::maySeeSales() const {
    // Without a user in the session the answer is no, here and for the expenses.
    const auto user = sources_.session.user();
    return user && user->can(UserAction::consulterLesVentes, sources_.session.roles());
}

bool DashbordPageState::mayViewExpenses() const {
    const auto user = sources_.session.user();
    return user && user->can(UserAction::voirDepenses, sources_.session.roles());
}

QString DashbordPageState::userName() const {
    const auto user = sources_.session.user();
    return user ? user->nom : QString();
}

void DashbordPageState::openSales() {
    if (!boutique_) return;
    docdb::Map args = ModuleArgs::forShop(*boutique_, false);
    args.insert(ModuleArgs::proFormat, false);
    nav_.push(ModuleRoutes::commandes, args);
}

void DashbordPageState::openExpenses() {
    // The right is tested here as well, so a call made without it opens nothing.
    if (!boutique_ || !mayViewExpenses()) return;
    nav_.push(ModuleRoutes::depenses, ModuleArgs::forShop(*boutique_, false));
}

QCoro::Task<void> DashbordPageState::createShop() {
    QPointer<DashbordPageState> self(this);
    nav_.push(ModuleRoutes::boutiques);
    // The destruction of the page on top is taken as its closing. With no page on top there is
    // nothing to wait for and the shops are read again at once.
    if (QPointer<QObject> page = nav_.topPage()) {
        auto closed = qCoro(page.data(), &QObject::destroyed);
        co_await closed;
    }
    // The dashboard itself may have gone while the shops page was open.
    if (self) co_await self->loadStoreData();
}
