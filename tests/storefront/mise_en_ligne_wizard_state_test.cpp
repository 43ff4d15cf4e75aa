// The go-live wizard's steps against the embedded store: what each save writes over the stored
// settings, what it refuses, where the wizard resumes, and the products step's selection and
// publication.

#include "mise_en_ligne_wizard_fixture.h"

#include "foundation/app_translations.h"

class MiseEnLigneWizardTest : public MiseEnLigneWizardFixture {
protected:
    // A wizard already at the shop step, its goal chosen.
    std::unique_ptr<MiseEnLigneWizardState> atShopStep(const Boutique& shop) {
        // Without resume the wizard opens at the goal step, and choosing a goal is what moves it
        // on to the shop step.
        auto w = wizard(shop);
        w->chooseIntent(QStringLiteral("open_shop"));
        return w;
    }
    // Waits for the save to end, so the checks that follow see its final state. A refused save
    // ends too and shows up only as a toast in errors.
    void save(MiseEnLigneWizardState& w) { await(w.saveShopStep()); }
};

// Covers an empty slug and the three hyphen faults: leading, trailing and doubled. An empty slug
// has its own message, while the malformed ones share another.
TEST_F(MiseEnLigneWizardTest, ShopStep_RefusesBadInputWithoutWriting) {
    struct Case {
        QString slug;
        const char* error;
    };
    const std::vector<Case> cases{
        {"", "public_website_slug_required"},
        {"-a", "public_website_slug_invalid"},
        {"a-", "public_website_slug_invalid"},
        {"a--b", "public_website_slug_invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slug.toStdString());
        // The list outlives each case's wizard, so without this the count of one below would fail
        // from the second case on.
        errors.clear();
        const Boutique shop = putShop(docdb::Map{{"types_offre", docdb::Array{docdb::Value("physique")}}});
        const docdb::Map before = shopDoc();
        auto w = atShopStep(shop);
        w->setSlugText(c.slug);
        save(*w);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.front(), tr(c.error));
        // The whole document is compared, so a write to a field the test does not name would show
        // as well.
        EXPECT_EQ(shopDoc(), before);
        EXPECT_EQ(w->step(), MiseEnLigneWizardState::shopStep);
        // A refusal has to release the saving flag too, as it would otherwise stay set with the
        // wizard still on this step.
        EXPECT_FALSE(w->saving());
    }
}

TEST_F(MiseEnLigneWizardTest, ShopStep_SlugFieldKeepsOnlyLowerLettersDigitsAndHyphensAndTheLastKindStays) {
    // Characters outside the set are dropped, not converted: the capitals M and B, the space, the
    // underscore, the accented letter and the exclamation mark go, which leaves "a", "outique" and
    // "-24".
    EXPECT_EQ(MiseEnLigneWizardState::slugFieldText(QStringLiteral("Ma Boutique_é-24!")), QStringLiteral("aoutique-24"));
    // Stored kinds that hold none read as all three; the picker never leaves the list empty.
    auto w = wizard(putShop(docdb::Map{{"types_offre", docdb::Array{}}}));
    EXPECT_EQ(w->offreTypes(), OffreTypes::all());
    w->setOffreTypes({});
    EXPECT_EQ(w->offreTypes(), OffreTypes::all());
}

