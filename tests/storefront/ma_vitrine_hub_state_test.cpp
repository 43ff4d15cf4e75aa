// The storefront hub without widgets against the embedded store: what it offers by state and by
// right, the one-tap republish and the taking offline, the trust checklist, the greeting, and
// where "Ma vitrine" leads.
#include "ma_vitrine_hub_fixture.h"

#include "foundation/app_translations.h"
#include "storefront/ma_vitrine_entry.h"
#include "storefront/ma_vitrine_trust.h"
#include "foundation/offline_safe.h"
#include "shop_admin/config_boutique_category.h"

using docdb::Map;
using docdb::Value;
using HubBanner = MaVitrineHubState::Banner;
using HubRepublish = MaVitrineHubState::Republish;

namespace {

// Plays the confirmation dialog with an answer fixed beforehand. The parameter is taken by value,
// so it lives in the coroutine's own frame.
QCoro::Task<bool> maVitrineAnswer(bool yes) { co_return yes; }

class MaVitrineHubTest : public MaVitrineHubFixture {};

}  // namespace

TEST_F(MaVitrineHubTest, AnOfflineSiteWithoutSlugOffersTheWizardAndWritesNothing) {
    // The title alone is not enough: without a slug the hub has no address to republish under.
    const Boutique shop = putShop(Map{{"actif", false}, {"titre", "Kaloum"}});
    const Map before = shopDoc();
    auto hub = this->hub(shop);
    EXPECT_FALSE(hub->online());
    EXPECT_FALSE(hub->canQuickRepublish());
    EXPECT_EQ(hub->banner(), HubBanner::setup);
    EXPECT_EQ(hub->bannerActionKey(), "ma_vitrine_start_wizard");
    EXPECT_FALSE(hub->showsRepublishCard());
    EXPECT_FALSE(hub->showsUnpublish());
    // The caller is told to open the wizard instead, and the shop document stays as it was.
    EXPECT_EQ(await(hub->quickRepublish()), HubRepublish::openWizard);
    EXPECT_EQ(shopDoc(), before);
}

TEST_F(MaVitrineHubTest, RepublishIsOfferedOnceTheWizardATitleOrAProductSaysTheSiteWasReady) {
    // completed and cachedCount are set on the device's progress and presence; site is the stored
    // storefront. offered is the expected answer.
    struct Case {
        const char* name;
        Map site;
        bool completed;
        int cachedCount;
        bool offered;
    };
    // The title here is two blanks, which must count as no title, so this site needs another sign
    // that it was ready.
    const Map bare{{"actif", false}, {"slug", "kaloum"}, {"titre", "  "}};
    const std::vector<Case> cases = {
        {"slug alone", bare, false, 0, false},
        {"wizard completed", bare, true, 0, true},
        {"a title", Map{{"actif", false}, {"slug", "kaloum"}, {"titre", "Kaloum Mode"}}, false, 0, true},
        {"one product published", bare, false, 1, true},
        {"online", Map{{"actif", true}, {"slug", "kaloum"}, {"titre", "Kaloum"}}, true, 3, false},
    };
    for (const Case& c : cases) {
        // All cases share shop B1 and the same progress store. Without the reset, a completed
        // wizard would carry over into the title and product cases and make them pass for the
        // wrong reason.
        progress.reset("B1");
        if (c.completed) progress.markCompleted("B1");
        // Written in every case, zero included, so no count is left from the case before.
        presence.cachePublishedCount("B1", c.cachedCount);
        auto hub = this->hub(putShop(c.site));
        EXPECT_EQ(hub->canQuickRepublish(), c.offered) << c.name;
        // Only for offline sites do the card and the banner mirror the offer: either the republish
        // card or the setup banner. An online site has banners of its own.
        if (!hub->online()) {
            EXPECT_EQ(hub->showsRepublishCard(), c.offered) << c.name;
            EXPECT_EQ(hub->banner(), c.offered ? HubBanner::none : HubBanner::setup) << c.name;
        }
    }
}

