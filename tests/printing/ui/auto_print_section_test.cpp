/*
 * Checks that the automatic printing switches start from the stored settings and write them back,
 * then saves pictures of the section in each language at two widths.
 */
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "printing/ui/printer_auto_print_section.h"
#include "test_world.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/render_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(AutoPrintSectionTest, DefaultsShowRowsTwoThreeAndSixOnAndOneToggleStoresAllSix) {
    TestWorld world;
    ToastCenter toasts(world.clock);
    testui::installTheme();
    // One key alone is stored, so the other five switches have to show their defaults.
    world.kv().write(LocalKeys::printerAutoPrintSettings, QStringLiteral(R"({"autoPrintCargo":false})"));
    PrinterAutoPrintSection section(world.kv(), toasts);
    QList<bool> shown;
    for (QCheckBox* b : section.switches()) shown << b->isChecked();
    EXPECT_EQ(shown, (QList<bool>{false, true, true, false, false, true}));
    // One click has to store the whole set of six keys, including those that were missing from the
    // stored text before.
    section.switches()[0]->click();
    const QString stored = world.kv().read(LocalKeys::printerAutoPrintSettings).toString();
    for (const char* key : {"autoPrintCaisse", "autoPrintKitchen", "autoPrintLivraison", "autoPrintCargo", "showPrintDialogAfterSale",
                            "printKitchenOnDraftSave"})
        EXPECT_TRUE(stored.contains(QString::fromLatin1(key))) << key;
    // Loads the settings afresh from the store, which proves the click was saved and did not just
    // change the switch.
    EXPECT_TRUE(PrinterAutoPrintSettings::load(TestWorld::kv()).autoPrintCaisse);
    EXPECT_TRUE(section.switches()[0]->isChecked());

    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (int width : {1280, 390}) {
            PrinterAutoPrintSection s(world.kv(), toasts);
            // The section is at most 860 wide, so 1280 becomes 860 and 390 stays as it is.
            s.resize(width > 860 ? 860 : width, s.sizeHint().height());
            // Wrapped text needs more height when narrow. A layout without a height for its width
            // answers with zero or less, and then the size hint is used.
            s.resize(s.width(), s.heightForWidth(s.width()) > 0 ? s.heightForWidth(s.width()) : s.sizeHint().height());
            s.show();
            QApplication::processEvents();
            EXPECT_TRUE(s.grab().save(QStringLiteral("%1/auto_print_%2_%3.png").arg(renders::renderDir("printing"), locale).arg(width)));
        }
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

}  // namespace
