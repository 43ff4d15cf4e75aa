#pragma once

#include "customer_display/customer_display_settings_card_state.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ToastCenter;

// The customer display's card of the printers page: the welcome text, the prices and start-up
// switches, and the shop's pairing code with copy, disconnection and renewal.
class CustomerDisplaySettingsCard : public QWidget {
    Q_OBJECT
public:
    CustomerDisplaySettingsCard(platform::DorvikSharedStorage storage, std::shared_ptr<CustomerDisplaySessionService> pairing,
                                std::optional<Boutique> shop, ToastCenter& toasts, QWidget* parent = nullptr);

    CustomerDisplaySettingsCardState& state() const { return *state_; }
    QLineEdit* welcomeField() const { return welcome_; }
    QCheckBox* pricesSwitch() const { return prices_; }
    QCheckBox* autoOpenSwitch() const { return autoOpen_; }
    QLabel* codeLabel() const { return code_; }
    void copyCode();
    void askDisconnect();
    void renewCode();

private:
    void sync();

    CustomerDisplaySettingsCardState* state_;
    ToastCenter& toasts_;
    QLineEdit* welcome_ = nullptr;
    QCheckBox* prices_ = nullptr;
    QCheckBox* autoOpen_ = nullptr;
    QLabel* code_ = nullptr;
    QList<QPushButton*> codeActions_;
};
