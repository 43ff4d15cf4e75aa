#pragma once

#include "clock/clock.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the mobile-money provider answers, as the back end's client and the till both read it:
// the provider's envelope {"success", "message", "data", "error"}.
struct DjomyErrorDetails {
    std::optional<qint64> code;
    std::optional<QString> message;
    std::optional<QString> details;
    std::optional<QStringList> fieldsErrors;
    std::optional<QStringList> errors;
    std::optional<QString> path;
    std::optional<QString> eventType;
    std::optional<QString> timestamp;
    std::optional<qint64> status;

    static DjomyErrorDetails fromJson(const docdb::Map& map);
    docdb::Map toJson() const;
};

struct DjomyPaymentResponse {
    bool success = false;
    std::optional<QString> message;
    std::optional<QString> transactionId;
    std::optional<QString> status;
    std::optional<double> paidAmount;
    std::optional<QString> paymentMethod;
    std::optional<QString> merchantPaymentReference;
    std::optional<QString> createdAt;
    std::optional<QString> paymentUrl;
    std::optional<DjomyErrorDetails> error;

    static DjomyPaymentResponse fromJson(const docdb::Map& envelope);
    // The same envelope again ("data" only when one of its fields is present).
    docdb::Map toJson() const;

    // Exact words: the provider writes them in upper case.
    bool isPending() const { return status == QLatin1String("PENDING"); }
    bool isCreated() const { return status == QLatin1String("CREATED"); }
    bool isSuccess() const { return status == QLatin1String("SUCCESS"); }
    bool isCaptured() const { return status == QLatin1String("CAPTURED"); }
    bool isFailed() const { return status == QLatin1String("FAILED"); }
};

enum class DjomyWaitOutcome { validated, failed, timedOut, cancelled };

struct DjomyWaitResult {
    DjomyWaitOutcome outcome = DjomyWaitOutcome::cancelled;
    std::optional<DjomyPaymentResponse> response;  // validated and failed only
};

namespace DjomyShared {

inline constexpr qint64 kWaitLimitMs = 120000;
inline constexpr qint64 kWaitPeriodMs = 3000;

// Nine digits starting 62, 66, 67 or 69: no spaces, separators or country prefix. Not trimmed.
bool isValidGuineaMobilePhone(const QString& phone);

// One status question; none when it got no usable answer. May throw: a thrown question counts
// as a turn without an answer, so the wait always ends by its limit.
using StatusCheck = std::function<QCoro::Task<std::optional<DjomyPaymentResponse>>(QString reference)>;
using Progress = std::function<void(const std::optional<DjomyPaymentResponse>& response, qint64 elapsedMs)>;
using Cancelled = std::function<bool()>;

// Follows a payment every 3 s for at most 120 s on the clock: SUCCESS or CAPTURED ends
// validated, FAILED ends failed; the cancellation test is read once at the top of each turn.
QCoro::Task<DjomyWaitResult> waitForValidation(QString reference, StatusCheck check, Progress progress,
                                               Cancelled cancelled, platform::Clock& clock);

}  // namespace DjomyShared
