#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace platform {
class Clock;
class ServerStateDb;
}

namespace backend {

// Phone verification codes and the one-time tokens that prove a code was checked.
// Codes are random, expire and allow a few attempts; a token is bound to one number and one
// purpose, expires quickly and is spent by its first use.
class VerificationCodes {
public:
    // Times come from clock, which outlives the limits.
    explicit VerificationCodes(platform::Clock& clock) : clock_(&clock) {}
    // Kept in the deployment's tables: a code one server sent, another checks. Codes and
    // tokens are kept there as hashes only.
    void share(std::shared_ptr<platform::ServerStateDb> db) { shared_ = std::move(db); }
    enum class Purpose { Register, ResetPassword };
    enum class CheckResult { Ok, Wrong, Expired, TooManyAttempts, NoCode };

    static constexpr int kCodeDigits = 6;
    static constexpr int kCodeLifetimeSecs = 10 * 60;
    static constexpr int kMaxAttempts = 5;
    static constexpr int kTokenLifetimeSecs = 15 * 60;

    // A new code for the number replaces any earlier one.
    QString issue(const QString& phone, Purpose purpose);
    // On Ok, token receives a fresh one-time token for the number and purpose of the code.
    CheckResult check(const QString& phone, const QString& code, QString* token);
    // True once for a live token of that number and purpose; the token is then spent.
    bool consumeToken(const QString& token, const QString& phone, Purpose purpose);

    // Numbers are compared by their digits, so "+224 62..." and "22462..." are one number.
    static QString normalisePhone(const QString& phone);

private:
    QString issueShared(const QString& phone, const QString& code, Purpose purpose);
    CheckResult checkShared(const QString& phone, const QString& code, QString* token);
    bool consumeShared(const QString& token, const QString& phone, Purpose purpose);

    platform::Clock* clock_;
    std::shared_ptr<platform::ServerStateDb> shared_;
    struct Code {
        QString value;
        Purpose purpose;
        QDateTime expires;
        int attempts = 0;
    };
    struct Token {
        QString phone;
        Purpose purpose;
        QDateTime expires;
    };
    QHash<QString, Code> codes_;    // by normalised phone
    QHash<QString, Token> tokens_;  // by token
};

}  // namespace backend