TEST_F(MaVitrineHubTest, ASlugHeldElsewhereStopsTheRepublishOnlineBeforeAnyWrite) {
    // The slug is tested only while online; the offline republish further down skips the test.
    goOnline();
    progress.markCompleted("B1");
    // An active public shop of another enterprise already holds "kaloum", the slug B1 wants to
    // come back with.
    await(world.db().doc("boutiques_public/X2").set(Map{{"boutique_id", "X2"}, {"entreprise_id", "E2"}, {"slug", "kaloum"}, {"actif", true}}));
    const Boutique shop = putShop(Map{{"actif", false}, {"slug", "kaloum"}});
    const Map before = shopDoc();
    // The third argument keeps the real slug test, which must find X2; the counting replacement
    // would answer that every slug is free.
    auto hub = this->hub(shop, false, true);
    std::vector<bool> waits;
    QObject::connect(hub.get(), &MaVitrineHubState::busyChanged, [&](bool b) { waits.push_back(b); });
    EXPECT_EQ(await(hub->quickRepublish()), HubRepublish::taken);
    EXPECT_EQ(lastToast(), T("public_website_slug_taken"));
    EXPECT_EQ(shopDoc(), before);
    // Busy goes on once and off once. The early exit has to close the wait too, or the hub would
    // stay busy.
    EXPECT_EQ(waits, (std::vector<bool>{true, false})) << "the wait is closed";
    EXPECT_FALSE(hub->busy());
    // The counters only go up from zero, so a sum of zero means that none of them moved.
    EXPECT_EQ(shopSyncs + productSyncs + updated, 0);
}

TEST_F(MaVitrineHubTest, TheRealSlugTestOutlivesItsCallWhenTheReadsTakeTime) {
    // On a till of the shared server every read suspends: the slug test must still be there
    // when its first answer comes back.
    goOnline();
    progress.markCompleted("B1");
    // Delays query reads by 50 on the test clock, so the slug test suspends and has to resume
    // later.
    world.faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 50);
    auto hub = this->hub(putShop(Map{{"actif", false}, {"slug", "kaloum"}}), false, true);
    std::optional<HubRepublish> outcome;
    // The hub and the result are passed as parameters, not captured: the lambda is a temporary,
    // and its captures would be gone when the suspended coroutine resumes. The work is started
    // without awaiting it, which leaves the test free to wait on the clock.
    runInBackground([](MaVitrineHubState& h, std::optional<HubRepublish>& out) -> QCoro::Task<void> {
        out = co_await h.quickRepublish();
    }(*hub, outcome));
    ASSERT_TRUE(waitUntil(world.clock, 50, [&] { return outcome.has_value(); }, "the republish"));
    EXPECT_EQ(*outcome, HubRepublish::done);
    // Checked in the store as well, so the republish is known to have gone on past the suspended
    // slug test to its write.
    EXPECT_EQ(storedSite().value("actif"), Value(true));
}

TEST_F(MaVitrineHubTest, RepublishOfflineWritesActiveWithoutSlugTestOrSyncsAndOnlineStartsBothSyncs) {
    progress.markCompleted("B1");
    const Boutique shop = putShop(Map{{"actif", false}, {"slug", "kaloum"}, {"couleur_principale", "#112233"}});
    // Written after the shop object was built, so the hub's copy lacks this key. Saving that copy
    // whole would lose it; it survives only if the republish starts from the stored site.
    writeMeanwhile("cle_autre_outil", "gardee");
    auto hub = this->hub(shop);
    EXPECT_EQ(await(hub->quickRepublish()), HubRepublish::done);
    EXPECT_EQ(storedSite().value("actif"), Value(true));
    EXPECT_EQ(storedSite().value("cle_autre_outil"), Value("gardee")) << "merged over a fresh read";
    EXPECT_EQ(storedSite().value("couleur_principale"), Value("#112233"));
    // Offline, no one can be asked about the slug, so the site is set active without the test and
    // without either sync.
    EXPECT_EQ(slugTests, 0);
    EXPECT_EQ(shopSyncs + productSyncs, 0);
    EXPECT_EQ(updated, 1);
    EXPECT_TRUE(hub->shop().siteWeb.actif) << "the working copy follows";
    EXPECT_EQ(lastToast(), T("ma_vitrine_republish_success"));
    EXPECT_FALSE(hub->busy());

    goOnline();
    // putShop sets the site inactive again. The counters are not reset, but all stood at zero
    // after the offline round, so each 1 below comes from this republish.
    auto again = this->hub(putShop(Map{{"actif", false}, {"slug", "kaloum"}}));
    EXPECT_EQ(await(again->quickRepublish()), HubRepublish::done);
    EXPECT_EQ(slugTests, 1);
    EXPECT_EQ(shopSyncs, 1);
    EXPECT_EQ(productSyncs, 1);
}

