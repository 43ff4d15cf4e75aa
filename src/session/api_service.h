#pragma once

#include "docdb/value.h"
#include "errors/error.h"
#include "platform/http_client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

// A decoded reply of the back end: its status and its body (a map, a text, or null).
struct ApiReply {
    int status = 0;
    docdb::Value body;
};

// Every failure of a request: a status outside 200-299 (code "http-status", with the reply),
// or no reply at all (code "unavailable": connection failure, time-out).
class ApiHttpFailure : public dorvik::Error {
public:
    static inline const char* httpStatusCode = "http-status";
    explicit ApiHttpFailure(std::optional<ApiReply> reply, QString detail = {});
    const std::optional<ApiReply>& reply() const { return reply_; }

private:
    std::optional<ApiReply> reply_;
};

// What submitForm needs of the screen: the blocking wait dialog and the error toast. The view
// kit implements it; tests record the calls.
class ApiFeedback {
public:
    virtual ~ApiFeedback() = default;
    virtual void showWait() = 0;
    virtual void closeWait() = 0;
    virtual void showError(const QString& message, const QString& title) = 0;
};

// Shows the wait dialog for a scope and closes it on every way out. close() closes it earlier
// (before an error toast or a page change); a second close does nothing.
class ScopedWait {
public:
    explicit ScopedWait(ApiFeedback& feedback) : feedback_(&feedback) { feedback_->showWait(); }
    ~ScopedWait() { close(); }
    ScopedWait(const ScopedWait&) = delete;
    ScopedWait& operator=(const ScopedWait&) = delete;
    void close() {
        if (feedback_) std::exchange(feedback_, nullptr)->closeWait();
    }

private:
    ApiFeedback* feedback_;
};

// The client of the back end's HTTP API. Short-lived: one per page action; the HTTP client
// outlives it.
class ApiService {
public:
    static constexpr int kTimeoutMs = 30000;

    explicit ApiService(platform::HttpClient& http);

    // The base address ("…/api/"), which the entry point sets from the deployment or from the
    // embedded back end it runs; empty until then.
    static QString baseUrl();
    static void setBaseUrl(const QString& url);
    // Base address + path, with a doubled slash at the seam collapsed.
    static QString urlFor(const QString& path);

    // bearer: the caller's id token, sent for calls that act on other people's accounts.
    QCoro::Task<ApiReply> post(QString path, docdb::Map body, QString bearer = {});
    QCoro::Task<ApiReply> del(QString path, QString bearer = {});
    QCoro::Task<ApiReply> get(QString path, int timeoutMs = kTimeoutMs);

    // Sends the form, shows the wait dialog meanwhile and the error toast on failure; never
    // throws. failureKey names what failed (the text shown when the server gives no usable
    // reason), so a failed code sending never reads as a failed password reset.
    QCoro::Task<void> submitForm(docdb::Map body, QString path, std::function<void(const docdb::Value&)> onSuccess,
                                 ApiFeedback& feedback, QString failureKey = QStringLiteral("error_password_reset_failed"));

    // The text to show for a server error reply (a map or a text).
    static QString friendlyApiError(const docdb::Value& reply, const QString& failureKey = QStringLiteral("error_password_reset_failed"));

private:
    QCoro::Task<ApiReply> send(QByteArray method, QString path, std::optional<docdb::Map> body, QString bearer,
                               int timeoutMs = kTimeoutMs);
    platform::HttpClient* http_;
};
