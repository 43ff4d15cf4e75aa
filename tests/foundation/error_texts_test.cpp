// What a person reads of a failure: our refusal in the user's language, a database's detail
// rather than "unknown error", a plain exception's own text.
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/error_texts.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ErrorTextsTest, EachFailureSaysWhatAPersonCanUse) {
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    const dorvik::Error ours(QString::fromLatin1(dorvik::Code::PermissionDenied), QStringLiteral("unknown_error_occurred"));
    EXPECT_EQ(ErrorTexts::shown(ours), AppTranslations::tr(QStringLiteral("unknown_error_occurred")));
    const dorvik::Error database(QString::fromLatin1(dorvik::Code::Unavailable), dorvik::kUnknownErrorKey, QStringLiteral("disk full"));
    EXPECT_EQ(ErrorTexts::shown(std::make_exception_ptr(database)), "disk full");
    EXPECT_EQ(ErrorTexts::shown(std::make_exception_ptr(std::runtime_error("socket closed"))), "socket closed");
    EXPECT_EQ(ErrorTexts::shown(std::make_exception_ptr(42)), AppTranslations::tr(QStringLiteral("unknown_error_occurred")));
    EXPECT_EQ(ErrorTexts::shown(std::exception_ptr()), QString());
}
