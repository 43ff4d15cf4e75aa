#pragma once

#include "foundation/key_pad_state.h"
#include "ui/checkout_sheet.h"

#include <QCoro/QCoroTask>

#include <memory>

class DorvikNumpad;
class FormState;
class QLabel;
class QLineEdit;
class QToolButton;

// The numeric keypad sheet over its state: preview, direct entry on larger windows, the key
// grid, cancel and validate.
class KeyPadSheet : public CheckoutSheet {
    Q_OBJECT
public:
    KeyPadSheet(KeyPadState::Options options, QWidget* host = nullptr);
    KeyPadState& state() { return *state_; }
    DorvikNumpad* numpad() const { return numpad_; }
    QLineEdit* directField() const { return direct_; }  // none on a phone
    QLabel* preview() const { return preview_; }
    QToolButton* saveButton() const { return save_; }
    // Shared so that the caller reads it after the sheet is gone.
    std::shared_ptr<qint64> lastResult() const { return result_; }

    void validate();
    void cancel();

private:
    void refresh();
    KeyPadState* state_;
    FormState* form_;
    DorvikNumpad* numpad_ = nullptr;
    QLineEdit* direct_ = nullptr;
    QLabel* preview_ = nullptr;
    QToolButton* save_ = nullptr;
    std::shared_ptr<qint64> result_ = std::make_shared<qint64>(0);
};

namespace KeyPad {
// Asks for one number: the amount of the last validation, or 0 when the sheet was cancelled or
// dismissed without one. With onPress the caller closes the sheet.
QCoro::Task<qint64> dorvikKeyPad(KeyPadState::Options options, QWidget* host = nullptr);
}  // namespace KeyPad
