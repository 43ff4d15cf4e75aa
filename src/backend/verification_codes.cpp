/*
 * Issues numeric codes for phone numbers, trades a right code for a random token, and lets that
 * token be spent once. The calls go issue, check, consumeToken, and the normalised number and the
 * purpose given at issue travel from the code to the token. Without shared_ the state lives in
 * codes_ and tokens_; with it the same steps run on two database tables, which keep hashes instead
 * of the codes and tokens. A code ends by success, by expiry, by too many wrong tries, or when a
 * new one replaces it.
 */
#include "backend/verification_codes.h"

#include "clock/clock.h"
#include "platform/server_state_db.h"

#include <sodium.h>

namespace backend {

namespace {
void ensureSodium() {
    // The function's static runs sodium_init once, even when several threads arrive together.
    static const bool ok = sodium_init() >= 0;
    Q_UNUSED(ok);
}

QString randomDigits(int n) {
    ensureSodium();
    QString s;
    // randombytes_uniform gives 0 to 9 with equal chance, which a plain remainder of a random byte
    // would not. The code stays text, so leading zeros as in "004217" are kept.
    for (int i = 0; i < n; ++i) s += QChar(u'0' + char16_t(randombytes_uniform(10)));
    return s;
}

QString randomToken() {
    ensureSodium();
    unsigned char buf[32];
    randombytes_buf(buf, sizeof buf);
    // 32 bytes become 43 URL-safe characters once the padding is dropped.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(buf), sizeof buf)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool sameSecret(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    // The sizes must match first, since sodium_memcmp reads the same count from both sides. Its
    // time does not tell where the bytes differ.
    return x.size() == y.size() && sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}
bool sameBytes(const QByteArray& x, const QByteArray& y) {
    return x.size() == y.size() && sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

// What the shared tables keep of a code (bound to its number) or of a token. A token's 32
// random bytes cannot be found from the hash; a code's six digits could be by trying them all,
// so the table's reader gains little over a guesser, whose tries are counted.
QByteArray secretHash(const QString& bound, const QString& secret) {
    ensureSodium();
    // The zero byte keeps the two parts apart: "12" with "3" and "1" with "23" would otherwise
    // hash the same bytes.
    const QByteArray in = bound.toUtf8() + '\0' + secret.toUtf8();
    QByteArray out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()),
                       reinterpret_cast<const unsigned char*>(in.constData()), quint64(in.size()), nullptr, 0);
    return out;
}
}  // namespace

// Keeps digits only, so "+33 6 12" and "33612" are one number. Text without digits gives an empty
// key.
QString VerificationCodes::normalisePhone(const QString& phone) {
    QString digits;
    for (QChar c : phone)
        if (c.isDigit()) digits += c;
    return digits;
}

QString VerificationCodes::issue(const QString& phone, Purpose purpose) {
    const QString code = randomDigits(kCodeDigits);
    if (shared_) return issueShared(phone, code, purpose);
    // A second code for the same number takes the place of the first and starts again at 0
    // attempts.
    codes_.insert(normalisePhone(phone),
                  Code{code, purpose, clock_->now().addSecs(kCodeLifetimeSecs), 0});
    return code;
}

VerificationCodes::CheckResult VerificationCodes::check(const QString& phone, const QString& code, QString* token) {
    if (shared_) return checkShared(phone, code, token);
    const QString key = normalisePhone(phone);
    auto it = codes_.find(key);
    if (it == codes_.end()) return CheckResult::NoCode;
    // The moment of expiry itself already counts as expired.
    if (clock_->now() >= it->expires) {
        codes_.erase(it);
        return CheckResult::Expired;
    }
    if (it->attempts >= kMaxAttempts) {
        codes_.erase(it);
        return CheckResult::TooManyAttempts;
    }
    // Counted before the comparison. If kMaxAttempts were 3, two wrong tries would leave the code
    // in place, and the third would erase it and still answer Wrong; a fourth would find NoCode.
    ++it->attempts;
    if (!sameSecret(it->value, code.trimmed())) {
        if (it->attempts >= kMaxAttempts) codes_.erase(it);
        return CheckResult::Wrong;
    }
    const QString t = randomToken();
    // The purpose is read from the code's entry, so the entry is erased only after this. From then
    // on the code cannot earn a second token.
    tokens_.insert(t, Token{key, it->purpose, clock_->now().addSecs(kTokenLifetimeSecs)});
    codes_.erase(it);
    if (token) *token = t;
    return CheckResult::Ok;
}

bool VerificationCodes::consumeToken(const QString& token, const QString& phone, Purpose purpose) {
    if (shared_) return consumeShared(token, phone, purpose);
    auto it = tokens_.find(token);
    if (it == tokens_.end()) return false;
    const Token t = *it;
    // Taken out before it is judged: a token shown with the wrong number or purpose is spent as
    // well.
    tokens_.erase(it);
    return clock_->now() < t.expires && t.purpose == purpose && t.phone == normalisePhone(phone);
}

