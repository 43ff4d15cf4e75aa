/*
 * Checks that texts Qt supplies itself, here from the file dialog and the platform theme, change
 * language with the application's locale. One call to follow() has to serve the locale already set
 * and the two switches after it.
 */
#include "foundation/qt_translations.h"

#include "foundation/app_translations.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Qt's own file dialog and buttons speak the screen's language and follow the live switch.
TEST(QtTranslations, QtOwnTextsFollowTheScreenLocale) {
    ASSERT_FALSE(QtTranslations::catalogueFor("fr_FR").isEmpty())
        << "Qt's French catalogue is missing (Debian package qt6-translations-l10n)";
    AppTranslations::setLocale("fr_FR");
    QtTranslations::follow(*QCoreApplication::instance());
    struct Case { const char* context; const char* source; const char* fr; };
    const std::vector<Case> cases = {
        {"QFileDialog", "Look in:", "Voir dans :"},
        {"QPlatformTheme", "Cancel", "Annuler"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), QString::fromUtf8(c.fr)) << c.source;
    AppTranslations::setLocale("en_US");
    // English expects the source text itself. Going back to French afterwards shows that the
    // switch works in both directions.
    for (const Case& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), QString::fromUtf8(c.source)) << c.source;
    AppTranslations::setLocale("fr_FR");
    for (const Case& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), QString::fromUtf8(c.fr)) << c.source;
}

}  // namespace
