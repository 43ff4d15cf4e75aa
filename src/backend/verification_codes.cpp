#include "backend/verification_codes.h"

#include "clock/clock.h"

#include <sodium.h>

namespace backend {

namespace {
void ensureSodium() {
    static const bool ok = sodium_init() >= 0;
    Q_UNUSED(ok);
}

QString randomDigits(int n) {
    ensureSodium();
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(u'0' + char16_t(randombytes_uniform(10)));
    return s;
}

QString randomToken() {
    ensureSodium();
    unsigned char buf[32];
    randombytes_buf(buf, sizeof buf);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(buf), sizeof buf)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool sameSecret(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return x.size() == y.size() && sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}
}  // namespace

QString VerificationCodes::normalisePhone(const QString& phone) {
    QString digits;
    for (QChar c : phone)
        if (c.isDigit()) digits += c;
    return digits;
}

QString VerificationCodes::issue(const QString& phone, Purpose purpose) {
    const QString code = randomDigits(kCodeDigits);
    codes_.insert(normalisePhone(phone),
                  Code{code, purpose, clock_->now().addSecs(kCodeLifetimeSecs), 0});
    return code;
}

VerificationCodes::CheckResult VerificationCodes::check(const QString& phone, const QString& code, QString* token) {
    const QString key = normalisePhone(phone);
    auto it = codes_.find(key);
    if (it == codes_.end()) return CheckResult::NoCode;
    if (clock_->now() >= it->expires) {
        codes_.erase(it);
        return CheckResult::Expired;
    }
    if (it->attempts >= kMaxAttempts) {
        codes_.erase(it);
        return CheckResult::TooManyAttempts;
    }
    ++it->attempts;
    if (!sameSecret(it->value, code.trimmed())) {
        if (it->attempts >= kMaxAttempts) codes_.erase(it);
        return CheckResult::Wrong;
    }
    const QString t = randomToken();
    tokens_.insert(t, Token{key, it->purpose, clock_->now().addSecs(kTokenLifetimeSecs)});
    codes_.erase(it);
    if (token) *token = t;
    return CheckResult::Ok;
}

bool VerificationCodes::consumeToken(const QString& token, const QString& phone, Purpose purpose) {
    auto it = tokens_.find(token);
    if (it == tokens_.end()) return false;
    const Token t = *it;
    tokens_.erase(it);
    return clock_->now() < t.expires && t.purpose == purpose && t.phone == normalisePhone(phone);
}

}  // namespace backend
