// The shop's storefront settings page without widgets: what it shows from the fresh settings,
// and the save's reading rules against the embedded store, key by key.
#include "site_web_settings_fixture.h"

#include "foundation/app_translations.h"
#include "storefront/site_web_settings_page_state.h"
#include "storefront/site_web_settings_shell_state.h"
#include "support/png_bytes.h"

#include <QSignalSpy>

using docdb::Map;
using docdb::Value;
using Img = SiteWebSettingsPageState::Image;
using Sid = SiteWebSettingsSectionId;

namespace {

// Counts what a page reports to its surroundings: completed saves, republished shops and products,
// and toasts. The counters run on for the whole test, so a test that opens a page and then checks
// a save has to reset the ones that opening already moved.
class SiteWebSettingsPageTest : public SiteWebSettingsFixture {
protected:
    // Returns a page whose first read has ended, whether it succeeded or failed. The callbacks
    // capture the fixture, which outlives the page held by the test body.
    std::unique_ptr<SiteWebSettingsPageState> open(const Boutique& shop) {
        auto page = std::make_unique<SiteWebSettingsPageState>(
            SiteWebSettingsPageState::Sources{service, files, QStringLiteral("vitrine.test")}, shop, [this] { ++saved; },
            SiteWebSettingsPageState::Republish{[this](const Boutique&) { ++shopSyncs; },
                                                [this](const QString&, const QString&) { ++productSyncs; }});
        // Connected before start, so a toast raised during the first read is caught as well.
        QObject::connect(page.get(), &SiteWebSettingsPageState::toast,
                         [this](bool ok, const QString& message, const QString&) { toasts.push_back({ok, message}); });
        page->start();
        // A non-fatal check, because gtest's fatal ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(waitUntil([&] { return !page->loading(); }, "the fresh settings"));
        return page;
    }
    void save(SiteWebSettingsPageState& page) {
        // Emptied first, so that lastToastOk speaks about this save and not an earlier one.
        toasts.clear();
        await(page.save());
    }
    // With no toast at all the answer is false, so a silent save does not pass for a success.
    bool lastToastOk() const { return !toasts.empty() && toasts.back().first; }

    int saved = 0;
    int shopSyncs = 0;
    int productSyncs = 0;
    std::vector<std::pair<bool, QString>> toasts;
};

}  // namespace

TEST(SiteWebSettingsShellStateTest, OpensTheGivenSectionWhenListedAndLeavesTheFieldBeforeSwitching) {
    const auto& shop = SiteWebSettingsSections::shopSections();
    const auto& ent = SiteWebSettingsSections::entrepriseSections();
    EXPECT_EQ(shop.size(), 15u);
    EXPECT_EQ(ent.size(), 10u);
    // A section missing from the given list falls back to publication, just as no request does.
    EXPECT_EQ(SiteWebSettingsShellState(ent, Sid::smsTemplates).selected(), Sid::publication);
    EXPECT_EQ(SiteWebSettingsShellState(ent, std::nullopt).selected(), Sid::publication);
    SiteWebSettingsShellState state(shop, Sid::footer);
    EXPECT_EQ(state.selected(), Sid::footer);
    std::vector<QString> order;
    // The slot records selected() while the signal is being emitted. It must still be the old
    // section then, so that the field being left can be committed under its own section.
    QObject::connect(&state, &SiteWebSettingsShellState::aboutToSwitch, [&] { order.push_back("leave:" + QString::number(int(state.selected()))); });
    QObject::connect(&state, &SiteWebSettingsShellState::selectedChanged, [&](Sid id) { order.push_back("show:" + QString::number(int(id))); });
    state.select(Sid::legalCgv);
    SiteWebSettingsShellState entState(ent, std::nullopt);
    entState.select(Sid::orders);  // not on the enterprise page
    EXPECT_EQ(entState.selected(), Sid::publication);
    // One switch gives exactly two entries, the leave with footer and then the show with legalCgv.
    // The refused switch above belongs to another state that is not connected here.
    EXPECT_EQ(order, (std::vector<QString>{"leave:" + QString::number(int(Sid::footer)), "show:" + QString::number(int(Sid::legalCgv))}));
    EXPECT_EQ(SiteWebSettingsSections::subtitleKey(Sid::domain), "public_website_domain_section_hint");
    // A key passed by the caller takes the place of the section's own, which lets the enterprise
    // page word its hint differently.
    EXPECT_EQ(SiteWebSettingsSections::subtitleKey(Sid::domain, "public_enterprise_website_domain_hint"), "public_enterprise_website_domain_hint");
}

