// The configuration hub drawn offscreen: the desktop's two columns, a phone's list and section
// with its back, the header card's logo and contacts, and the copy sheet.
#include "shop_admin/ui/shop_admin_ui_fixture.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "roles/role_permission_service.h"
#include "session/session_user.h"
#include "shop_admin/produit_copy_service.h"
#include "shop_admin/ui/config_boutique_page.h"
#include "shop_admin/ui/produit_copy_view.h"
#include "support/render_check.h"
#include "support/render_picture.h"
#include "support/session_world.h"
#include "ui/bottom_sheet.h"
#include "ui/modal_overlay.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Draws the shop's configuration hub offscreen and checks it by finding widgets by object name,
// clicking, going back and grabbing pictures. inputs() builds a shop, its menu categories and
// quick actions for the root owner, and page() shows a page made from them at a given size. The
// last test also stores shops, categories and products, so that the copy sheet has something to
// list.
class ConfigBoutiquePageTest : public ShopAdminUiTest {
protected:
    // The phone and address are optional so that a test can tell a missing value (nullopt) from a
    // blank one.
    ConfigBoutiqueInputs inputs(bool embedded = false, QString logo = {}, std::optional<QString> phone = "+224 620 00 00 01",
                                std::optional<QString> address = "Kaloum, Conakry") {
        Map m{{"nom", "Restaurant du Port"}, {"entreprise", Map{{"id", "E1"}}}, {"type_activite", "Restauration"}};
        const Boutique shop = Boutique::fromJson("b1", m);
        ConfigBoutiqueInputs in;
        in.title = shop.nom;
        // The callback holds a pointer to the fixture, so a page must not outlive the test object;
        // the tests keep their pages in locals for that.
        in.categories = ConfigBoutiqueHub::buildCategories(shop, rootOwner(), world.roles(), [this](HubAction a) { ran.push_back(a); });
        in.quickActions = BoutiqueOnlineConfig::buildBoutiqueOnlineQuickActions(rootOwner(), world.roles(), {});
        // Looked up in the list built just above, so the categories must be filled first.
        in.initialIndex = BoutiqueOnlineConfig::onlineHubCategoryIndex(in.categories);
        in.logo = logo;
        in.telephone = phone;
        in.adresse = address;
        in.embedded = embedded;
        return in;
    }
    // The size is set before the page is shown, so it is first shown at that size. The caller owns
    // the page, returned after ten turns of the loop that move the test clock by 10 x 100 = 1000.
    std::unique_ptr<ConfigBoutiquePage> page(QSize size, ConfigBoutiqueInputs in) {
        auto p = std::make_unique<ConfigBoutiquePage>(std::move(in));
        p->resize(size);
        p->show();
        settle();
        return p;
    }
    std::vector<HubAction> ran;
};

QString configPngBase64() {
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is filled before it is encoded.
    image.fill(Qt::red);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return QString::fromLatin1(out.toBase64());
}

}  // namespace

