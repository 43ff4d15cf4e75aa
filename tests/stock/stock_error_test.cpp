/*
 * Checks that a stock error carries a ready translated message, its translation key and a matching
 * error code.
 */
#include "stock/stock_error.h"

#include "foundation/app_translations.h"

#include <gtest/gtest.h>

// The message stands alone in both languages, its braced placeholders filled.
TEST(StockErrorText, TranslatedMessageWithoutPrefix) {
    const QHash<QString, QString> braced{{QStringLiteral("product"), QStringLiteral("Riz 5 kg")},
                                         {QStringLiteral("available"), QStringLiteral("3")},
                                         {QStringLiteral("requested"), QStringLiteral("5")}};
    // Built before any locale is set here, so the French text depends on French being in force
    // when the test starts.
    const StockError fr(StockErrors::insufficient, braced);
    EXPECT_STREQ(fr.what(), "Stock insuffisant pour Riz 5 kg. Stock disponible : 3, quantité demandée : 5.");
    EXPECT_EQ(fr.translationKey(), StockErrors::insufficient);
    EXPECT_TRUE(dorvik::hasCode(fr, dorvik::Code::FailedPrecondition));
    EXPECT_TRUE(dorvik::hasCode(StockError(StockErrors::accessDenied), dorvik::Code::PermissionDenied));

    AppTranslations::setLocale(AppTranslations::englishLocale);
    // Both errors are created under English, but their texts are read after the locale is switched
    // back. They must still be English, which shows that the message is fixed at construction.
    const StockError en(StockErrors::insufficient, braced);
    const StockError notEmpty(StockErrors::warehouseNotEmpty);
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    EXPECT_EQ(en.message(), QStringLiteral("Insufficient stock for Riz 5 kg. Available stock: 3, requested quantity: 5."));
    EXPECT_STREQ(notEmpty.what(), "This warehouse still holds stock. Transfer it out before deactivating it.");
}