TEST_F(MaVitrineHubTest, TakingOfflineAsksFirstAndTheShopUpdateRemovesThePublicDocuments) {
    goOnline();
    const Boutique shop = putShop(Map{{"actif", true}, {"slug", "kaloum"}});
    // Stored by hand, because the fixture's syncs only count their calls and publish nothing.
    await(world.db().doc("boutiques_public/B1").set(Map{{"boutique_id", "B1"}, {"entreprise_id", "E1"}, {"slug", "kaloum"}, {"actif", true}}));
    auto hub = this->hub(shop);
    ASSERT_TRUE(hub->showsUnpublish());
    const Map before = shopDoc();
    // The question is handed in as a function, so the hub decides when to ask and writes only
    // after a yes.
    EXPECT_FALSE(await(hub->confirmUnpublish([] { return maVitrineAnswer(false); })));
    EXPECT_EQ(shopDoc(), before) << "a dismissed dialog does nothing";
    EXPECT_TRUE(toasts.empty());

    EXPECT_TRUE(await(hub->confirmUnpublish([] { return maVitrineAnswer(true); })));
    EXPECT_EQ(storedSite().value("actif"), Value(false));
    // Taking the site offline clears only the active flag. The slug stays, and a later republish
    // needs it.
    EXPECT_EQ(storedSite().value("slug"), Value("kaloum"));
    // The public document goes as a result of the shop update, after the call has returned, so it
    // is waited for.
    EXPECT_TRUE(waitUntil([&] { return !await(world.db().doc("boutiques_public/B1").get()).exists(); }, "the public shop removed"));
    EXPECT_EQ(shopSyncs + productSyncs, 0) << "no sync of its own";
    EXPECT_EQ(lastToast(), T("ma_vitrine_unpublish_success"));
    EXPECT_FALSE(hub->showsUnpublish());
}

TEST_F(MaVitrineHubTest, RightsDecideWhatIsOfferedAndAreCheckedBeforeWriting) {
    progress.markCompleted("B1");
    // grant() replaces the whole set of rights; nothing from the fixture's default remains.
    grant({UserAction::consulterSiteVitrine});
    // Completed wizard, slug and offline state together would allow a republish, so only the
    // missing right stands in its way.
    const Boutique offline = putShop(Map{{"actif", false}, {"slug", "kaloum"}});
    const Map before = shopDoc();
    auto viewer = hub(offline);
    EXPECT_TRUE(viewer->mayView());
    EXPECT_FALSE(viewer->mayManage());
    EXPECT_FALSE(viewer->showsRepublishCard()) << "no republish control without the right";
    // Refused and not openWizard: the right is looked at before the state of the site.
    EXPECT_EQ(await(viewer->quickRepublish()), HubRepublish::refused);
    EXPECT_FALSE(await(viewer->confirmUnpublish([] { return maVitrineAnswer(true); })));
    EXPECT_EQ(shopDoc(), before);

    grant({UserAction::gererSiteVitrine});
    // Online with a cached count of zero leads to the no-products banner.
    presence.cachePublishedCount("B1", 0);
    auto manager = hub(putShop(Map{{"actif", true}, {"slug", "kaloum"}}));
    EXPECT_FALSE(manager->mayCreateProducts()) << "no creation card";
    EXPECT_EQ(manager->banner(), HubBanner::noProducts);
    EXPECT_EQ(manager->bannerActionKey(), "ma_vitrine_add_products");
    // The same hub object answers differently after a new grant, so rights are looked up at each
    // question and not kept from construction. The same goes for mayView() below.
    grant({UserAction::gererSiteVitrine, UserAction::ajouterModifierDesProduits});
    EXPECT_EQ(manager->bannerActionKey(), "ma_vitrine_create_article");
    grant({});
    EXPECT_FALSE(manager->mayView());
}

TEST_F(MaVitrineHubTest, TheGreetingShowsOnceAndOnlyAfterTheWizard) {
    const Boutique shop = putShop(Map{{"actif", true}, {"slug", "kaloum"}});
    auto greeted = hub(shop, true);
    // Taking the greeting uses it up. load() must not bring it back, or it would show again after
    // each refresh.
    EXPECT_TRUE(greeted->takeGreeting());
    await(greeted->load());
    EXPECT_FALSE(greeted->takeGreeting());
    // Without the flag from the wizard there is no greeting, even though the shop is online.
    EXPECT_FALSE(hub(shop, false)->takeGreeting());
}