TEST(SiteWebSettingsFormTest, TheSaveReadsEachFieldByItsRule) {
    using F = SiteWebSettingsForm;
    // The values the form opened with. "started" had text and "empty" had none, and this
    // difference decides what a blank entry means at save time.
    const QVariantMap init{{"started", "Texte"}, {"empty", ""}};
    struct Case {
        const char* name;
        QVariant typed;  // invalid: no entry
        std::optional<QString> fallback;
        std::optional<QString> expected;
    };
    // A blank entry clears a field that started with text, but in one that started empty it means
    // untouched, so the fallback wins: "Other device" is kept. A fallback of mere spaces counts as
    // nothing. Typed text is trimmed, as "  Neuf " becomes "Neuf".
    const Case cases[] = {
        {"started", QVariant(), QStringLiteral("Fresh"), QStringLiteral("Fresh")},    // no entry: the fallback
        {"started", QStringLiteral("  Neuf "), QStringLiteral("Fresh"), QStringLiteral("Neuf")},
        {"started", QStringLiteral("   "), QStringLiteral("Fresh"), std::nullopt},    // emptied: cleared
        {"empty", QStringLiteral(""), QStringLiteral("Other device"), QStringLiteral("Other device")},
        {"empty", QStringLiteral(""), QStringLiteral("  "), std::nullopt},
    };
    for (const Case& c : cases) {
        QVariantMap values;
        if (c.typed.isValid()) values.insert(c.name, c.typed);
        EXPECT_EQ(F::pickString(values, init, c.name, c.fallback), c.expected) << c.name << " " << c.typed.toString().toStdString();
    }
    EXPECT_TRUE(F::pickBool({}, "x", true));
    // The text "true" is not a boolean: it reads as false, and being present it also beats the
    // fallback of true.
    EXPECT_FALSE(F::pickBool({{"x", "true"}}, "x", true));
    EXPECT_TRUE(F::pickBool({{"x", true}}, "x", false));
    // A blank address keeps the stored image, while the removal flag wins even over a new address.
    EXPECT_EQ(F::resolveImageUrl("  ", QStringLiteral("stored"), false), QStringLiteral("stored"));
    EXPECT_EQ(F::resolveImageUrl("new", QStringLiteral("stored"), true), std::nullopt);
    EXPECT_EQ(F::slugError("", "req"), "req");
    // The slug is judged as given, without trimming or lower-casing. Words of lower-case letters
    // and digits are joined by single hyphens, with none at either end.
    for (const char* bad : {"Kaloum", " kaloum", "ka loum", "ka_loum", "-kaloum", "kaloum-", "ka--loum"})
        EXPECT_EQ(F::slugError(bad, "req"), "public_website_slug_invalid") << bad;
    EXPECT_EQ(F::slugError("boutique-kaloum-2", "req"), "");
}

