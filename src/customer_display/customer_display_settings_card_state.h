#pragma once

#include "platform/dorvik_shared_storage.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class CustomerDisplaySessionService;

// The customer display's card of the printers page without widgets: the welcome text and the
// prices switch of "customer_display_settings" (its other keys kept as read), the launch at
// start-up of "customer_display_launch_on_startup", and the shop's pairing code with its
// disconnection and renewal through the back end.
class CustomerDisplaySettingsCardState : public QObject {
    Q_OBJECT
public:
    CustomerDisplaySettingsCardState(platform::DorvikSharedStorage storage,
                                     std::shared_ptr<CustomerDisplaySessionService> pairing, std::optional<Boutique> shop,
                                     QObject* parent = nullptr);

    const QString& welcome() const { return welcome_; }
    bool showPrices() const { return showPrices_; }
    bool autoOpen() const { return autoOpen_; }
    const std::optional<QString>& code() const { return code_; }
    bool hasShop() const { return shop_.has_value(); }
    bool busy() const { return busy_; }

    // False when the file could not be written; the shown value stays what is stored.
    bool setWelcome(const QString& text);
    bool setShowPrices(bool on);
    bool setAutoOpen(bool on);

    QCoro::Task<void> refreshCode();
    // Ends the paired displays; the code stays. Tells the outcome by toast.
    QCoro::Task<bool> disconnectRemote();
    // Ends the paired displays and the code, then draws the shop's new one.
    QCoro::Task<bool> newCode();

signals:
    void changed();
    void toast(bool success, const QString& messageKey);

private:
    void load();
    bool writeSetting(const QString& key, const docdb::Value& value);

    platform::DorvikSharedStorage storage_;
    std::shared_ptr<CustomerDisplaySessionService> pairing_;
    std::optional<Boutique> shop_;
    QString welcome_;
    bool showPrices_ = true;
    bool autoOpen_ = true;
    std::optional<QString> code_;
    bool busy_ = false;
};