TEST(MaVitrineTrustTest, RowsAreDoneOnlyWithVisibleTextsReadyPaymentsAndALiveDomain) {
    // Builds the shop from maps alone, with no store behind it. site goes under site_web, while
    // top adds fields beside it, where the payment client id belongs.
    const auto shopWith = [](Map site, Map top = {}) {
        Map m{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}, {"site_web", site}};
        for (const auto& [k, v] : top) m.insert(k, v);
        return Boutique::fromJson("B1", m);
    };
    // Markup around a non-breaking space: not empty as a string, but nothing a customer could
    // read, so it must not count as a legal text.
    const QString blank = "<p>&nbsp;</p>";
    EXPECT_FALSE(MaVitrineTrust::legalDone(shopWith(Map{{"cgv", blank}, {"politique_confidentialite", blank}, {"politique_retours", blank}})));
    EXPECT_TRUE(MaVitrineTrust::legalDone(shopWith(Map{{"cgv", "<p>Ventes</p>"}, {"politique_confidentialite", "<b>Vie</b> privée"},
                                                       {"politique_retours", "7 jours"}})));
    // The other two ways to order are switched off explicitly, which leaves the outcome to the
    // online payment alone.
    const Map payOnly{{"djomy_actif", true}, {"commande_sans_paiement_actif", false}, {"paiement_livraison_actif", false}};
    // Half a pair of credentials does not count as ready, while having neither of them does.
    EXPECT_FALSE(MaVitrineTrust::ordersDone(shopWith(payOnly, Map{{"djomy_client_id", "client-1"}}))) << "an id without secret";
    EXPECT_TRUE(MaVitrineTrust::ordersDone(shopWith(payOnly))) << "neither id nor secret";
    EXPECT_TRUE(MaVitrineTrust::ordersDone(shopWith(Map{{"commande_sans_paiement_actif", true}})));
    // A domain that is entered but still pending is not done; its status has to say that it works.
    EXPECT_FALSE(MaVitrineTrust::domainDone(shopWith(Map{{"domaine_personnalise", "kaloum.gn"}, {"domaine_statut", "pending"}})));
    EXPECT_TRUE(MaVitrineTrust::domainDone(shopWith(Map{{"domaine_personnalise", "kaloum.gn"}, {"domaine_statut", "verified"}})));
    // With 2 published products the first row is done even for a bare site. The order is checked
    // too: products first, domain last.
    const auto rows = MaVitrineTrust::items(shopWith(Map{}), 2);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].labelKey, "ma_vitrine_trust_products");
    EXPECT_TRUE(rows[0].done);
    EXPECT_EQ(rows[3].labelKey, "ma_vitrine_trust_domain");
}

