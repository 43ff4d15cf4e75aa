#pragma once

#include "customer_display/customer_display_service.h"
#include "restaurant/kitchen_display_service.h"
#include "selling/selling_neighbours.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

// Opens the customer display as a secondary window on a screen other than the main one: the
// only other screen, or the one the cashier picks. A window that cannot be made falls back to
// a second process of the application for that screen. The cart and the thank-you go to the
// feed, which every display reads through the shared live file. The kitchen calls of the same
// interface go to the kitchen's service beside it (none: they are quiet).
class CustomerDisplayWindowLauncher : public DisplayServices {
public:
    struct Seams {
        std::function<QStringList()> screens;          // every connected screen's name
        std::function<QString()> primary;              // the main screen's name
        // The cashier's pick among several screens; none when dismissed.
        std::function<QCoro::Task<std::optional<QString>>(QStringList candidates)> choose;
        std::function<QWidget*(QString screen)> openWindow;  // nullptr when it failed
        std::function<bool(QString screen)> startProcess;
        // The launch-on-start-up preference; none: the shared file's "true".
        std::function<bool()> launchOnStartup;
    };
    static inline const QString launchOnStartupFile = QStringLiteral("customer_display_launch_on_startup");
    // The shared file says "true"; no folder, no file or any other text: no.
    static bool launchOnStartup(const platform::DorvikSharedStorage& storage);
    // The desktop's screens, windows and processes.
    explicit CustomerDisplayWindowLauncher(std::shared_ptr<CustomerDisplayService> feed,
                                           std::shared_ptr<KitchenDisplayService> kitchen = nullptr);
    CustomerDisplayWindowLauncher(std::shared_ptr<CustomerDisplayService> feed, Seams seams,
                                  std::shared_ptr<KitchenDisplayService> kitchen = nullptr);

    bool extraScreen() const;
    QCoro::Task<CustomerDisplayOpenResult> open(Boutique shop) override;
    // The first call of the run opens the display when there is an extra screen and the
    // preference asks for it; every later call only remembers the shop and answers none.
    QCoro::Task<std::optional<CustomerDisplayOpenResult>> openOnLaunch(Boutique shop) override;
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
    std::shared_ptr<CustomerDisplayService> feed_;
    std::shared_ptr<KitchenDisplayService> kitchen_;
    Seams seams_;
    QPointer<QWidget> window_;
    bool launched_ = false;
    std::optional<Boutique> launchShop_;
};
