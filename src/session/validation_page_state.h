#pragma once

#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace platform {
class HttpClient;
}

class ApiFeedback;
class Navigator;

// The code page of both SMS flows: has the back end check the code received, then opens the
// registration or the new-password page with the number and the proof of the check.
class ValidationPageState : public QObject {
    Q_OBJECT
public:
    // reply: the "send-code" reply as it came; recovery: opened by the password recovery.
    ValidationPageState(docdb::Map reply, bool recovery, Navigator& navigator, ApiFeedback& feedback, platform::HttpClient& http,
                        QObject* parent = nullptr);

    bool recovery() const { return recovery_; }
    // The number the server answered, not the one typed.
    QString phoneNumber() const;
    // No SMS account is configured: the back end wrote the code on its console.
    bool codeOnConsole() const;

    QString code() const { return code_; }
    void setCode(const QString& c) { code_ = c; }
    static QString codeError(const QString& code);
    docdb::Map requestBody() const;

    QCoro::Task<bool> verify();
    void openLogin();
    void back();

private:
    docdb::Map reply_;
    bool recovery_;
    Navigator& nav_;
    ApiFeedback& feedback_;
    platform::HttpClient& http_;
    QString code_;
    bool busy_ = false;
};
