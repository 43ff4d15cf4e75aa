/*
 * Turns a path and a JSON map into an HTTP request, and the answer into an ApiReply or an
 * ApiHttpFailure. post, del and get only choose the method and arguments; send builds the address
 * from the shared base, awaits the HTTP client, decodes the body and throws when the status is not
 * a success. submitForm wraps post with the wait dialog and turns such a failure into a toast,
 * whose text friendlyApiError picks when the server's reason is worth showing. The base address is
 * one string for the whole process and must be set before the first request.
 */
#include "session/api_service.h"

#include "docdb/json.h"
#include "errors/what_of.h"
#include "foundation/app_translations.h"
#include "session/session_log.h"

#include <QUrl>

#include <algorithm>

namespace {
// A function-local static is built at first use, so the address does not depend on the order of
// static initialisation. A change applies to every instance from its next urlFor call.
QString& base() {
    static QString s;
    return s;
}

// A body that is not JSON, such as an HTML error page, is no failure here: it is kept whole as a
// text and the status alone decides. A blank body leaves the value null, which submitForm takes as
// nothing to hand on.
ApiReply decodeReply(int status, const QByteArray& raw) {
    ApiReply r;
    r.status = status;
    const QByteArray trimmed = raw.trimmed();
    if (trimmed.isEmpty()) return r;
    QString err;
    const docdb::Value v = docdb::json::read(trimmed, &err);
    r.body = err.isEmpty() ? v : docdb::Value(QString::fromUtf8(raw));
    return r;
}

QString textOf(const docdb::Value& v) {
    if (v.isNull()) return {};
    if (v.isString()) return v.toString();
    return QString::fromUtf8(docdb::json::write(v));
}

// Inner quotes go too, so JSON text shown as a last resort reads {a:b} rather than {"a":"b"}.
QString unquoted(const QString& t) {
    QString s = t;
    s.remove(QLatin1Char('"'));
    return s.trimmed();
}
}  // namespace

// The base class is initialised before reply_, so the code and the detail are read from the reply
// while it is still whole; only then is it moved into the member.
ApiHttpFailure::ApiHttpFailure(std::optional<ApiReply> reply, QString detail)
    : dorvik::Error(reply ? QString::fromLatin1(httpStatusCode) : QString::fromLatin1(dorvik::Code::Unavailable),
                    dorvik::kUnknownErrorKey,
                    reply ? QStringLiteral("HTTP %1 %2").arg(reply->status).arg(textOf(reply->body))
                          : QStringLiteral("No reply: %1").arg(detail)),
      reply_(std::move(reply)) {}

ApiService::ApiService(platform::HttpClient& http) : http_(&http) {}

QString ApiService::baseUrl() {
    return base();
}

void ApiService::setBaseUrl(const QString& url) { base() = url; }

