/*
 * Holds the keypad's text and turns it into an amount on validation. Key presses and direct entry
 * both end in setText, which signals only real changes. With an onPress callback the outcome goes
 * to the callback and the sheet stays; without one the sheet closes.
 */
#include "foundation/key_pad_state.h"

#include "foundation/money.h"
#include "foundation/money_keypad.h"

// decimals_ reads options_, not the moved-from parameter, which relies on options_ being declared
// first.
KeyPadState::KeyPadState(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)),
      decimals_(MoneyKeypad::keyPadAllowsDecimals(options_.currencyCode, options_.money)) {}

QString KeyPadState::preview() const {
    return MoneyKeypad::formatKeyPadPreview(text_, options_.currencyCode, options_.money);
}

void KeyPadState::setText(const QString& t) {
    if (t == text_) return;
    text_ = t;
    emit textChanged(text_);
}

void KeyPadState::pressKey(const QString& key) {
    // The code as given: without one the keypad allows two decimals.
    const int maxDecimals = options_.currencyCode.isEmpty() ? 2 : Money::getCurrencyDecimals(options_.currencyCode);
    setText(MoneyKeypad::applyKeyPadDigit(text_, key, decimals_, maxDecimals));
}

void KeyPadState::setDirectText(const QString& fieldText) { setText(MoneyKeypad::normalizeKeyPadInput(fieldText)); }

KeyPadState::Next KeyPadState::validate() {
    const auto amount = MoneyKeypad::readKeyPadStoredAmount(text_, options_.currencyCode, options_.money);
    // An integer keypad given a non-integer text through the field acts as cancel.
    if (!amount) return cancel();
    // Stored before the callback runs, so result() is already current inside it.
    result_ = *amount;
    if (options_.onPress) {
        options_.onPress(result_);
        return Next::Stay;
    }
    return Next::Close;
}

// Cancelling reports 0 to the callback but leaves result_ as it was.
KeyPadState::Next KeyPadState::cancel() {
    if (options_.onPress) {
        options_.onPress(0);
        return Next::Stay;
    }
    return Next::Close;
}