TEST_F(MiseEnLigneWizardTest, ShopStep_WritesTheSiteOnlineWithNameAsTitleAndKeepsTheStoredPhoneWhenCleared) {
    // The title holds only spaces and must count as missing, so the shop's name takes its place.
    // The unknown key is there to show that a save merges into the stored settings and does not
    // rebuild them from the fields it knows.
    const Boutique shop = putShop(docdb::Map{{"titre", "  "}, {"telephone", "622111222"}, {"types_offre", docdb::Array{docdb::Value("physique")}},
                                             {"cle_inconnue", "gardee"}});
    auto w = atShopStep(shop);
    EXPECT_EQ(w->phoneText(), QStringLiteral("622111222"));
    // A phone field of spaces counts as cleared, and the save then keeps the stored number instead
    // of writing a blank.
    w->setPhoneText(QStringLiteral("   "));
    w->setSlugText(QStringLiteral("kaloum-centre"));
    save(*w);
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    const docdb::Map site = storedSite();
    EXPECT_EQ(site.value("actif"), docdb::Value(true));
    EXPECT_EQ(site.value("slug"), docdb::Value("kaloum-centre"));
    EXPECT_EQ(site.value("titre"), docdb::Value("Boutique Kaloum"));
    EXPECT_EQ(site.value("telephone"), docdb::Value("622111222"));
    EXPECT_EQ(site.value("cle_inconnue"), docdb::Value("gardee"));
    EXPECT_EQ(w->step(), MiseEnLigneWizardState::lookStep);
    // Saved steps count from 0 at the goal, so 2 is the look step: the progress names the step to
    // resume at, not the one just finished.
    EXPECT_EQ(progress.savedStep("B1"), 2);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(w->shop().siteWeb.actif);
    // Offline: no availability test was asked and nothing republished by hand.
    EXPECT_EQ(shopSyncs, 0);
}

TEST_F(MiseEnLigneWizardTest, ShopStep_OrderingWithoutPaymentKeepsAnActiveSitesChoiceAndDefaultsOnFirstActivation) {
    struct Case {
        bool actif;
        bool sansPaiement;
        bool expected;
    };
    // Only a site that is already active with the choice off keeps it off, since there the stored
    // false was a decision. With the site inactive, the same false is just the starting value, and
    // the save turns the option on.
    for (const Case& c : std::vector<Case>{{true, false, false}, {false, false, true}, {true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "actif " << c.actif << " sans paiement " << c.sansPaiement);
        const Boutique shop = putShop(docdb::Map{{"actif", c.actif}, {"commande_sans_paiement_actif", c.sansPaiement}, {"slug", "kaloum"}});
        auto w = atShopStep(shop);
        save(*w);
        EXPECT_EQ(storedSite().value("commande_sans_paiement_actif"), docdb::Value(c.expected));
    }
}

TEST_F(MiseEnLigneWizardTest, ShopStep_OnlineRefusesASlugAnotherShopPublishes) {
    goOnline();
    // The public entry is active and carries another shop's id, so the slug counts as taken for
    // B1. The wizard must be online for this lookup to happen.
    await(world.db().doc("boutiques_public/B9").set(docdb::Map{{"boutique_id", "B9"}, {"entreprise_id", "E9"}, {"slug", "kaloum"}, {"actif", true}}));
    const Boutique shop = putShop(docdb::Map{});
    const docdb::Map before = shopDoc();
    auto w = atShopStep(shop);
    w->setSlugText(QStringLiteral("kaloum"));
    save(*w);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front(), tr("public_website_slug_taken"));
    EXPECT_EQ(shopDoc(), before);
    EXPECT_FALSE(w->saving());
    EXPECT_EQ(w->step(), MiseEnLigneWizardState::shopStep);
}

// One online save calls each republish callback exactly once. The offline save tested above leaves
// the shop's counter at 0.
TEST_F(MiseEnLigneWizardTest, ShopStep_OnlineRepublishesTheShopAndItsProducts) {
    goOnline();
    const Boutique shop = putShop(docdb::Map{});
    auto w = atShopStep(shop);
    w->setSlugText(QStringLiteral("kaloum"));
    save(*w);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(shopSyncs, 1);
    EXPECT_EQ(productSyncs, 1);
}

TEST_F(MiseEnLigneWizardTest, Saves_AskTheStorefrontRightBeforeWriting) {
    // The role is changed before the wizard is built, yet the goal can still be chosen; the right
    // is asked for only when a save is about to write.
    session.setUser(userOf(RoleNames::caissier));
    const Boutique shop = putShop(docdb::Map{});
    const docdb::Map before = shopDoc();
    auto w = atShopStep(shop);
    save(*w);
    // The first save was refused, so the wizard is still on the shop step here. The look save asks
    // for the right itself and does not rely on the earlier step having done so.
    await(w->saveLook(true));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], tr("access_denied"));
    EXPECT_EQ(errors[1], tr("access_denied"));
    EXPECT_EQ(shopDoc(), before);
}