QString VerificationCodes::issueShared(const QString& phone, const QString& code, Purpose purpose) {
    const QString number = normalisePhone(phone);
    const qint64 now = clock_->nowMs();
    shared_->inTransaction([&](docdb::store::SqlEngine& e) {
        auto put = e.prepare(QStringLiteral("INSERT INTO server_codes(phone, code_hash, purpose, expires, attempts)"
                                            " VALUES (?1, ?2, ?3, ?4, 0) ON CONFLICT(phone) DO UPDATE SET"
                                            " code_hash = excluded.code_hash, purpose = excluded.purpose,"
                                            " expires = excluded.expires, attempts = 0"));
        put->bind(1, number);
        put->bindBlob(2, secretHash(number, code));
        put->bind(3, qint64(purpose));
        // The table counts in milliseconds, and the seconds are widened to 64 bits before the
        // multiplication so that it cannot overflow an int.
        put->bind(4, now + qint64(kCodeLifetimeSecs) * 1000);
        put->step();
        // The spent ones of anyone, so that the tables keep live codes and tokens only.
        for (const char* sql : {"DELETE FROM server_codes WHERE expires <= ?1", "DELETE FROM server_code_tokens WHERE expires <= ?1"}) {
            auto spent = e.prepare(QString::fromLatin1(sql));
            spent->bind(1, now);
            spent->step();
        }
    });
    return code;
}

VerificationCodes::CheckResult VerificationCodes::checkShared(const QString& phone, const QString& code, QString* token) {
    const QString number = normalisePhone(phone);
    const qint64 now = clock_->nowMs();
    return shared_->inTransaction([&](docdb::store::SqlEngine& e) {
        // Held until the end: two servers checking one number count both attempts.
        auto read = e.prepare(QStringLiteral("SELECT code_hash, purpose, expires, attempts FROM server_codes WHERE phone = ?1 FOR UPDATE"));
        read->bind(1, number);
        if (!read->step()) return CheckResult::NoCode;
        const QByteArray hash = read->blob(0);
        // attempts already includes this try, hence the > below where the in-memory check uses >=.
        // With a limit of 3, a stored 2 reads as 3: the code is still compared, and dropped if
        // wrong.
        const qint64 purpose = read->integer(1), expires = read->integer(2), attempts = read->integer(3) + 1;
        const auto drop = [&] {
            auto del = e.prepare(QStringLiteral("DELETE FROM server_codes WHERE phone = ?1"));
            del->bind(1, number);
            del->step();
        };
        if (now >= expires) {
            drop();
            return CheckResult::Expired;
        }
        if (attempts > kMaxAttempts) {
            drop();
            return CheckResult::TooManyAttempts;
        }
        if (!sameBytes(hash, secretHash(number, code.trimmed()))) {
            if (attempts >= kMaxAttempts) {
                drop();
            } else {
                auto count = e.prepare(QStringLiteral("UPDATE server_codes SET attempts = ?2 WHERE phone = ?1"));
                count->bind(1, number);
                count->bind(2, attempts);
                count->step();
            }
            return CheckResult::Wrong;
        }
        drop();
        const QString t = randomToken();
        auto keep = e.prepare(QStringLiteral("INSERT INTO server_code_tokens(token_hash, phone, purpose, expires) VALUES (?1, ?2, ?3, ?4)"));
        // The table gets the hash alone, and the token itself leaves only through the out
        // parameter. consumeShared must hash in the same way, with nothing bound, or it would find
        // no row.
        keep->bindBlob(1, secretHash(QString(), t));
        keep->bind(2, number);
        keep->bind(3, purpose);
        keep->bind(4, now + qint64(kTokenLifetimeSecs) * 1000);
        keep->step();
        if (token) *token = t;
        return CheckResult::Ok;
    });
}

bool VerificationCodes::consumeShared(const QString& token, const QString& phone, Purpose purpose) {
    const qint64 now = clock_->nowMs();
    return shared_->with([&](docdb::store::SqlEngine& e) {
        // Spent by the one statement that finds it: a second server's use finds nothing.
        auto take = e.prepare(QStringLiteral("DELETE FROM server_code_tokens WHERE token_hash = ?1 RETURNING phone, purpose, expires"));
        take->bindBlob(1, secretHash(QString(), token));
        if (!take->step()) return false;
        // The row is already deleted whatever this line answers, so a mismatch spends the token as
        // it does in memory. The column numbers follow the RETURNING order: phone 0, purpose 1,
        // expires 2.
        return now < take->integer(2) && take->integer(1) == qint64(purpose) && take->text(0) == normalisePhone(phone);
    });
}

}  // namespace backend
