// The enterprise's storefront settings page without widgets: the slug as typed and as checked,
// the save over a fresh read, the public page following it, and the status after a save.
#include "site_web_settings_fixture.h"

#include "foundation/app_translations.h"
#include "storefront/site_web_entreprise_settings_page_state.h"
#include "storefront/storefront_enterprise_service.h"

using docdb::Map;
using docdb::Value;
using EImg = SiteWebEntrepriseSettingsPageState::Image;

namespace {

class SiteWebEntreprisePageTest : public SiteWebSettingsFixture {
protected:
    // Stores the enterprise and returns the object read from the same map, so a page opened on it
    // starts level with the database. A later write to E1 is unknown to that object.
    Entreprise putEntreprise(Map siteWeb, Map extra = {}) {
        Map m{{"nom", "Awa Distribution"}, {"telephone", "620000009"}, {"logo", "https://files.test/ent.png"}};
        // An empty map leaves the key out altogether, as for an enterprise that has never had
        // storefront settings.
        if (!siteWeb.isEmpty()) m.insert("site_web", siteWeb);
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().collection("entreprises").doc("E1").set(m));
        return Entreprise::fromJson("E1", m);
    }
    std::unique_ptr<SiteWebEntrepriseSettingsPageState> open(const Entreprise& e) {
        // The two callbacks only count: one the saves that went through, the other the
        // republishing asked for on opening.
        auto page = std::make_unique<SiteWebEntrepriseSettingsPageState>(
            SiteWebEntrepriseSettingsPageState::Sources{world.sessionServices(), session, files, enterprises}, e, [this] { ++saved; },
            [this](const Entreprise&) { ++syncsAtOpen; });
        QObject::connect(page.get(), &SiteWebEntrepriseSettingsPageState::toast,
                         [this](bool ok, const QString& message, const QString&) { toasts.push_back({ok, message}); });
        return page;
    }
    // Reads the database again, so the checks see what was written and not what the page holds.
    Map storedSite() { return await(world.db().collection("entreprises").doc("E1").get()).data().value("site_web").toMap(); }
    // No value when the document doesn't exist, which lets a test wait for the page to appear or
    // to go away.
    std::optional<Map> publicDoc() {
        const auto snap = await(world.db().collection("entreprises_public").doc("E1").get());
        return snap.exists() ? std::optional<Map>(snap.data()) : std::nullopt;
    }

    // Built from the world of the base class, which is complete before the members here are
    // initialised.
    StorefrontEnterpriseService enterprises{world.db(), QStringLiteral("vitrine.test")};
    int saved = 0;
    int syncsAtOpen = 0;
    std::vector<std::pair<bool, QString>> toasts;
};

}  // namespace

TEST_F(SiteWebEntreprisePageTest, TheSlugIsPreviewedTrimmedAndLowerCasedButRefusedUntilTypedRight) {
    auto page = open(putEntreprise(Map{}));
    // With no slug stored, the preview is made from the name: "Awa Distribution" gives
    // awa-distribution.
    EXPECT_EQ(page->generatedSlug(), "awa-distribution");
    EXPECT_EQ(page->imageUrl(EImg::logo), "https://files.test/ent.png") << "the enterprise's own logo stands in";
    EXPECT_EQ(syncsAtOpen, 0);
    // Typed twice, and only the last text counts: "  AWA " is previewed as awa.
    page->setSlugText("  Awa Shop ");
    page->setSlugText("  AWA ");
    EXPECT_EQ(page->generatedSlug(), "awa");
    // The save checks the text as typed, not its preview, so the spaces and capitals are refused
    // although awa itself would do.
    await(page->save());
    EXPECT_EQ(page->form().error("site_web_slug"), "public_website_slug_invalid");
    // An emptied slug has an error of its own; the save doesn't fill in the one made from the
    // name.
    page->setSlugText("");
    await(page->save());
    EXPECT_EQ(page->form().error("site_web_slug"), "public_enterprise_website_slug_required");
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(storedSite().has("slug"));
}

