// The delivery-person sheet of an online delivery as a person sees it, in French and English, on a
// desktop and a phone: held by someone, the offer to all with the people, and nobody to offer it to.
#include "order_management/ui/storefront_livreur_picker_sheet.h"

#include "../order_management_fixture.h"
#include "foundation/app_translations.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/modal_overlay.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace order_screen_fixture;

// The sheet is built directly with its order and its people, without a page or a stored document.
// Three cases in two languages and two sizes give twelve pictures.
TEST(StorefrontLivreurPickerRender, HeldTheListAndNobody) {
    testui::installTheme();
    TestWorld world;
    const Boutique b = shop("S");
    // Gives an online delivery with nobody on it; extra goes in last, over the base. order({}) is
    // thus the unassigned order, and the held case only adds the three livreur fields.
    const auto order = [&](Map extra) {
        Map m = orderMap(b, "W-12", world.clock.now(),
                         {{"vitrine", true}, {"client", Map{{"nom", "Fanta"}, {"telephone", "620000003"}, {"mode_retrait", "livraison"}}}});
        for (const auto& [k, v] : extra) m.insert(k, v);
        return Commande::fromJson("c1", m, world.clock);
    };
    const std::vector<BoutiqueLivreur> people = {{"L1", "Alpha Oumar Diallo", "620000012", "S", "E1", true},
                                                 {"L2", "Sory Camara", "620000011", "S", "E1", true}};
    // keys are translated at the moment of the check, while texts are compared as they stand, for
    // names and phones and for sentences already filled in.
    struct Case {
        const char* name;
        Commande order;
        std::vector<BoutiqueLivreur> people;
        QStringList keys;
        QStringList texts;
    };
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        // Built inside the language loop because trParams() translates at once: built before it,
        // the held case would expect the same language on both passes.
        const std::vector<Case> cases = {
            {"held", order({{"livreur_id", "L2"}, {"livreur_nom", "Sory Camara"}, {"livreur_telephone", "620000011"}}), people, {},
             {trParams("storefront_livraison_assigned_driver", {{"nom", "Sory Camara"}}), "620000011"}},
            {"list", order({}), people,
             {"storefront_livraison_manage", "storefront_livraison_picker_hint", "storefront_livraison_dispatch_all",
              "storefront_livraison_assign_one"},
             {"Sory Camara", "Alpha Oumar Diallo"}},
            {"empty", order({}), {}, {"storefront_livraison_manage", "public_website_livreurs_empty"}, {}},
        };
        for (const QSize size : {renders::desktop, QSize(390, 844)}) {
            for (const Case& c : cases) {
                // The case, the locale and the width are all in the tag, so no picture overwrites
                // another.
                const QString tag = QString::fromLatin1(c.name) + "_" + locale + "_" + QString::number(size.width());
                // A new host for each case, so a check can't find widgets left by the case before.
                QWidget host;
                host.resize(size);
                host.show();
                QApplication::setActiveWindow(&host);
                auto* sheet = new StorefrontLivreurPickerSheet(c.order, c.people, &host);
                sheet->open();
                for (int i = 0; i < 10; ++i) {
                    world.clock.advance(50);
                    QCoreApplication::processEvents();
                }
                renders::Expect expect;
                for (const QString& k : c.keys) expect.texts << T(k);
                expect.texts << c.texts;
                EXPECT_TRUE(host.grab().save(renders::renderDir("order_management") + "/livreur_picker_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(&host, expect), "") << tag.toStdString();
                // Closed while host is still alive, since it is destroyed at the end of this pass.
                while (ModalOverlay::closeTop(QVariant(), &host)) {}
                QCoreApplication::processEvents();
            }
        }
    }
    // There is no fixture with a TearDown here, so the global locale is put back by hand for the
    // tests that follow.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}
