#pragma once

#include "customer_display/customer_display_service.h"
#include "customer_display/customer_display_target.h"
#include "customer_display/display_services.h"
#include "restaurant/kitchen_display_service.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QGuiApplication;
class QObject;
namespace platform {
class Clock;
class Timer;
}  // namespace platform

// Puts the customer display on a second screen of this computer: a second process of this
// executable ("--customer-display" "--display=<screen>"), never a window of the till's own
// process, so a busy till and a busy display never hold each other up. The screen is the
// remembered one, the only other one, or the one the cashier picks; a display already running
// (its heartbeat is fresh) is told where to stand through "customer_display_screen" instead of
// being started again. It counts the screens every 2 s and 400 ms after each change notice,
// and opens the display again when a screen comes back, as the start-up preference asks. The
// cart and the thank-you go to the feed; the kitchen calls of the same interface to the
// kitchen's service beside it (none: they are quiet).
class CustomerDisplayWindowLauncher : public DisplayServices {
public:
    static constexpr int kCountEveryMs = 2000;
    static constexpr int kDebounceMs = 400;

    struct Seams {
        // The connected screens in the platform's order; throws when they cannot be listed.
        std::function<CustomerDisplayTargets()> screens;
        // The cashier's pick among several screens; none when dismissed.
        std::function<QCoro::Task<std::optional<CustomerDisplayTarget>>(CustomerDisplayTargets)> pick;
        // Starts this executable detached with the arguments; false when it could not start.
        std::function<bool(QStringList arguments)> startProcess;
        // Calls back at each screen added, removed or made primary; the context ends it.
        std::function<void(QObject* context, std::function<void()> notice)> watch;
        // The start-up preference; none: the shared file's.
        std::function<bool()> launchOnStartup;
    };
    static inline const QString displayFlag = QStringLiteral("--customer-display");
    static inline const QString displayPrefix = QStringLiteral("--display=");

    // The desktop's screens (those of app), the picker over the active window, and this executable.
    CustomerDisplayWindowLauncher(std::shared_ptr<CustomerDisplayService> feed, QGuiApplication& app, platform::Clock& clock,
                                  std::shared_ptr<KitchenDisplayService> kitchen = nullptr);
    CustomerDisplayWindowLauncher(std::shared_ptr<CustomerDisplayService> feed, Seams seams, platform::Clock& clock,
                                  std::shared_ptr<KitchenDisplayService> kitchen = nullptr);
    ~CustomerDisplayWindowLauncher() override;

    static Seams desktopSeams(QGuiApplication& app);
    // The arguments a display process for the screen is started with.
    static QStringList processArguments(const QString& screenId);

    bool extraScreen() const override { return extraScreen_; }
    int onExtraScreenChanged(std::function<void()> listener) override;
    void removeExtraScreenListener(int id) override;

    QCoro::Task<CustomerDisplayOpenResult> open(Boutique shop) override;
    // The first call of the run opens the display when there is an extra screen and the
    // preference asks for it; every call remembers its shop for a screen plugged in later.
    QCoro::Task<std::optional<CustomerDisplayOpenResult>> openOnLaunch(Boutique shop) override;
    // Counts the screens; with react, a screen come back opens the display for the last shop
    // (the running display hides itself when its screen goes).
    QCoro::Task<void> refreshExtraScreen(bool react = false);
    const std::optional<Boutique>& launchShop() const { return launchShop_; }

    void publishCart(const Boutique& shop, bool venteEnGros, const QList<Panier>& lines, qint64 reduction,
                     qint64 total) override;
    void showThankYou(const Boutique& shop, qint64 amount, const QString& numero) override;
    void ensureRemoteSync(const Boutique& shop) override;
    std::vector<docdb::Map> readyTicketsSince(qint64 ms) override;
    void syncFromCommande(const Boutique& shop, const Commande& commande) override;
    std::optional<docdb::Map> readState() override;
    std::optional<QString> statusForCommande(const QString& commandeId) override;

private:
    struct Choice {
        std::optional<CustomerDisplayTarget> target;
        bool cancelled = false;
    };
    QCoro::Task<Choice> choose();
    bool wantedAtStartup() const;
    bool heartbeatIsFresh() const;
    void startWatch();
    void scheduleCount();
    void debounce();
    void setExtraScreen(bool on);

    std::shared_ptr<CustomerDisplayService> feed_;
    std::shared_ptr<KitchenDisplayService> kitchen_;
    Seams seams_;
    platform::Clock& clock_;
    platform::DorvikSharedStorage storage_;
    bool extraScreen_ = false;
    bool launched_ = false;
    bool refreshing_ = false;
    std::optional<Boutique> launchShop_;
    std::unique_ptr<QObject> context_;  // the watch's connections end with the launcher
    std::unique_ptr<platform::Timer> count_;
    std::unique_ptr<platform::Timer> pending_;
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