QString ApiService::urlFor(const QString& path) {
    QString base = baseUrl();
    QString p = path;
    while (base.endsWith(QLatin1Char('/')) && p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
    if (!base.endsWith(QLatin1Char('/')) && !p.startsWith(QLatin1Char('/')) && !p.isEmpty()) base += QLatin1Char('/');
    return base + p;
}

QCoro::Task<ApiReply> ApiService::post(QString path, docdb::Map body, QString bearer) {
    co_return co_await send("POST", std::move(path), std::move(body), std::move(bearer));
}

QCoro::Task<ApiReply> ApiService::del(QString path, QString bearer) {
    co_return co_await send("DELETE", std::move(path), std::nullopt, std::move(bearer));
}

QCoro::Task<ApiReply> ApiService::get(QString path, int timeoutMs) {
    co_return co_await send("GET", std::move(path), std::nullopt, QString(), timeoutMs);
}

// The arguments are taken by value because the coroutine may suspend: its frame then owns them,
// whatever the caller does with its own.
QCoro::Task<ApiReply> ApiService::send(QByteArray method, QString path, std::optional<docdb::Map> body, QString bearer,
                                       int timeoutMs) {
    const QUrl url(urlFor(path));
    // With no base address set, "x" becomes "/x", which has no scheme, so the call ends here
    // before anything is sent.
    if (!url.isValid() || url.scheme().isEmpty()) throw ApiHttpFailure(std::nullopt, QStringLiteral("no API address"));
    platform::HttpRequest req;
    req.method = std::move(method);
    req.url = url;
    req.timeoutMs = timeoutMs;
    if (body) {
        req.headers.emplace_back("Content-Type", "application/json");
        req.body = docdb::json::write(docdb::Value(*body));
    }
    if (!bearer.isEmpty()) req.headers.emplace_back("Authorization", "Bearer " + bearer.toUtf8());
    const platform::HttpResponse res = co_await http_->send(std::move(req));
    if (!res.replied()) throw ApiHttpFailure(std::nullopt, res.errorText);
    ApiReply r = decodeReply(res.status, res.body);
    if (r.status < 200 || r.status > 299) throw ApiHttpFailure(r);
    co_return r;
}

QCoro::Task<void> ApiService::submitForm(docdb::Map body, QString path, std::function<void(const docdb::Value&)> onSuccess,
                                         ApiFeedback& feedback, QString failureKey) {
    // The feedback object is held by reference across the await, so it must outlive the whole
    // task.
    ScopedWait wait(feedback);
    ApiReply reply;
    try {
        reply = co_await post(std::move(path), std::move(body));
    } catch (const ApiHttpFailure& f) {
        wait.close();
        const auto& r = f.reply();
        // A server without an SMS account can send no code: "check the number" would mislead.
        const bool noSms = r && r->status == 503 && r->body.isMap()
                           && r->body.toMap().value(QStringLiteral("error")).toString() == QLatin1String("sms_not_configured");
        // Only these statuses carry a reason the person can act on. Any other, such as 500, and a
        // missing reply show the text of failureKey instead.
        const bool serverReason = r && (r->status == 400 || r->status == 401 || r->status == 422 || r->status == 429 || noSms);
        feedback.showError(serverReason ? friendlyApiError(r->body, failureKey) : tr(failureKey), tr(QStringLiteral("error")));
        co_return;
    }
    wait.close();
    // A success with an empty body, such as a 204, ends quietly: onSuccess is not called.
    if (reply.body.isNull() || !onSuccess) co_return;
    try {
        onSuccess(reply.body);
    } catch (...) {
        // The action tells the person of its own failures; the log keeps what it let through.
        qCWarning(lcSession) << "the action after the server's reply failed:" << dorvik::whatOf(std::current_exception());
    }
}

// Works in two passes: first the exact code in "error", then a search for known phrases in the
// readable text. What neither recognises is shown as the server wrote it, without its quotes.
QString ApiService::friendlyApiError(const docdb::Value& value, const QString& failureKey) {
    if (value.isMap()) {
        const QString code = value.toMap().value(QStringLiteral("error")).toString().toLower();
        if (code == QLatin1String("account_not_found") || code == QLatin1String("phone number not found"))
            return tr(QStringLiteral("error_account_not_found_phone"));
        if (code == QLatin1String("phone_already_taken")) return tr(QStringLiteral("error_email_already_in_use"));
        if (code == QLatin1String("invalid_phone_code")) return tr(QStringLiteral("error_invalid_phone_code"));
        if (code == QLatin1String("sms_not_configured")) return tr(QStringLiteral("error_sms_not_configured"));
        // The back end's limits on codes: say how long to wait, in whole minutes.
        if (code == QLatin1String("too_many_requests") || code == QLatin1String("phone_locked")) {
            const docdb::Value after = value.toMap().value(QStringLiteral("retry_after"));
            const qint64 secs = after.isInt() ? after.toInt() : after.isDouble() ? qint64(after.toDouble()) : 60;
            // Rounds up, with a minimum of one: 61 seconds give (61 + 59) / 60 = 2 minutes, and 0
            // gives 1. A missing or non-numeric delay counts as 60 seconds, hence 1 minute.
            const QString minutes = QString::number(std::max<qint64>(1, (secs + 59) / 60));
            return trParams(code == QLatin1String("phone_locked") ? QStringLiteral("error_phone_locked")
                                                                   : QStringLiteral("error_too_many_requests"),
                            {{QStringLiteral("minutes"), minutes}});
        }
    }
    QString t;
    if (value.isMap()) {
        const docdb::Map& m = value.toMap();
        // "message" wins over "error" when both are there; a map with neither is searched, and
        // perhaps shown, as its whole JSON text.
        if (m.has(QStringLiteral("message"))) t = textOf(m.value(QStringLiteral("message")));
        else if (m.has(QStringLiteral("error"))) t = textOf(m.value(QStringLiteral("error")));
        else t = textOf(value);
    } else {
        t = textOf(value);
    }
    const QString low = t.toLower();
    auto any = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (low.contains(QString::fromUtf8(w))) return true;
        return false;
    };
    // The first group that matches wins, so the order matters. The text is already in lower case,
    // so a phrase added with a capital would never match.
    if (any({"account_not_found", "phone number not found", "no user record", "user-not-found", "provided identifier", "aucun compte"}))
        return tr(QStringLiteral("error_account_not_found_phone"));
    if (any({"code de validation", "invalid_phone_code", "invalid phone", "verification code"}))
        return tr(QStringLiteral("error_invalid_phone_code"));
    if (any({"confirmation does not match", "at least 6"})) return unquoted(t);
    // A failed reset is not an account already in use: it gets the action's own text.
    if (any({"unable to reset"})) return tr(failureKey);
    if (any({"already been taken", "phone_already_taken", "un compte existe déjà"}))
        return tr(QStringLiteral("error_email_already_in_use"));
    const QString plain = unquoted(t);
    return plain.isEmpty() ? tr(failureKey) : plain;
}
