#pragma once

#include "selling/selling_neighbours.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QWidget;

// Opens the customer display as a secondary window on a screen other than the main one: the
// only other screen, or the one the cashier picks. A window that cannot be made falls back to
// a second process of the application for that screen. Until the display's own views exist
// the cart and thank-you feeds are not kept.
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
    CustomerDisplayWindowLauncher();  // the desktop's screens, windows and processes
    explicit CustomerDisplayWindowLauncher(Seams seams);

    bool extraScreen() const;
    QCoro::Task<CustomerDisplayOpenResult> open(Boutique shop) override;

    void publishCart(const Boutique&, bool, const QList<Panier>&, qint64, qint64) override {}
    void showThankYou(const Boutique&, qint64, const QString&) override {}
    void syncFromCommande(const Boutique&, const Commande&) override {}

private:
    Seams seams_;
    QPointer<QWidget> window_;
};
