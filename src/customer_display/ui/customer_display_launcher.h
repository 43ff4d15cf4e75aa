#pragma once

#include "customer_display/customer_display_service.h"
#include "selling/selling_neighbours.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

// Opens the customer display as a secondary window on a screen other than the main one: the
// only other screen, or the one the cashier picks. A window that cannot be made falls back to
// a second process of the application for that screen. The cart and the thank-you go to the
// feed, which every display reads through the shared live file.
class CustomerDisplayWindowLauncher : public DisplayServices {
public:
    struct Seams {
        std::function<QStringList()> screens;          // every connected screen's name
        std::function<QString()> primary;              // the main screen's name
        // The cashier's pick among several screens; none when dismissed.
        std::function<QCoro::Task<std::optional<QString>>(QStringList candidates)> choose;
        std::function<QWidget*(QString screen)> openWindow;  // nullptr when it failed
        std::function<bool(QString screen)> startProcess;
    };
    // The desktop's screens, windows and processes.
    explicit CustomerDisplayWindowLauncher(std::shared_ptr<CustomerDisplayService> feed);
    CustomerDisplayWindowLauncher(std::shared_ptr<CustomerDisplayService> feed, Seams seams);

    bool extraScreen() const;
    QCoro::Task<CustomerDisplayOpenResult> open(Boutique shop) override;

    void publishCart(const Boutique& shop, bool venteEnGros, const QList<Panier>& lines, qint64 reduction,
                     qint64 total) override;
    void showThankYou(const Boutique& shop, qint64 amount, const QString& numero) override;
    void syncFromCommande(const Boutique&, const Commande&) override {}

private:
    std::shared_ptr<CustomerDisplayService> feed_;
    Seams seams_;
    QPointer<QWidget> window_;
};
