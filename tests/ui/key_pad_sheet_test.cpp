/*
 * Builds the keypad sheet once for each mix of typing mode and locale and compares the label above
 * the preview with the expected word. The locale and the options are set before the sheet is
 * constructed, because the label is read straight afterwards, with no event loop run in between.
 */
#include "ui/key_pad_sheet.h"

#include "foundation/app_translations.h"
#include "ui_theme_once.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The box above the preview names what is typed: an amount in money mode, else a quantity.
TEST(KeyPadSheet, BoxSaysQuantityUnlessMoneyIsTyped) {
    testui::installTheme();
    struct Case { bool money; const char* locale; const char* label; };
    const std::vector<Case> cases = {
        {false, "fr_FR", "Quantité"}, {true, "fr_FR", "Montant"},
        {false, "en_US", "Quantity"}, {true, "en_US", "Amount"},
    };
    for (const Case& c : cases) {
        AppTranslations::setLocale(c.locale);
        auto host = std::make_unique<QWidget>();
        host->resize(1280, 800);
        KeyPadState::Options o;
        o.title = QStringLiteral("Modifier la quantité");
        o.money = c.money;
        o.currencyCode = c.money ? QStringLiteral("GNF") : QString();
        auto* sheet = new KeyPadSheet(o, host.get());
        auto* label = sheet->findChild<QLabel*>(QStringLiteral("keypadBoxLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.label)) << c.money << " " << c.locale;
    }
    // The locale is shared by the whole process, so French is put back for later tests.
    AppTranslations::setLocale("fr_FR");
}

}  // namespace
