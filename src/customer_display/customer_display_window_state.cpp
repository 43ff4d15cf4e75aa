/*
 * Keeps the display window in step with what the till writes to the shared storage. After start,
 * two timers that rearm themselves drive it: one rereads the live state and the published screen,
 * the other writes the heartbeat. A notice from the folder watcher runs the same poll early.
 * Hiding on a lost screen and showing again both hang on lastAt_, the stamp of the last
 * publication seen, so a publication read before the hiding cannot bring the window back.
 */
#include "customer_display/customer_display_window_state.h"

#include "clock/clock.h"
#include "customer_display/customer_display_live.h"
#include "customer_display/customer_display_screen_files.h"
#include "customer_display/customer_display_snapshot_keys.h"
#include "platform/shared_files_watcher.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcDisplayWindow, "dorvik.customer_display.window")
}

CustomerDisplayWindowState::CustomerDisplayWindowState(platform::DorvikSharedStorage storage, CustomerDisplayLive& live,
                                                       platform::Clock& clock, Seams seams, QObject* parent)
    : QObject(parent), storage_(std::move(storage)), live_(live), clock_(clock), seams_(std::move(seams)) {}

CustomerDisplayWindowState::~CustomerDisplayWindowState() { stop(); }

void CustomerDisplayWindowState::start(std::optional<QString> screenId, bool watchFolder) {
    if (running_) return;
    running_ = true;
    lastApplied_ = screenId.value_or(QString());
    // What the till published before this start is where the process was started for.
    if (const auto published = CustomerDisplayScreenFiles::readPublication(storage_)) lastAt_ = published->at;
    if (watchFolder) {
        // A watcher that cannot be set up costs only speed: the timer still polls every kPollMs.
        try {
            watcher_ = new platform::SharedFilesWatcher(storage_.sharedDirectory(), clock_, this);
            connect(watcher_, &platform::SharedFilesWatcher::changed, this, [this](const QString& name) {
                if (name == CustomerDisplaySnapshotKeys::file || name == CustomerDisplayScreenFiles::screenFile) poll();
            });
        } catch (const std::exception& e) {
            qCWarning(lcDisplayWindow) << "the shared folder is not watched:" << e.what();
        }
    }
    // State is read and a first heartbeat written at once, without waiting for the first timers.
    live_.refreshFromDisk();
    live_.writeHeartbeat();
    schedulePoll();
    scheduleBeat();
}

void CustomerDisplayWindowState::stop() {
    if (!running_) return;
    running_ = false;
    poll_.reset();
    beat_.reset();
    live_.clearHeartbeat();
}

void CustomerDisplayWindowState::schedulePoll() {
    poll_ = clock_.singleShot(kPollMs, [this] {
        poll();
        // poll calls out through the seams, and one of those calls may have stopped the display,
        // so running_ is looked at again before rearming.
        if (running_) schedulePoll();
    });
}

void CustomerDisplayWindowState::scheduleBeat() {
    beat_ = clock_.singleShot(kHeartbeatMs, [this] {
        if (!running_) return;
        live_.writeHeartbeat();
        scheduleBeat();
    });
}

void CustomerDisplayWindowState::poll() {
    if (!running_) return;
    live_.refreshFromDisk();
    applyPublishedScreen();
}

void CustomerDisplayWindowState::applyPublishedScreen() {
    const auto published = CustomerDisplayScreenFiles::readPublication(storage_);
    if (!published) return;
    const bool fresh = published->at != lastAt_;
    // Noted while the window is visible too. With lastAt_ at 1000, a hidden window stays hidden on
    // a publication stamped 1000 and shows on one stamped 2000.
    lastAt_ = published->at;
    if (hidden_ && fresh) {
        hidden_ = false;
        // Back on its screen: the platform moved the window while its screen was gone.
        if (seams_.place) seams_.place(published->id.isEmpty() ? std::optional<QString>() : published->id);
        // An empty id names no screen, so the last applied one is kept for the comparison below.
        if (!published->id.isEmpty()) lastApplied_ = published->id;
        if (seams_.setShown) seams_.setShown(true);
        return;
    }
    if (published->id.isEmpty() || published->id == lastApplied_) return;
    if (seams_.place) seams_.place(published->id);
    lastApplied_ = published->id;
}

void CustomerDisplayWindowState::screensChanged(const CustomerDisplayTargets& now) {
    // Nothing is hidden while two or more screens remain, or before placedOn has told which screen
    // is the window's own.
    if (hidden_ || now.size() > 1 || placedOn_.isEmpty()) return;
    const bool present =
        std::any_of(now.begin(), now.end(), [&](const CustomerDisplayTarget& t) { return t.id == placedOn_; });
    if (present) return;
    // Left on the cashier's only screen, the display would cover the till.
    hidden_ = true;
    if (seams_.setShown) seams_.setShown(false);
}
