/*
 * Decides whether a verification code may be sent or checked now, and how long a refused caller
 * has to wait. The allow calls return nothing for yes or a Refusal; the record calls feed the
 * counters those answers are read from. A send goes through allowSend and then recordCode, a check
 * through allowCheck and then recordFailure or recordSuccess. Phone numbers are normalised before
 * they become keys, while addresses are used as given.
 */
#include "backend/verification_limits.h"

#include "backend/verification_codes.h"
#include "clock/clock.h"

namespace backend {

namespace {
VerificationLimits::Refusal refusal(const char* code, qint64 at, qint64 now) {
    return VerificationLimits::Refusal{QString::fromLatin1(code), KeyedWindow::secsUntil(at, now)};
}
}  // namespace

void VerificationLimits::share(const std::shared_ptr<platform::ServerStateDb>& db) {
    numberSends_.shareIn(db, QStringLiteral("code-sends/number"));
    numberFailures_.shareIn(db, QStringLiteral("code-failures/number"));
    locks_.shareIn(db, QStringLiteral("code-locks/number"));
    addressSends_.shareIn(db, QStringLiteral("code-sends/address"));
    addressFailures_.shareIn(db, QStringLiteral("code-failures/address"));
}

std::optional<VerificationLimits::Refusal> VerificationLimits::allowSend(const QString& phone, const QString& address) {
    const qint64 now = clock_->nowMs();
    // A locked number or an address out of failures gets no new code either, so guessing cannot go
    // on by asking for a fresh one.
    if (auto no = allowCheck(phone, address)) return no;
    const QString number = VerificationCodes::normalisePhone(phone);
    const auto& sends = numberSends_.live(number, now);
    if (qsizetype(sends.size()) >= kCodesPerWindow) return refusal("too_many_requests", numberSends_.freedAt(number, now), now);
    if (!sends.empty()) {
        // Counted from the latest send: after one code the wait is 30 s, after four it is 30 << 3
        // = 240 s. The limit above keeps the shift at 3 or less.
        const qint64 wait = qint64(kFirstWaitSecs) * 1000 << (sends.size() - 1);
        if (now < sends.back() + wait) return refusal("too_many_requests", sends.back() + wait, now);
    }
    if (addressSends_.count(address, now) >= kSendsPerAddress)
        return refusal("too_many_requests", addressSends_.freedAt(address, now), now);
    // Counted only once every test has passed, so refused requests use up no budget. The number's
    // own send is left to recordCode.
    addressSends_.add(address, now);
    return std::nullopt;
}

void VerificationLimits::recordCode(const QString& phone) {
    numberSends_.add(VerificationCodes::normalisePhone(phone), clock_->nowMs());
}

std::optional<VerificationLimits::Refusal> VerificationLimits::allowCheck(const QString& phone, const QString& address) {
    const qint64 now = clock_->nowMs();
    if (const auto lock = locks_.until(VerificationCodes::normalisePhone(phone), now)) return refusal("phone_locked", *lock, now);
    if (addressFailures_.count(address, now) >= kFailuresPerAddress)
        return refusal("too_many_requests", addressFailures_.freedAt(address, now), now);
    return std::nullopt;
}

void VerificationLimits::recordFailure(const QString& phone, const QString& address) {
    const qint64 now = clock_->nowMs();
    addressFailures_.add(address, now);
    const QString number = VerificationCodes::normalisePhone(phone);
    numberFailures_.add(number, now);
    if (numberFailures_.count(number, now) >= kFailuresBeforeLock) {
        // The eighth failure in the window locks the number for an hour. The count then restarts
        // at zero, as the lock alone holds the number from here.
        locks_.lock(number, now + qint64(kLockSecs) * 1000, now);
        numberFailures_.forget(number);
    }
}

void VerificationLimits::recordSuccess(const QString& phone) {
    // The holder of the number has shown himself: his next code (a recovery after a
    // registration, say) need not wait.
    const QString number = VerificationCodes::normalisePhone(phone);
    // The address counters stay: a success does not hand an address its budget back.
    numberSends_.forget(number);
    numberFailures_.forget(number);
    locks_.remove(number);
}

}  // namespace backend