TEST_F(SiteWebSettingsPageTest, StartsFromTheFreshSettingsWithTheShopsFallbacks) {
    // The record the page opens with is older than the stored settings.
    const Boutique opened = putShop(Map{{"slug", "ancien"}});
    // Replaces the document after the record was taken, so "ancien" exists nowhere but in that
    // record.
    putShop(Map{{"slug", ""}, {"titre", "Chez Awa"}, {"actif", true}});
    auto page = open(opened);
    // With an empty stored slug the address comes from the title: "Chez Awa" gives "chez-awa".
    // Getting "ancien" here would mean the page had kept the record it was opened with.
    EXPECT_EQ(page->generatedSlug(), "chez-awa");
    EXPECT_EQ(page->publicUrl(), "https://vitrine.test/b/chez-awa");
    // The site settings hold no telephone, so the shop's own number fills the field. The SMS text
    // and the colour likewise start from their defaults.
    EXPECT_EQ(page->form().value("site_web_telephone").toString(), "620000001");
    EXPECT_EQ(page->form().value("sms_commande_confirmee").toString(), tr("storefront_sms_order_confirmed_template"));
    EXPECT_EQ(page->form().value("site_web_couleur").toString(), "#006633");
    EXPECT_EQ(shopSyncs, 1) << "an online storefront is republished on opening";
    EXPECT_EQ(productSyncs, 1);
    // A typed address is trimmed and lower-cased before it is shown.
    page->setSlugText("  Mon-Site ");
    EXPECT_EQ(page->generatedSlug(), "mon-site");
}

TEST_F(SiteWebSettingsPageTest, AFailedFreshReadEndsLoadingOnTheStartingSettingsAndRepublishesNothing) {
    // The shop is active, so a successful read would have republished it. That makes the zero
    // counts below meaningful.
    const Boutique shop = putShop(Map{{"actif", true}, {"slug", "kaloum"}});
    // A stored shop its record cannot read: the read fails.
    await(world.db().collection("boutiques").doc("B1").set(Map{{"entreprise", Map{{"id", "E1"}}}, {"site_web", Map{{"actif", true}}}}));
    auto page = open(shop);
    EXPECT_FALSE(page->loading());
    // The slug is still the one in the record handed to the page, since the stored document now
    // has none.
    EXPECT_EQ(page->generatedSlug(), "kaloum");
    EXPECT_EQ(shopSyncs + productSyncs, 0);
}

TEST_F(SiteWebSettingsPageTest, OfflineTheSaveAsksNoSlugRepublishesNothingAndSucceeds) {
    // The slug another shop publishes: asked online, it would be refused.
    await(world.db().collection("boutiques_public").doc("B2").set(Map{{"slug", "kaloum"}, {"actif", true}}));
    const Boutique shop = putShop(Map{{"actif", true}, {"slug", "kaloum"}});
    auto page = open(shop);
    // Opening an active shop republishes its products, so the count is cleared to leave the save's
    // own effect.
    productSyncs = 0;
    save(*page);
    ASSERT_TRUE(lastToastOk()) << (toasts.empty() ? "" : toasts.back().second.toStdString());
    EXPECT_EQ(productSyncs, 0);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(storedSite().value("slug"), Value("kaloum"));
}

TEST_F(SiteWebSettingsPageTest, OnlineASlugTakenByAnotherShopOrAnEnterpriseIsRefusedWithNothingWritten) {
    // The slug is checked against the published shops and enterprises when online, so the guard
    // must be up before the save.
    goOnline();
    for (const char* collection : {"boutiques_public", "entreprises_public"}) {
        await(world.db().collection(collection).doc("X").set(Map{{"slug", "pris"}, {"actif", true}}));
        const Boutique shop = putShop(Map{{"actif", true}, {"slug", "kaloum"}});
        auto page = open(shop);
        // "pris" is well formed, so the refusal can come from the collision alone.
        page->setSlugText("pris");
        save(*page);
        ASSERT_FALSE(toasts.empty());
        EXPECT_EQ(toasts.back(), std::make_pair(false, tr("public_website_slug_taken"))) << collection;
        EXPECT_EQ(storedSite().value("slug"), Value("kaloum")) << collection;
        // Removed before the next round, so that the enterprise collection is tested without the
        // shop's copy causing the refusal.
        await(world.db().collection(collection).doc("X").remove());
    }
    const Boutique shop = putShop(Map{{"actif", true}, {"slug", "kaloum"}});
    auto page = open(shop);
    // Clears the republish made on opening; the 1 expected below then belongs to the save.
    productSyncs = 0;
    save(*page);
    EXPECT_TRUE(lastToastOk());
    EXPECT_EQ(productSyncs, 1) << "an online save republishes the products";
}