TEST_F(MaVitrineHubTest, TheEntryOpensTheWizardWhileUnfinishedAndTheHubOtherwise) {
    using S = MaVitrineEntry::Screen;
    // The two shops differ in their storefront but share the id B1, so they also share the
    // progress saved under it.
    const Boutique unpublished = Boutique::fromJson("B1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}, {"site_web", Map{{"actif", false}}}});
    const Boutique published = Boutique::fromJson("B1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}, {"site_web", Map{{"actif", true}, {"slug", "kaloum"}}}});
    EXPECT_EQ(MaVitrineEntry::screenFor(progress, unpublished), S::wizard) << "never through the wizard";
    // Asking where the entry leads must not itself start the wizard's progress.
    EXPECT_EQ(progress.savedStep("B1"), 0);
    EXPECT_EQ(MaVitrineEntry::screenFor(progress, published), S::hub) << "published by other means";
    progress.saveStep("B1", 2);
    // A saved step outweighs being published: someone who stopped halfway comes back to the
    // wizard.
    EXPECT_EQ(MaVitrineEntry::screenFor(progress, published), S::wizard) << "left at step 2";
    progress.markCompleted("B1");
    EXPECT_EQ(MaVitrineEntry::screenFor(progress, published), S::hub);
    EXPECT_EQ(MaVitrineEntry::screenFor(progress, unpublished), S::hub) << "completed, published or not";
    // After the reset the answer depends on the shop alone again, as at the start: unpublished to
    // the wizard, published to the hub.
    progress.reset("B1");
    EXPECT_EQ(MaVitrineEntry::screenFor(progress, unpublished), S::wizard);
    EXPECT_EQ(MaVitrineEntry::screenFor(progress, published), S::hub);
    EXPECT_EQ(MaVitrineEntry::screenFor(progress, Boutique::fromJson("", Map{{"nom", "Sans id"}, {"entreprise", Map{{"id", "E1"}}}})), S::hub);
}

TEST_F(MaVitrineHubTest, TheOnlineEntriesOfTheConfigurationFollowTheStorefrontAndSocialRights) {
    const Utilisateur user = userOf("Vendeur");
    // Does nothing when a tile is used; this test looks only at which tiles are built.
    const std::function<void(HubAction)> run = [](HubAction) {};
    const auto keys = [](const std::vector<ConfigBoutiqueTile>& tiles) {
        QStringList out;
        for (const ConfigBoutiqueTile& t : tiles) out << t.titleKey;
        return out;
    };
    grant({UserAction::consulterSiteVitrine});
    // Compared as a whole list, so both the choice and the order of the quick actions are fixed.
    // The category below is only checked for one key it must have and one it must not.
    EXPECT_EQ(keys(BoutiqueOnlineConfig::buildBoutiqueOnlineQuickActions(user, rights, run)),
              (QStringList{"ma_vitrine_hub_title", "public_website_settings", "storefront_publish_products"}));
    const auto storefront = BoutiqueOnlineConfig::buildBoutiqueOnlineCategory(user, rights, run);
    ASSERT_TRUE(storefront);
    EXPECT_TRUE(keys(storefront->tiles).contains("public_enterprise_website_settings"));
    EXPECT_FALSE(keys(storefront->tiles).contains("social_presence_menu"));
    // Replaces the viewing right, so the storefront's entries disappear and only the social ones
    // remain.
    grant({UserAction::gererReseaux});
    EXPECT_EQ(keys(BoutiqueOnlineConfig::buildBoutiqueOnlineQuickActions(user, rights, run)), (QStringList{"social_hub_menu_meta"}));
    EXPECT_EQ(keys(BoutiqueOnlineConfig::buildBoutiqueOnlineCategory(user, rights, run)->tiles),
              (QStringList{"social_hub_menu_meta", "social_presence_menu"}));
    grant({});
    EXPECT_TRUE(BoutiqueOnlineConfig::buildBoutiqueOnlineQuickActions(user, rights, run).empty());
    // With no right there is no category at all, not one without tiles.
    EXPECT_FALSE(BoutiqueOnlineConfig::buildBoutiqueOnlineCategory(user, rights, run));
    EXPECT_EQ(BoutiqueOnlineConfig::onlineHubCategoryIndex({}), 0);
}

TEST_F(MaVitrineHubTest, APublishedShopIsOpenOnlyAtAnAddressCustomersCanReach) {
    // host goes into the settings and site into the shop; url and statusKey are what the hub must
    // derive from the two.
    struct Case {
        const char* what;
        QString host;
        Map site;
        QString url;
        const char* statusKey;
    };
    const std::vector<Case> cases = {
        {"no public host, no domain", "", Map{{"actif", true}, {"slug", "kaloum"}}, "", "ma_vitrine_status_no_address"},
        {"a public host", "shops.test", Map{{"actif", true}, {"slug", "kaloum"}}, "https://shops.test/b/kaloum", "ma_vitrine_status_open"},
        {"no host, an active custom domain", "",
         Map{{"actif", true}, {"slug", "kaloum"}, {"domaine_personnalise", "kaloum.test"}, {"domaine_statut", "active"}}, "https://kaloum.test",
         "ma_vitrine_status_open"},
        {"offline, no host", "", Map{{"actif", false}, {"slug", "kaloum"}}, "", "ma_vitrine_status_closed"},
    };
    for (const Case& c : cases) {
        // Set on every pass, so a case never runs with the host of the one before.
        world.setSetting(platform::Setting::storefrontPublicHost, c.host);
        auto hub = this->hub(putShop(c.site));
        EXPECT_EQ(hub->shopUrl(), c.url) << c.what;
        EXPECT_EQ(hub->hasAddress(), !c.url.isEmpty()) << c.what;
        // Being active is not enough for the open status: a published site with no address gets a
        // key of its own, and an offline one reads as closed whatever its address.
        EXPECT_EQ(hub->statusKey(), QString::fromLatin1(c.statusKey)) << c.what;
    }
}
