#pragma once

#include <QString>

// The rules shared by the sign-in family of forms. Validators answer a translation key (empty:
// valid), so the same rule drives the state objects and the messages under the fields.
namespace AuthFormRules {

inline constexpr int passwordMinLength = 6;

QString required(const QString& text);
// Required and at least six characters of any kind.
QString password(const QString& text);
// Required, at least six characters, and equal to the password.
QString confirmation(const QString& password, const QString& confirmation);

// The sign-in e-mail of a phone number: its digits (country code included), the at sign and
// the sign-in e-mail domain of the back end (SignInDomain).
QString signInEmail(const QString& phone);
// The same from the last nine digits only (all of them when there are fewer), the other form
// under which older accounts exist.
QString signInEmailShort(const QString& phone);
QString digitsOf(const QString& text);
// The number a phone field stands for: the dial code shown beside it and the typed part, or
// the typed part alone when it is already international ("+224 622...").
QString fullNumber(const QString& dialCode, const QString& national);
QString emailDomain();
// An address of the sign-in domain: an account's internal name, which no one can write to, so
// never printed as a shop's or a person's e-mail.
bool isSignInAddress(const QString& email);

}  // namespace AuthFormRules

// Translation keys of the rules' messages.
namespace AuthFormKeys {
inline const QString required = QStringLiteral("required");
inline const QString passwordTooShort = QStringLiteral("error_password_min_length");
inline const QString passwordMismatch = QStringLiteral("error_password_mismatch");
}  // namespace AuthFormKeys