TEST_F(SiteWebSettingsPageTest, AnEmptiedFieldIsClearedWhileAnUntouchedEmptyOneKeepsAnotherDevicesValue) {
    const Boutique shop = putShop(Map{{"description", "Pagnes et bazins"}, {"mode_commande", "whatsapp"}});
    auto page = open(shop);
    // The description had text when the page opened, so blank means cleared. hero_titre below
    // started empty and is left alone, so it takes the value stored meanwhile.
    page->form().set("site_web_description", "");
    // These writes come after the page has read its settings. The save has to read the document
    // again to find them, or it would overwrite them with its older copy.
    writeMeanwhile("hero_titre", "Written elsewhere");
    writeMeanwhile("domaine_personnalise", "kaloum.gn");
    writeMeanwhile("domaine_statut", "pending");
    writeMeanwhile("cle_inconnue", "kept");
    save(*page);
    ASSERT_TRUE(lastToastOk());
    const Map site = storedSite();
    EXPECT_TRUE(site.value("description").isNull());
    EXPECT_EQ(site.value("hero_titre"), Value("Written elsewhere"));
    EXPECT_EQ(site.value("domaine_personnalise"), Value("kaloum.gn"));
    EXPECT_EQ(site.value("domaine_statut"), Value("pending"));
    // A key the form does not know is carried through the save instead of being dropped.
    EXPECT_EQ(site.value("cle_inconnue"), Value("kept"));
    EXPECT_EQ(site.value("sms_templates").toMap().value("commande_confirmee"), Value(tr("storefront_sms_order_confirmed_template")))
        << "a template left at its default text is stored as that text";
}

TEST_F(SiteWebSettingsPageTest, OrderSwitchesFollowTheKindsOfOfferAndDeliveryStartsTracking) {
    const Boutique shop = putShop(Map{{"retrait_magasin_actif", true}, {"livraison_actif", true}, {"paiement_livraison_actif", true},
                                      {"composer_cadeau_actif", true}});
    auto page = open(shop);
    // With digital goods as the sole kind, nothing can be collected or delivered, so the save
    // turns all four switches off although they were stored as true.
    page->setOffreTypes({"digital"});
    EXPECT_TRUE(page->digitalOnly());
    save(*page);
    ASSERT_TRUE(lastToastOk());
    for (const char* key : {"retrait_magasin_actif", "livraison_actif", "paiement_livraison_actif", "composer_cadeau_actif"})
        EXPECT_EQ(storedSite().value(key), Value(false)) << key;
    // Delivery ended up off, and in that case the tracking key is not created at all.
    EXPECT_FALSE(shopDoc().has("suivre_livraison"));

    page->setOffreTypes({"digital", "physique"});
    // Bringing physical goods back does not restore delivery; it has to be switched on again by
    // hand.
    page->form().set("site_web_livraison", true);
    save(*page);
    EXPECT_EQ(shopDoc().value("suivre_livraison"), Value(true));
    EXPECT_EQ(storedSite().value("paiement_livraison_actif"), Value(false)) << "reset with the kinds, from the stored false";
    // Turning delivery off again leaves the shop's tracking on, so the two values differ from here
    // on.
    page->form().set("site_web_livraison", false);
    save(*page);
    EXPECT_EQ(shopDoc().value("suivre_livraison"), Value(true)) << "never written false here";
    EXPECT_EQ(storedSite().value("livraison_actif"), Value(false));
}