// Back has two levels: with a section open handleBack() returns to the list and answers true; on
// the list it answers false.
TEST_F(ConfigBoutiquePageTest, APhonesBackReturnsToTheListThenLeaves) {
    auto p = page(renders::phone, inputs());
    ASSERT_TRUE(p->phoneLayout());
    ASSERT_TRUE(p->findChild<QWidget*>("config-mobile-hub"));
    EXPECT_EQ(p->barTitle(), AppTranslations::tr("settings"));
    // The third row opens the third category's section.
    auto* rowWell = p->findChild<QWidget*>("config-mobile-row-2");
    ASSERT_TRUE(rowWell);
    QTest::mouseClick(rowWell, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    settle();
    EXPECT_TRUE(p->state().sectionOpen());
    EXPECT_TRUE(p->findChild<QWidget*>("config-mobile-section-2"));
    EXPECT_EQ(p->barTitle(), AppTranslations::tr("config_section_messaging"));
    EXPECT_TRUE(p->handleBack());
    settle();
    EXPECT_TRUE(p->findChild<QWidget*>("config-mobile-hub"));
    EXPECT_FALSE(p->handleBack()) << "the second back leaves the page";
}

// The embedded flag wins over the phone size: the same size without it gives the list layout in
// the test above.
TEST_F(ConfigBoutiquePageTest, EmbeddedOnAPhoneShowsTheDesktopBodyAndTheLogoFollowsItsText) {
    auto p = page(renders::phone, inputs(true));
    EXPECT_FALSE(p->phoneLayout());
    EXPECT_TRUE(p->findChild<QWidget*>("config-desktop-body"));
    EXPECT_TRUE(p->findChild<QWidget*>("config-quick-access"));
    EXPECT_FALSE(p->logoShowsPicture());
    // Missing, blank and unusable text must each leave the card without a picture. Each case gets
    // a page of its own, destroyed once its check is done.
    for (const QString& logo : {QString(), QString("   "), QString("not a picture"), QString("aGVsbG8=")})
        EXPECT_FALSE(page(renders::desktop, inputs(false, logo))->logoShowsPicture()) << logo.toStdString();
    EXPECT_TRUE(page(renders::desktop, inputs(false, configPngBase64()))->logoShowsPicture());
    // The same picture is accepted as bare Base64 and behind a data URL prefix.
    EXPECT_TRUE(page(renders::desktop, inputs(false, "data:image/png;base64," + configPngBase64()))->logoShowsPicture());

    // A blank phone and a missing address both count as no contact, so the divider goes too.
    auto bare = page(renders::desktop, inputs(false, {}, "  ", std::nullopt));
    EXPECT_FALSE(bare->findChild<QWidget*>("hubContactDivider"));
    EXPECT_FALSE(bare->findChild<QWidget*>("hubPhone"));
    auto full = page(renders::desktop, inputs());
    EXPECT_TRUE(full->findChild<QWidget*>("hubContactDivider"));
    EXPECT_TRUE(full->findChild<QWidget*>("hubAddress"));
}

TEST_F(ConfigBoutiquePageTest, Renders) {
    await(world.db().doc("boutiques/b1").set(Map{{"nom", "Restaurant du Port"}, {"entreprise", Map{{"id", "E1"}}}}));
    await(world.db().doc("boutiques/b2").set(Map{{"nom", "Ratoma"}, {"entreprise", Map{{"id", "E1"}}}}));
    const Map ref{{"id", "b1"}, {"nom", "Restaurant du Port"}, {"entreprise", Map{{"id", "E1"}}}};
    // The three products below all go into c1, which leaves c2 as the case of a category without
    // products.
    await(world.db().doc("categories/c1").set(Map{{"id", "c1"}, {"nom", "Boissons"}, {"boutique", ref}}));
    await(world.db().doc("categories/c2").set(Map{{"id", "c2"}, {"nom", "Plats"}, {"boutique", ref}}));
    for (const char* n : {"Jus de bissap", "Eau minérale", "Café touba"})
        await(world.db().collection("produits").add(Map{{"nom", n}, {"categorie", Map{{"id", "c1"}, {"nom", "Boissons"}, {"boutique", ref}}}}));
    LocalSession::setSessionUser(world.kv(), rootOwner());
    ProduitCopyService copy(world.session(), world.db(), world.guard());
    const Boutique source = Boutique::fromJson("b1", Map{{"nom", "Restaurant du Port"}, {"entreprise", Map{{"id", "E1"}}}});

    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // Set before the page and the sheet are built; the expected texts go through tr() later in
        // the same round, so both sides use one language.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            const QString dir = renders::renderDir("shop_admin");
            auto p = page(size, inputs());
            EXPECT_TRUE(p->grab().save(dir + "/hub_" + tag + ".png"));
            // The two layouts hold different widgets, so each size has its own list of texts and
            // names to look for.
            if (size == renders::desktop) {
                EXPECT_EQ(renders::findingsIn(p.get(), {{AppTranslations::tr("config_quick_access"),
                                                         AppTranslations::tr("config_section_vitrine_meta")},
                                                        {"hubHeaderCard", "hubSectionsCard", "hubMainPanel"}, {}}),
                          "") << tag.toStdString();
            } else {
                EXPECT_EQ(renders::findingsIn(p.get(), {{AppTranslations::tr("config_section_team")}, {"config-mobile-hub"}, {}}), "")
                    << tag.toStdString();
            }
            auto host = std::make_unique<QWidget>();
            host->resize(size);
            host->show();
            BottomSheet* sheet = ProduitCopySheet::show(copy, toasts, host.get(), source);
            settle();
            auto* view = sheet->findChild<ProduitCopyView*>();
            ASSERT_TRUE(view);
            // Both calls take a position in the view's list, not a category id, and come before
            // the grab so that the picture shows their effect.
            view->openCategory(0);
            view->toggleCategory(1);
            settle();
            EXPECT_TRUE(host->grab().save(dir + "/copy_" + tag + ".png"));
            // The two checks each give text that is empty when nothing is found; joined, a finding
            // from either one fails the line and is printed.
            EXPECT_EQ(renders::findingsIn(host.get(), {{AppTranslations::tr("copy_categories_products"), "Boissons"}, {"copyRun"}, {}}) +
                          renders::pictureFindingsIn(host.get()),
                      "")
                << tag.toStdString();
            // The sheet is closed while its host still exists, and the loop turns twice before the
            // host and the page are destroyed at the end of the round.
            ModalOverlay::closeTop();
            settle(2);
        }
    }
}