TEST_F(SiteWebEntreprisePageTest, PublishingStoresBlanksAsNullAndTheStatusFollowsTheSave) {
    goOnline();
    // The storefront starts with a logo different from the enterprise's, so the checks below can
    // tell which of the two is used.
    auto page = open(putEntreprise(Map{{"logo", "https://files.test/site.png"}}));
    EXPECT_FALSE(page->isPublished());
    page->form().set("site_web_actif", true);
    page->form().set("site_web_telephone", "  ");
    page->removeImage(EImg::logo);
    page->form().set("site_web_footer_texte", "Merci !");
    page->form().set("site_web_cgv", "<p>Ventes fermes</p>");
    // A domain prepared meanwhile (the domain section writes its own keys).
    await(world.db().collection("entreprises").doc("E1").update(
        Map{{"site_web", Map{{"logo", "https://files.test/site.png"}, {"domaine_personnalise", "awa.gn"}, {"domaine_statut", "pending"}}}}));
    await(page->save());
    ASSERT_FALSE(toasts.empty());
    EXPECT_TRUE(toasts.back().first) << toasts.back().second.toStdString();
    const Map site = storedSite();
    EXPECT_EQ(site.value("actif"), Value(true));
    // The two spaces typed in the form are stored as null, like the removed logo.
    EXPECT_TRUE(site.value("telephone").isNull());
    EXPECT_TRUE(site.value("logo").isNull());
    EXPECT_EQ(site.value("footer_texte"), Value("Merci !"));
    // The page was opened before these two keys were written, so they can only survive if the save
    // starts from a fresh read. Writing back the page's own copy would erase the domain.
    EXPECT_EQ(site.value("domaine_personnalise"), Value("awa.gn"));
    EXPECT_EQ(site.value("domaine_statut"), Value("pending"));
    EXPECT_TRUE(page->isPublished()) << "the status card follows the saved settings";
    EXPECT_EQ(saved, 1);
    // The public page is not awaited by the save, hence the wait before reading it.
    ASSERT_TRUE(waitUntil([&] { return publicDoc().has_value(); }, "the public enterprise page"));
    // What the settings hold as null is filled from the enterprise's own logo and telephone on the
    // public page.
    EXPECT_EQ(publicDoc()->value("logo"), Value("https://files.test/ent.png"));
    EXPECT_EQ(publicDoc()->value("telephone"), Value("620000009"));

    // Saved inactive: nothing asked, the public page removed.
    page->form().set("site_web_actif", false);
    await(page->save());
    EXPECT_EQ(storedSite().value("actif"), Value(false));
    ASSERT_TRUE(waitUntil([&] { return !publicDoc().has_value(); }, "the public page removed"));
    EXPECT_FALSE(page->isPublished());
}

TEST_F(SiteWebEntreprisePageTest, ATakenSlugIsRefusedOnlineWhileOfflineTheSaveAsksNothingAndWrites) {
    // The slug is held by a shop, not by another enterprise: the two kinds share one set of slugs.
    await(world.db().collection("boutiques_public").doc("B9").set(Map{{"slug", "awa"}, {"actif", true}}));
    auto page = open(putEntreprise(Map{{"actif", true}, {"slug", "awa"}}));
    EXPECT_EQ(syncsAtOpen, 1) << "an active storefront is republished on opening";
    page->form().set("site_web_titre", "Hors ligne");
    // Not online yet, so the taken slug goes unnoticed and the save is written.
    await(page->save());
    EXPECT_TRUE(!toasts.empty() && toasts.back().first);
    EXPECT_EQ(storedSite().value("titre"), Value("Hors ligne"));
    goOnline();
    page->form().set("site_web_titre", "En ligne");
    // Only the title changed, but the slug is checked at each online save, so the clash comes up
    // now.
    await(page->save());
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), std::make_pair(false, tr("public_enterprise_website_slug_taken")));
    // The refusal stops the whole save: the title keeps its value from the offline save.
    EXPECT_EQ(storedSite().value("titre"), Value("Hors ligne"));
}

TEST_F(SiteWebEntreprisePageTest, AUserWithoutTheStorefrontRightWritesNothing) {
    // Set before the page is opened, so the page never knows a user with the right.
    session.setUser(userOf(RoleNames::caissier));
    auto page = open(putEntreprise(Map{}));
    page->form().set("site_web_titre", "Refusé");
    await(page->save());
    // Uploading is refused as well as saving, and before the file reaches the storage.
    await(page->uploadImage(EImg::hero, StorefrontLogoService::ImageFile{"h.png", {}, std::nullopt, QByteArray("x")}));
    EXPECT_FALSE(storedSite().has("titre"));
    EXPECT_TRUE(files.puts.empty());
    EXPECT_EQ(toasts.back(), std::make_pair(false, tr("access_denied")));
}
