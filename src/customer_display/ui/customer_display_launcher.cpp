/*
 * Opens the customer display in a process of its own and keeps count of the screens it could stand
 * on. An opening counts the screens, settles on one, publishes it to the shared storage and starts
 * a process only if no running display has a fresh heartbeat. Change notices and a repeating timer
 * both lead through debounce to refreshExtraScreen, which tells the listeners and may open the
 * display again. Openings are coroutines that can outlast the launcher, so alive_ serves as their
 * sign that it still exists. Cart and kitchen calls are passed on when their service was given.
 */
#include "customer_display/ui/customer_display_launcher.h"

#include "clock/clock.h"
#include "customer_display/customer_display_live.h"
#include "customer_display/customer_display_screen_files.h"
#include "customer_display/ui/customer_display_picker_dialog.h"
#include "customer_display/ui/customer_display_screens.h"
#include "foundation/offline_safe.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QObject>
#include <QProcess>

namespace {
Q_LOGGING_CATEGORY(lcLauncher, "dorvik.customer_display.launcher")
namespace Files = CustomerDisplayScreenFiles;
}  // namespace

CustomerDisplayWindowLauncher::Seams CustomerDisplayWindowLauncher::desktopSeams(QGuiApplication& app) {
    Seams s;
    s.screens = [] { return CustomerDisplayScreens::targets(); };
    s.pick = [](CustomerDisplayTargets targets) { return pickCustomerDisplayTarget(std::move(targets)); };
    // No shell: the program is this executable and the screen id only ever an argument.
    s.startProcess = [](QStringList arguments) {
        return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
    };
    s.watch = [&app](QObject* context, std::function<void()> notice) { CustomerDisplayScreens::watch(app, context, std::move(notice)); };
    return s;
}

QStringList CustomerDisplayWindowLauncher::processArguments(const QString& screenId) {
    QStringList args{displayFlag};
    // "HDMI-1" gives "--customer-display" "--display=HDMI-1". An empty id leaves the second
    // argument out, and the display process then has no screen named to it.
    if (!screenId.isEmpty()) args << displayPrefix + screenId;
    return args;
}

CustomerDisplayWindowLauncher::CustomerDisplayWindowLauncher(std::shared_ptr<CustomerDisplayService> feed,
                                                             QGuiApplication& app, platform::Clock& clock,
                                                             std::shared_ptr<KitchenDisplayService> kitchen)
    : CustomerDisplayWindowLauncher(std::move(feed), desktopSeams(app), clock, std::move(kitchen)) {}

// storage_ is taken from the member feed_, not from the parameter, which has been moved from by
// then. This relies on feed_ being declared before storage_.
CustomerDisplayWindowLauncher::CustomerDisplayWindowLauncher(std::shared_ptr<CustomerDisplayService> feed, Seams seams,
                                                             platform::Clock& clock,
                                                             std::shared_ptr<KitchenDisplayService> kitchen)
    : feed_(std::move(feed)),
      kitchen_(std::move(kitchen)),
      seams_(std::move(seams)),
      clock_(clock),
      storage_(feed_ ? feed_->storage() : platform::DorvikSharedStorage()) {}

CustomerDisplayWindowLauncher::~CustomerDisplayWindowLauncher() { *alive_ = false; }