TEST_F(MiseEnLigneWizardTest, LookStep_GoalChoosesTheSecondButtonAndBothWriteTheDefaults) {
    struct Case {
        QString intent;
        const char* key;
    };
    const std::vector<Case> cases{{"social_focus", "ma_vitrine_look_use_default"}, {"catalog_only", "ma_vitrine_look_use_default"},
                                  {"open_shop", "ma_vitrine_look_skip"}, {"", "ma_vitrine_look_skip"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent.toStdString());
        // The cases share one progress store, so the goal kept by the case before must go, or the
        // last case, which saves none, would inherit it.
        progress.reset("B1");
        if (!c.intent.isEmpty()) progress.saveIntent("B1", c.intent);
        // Step 2 with resume opens the wizard straight at the look step, without a shop save that
        // would change the stored settings first.
        progress.saveStep("B1", 2);
        const Boutique shop = putShop(docdb::Map{{"theme_style", "velours"}, {"couleur_principale", "#123456"}, {"slug", "kaloum"}});
        auto w = wizard(shop, true);
        ASSERT_EQ(w->step(), MiseEnLigneWizardState::lookStep);
        EXPECT_EQ(w->lookSecondaryKey(), QString::fromLatin1(c.key));
        // True is the second button: whatever its label, it replaces the stored theme and colour
        // with the defaults. The shop is stored with other values so that the change can be seen.
        await(w->saveLook(true));
        EXPECT_EQ(storedSite().value("theme_style"), docdb::Value("aurora"));
        EXPECT_EQ(storedSite().value("couleur_principale"), docdb::Value("#006633"));
        EXPECT_EQ(w->step(), MiseEnLigneWizardState::productsStep);
    }
}

TEST_F(MiseEnLigneWizardTest, LookStep_AStoredThemeNotOfferedShowsAuroraAndIsWrittenOnlyByTheLookStep) {
    const Boutique shop = putShop(docdb::Map{{"theme_style", "velours"}, {"slug", "kaloum"}, {"types_offre", docdb::Array{docdb::Value("physique")}}});
    auto w = atShopStep(shop);
    // The stored theme is not among those offered, so the picker falls back to aurora for display
    // only.
    EXPECT_EQ(w->selectedTheme(), QStringLiteral("aurora"));
    save(*w);
    // The shop step must not write the fallback shown on screen; otherwise saving a slug would
    // silently change the site's theme.
    EXPECT_EQ(storedSite().value("theme_style"), docdb::Value("velours"));
    w->selectTheme(QStringLiteral("cosmika"));
    w->setAccent(QStringLiteral("#1D4ED8"));
    // False saves the theme and accent picked just above instead of the defaults, and moves the
    // saved step on to 3, the products step.
    await(w->saveLook(false));
    EXPECT_EQ(storedSite().value("theme_style"), docdb::Value("cosmika"));
    EXPECT_EQ(storedSite().value("couleur_principale"), docdb::Value("#1D4ED8"));
    EXPECT_EQ(progress.savedStep("B1"), 3);
}

TEST_F(MiseEnLigneWizardTest, Skip_AtTheShopStepWritesNothingAndResumesThere) {
    const Boutique shop = putShop(docdb::Map{});
    const docdb::Map before = shopDoc();
    auto w = wizard(shop);
    // Skipping is withheld until a goal is chosen, and becomes possible at the shop step.
    EXPECT_FALSE(w->maySkip());
    w->chooseIntent(QStringLiteral("catalog_only"));
    ASSERT_TRUE(w->maySkip());
    QSignalSpy finished(w.get(), &MiseEnLigneWizardState::finished);
    // The argument travels through the finished signal and tells a skip from a completed run. With
    // false the progress is not marked completed, so the wizard can be resumed later.
    w->finishWizard(false);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.front().front().toBool());
    EXPECT_EQ(shopDoc(), before);
    EXPECT_FALSE(progress.isCompleted("B1"));
    // A second wizard shares nothing with the first but the progress service, so the step and goal
    // it shows must have been stored there when the goal was chosen.
    auto again = wizard(shop, true);
    EXPECT_EQ(again->step(), MiseEnLigneWizardState::shopStep);
    EXPECT_EQ(again->intent(), QStringLiteral("catalog_only"));
}

