/*
 * Converts the provider's envelope to typed fields and back, checks phone numbers, and follows a
 * payment until it settles. Parsing is tolerant: a field that does not read stays unset and the
 * others are still taken, and writing leaves unset fields out. The wait asks for the status,
 * reports progress, decides on the answer and pauses, turn after turn, measuring its time from one
 * starting point.
 */
#include "mobile_money/djomy_payment_response.h"

#include "foundation/record_fields.h"

#include <QRegularExpression>

using docdb::Map;
using docdb::Value;

namespace {

std::optional<QString> textAt(const Map& m, const QString& key) {
    const Value* v = m.find(key);
    if (!v || v->isNull()) return std::nullopt;
    return records::textForm(*v);
}

// A number sent as text stays unset here, unlike paidAmount, which accepts both forms.
std::optional<qint64> intAt(const Map& m, const QString& key) {
    const Value* v = m.find(key);
    if (!v || !v->isNumber()) return std::nullopt;
    return v->toInt();
}

// Items without a text form are skipped, so the list can be shorter than the array. An empty array
// gives an empty list, not none.
std::optional<QStringList> textsAt(const Map& m, const QString& key) {
    const Value* v = m.find(key);
    if (!v || !v->isArray()) return std::nullopt;
    QStringList out;
    for (const Value& item : v->toArray())
        if (auto t = records::textForm(item)) out << *t;
    return out;
}

void put(Map& m, const QString& key, const std::optional<QString>& v) {
    if (v) m.insert(key, *v);
}

}  // namespace

DjomyErrorDetails DjomyErrorDetails::fromJson(const Map& map) {
    DjomyErrorDetails e;
    e.code = intAt(map, QStringLiteral("code"));
    e.message = textAt(map, QStringLiteral("message"));
    e.details = textAt(map, QStringLiteral("details"));
    e.fieldsErrors = textsAt(map, QStringLiteral("fieldsErrors"));
    e.errors = textsAt(map, QStringLiteral("errors"));
    e.path = textAt(map, QStringLiteral("path"));
    e.eventType = textAt(map, QStringLiteral("eventType"));
    e.timestamp = textAt(map, QStringLiteral("timestamp"));
    e.status = intAt(map, QStringLiteral("status"));
    return e;
}

Map DjomyErrorDetails::toJson() const {
    Map m;
    if (code) m.insert(QStringLiteral("code"), *code);
    put(m, QStringLiteral("message"), message);
    put(m, QStringLiteral("details"), details);
    // Leaves out an unset list but writes an empty one as an empty array, which keeps the
    // difference textsAt makes.
    const auto list = [&](const QString& key, const std::optional<QStringList>& l) {
        if (!l) return;
        docdb::Array a;
        for (const QString& s : *l) a.push_back(Value(s));
        m.insert(key, a);
    };
    list(QStringLiteral("fieldsErrors"), fieldsErrors);
    list(QStringLiteral("errors"), errors);
    put(m, QStringLiteral("path"), path);
    put(m, QStringLiteral("eventType"), eventType);
    put(m, QStringLiteral("timestamp"), timestamp);
    if (status) m.insert(QStringLiteral("status"), *status);
    return m;
}

DjomyPaymentResponse DjomyPaymentResponse::fromJson(const Map& envelope) {
    DjomyPaymentResponse r;
    const Value ok = envelope.value(QStringLiteral("success"));
    // Needs a real boolean: the text "true" or the number 1 leaves success false.
    r.success = ok.isBool() && ok.toBool();
    r.message = textAt(envelope, QStringLiteral("message"));
    const Value data = envelope.value(QStringLiteral("data"));
    if (data.isMap()) {
        const Map& d = data.toMap();
        r.transactionId = textAt(d, QStringLiteral("transactionId"));
        r.status = textAt(d, QStringLiteral("status"));
        if (const Value* paid = d.find(QStringLiteral("paidAmount"))) {
            if (paid->isNumber()) {
                r.paidAmount = paid->toDouble();
            } else if (paid->isString()) {
                bool okNumber = false;
                const double v = paid->toString().toDouble(&okNumber);
                // The text "1500.5" gives 1500.5; "1500,5" does not parse and leaves paidAmount
                // unset rather than 0, so toJson omits it.
                if (okNumber) r.paidAmount = v;
            }
        }
        r.paymentMethod = textAt(d, QStringLiteral("paymentMethod"));
        r.merchantPaymentReference = textAt(d, QStringLiteral("merchantPaymentReference"));
        r.createdAt = textAt(d, QStringLiteral("createdAt"));
        r.paymentUrl = textAt(d, QStringLiteral("paymentUrl"));
    }
    const Value error = envelope.value(QStringLiteral("error"));
    if (error.isMap()) r.error = DjomyErrorDetails::fromJson(error.toMap());
    return r;
}

