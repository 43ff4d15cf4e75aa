#pragma once

#include <QString>

// The routes of the sign-in family of pages (registered by registerSessionRoutes).
namespace AuthRoutes {
inline const QString login = QStringLiteral("login");
inline const QString verifyPhone = QStringLiteral("verify_phone");
inline const QString forgotPassword = QStringLiteral("forgot_password");
inline const QString validation = QStringLiteral("validation");
inline const QString registration = QStringLiteral("register");
inline const QString resetPassword = QStringLiteral("reset_password");
}  // namespace AuthRoutes

// Names of the arguments handed from page to page.
namespace AuthArgs {
inline const QString reply = QStringLiteral("reply");              // map: the "send-code" reply
inline const QString recovery = QStringLiteral("recovery");        // bool
inline const QString phoneNumber = QStringLiteral("phone_number"); // text: the verified number
inline const QString verificationToken = QStringLiteral("verification_token");
}  // namespace AuthArgs