TEST_F(MiseEnLigneWizardTest, Skip_IsWithheldWhileASaveRuns) {
    goOnline();
    const Boutique shop = putShop(docdb::Map{});
    auto w = atShopStep(shop);
    w->setSlugText(QStringLiteral("kaloum"));
    std::vector<bool> skippable;
    // maySkip is read inside the signal, at the moment the flag changes. The expected pair means
    // exactly two changes: one at the start, when skipping is refused, and one at the end, when it
    // is allowed again.
    QObject::connect(w.get(), &MiseEnLigneWizardState::savingChanged, w.get(), [&](bool) { skippable.push_back(w->maySkip()); });
    save(*w);
    EXPECT_EQ(skippable, (std::vector<bool>{false, true}));
}

TEST_F(MiseEnLigneWizardTest, Resume_AtTheProductsStepLoadsAfterTheFirstFrame_WithoutResumeAtTheGoal) {
    progress.saveStep("B1", 3);
    putProduct("p1", "Ananas", "https://img.test/a.jpg", false);
    const Boutique shop = putShop(docdb::Map{});
    // The saved step alone is not enough: without the resume flag the wizard starts at the goal
    // even though step 3 is stored.
    EXPECT_EQ(wizard(shop, false)->step(), MiseEnLigneWizardState::intentStep);
    auto w = wizard(shop, true);
    w->start();
    EXPECT_EQ(w->step(), MiseEnLigneWizardState::productsStep);
    // These two checks run right after start, before the event loop turns, so they show that start
    // only schedules the read and does not begin it.
    EXPECT_FALSE(w->picker().loadingProducts());
    EXPECT_FALSE(w->picker().productsLoaded());
    ASSERT_TRUE(waitUntil([&] { return w->picker().productsLoaded(); }, "the products read after the first frame"));
    EXPECT_EQ(w->picker().products().size(), 1u);
}

TEST_F(MiseEnLigneWizardTest, Frame_LastStepNamesAndCountsFiveOfFive) {
    EXPECT_EQ(MiseEnLigneWizardState::stepNameKey(4), QStringLiteral("ma_vitrine_step_social"));
    // An index outside 0 to 4 is clamped to the nearest step: 9 gives the last name and -1 the
    // first.
    EXPECT_EQ(MiseEnLigneWizardState::stepNameKey(9), QStringLiteral("ma_vitrine_step_social"));
    EXPECT_EQ(MiseEnLigneWizardState::stepNameKey(-1), QStringLiteral("ma_vitrine_step_intent"));
    // The initial is upper-cased, and a name of only spaces gives a question mark.
    EXPECT_EQ(MiseEnLigneWizardState::logoInitial(QStringLiteral("boutique Kaloum")), QStringLiteral("B"));
    EXPECT_EQ(MiseEnLigneWizardState::logoInitial(QStringLiteral("  ")), QStringLiteral("?"));
}

// Four products tell apart what counts as a photo and what is published. Only p1 has a real photo:
// the image of p2 is blank, and p3 and p4 carry default.jpg, which does not count. Only p3 is
// already published.
class MiseEnLigneProductsTest : public MiseEnLigneWizardFixture {
protected:
    void SetUp() override {
        putProduct("p1", "bissap", "https://img.test/b.jpg", false);
        putProduct("p2", "Ananas", "  ", false);
        putProduct("p3", "Café", "https://img.test/default.jpg", true);
        putProduct("p4", "Dattes", "https://img.test/default.jpg", false);
    }
    std::unique_ptr<MiseEnLigneWizardState> atProducts() {
        // Saved step 3 with resume opens the products step directly, and awaiting ensureProducts
        // fills the picker without waiting for the first frame.
        progress.saveStep("B1", 3);
        auto w = wizard(putShop(docdb::Map{{"actif", true}, {"slug", "kaloum"}}), true);
        await(w->picker().ensureProducts());
        return w;
    }
    // A QSet has no fixed order, so the ids are sorted before they are compared.
    static QStringList ids(const QSet<QString>& set) {
        QStringList l(set.begin(), set.end());
        l.sort();
        return l;
    }
};

