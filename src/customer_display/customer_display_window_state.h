#pragma once

#include "customer_display/customer_display_target.h"
#include "platform/dorvik_shared_storage.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class CustomerDisplayLive;
namespace platform {
class Clock;
class SharedFilesWatcher;
class Timer;
}  // namespace platform

// The display process's side of the shared files: it follows the live file (every 350 ms and
// at the folder's notice), moves to the screen the till publishes, beats every second and says
// "0" when it stops. When its screen is unplugged and one screen is left it hides, still
// polling and beating, and shows again at the till's next publication.
class CustomerDisplayWindowState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 350;
    static constexpr int kHeartbeatMs = 1000;

    struct Seams {
        std::function<void(std::optional<QString> screenId)> place;  // the window's placement
        std::function<void(bool shown)> setShown;
    };

    CustomerDisplayWindowState(platform::DorvikSharedStorage storage, CustomerDisplayLive& live, platform::Clock& clock,
                               Seams seams, QObject* parent = nullptr);
    ~CustomerDisplayWindowState() override;

    // The screen the window was first placed on (none: the process chose it).
    void start(std::optional<QString> screenId, bool watchFolder = true);
    // Cancels the timers and clears the heartbeat; once only.
    void stop();

    void poll();
    // A new publication of "customer_display_screen": shows a hidden display and moves it when
    // the id is another.
    void applyPublishedScreen();
    // Where the window stands after a placement.
    void placedOn(const QString& screenId) { placedOn_ = screenId; }
    // The screens as they are after a change; the window's own screen gone with one left hides it.
    void screensChanged(const CustomerDisplayTargets& now);

    bool hidden() const { return hidden_; }
    const QString& lastAppliedScreen() const { return lastApplied_; }

private:
    void schedulePoll();
    void scheduleBeat();

    platform::DorvikSharedStorage storage_;
    CustomerDisplayLive& live_;
    platform::Clock& clock_;
    Seams seams_;
    QString lastApplied_;
    QString placedOn_;
    qint64 lastAt_ = 0;
    bool hidden_ = false;
    bool running_ = false;
    std::unique_ptr<platform::Timer> poll_;
    std::unique_ptr<platform::Timer> beat_;
    platform::SharedFilesWatcher* watcher_ = nullptr;
};
