#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QString>

#include <exception>

namespace dorvik {

// Codes shared by every area, as texts so that messages can quote them. An area adds its own
// beside these (the document database's sit in docdb::Code, which includes these).
namespace Code {
inline constexpr const char* PermissionDenied = "permission-denied";
inline constexpr const char* Unavailable = "unavailable";
inline constexpr const char* NotFound = "not-found";
inline constexpr const char* FailedPrecondition = "failed-precondition";
inline constexpr const char* InvalidArgument = "invalid-argument";
inline constexpr const char* DeadlineExceeded = "deadline-exceeded";
inline constexpr const char* Aborted = "aborted";
inline constexpr const char* AlreadyExists = "already-exists";
inline constexpr const char* Internal = "internal";
inline constexpr const char* Cancelled = "cancelled";
}  // namespace Code

// The one family of failures: a code that callers test (hasCode), a translation key for the
// text a person is shown, and a detail for logs. what() is always "[code] detail", the code
// prefixed by its domain when it has one ("[auth/wrong-password] …").
class Error : public std::exception {
public:
    Error(QString code, QString translationKey, QString detail = {}, QString domain = {});

    const QString& code() const noexcept { return code_; }
    const QString& translationKey() const noexcept { return key_; }
    const QString& detail() const noexcept { return detail_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString code_;
    QString key_;
    QString detail_;
    QByteArray what_;
};

inline const QString kUnknownErrorKey = QStringLiteral("error_unknown");

// Whether the failure is one of the family with that code.
bool hasCode(const std::exception& error, QAnyStringView code);
bool hasCode(const std::exception_ptr& error, QAnyStringView code);

}  // namespace dorvik