TEST_F(MiseEnLigneProductsTest, Load_SortsByNameAndPreselectsPhotosAndPublished) {
    auto w = atProducts();
    ASSERT_TRUE(w->picker().productsLoaded());
    QStringList order;
    for (const auto& p : w->picker().products()) order.append(p.id);
    // The sort ignores case. By character code the lower-case "bissap" would come after "Dattes"
    // and p1 would be last.
    EXPECT_EQ(order, (QStringList{"p2", "p1", "p3", "p4"}));
    // The first selection joins products with a photo (p1) and those already online (p3), so
    // publishing without a change keeps p3 in.
    EXPECT_EQ(ids(w->picker().selectedIds()), (QStringList{"p1", "p3"}));
    EXPECT_EQ(w->picker().withPhotoCount(), 1);
    // This replaces the selection instead of adding to it, so p3, published but without a photo of
    // its own, drops out.
    w->picker().selectProductsWithPhoto();
    EXPECT_EQ(ids(w->picker().selectedIds()), (QStringList{"p1"}));
    // From a partial selection the toggle selects everything; from a full one it clears, and an
    // empty selection cannot be published.
    w->picker().toggleAllProducts();
    EXPECT_TRUE(w->picker().allSelected());
    w->picker().toggleAllProducts();
    EXPECT_EQ(w->picker().selectedCount(), 0);
    EXPECT_FALSE(w->mayPublish());
}

TEST_F(MiseEnLigneProductsTest, Publish_OnlyPublishedProductsWritesNoneResyncsCountsAndMovesOn) {
    auto w = atProducts();
    // With p3 as the only choice there is no flag to change, and the document must stay identical.
    // The products are still republished once, and the message counts p3 although nothing was
    // written.
    const docdb::Map before = product("p3");
    w->picker().selectNoneProducts();
    w->picker().toggleProduct("p3");
    await(w->publishSelectedProducts());
    EXPECT_EQ(product("p3"), before);
    EXPECT_EQ(productSyncs, 1);
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes.front(), QString("1 produit en ligne"));
    EXPECT_EQ(w->step(), MiseEnLigneWizardState::socialStep);
    EXPECT_EQ(progress.savedStep("B1"), 4);
}

TEST_F(MiseEnLigneProductsTest, Publish_WritesTheFlagOfTheOthersAndCountsAllChosen) {
    auto w = atProducts();
    // Adds p2 to the preselected p1 and p3. Publishing sets the flag on p1 and p2, leaves the
    // unchosen p4 alone, and reports 3 because p3 counts as chosen although it was online already.
    w->picker().toggleProduct("p2");
    await(w->publishSelectedProducts());
    ASSERT_TRUE(waitUntil([&] { return product("p2").value("publie_en_ligne") == docdb::Value(true); }, "p2 published"));
    EXPECT_EQ(product("p1").value("publie_en_ligne"), docdb::Value(true));
    EXPECT_EQ(product("p4").value("publie_en_ligne"), docdb::Value(false));
    EXPECT_EQ(successes.front(), trParams("ma_vitrine_products_published", {{"count", "3"}}));
    EXPECT_EQ(w->picker().onlineCount(), 3);
}