int CustomerDisplayWindowLauncher::onExtraScreenChanged(std::function<void()> listener) {
    const int id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void CustomerDisplayWindowLauncher::removeExtraScreenListener(int id) { listeners_.erase(id); }

void CustomerDisplayWindowLauncher::setExtraScreen(bool on) {
    if (on == extraScreen_) return;
    // Set before the listeners run, so one that asks extraScreen() gets the new answer.
    extraScreen_ = on;
    // A listener may remove itself (its screen closing).
    const auto listeners = listeners_;
    // The round runs over the copy, so a listener removed by another during it is still called
    // this once.
    for (const auto& [id, listener] : listeners) listener();
}

void CustomerDisplayWindowLauncher::startWatch() {
    // context_ doubles as the mark that watching has begun, so the call at the head of each count
    // has an effect only the first time.
    if (context_) return;
    context_ = std::make_unique<QObject>();
    if (seams_.watch) seams_.watch(context_.get(), [this] { debounce(); });
    scheduleCount();
}

void CustomerDisplayWindowLauncher::scheduleCount() {
    count_ = clock_.singleShot(kCountEveryMs, [this] {
        // The periodic count takes the same delayed path as a notice, so the two merge when they
        // fall close together.
        debounce();
        scheduleCount();
    });
}

void CustomerDisplayWindowLauncher::debounce() {
    // A new timer replaces the one pending, so a burst gives one count: notices at 0, 100 and 300
    // ms lead to a single count at 700 ms.
    pending_ = clock_.singleShot(kDebounceMs, [this] { runInBackground(refreshExtraScreen(true)); });
}

bool CustomerDisplayWindowLauncher::wantedAtStartup() const {
    if (seams_.launchOnStartup) return seams_.launchOnStartup();
    return Files::launchOnStartup(storage_);
}

bool CustomerDisplayWindowLauncher::heartbeatIsFresh() const {
    if (feed_ && feed_->live()) return feed_->live()->heartbeatIsFresh();
    return false;
}

QCoro::Task<void> CustomerDisplayWindowLauncher::refreshExtraScreen(bool react) {
    startWatch();
    // A call arriving while the screens are being listed returns at once, leaving extraScreen_ as
    // it was.
    if (refreshing_) co_return;
    refreshing_ = true;
    const bool old = extraScreen_;
    CustomerDisplayTargets targets;
    try {
        if (seams_.screens) targets = seams_.screens();
    } catch (const std::exception& e) {
        // A failed listing is not taken as "no screen": extraScreen_ keeps its last value and no
        // listener is told.
        refreshing_ = false;
        qCDebug(lcLauncher) << "screens not counted:" << e.what();
        co_return;
    }
    const bool now = targets.size() > 1;
    // Cleared before the listeners are called, so that one of them may ask for a new count.
    refreshing_ = false;
    setExtraScreen(now);
    // Only the step from one screen to several opens the display. Going from two to three does
    // not, since old is already true, and neither does a count before openOnLaunch has given a
    // shop.
    if (!react || old || !now || !launchShop_ || !wantedAtStartup()) co_return;
    // A weak reference does not keep alive_ going: it expires with the launcher, whose members
    // must not be touched after that.
    const std::weak_ptr<bool> alive = alive_;
    auto opening = open(*launchShop_);
    const CustomerDisplayOpenResult result = co_await opening;
    if (alive.expired()) co_return;
    qCDebug(lcLauncher) << "screen back, display opened:" << int(result);
}

QCoro::Task<CustomerDisplayWindowLauncher::Choice> CustomerDisplayWindowLauncher::choose() {
    CustomerDisplayTargets targets;
    try {
        if (seams_.screens) targets = seams_.screens();
    } catch (const std::exception&) {
        co_return Choice{};
    }
    // One screen or none leaves nothing to choose, so the cashier is not asked.
    if (targets.size() <= 1) co_return Choice{targets.empty() ? std::nullopt : std::optional(targets.front()), false};
    if (auto saved = Files::matchSavedScreen(storage_, targets)) co_return Choice{std::move(saved), false};
    // Without a picker the choice has no target but is not cancelled: the opening goes on with an
    // empty id.
    if (!seams_.pick) co_return Choice{};
    auto picking = seams_.pick(targets);
    std::optional<CustomerDisplayTarget> picked = co_await picking;
    // A dismissed picker is the one case marked cancelled, which keeps it apart from having no
    // target.
    if (!picked) co_return Choice{std::nullopt, true};
    try {
        Files::rememberScreen(storage_, *picked);
    } catch (const std::exception& e) {
        // The pick still holds for this opening; only the record of it for later ones is lost.
        qCWarning(lcLauncher) << "picked screen not remembered:" << e.what();
    }
    co_return Choice{std::move(picked), false};
}

QCoro::Task<CustomerDisplayOpenResult> CustomerDisplayWindowLauncher::open(Boutique shop) {
    const std::weak_ptr<bool> alive = alive_;
    // Counted afresh, because a screen may have come or gone since the last periodic count. react
    // stays false, so this count cannot itself start another opening.
    auto refreshing = refreshExtraScreen();
    co_await refreshing;
    if (!extraScreen_) co_return CustomerDisplayOpenResult::cancelled;
    if (feed_) feed_->ensureWelcome(shop);
    auto choosing = choose();
    const Choice choice = co_await choosing;
    // Choosing can wait on the cashier for any length of time; the steps below use the launcher's
    // storage and clock.
    if (alive.expired()) co_return CustomerDisplayOpenResult::cancelled;
    if (choice.cancelled) co_return CustomerDisplayOpenResult::cancelled;
    const QString id = choice.target ? choice.target->id : QString();
    try {
        // Published before the heartbeat is looked at, so the request is already there for a
        // running display. A process started below is also given the id as an argument, so a
        // failed write does not stop the opening.
        Files::publishScreen(storage_, id, clock_.nowMs());
    } catch (const std::exception& e) {
        qCWarning(lcLauncher) << "screen not published:" << e.what();
    }
    // A running display reads the publication, moves there and shows itself.
    if (heartbeatIsFresh()) co_return id.isEmpty() ? CustomerDisplayOpenResult::alreadyOpen : CustomerDisplayOpenResult::opened;
    const bool started = seams_.startProcess && seams_.startProcess(processArguments(id));
    co_return started ? CustomerDisplayOpenResult::opened : CustomerDisplayOpenResult::failed;
}

QCoro::Task<std::optional<CustomerDisplayOpenResult>> CustomerDisplayWindowLauncher::openOnLaunch(Boutique shop) {
    // Stored before the early return, so a later call changes the shop used when a screen comes
    // back even though it opens nothing.
    launchShop_ = shop;
    if (launched_) co_return std::nullopt;
    // Set before the first wait, so a second call made meanwhile does not open the display twice.
    launched_ = true;
    auto refreshing = refreshExtraScreen();
    co_await refreshing;
    if (!extraScreen_ || !wantedAtStartup()) co_return std::nullopt;
    auto opening = open(std::move(shop));
    co_return co_await opening;
}

void CustomerDisplayWindowLauncher::ensureRemoteSync(const Boutique& shop) {
    if (kitchen_) kitchen_->ensureRemoteSync(shop);
}

std::vector<docdb::Map> CustomerDisplayWindowLauncher::readyTicketsSince(qint64 ms) {
    return kitchen_ ? kitchen_->readyTicketsSince(ms) : std::vector<docdb::Map>{};
}

void CustomerDisplayWindowLauncher::syncFromCommande(const Boutique& shop, const Commande& commande) {
    if (kitchen_) kitchen_->syncFromCommande(shop, commande);
}

std::optional<docdb::Map> CustomerDisplayWindowLauncher::readState() {
    return kitchen_ ? kitchen_->readState() : std::nullopt;
}

std::optional<QString> CustomerDisplayWindowLauncher::statusForCommande(const QString& commandeId) {
    return kitchen_ ? kitchen_->statusForCommande(commandeId) : std::nullopt;
}

void CustomerDisplayWindowLauncher::publishCart(const Boutique& shop, bool venteEnGros, const QList<Panier>& lines,
                                                qint64 reduction, qint64 total) {
    if (feed_) feed_->publishCart(shop, venteEnGros, lines, reduction, total);
}

void CustomerDisplayWindowLauncher::showThankYou(const Boutique& shop, qint64 amount, const QString& numero) {
    if (feed_) feed_->showThankYou(shop, amount, numero);
}