TEST_F(SiteWebSettingsPageTest, LogoSizesAndImagesAreStoredAsTheSaveReadsThem) {
    const Boutique shop = putShop(Map{{"logo", "https://files.test/old.png"}, {"hero_image", "https://files.test/hero.png"},
                                      {"logo_hauteur", 100}});
    auto page = open(shop);
    // Sizes are held between 16 and 256: 8 is raised to 16 here, and 300 is lowered to 256 at the
    // end. The emptied height is cleared to null instead of being raised to the minimum.
    page->form().set("site_web_logo_largeur", "8");
    page->form().set("site_web_logo_hauteur", "");
    page->removeImage(Img::hero);
    // The logo is removed and then replaced. The upload cancels the removal mark, otherwise the
    // save would clear the new picture; the hero stays marked and is stored as null.
    page->removeImage(Img::logo);
    await(page->uploadImage(Img::logo, StorefrontLogoService::ImageFile{"l.png", {}, QStringLiteral("image/png"),
                                                                         pngBytes(Qt::red, QSize(2400, 10))}));
    ASSERT_EQ(files.puts.size(), 1u);
    EXPECT_TRUE(files.puts[0].first.startsWith("site_web/B1/logo_"));
    EXPECT_EQ(QImage::fromData(files.puts[0].second).width(), 1920) << "a wide picture is narrowed before it is sent";
    EXPECT_FALSE(page->removed(Img::logo));
    EXPECT_FALSE(storedSite().value("logo").toString().contains("logo_")) << "an upload stores the file, not the settings";
    save(*page);
    ASSERT_TRUE(lastToastOk());
    Map site = storedSite();
    EXPECT_EQ(site.value("logo_largeur"), Value(16));
    EXPECT_TRUE(site.value("logo_hauteur").isNull());
    EXPECT_TRUE(site.value("hero_image").isNull());
    // Until this save the new address lived in the page alone. The expected text is the fake
    // storage's address for the recorded path.
    EXPECT_EQ(site.value("logo").toString(), "https://files.test/" + files.puts[0].first);
    page->form().set("site_web_logo_largeur", "300");
    save(*page);
    EXPECT_EQ(storedSite().value("logo_largeur"), Value(256));
}

TEST_F(SiteWebSettingsPageTest, TheThemeIsWrittenAloneAndOnlyWhenItChanges) {
    const Boutique shop = putShop(Map{{"theme_style", "aurora"}, {"titre", "Avant"}});
    auto page = open(shop);
    page->form().set("site_web_titre", "Not saved by the theme");
    // Choosing the theme that is already stored writes nothing, so the saved callback stays
    // silent.
    await(page->selectTheme("aurora"));
    EXPECT_EQ(saved, 0);
    await(page->selectTheme("bloom"));
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(storedSite().value("theme_style"), Value("bloom"));
    // The title typed earlier is still waiting in the form: choosing a theme does not save the
    // other fields.
    EXPECT_EQ(storedSite().value("titre"), Value("Avant"));

    // A theme chosen while a save runs is neither written nor selected.
    world.faulty->setLatency(docdb::FaultyClient::Kind::DocumentRead, 200);
    // Kept as a running task instead of being awaited. Document reads now take 200 on the test
    // clock, which holds the save open while the second theme is tried.
    auto saving = page->save();
    ASSERT_TRUE(page->saving());
    await(page->selectTheme("mode"));
    EXPECT_EQ(page->selectedThemeStyle(), "bloom");
    // The clock moves by 50 at each poll, so one delayed read needs four polls. Without these
    // steps the save would never end.
    ASSERT_TRUE(waitUntil([&] {
        world.clock.advance(50);
        return !page->saving();
    }, "the save's end"));
    // Reset before storedSite, whose own document read would otherwise wait on a clock that
    // nothing moves any more.
    world.faulty->setLatency(docdb::FaultyClient::Kind::DocumentRead, 0);
    EXPECT_EQ(storedSite().value("theme_style"), Value("bloom"));
}

TEST_F(SiteWebSettingsPageTest, AUserWithoutTheStorefrontRightWritesNothing) {
    const Boutique shop = putShop(Map{{"titre", "Avant"}});
    // Changed before the page is opened, so the right is already missing when the page first asks
    // for it.
    session.setUser(userOf(RoleNames::caissier));
    auto page = open(shop);
    EXPECT_FALSE(page->mayManage());
    page->form().set("site_web_titre", "Après");
    save(*page);
    // The theme and the upload are separate ways to write, so each is tried besides the save. The
    // upload must be refused before the storage is reached, hence the check for no puts.
    await(page->selectTheme("bloom"));
    await(page->uploadImage(Img::logo, StorefrontLogoService::ImageFile{"l.png", {}, std::nullopt, pngBytes(Qt::red, QSize(4, 4))}));
    EXPECT_EQ(storedSite().value("titre"), Value("Avant"));
    EXPECT_FALSE(storedSite().has("theme_style"));
    EXPECT_TRUE(files.puts.empty());
    EXPECT_EQ(saved, 0);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), std::make_pair(false, tr("access_denied")));
}