TEST_F(MiseEnLigneProductsTest, Publish_NothingChosenOrNoRightRefusesBeforeWriting) {
    auto w = atProducts();
    w->picker().selectNoneProducts();
    await(w->publishSelectedProducts());
    w->picker().selectAllProducts();
    // The role changes after the wizard was built and the products loaded, so this refusal shows
    // that the right is checked at each publish and not kept from the start.
    session.setUser(userOf(RoleNames::caissier));
    await(w->publishSelectedProducts());
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], tr("ma_vitrine_products_none"));
    EXPECT_EQ(errors[1], tr("access_denied"));
    EXPECT_EQ(product("p2").value("publie_en_ligne"), docdb::Value(false));
    // Neither refusal moves the wizard on, so the user can correct the choice and publish again.
    EXPECT_EQ(w->step(), MiseEnLigneWizardState::productsStep);
}

TEST_F(MiseEnLigneProductsTest, Social_AnEmptySelectionCountsThePublishedProducts) {
    auto w = atProducts();
    w->picker().selectNoneProducts();
    // With nothing selected the count falls back to the products stored as published, here p3
    // alone.
    EXPECT_EQ(w->picker().onlineCount(), 1);
    EXPECT_EQ(w->sharing().finishKey(), QStringLiteral("ma_vitrine_finish_without_share"));
    // Using the carousel is enough to change the finish button's label, even though no share was
    // sent.
    w->sharing().markCarouselUsed();
    EXPECT_EQ(w->sharing().finishKey(), QStringLiteral("ma_vitrine_finish"));
}

TEST_F(MiseEnLigneProductsTest, Load_WithoutEnterpriseIdShowsTheLoadErrorAndRetries) {
    // The shop is built straight from a map whose enterprise has no id. The product load needs
    // that id, so it ends in an error and the list stays unloaded.
    docdb::Map m{{"nom", "Boutique Kaloum"}, {"devise", "GNF"}, {"entreprise", docdb::Map{}}};
    auto w = wizard(Boutique::fromJson("B1", m));
    await(w->picker().ensureProducts());
    EXPECT_EQ(w->picker().productsError(), tr("storefront_publish_load_error"));
    EXPECT_FALSE(w->picker().productsLoaded());
    // The retry is not awaited: the error must be readable as soon as the call returns.
    w->picker().retryProducts();
    EXPECT_EQ(w->picker().productsError(), tr("storefront_publish_load_error"));
}

// Each limit is tested on both sides: 700 is the first width with two columns and 1100 the first
// with three.
TEST(MiseEnLigneProductsLayout, ColumnsFollowTheWidth) {
    EXPECT_EQ(MiseEnLigneProductPicker::productColumns(699), 1);
    EXPECT_EQ(MiseEnLigneProductPicker::productColumns(700), 2);
    EXPECT_EQ(MiseEnLigneProductPicker::productColumns(1099), 2);
    EXPECT_EQ(MiseEnLigneProductPicker::productColumns(1100), 3);
}

// The chips are worked out from three counts. With no products, 0 of 0 is not "all": the none chip
// is lit and the toggle is disabled. At 4 of 4 with 4 photos both "all" and "photo" would fit, and
// "all" wins. At 3 of 5 with 3 photos the photo chip is lit.
TEST(MiseEnLigneProductsToolbar, ChipsFollowTheSelection) {
    struct Case {
        int selected, total, withPhoto;
        bool all, photo, none, toggle;
    };
    const std::vector<Case> cases{
        {0, 0, 0, false, false, true, false},  // no products
        {4, 4, 4, true, false, false, true},   // all selected, all with a photo
        {3, 5, 3, false, true, false, true},   // three of five, three with a photo
    };
    for (const Case& c : cases) {
        const auto chips = MiseEnLigneProductPicker::bulkChips(c.selected, c.total, c.withPhoto);
        EXPECT_EQ(chips.all, c.all);
        EXPECT_EQ(chips.withPhoto, c.photo);
        EXPECT_EQ(chips.none, c.none);
        EXPECT_EQ(chips.toggleEnabled, c.toggle);
    }
}

namespace {
// Counts the whole event collection with no filter by shop or channel, so a test must start with
// it empty for the number to mean its own shares.
size_t shareEvents(TestWorld& world) { return await(world.db().collection("analytics_vitrine_events").get()).docs().size(); }
}  // namespace

