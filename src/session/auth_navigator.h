#pragma once

#include "docdb/value.h"

#include <QString>

// How the sign-in family of pages moves between screens. The application host keeps the page
// stack and builds the page of each route name; pages only name where to go, so they never
// construct the screens of later areas.
class AuthNavigator {
public:
    virtual ~AuthNavigator() = default;
    // Opens a page on top of the current one.
    virtual void push(const QString& page, const docdb::Map& args = {}) = 0;
    // Replaces the whole stack with one page (no way back). The page that asks is still
    // finishing its action: the host deletes replaced pages later (deleteLater), never at once.
    virtual void replaceAll(const QString& page, const docdb::Map& args = {}) = 0;
    // Returns to the previous page.
    virtual void back() = 0;
};

namespace AuthRoutes {
inline const QString login = QStringLiteral("login");
inline const QString verifyPhone = QStringLiteral("verify_phone");
inline const QString forgotPassword = QStringLiteral("forgot_password");
inline const QString validation = QStringLiteral("validation");
inline const QString registration = QStringLiteral("register");
inline const QString resetPassword = QStringLiteral("reset_password");
inline const QString dashboard = QStringLiteral("dashboard");
}  // namespace AuthRoutes

// Names of the arguments handed from page to page.
namespace AuthArgs {
inline const QString reply = QStringLiteral("reply");              // map: the "send-code" reply
inline const QString recovery = QStringLiteral("recovery");        // bool
inline const QString phoneNumber = QStringLiteral("phone_number"); // text: the verified number
inline const QString verificationToken = QStringLiteral("verification_token");
}  // namespace AuthArgs
