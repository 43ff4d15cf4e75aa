#include "session/auth_form_rules.h"

#include "session/sign_in_domain.h"

namespace AuthFormRules {

QString required(const QString& text) { return text.trimmed().isEmpty() ? AuthFormKeys::required : QString(); }

QString password(const QString& text) {
    if (text.isEmpty()) return AuthFormKeys::required;
    return text.size() < passwordMinLength ? AuthFormKeys::passwordTooShort : QString();
}

QString confirmation(const QString& pass, const QString& conf) {
    const QString rule = password(conf);
    if (!rule.isEmpty()) return rule;
    return conf == pass ? QString() : AuthFormKeys::passwordMismatch;
}

QString digitsOf(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
    return out;
}

// A number typed whole beside its dial code must not get the code twice ("+224+224622..."):
// that names another account and stores a number nobody can dial.
QString fullNumber(const QString& dialCode, const QString& national) {
    const QString typed = national.trimmed();
    return typed.startsWith(QLatin1Char('+')) ? typed : dialCode + national;
}

QString emailDomain() { return SignInDomain::current(); }

bool isSignInAddress(const QString& email) {
    const QString domain = emailDomain();
    return !domain.isEmpty() && email.trimmed().endsWith(QLatin1Char('@') + domain, Qt::CaseInsensitive);
}

// Digits only (not just the "+" removed): a number typed in groups ("622 12 34 56") must name
// the same account as the one the back end created from the verified number.
QString signInEmail(const QString& phone) { return digitsOf(phone) + QLatin1Char('@') + emailDomain(); }

QString signInEmailShort(const QString& phone) {
    const QString d = digitsOf(phone);
    return d.right(9) + QLatin1Char('@') + emailDomain();
}

}  // namespace AuthFormRules