Map DjomyPaymentResponse::toJson() const {
    Map m;
    m.insert(QStringLiteral("success"), success);
    if (message) m.insert(QStringLiteral("message"), *message);
    Map d;
    put(d, QStringLiteral("transactionId"), transactionId);
    put(d, QStringLiteral("status"), status);
    if (paidAmount) d.insert(QStringLiteral("paidAmount"), *paidAmount);
    put(d, QStringLiteral("paymentMethod"), paymentMethod);
    put(d, QStringLiteral("merchantPaymentReference"), merchantPaymentReference);
    put(d, QStringLiteral("createdAt"), createdAt);
    put(d, QStringLiteral("paymentUrl"), paymentUrl);
    // An envelope that came with an empty "data" map is therefore written back without one.
    if (!d.isEmpty()) m.insert(QStringLiteral("data"), d);
    if (error) m.insert(QStringLiteral("error"), error->toJson());
    return m;
}

namespace DjomyShared {

bool isValidGuineaMobilePhone(const QString& phone) {
    // Two prefix digits and seven more make nine: 620000000 matches, while 62000000 is too short
    // and 224620000000 starts with a country prefix.
    static const QRegularExpression pattern(QStringLiteral("^(62|66|67|69)\\d{7}$"));
    if (phone.isEmpty()) return false;
    // \d would take other scripts' digits too; the provider wants ASCII ones.
    for (const QChar c : phone)
        if (c.unicode() > 0x7f) return false;
    return pattern.match(phone).hasMatch();
}

// The reference and the callbacks are taken by value and live in the coroutine; clock is a
// reference and must outlive the wait.
QCoro::Task<DjomyWaitResult> waitForValidation(QString reference, StatusCheck check, Progress progress,
                                               Cancelled cancelled, platform::Clock& clock) {
    const qint64 start = clock.nowMs();
    for (;;) {
        if (clock.nowMs() - start >= kWaitLimitMs) co_return DjomyWaitResult{DjomyWaitOutcome::timedOut, std::nullopt};
        // A cancellation during a question or a pause is seen on the next turn, and an answer that
        // settles the payment still wins over it. The limit is tested first, so past it the
        // outcome is timedOut even when cancelled.
        if (cancelled && cancelled()) co_return DjomyWaitResult{DjomyWaitOutcome::cancelled, std::nullopt};
        std::optional<DjomyPaymentResponse> response;
        try {
            QCoro::Task<std::optional<DjomyPaymentResponse>> ask = check(reference);
            response = co_await ask;
        } catch (const std::exception&) {
            response.reset();  // no reply or an unreadable one: a turn without status
        }
        const qint64 elapsed = clock.nowMs() - start;
        // Runs after each question, answered or not, and before the outcome is decided. It is
        // outside the try, so an exception it throws ends the wait.
        if (progress) progress(response, elapsed);
        // Goes by the status word, not the envelope's success flag, and comes before the limit
        // test: a SUCCESS arriving at 121 s still ends validated.
        if (response && (response->isSuccess() || response->isCaptured()))
            co_return DjomyWaitResult{DjomyWaitOutcome::validated, response};
        // A status other than the three settled ones, unknown words included, keeps the wait going
        // until the limit.
        if (response && response->isFailed()) co_return DjomyWaitResult{DjomyWaitOutcome::failed, response};
        const qint64 remaining = kWaitLimitMs - elapsed;
        if (remaining <= 0) co_return DjomyWaitResult{DjomyWaitOutcome::timedOut, std::nullopt};
        // The period is a pause after the answer, not a fixed rhythm: answers that take 1 s put
        // questions 4 s apart. At 119000 ms elapsed just 1000 ms remain, so the pause is cut to
        // that and the next turn meets the limit.
        QCoro::Task<void> pause = platform::sleepFor(int(std::min(kWaitPeriodMs, remaining)), clock);
        co_await pause;
    }
}

}  // namespace DjomyShared