// A screen that saves its whole copy of the settings, read before another screen changed them
// (the hub's republish after the wizard chose a theme and the settings page wrote the terms of
// sale), writes only what it changed itself.
TEST_F(SiteWebSettingsPageTest, AWholeSaveFromAnOldCopyKeepsWhatOthersStoredSince) {
    const Boutique stale = putShop(Map{{"actif", false}, {"slug", "kaloum"}, {"theme_style", "aurora"}});
    writeMeanwhile("theme_style", "boutique");
    writeMeanwhile("cgv", "<p>Conditions</p>");
    writeMeanwhile("vitrine_copy", Map{{"promo_bandeau", "Soldes"}});
    // Two versions of the same old copy are needed: this one is edited, while stale stays as the
    // base it is compared with.
    SiteWebBoutique site = stale.siteWeb;
    site.actif = true;
    // The save receives the new settings and the base, and writes the difference. actif went from
    // false to true and is stored; theme_style is "aurora" in both, so the "boutique" stored
    // meanwhile stays.
    const auto out = await(service.saveSiteWeb(stale, site.toJson(), stale.siteWeb.toJson()));
    ASSERT_TRUE(out.outcome.ok);
    const Map stored = storedSite();
    EXPECT_EQ(stored.value("actif").toBool(), true);
    EXPECT_EQ(stored.value("theme_style").toString(), "boutique");
    EXPECT_EQ(stored.value("cgv").toString(), "<p>Conditions</p>");
    EXPECT_EQ(stored.value("vitrine_copy").toMap().value("promo_bandeau").toString(), "Soldes");
    // What the copy did change is written, a nested key as well.
    site.vitrineCopy.ctaPrimaire = QStringLiteral("Acheter");
    // Now the theme differs from the base's "aurora", so "nova" is written over the stored
    // "boutique". A change made by the copy wins even where another screen wrote the same key.
    site.themeStyle = QStringLiteral("nova");
    await(service.saveSiteWeb(stale, site.toJson(), stale.siteWeb.toJson()));
    EXPECT_EQ(storedSite().value("theme_style").toString(), "nova");
    EXPECT_EQ(storedSite().value("vitrine_copy").toMap().value("cta_primaire").toString(), "Acheter");
    // The nested map is merged key by key: adding cta_primaire leaves promo_bandeau, which the old
    // copy never had.
    EXPECT_EQ(storedSite().value("vitrine_copy").toMap().value("promo_bandeau").toString(), "Soldes");
}

// The address lives in the first section: a save pressed in another one says why nothing was stored.
TEST_F(SiteWebSettingsPageTest, ASaveRefusedForItsAddressSaysWhyWhicheverSectionIsShown) {
    const Boutique shop = putShop(Map{{"slug", "kaloum"}});
    auto page = open(shop);
    page->form().set("site_web_cgv", "<p>Conditions</p>");
    // "Mon site!" is refused for its form and the empty text for being missing, each with its own
    // message.
    for (const auto& [typed, key] : std::vector<std::pair<QString, QString>>{{"Mon site!", "public_website_slug_invalid"},
                                                                            {"", "public_website_slug_required"}}) {
        page->form().set("site_web_slug", typed);
        save(*page);
        ASSERT_FALSE(toasts.empty()) << typed.toStdString();
        EXPECT_FALSE(toasts.back().first);
        EXPECT_EQ(toasts.back().second, tr(key));
        // The terms themselves are acceptable, yet they are not stored either: a refused address
        // stops the whole save, not just its own field.
        EXPECT_TRUE(storedSite().value("cgv").isNull());
    }
}