TEST_F(MiseEnLigneWizardTest, Sharing_WithoutAPublicAddressNothingIsOfferedSentMarkedOrCounted) {
    AppTranslations::setLocale("fr_FR");
    // The host is cleared both in the settings, which the sharing services read, and in the
    // wizard's own argument, so the two agree that there is no address.
    world.setSetting(platform::Setting::storefrontPublicHost, QString());
    auto w = wizard(putShop(Map{{"actif", true}, {"slug", "kaloum"}}), false, QString(), true);
    EXPECT_FALSE(w->hasPublicAddress());
    EXPECT_EQ(w->shopSubtitleKey(), "ma_vitrine_shop_subtitle_no_address") << "not \"Le site est en ligne dès cette étape\"";
    EXPECT_TRUE(w->previewUrl().isEmpty()) << "no bare \"/b/\"";
    EXPECT_FALSE(w->siteReachable()) << "no \"Site en ligne\" tick";
    EXPECT_TRUE(w->sharing().showQr().isEmpty());
    await(w->sharing().shareWhatsapp());
    await(w->sharing().shareSms());
    await(w->sharing().copyInstagramCaption());
    // Three attempts, three identical refusals: each channel reports the missing address itself.
    EXPECT_EQ(errors, std::vector<QString>(3, tr("storefront_address_not_configured")));
    EXPECT_FALSE(w->sharing().sharedWhatsapp() || w->sharing().sharedSms() || w->sharing().sharedInstagram() || w->sharing().shownQr() || w->sharing().anyShared());
    EXPECT_TRUE(browser.opened.empty());
    EXPECT_TRUE(clipboard.texts.isEmpty());
    EXPECT_TRUE(sheet.shared.isEmpty());
    EXPECT_FALSE(presence.hasSharedShop("B1"));
    // An event that must not appear cannot be polled for, so the test gives a late write 100 ms to
    // land before it counts none.
    settleFor(100);
    EXPECT_EQ(shareEvents(world), 0u);
}

TEST_F(MiseEnLigneWizardTest, Sharing_OpeningTheQrCodeTicksNothingAndEachCompletedShareOnlyItsOwnChannel) {
    world.setSetting(platform::Setting::storefrontPublicHost, "shops.test");
    world.setSetting(platform::Setting::whatsappClickToChatUrl, "https://wa.me/");
    auto w = wizard(putShop(Map{{"actif", true}, {"slug", "kaloum"}}), false, "shops.test", true);
    EXPECT_TRUE(w->hasPublicAddress());
    EXPECT_EQ(w->shopSubtitleKey(), "ma_vitrine_shop_subtitle");
    EXPECT_TRUE(w->siteReachable());
    EXPECT_EQ(w->sharing().showQr(), "https://shops.test/b/kaloum");
    EXPECT_FALSE(w->sharing().sharedWhatsapp() || w->sharing().sharedSms() || w->sharing().sharedInstagram() || w->sharing().shownQr() || w->sharing().anyShared()) << "the dialog only opened";
    EXPECT_FALSE(presence.hasSharedShop("B1"));
    settleFor(100);
    EXPECT_EQ(shareEvents(world), 0u);

    // This call, not opening the dialog, counts as the QR share: it ticks that channel and marks
    // the shop as shared.
    w->sharing().qrShared();
    EXPECT_TRUE(w->sharing().shownQr());
    EXPECT_FALSE(w->sharing().sharedWhatsapp() || w->sharing().sharedSms() || w->sharing().sharedInstagram());
    EXPECT_TRUE(presence.hasSharedShop("B1"));
    await(w->sharing().shareWhatsapp());
    EXPECT_TRUE(w->sharing().sharedWhatsapp());
    EXPECT_FALSE(w->sharing().sharedSms() || w->sharing().sharedInstagram());
    // Two events are expected, one for the QR code and one for WhatsApp. They are polled for
    // because a share can finish before its event is stored.
    ASSERT_TRUE(waitUntil([&] { return shareEvents(world) == 2; }, "the QR and WhatsApp shares recorded"));
}
