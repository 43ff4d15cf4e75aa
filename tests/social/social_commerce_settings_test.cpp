// A shop's social settings as read, saved and cleared from a device.
#include "social_fixture.h"

#include "social/social_commerce_settings_keys.h"

using docdb::Map;
using docdb::Value;

namespace {

class SocialCommerceSettingsTest : public SocialFixture {};

// Four ways of having nothing stored give the same defaults: no document, an empty shop id, no
// data at all, and an empty map. Callers therefore need no special case for a shop that was never
// set up.
TEST_F(SocialCommerceSettingsTest, MissingDocumentEmptyIdAndNoDataReadAsTheDefault) {
    EXPECT_EQ(await(settings.get("B1")), SocialCommerceSettings::defaults());
    EXPECT_EQ(await(settings.get("")), SocialCommerceSettings::defaults());
    EXPECT_EQ(SocialCommerceSettings::fromFirestore(std::nullopt), SocialCommerceSettings::defaults());
    EXPECT_EQ(SocialCommerceSettings::fromFirestore(Map{}), SocialCommerceSettings::defaults());
}

TEST_F(SocialCommerceSettingsTest, SavingTheDefaultWritesOnlyTheFixedFields) {
    const Map m = SocialCommerceSettings::defaults().toFirestore();
    // Optional fields without a value are left out instead of being written as null or empty.
    // Since saving merges, a field written empty here would wipe what is stored.
    EXPECT_EQ(m.keys(), (QStringList{"referral_enabled", "referral_reward_label", "referral_code", "last_meta_sync_count", "updated_at"}));
    EXPECT_EQ(m.value("referral_enabled"), Value(false));
    EXPECT_EQ(m.value("referral_reward_label"), Value(""));
    EXPECT_EQ(m.value("referral_code"), Value(""));
    EXPECT_EQ(m.value("last_meta_sync_count"), Value(0));
    // The update time is a transform, a value worked out when the write is applied, so there is no
    // concrete time to compare with.
    EXPECT_TRUE(m.value("updated_at").isTransform());
}

TEST_F(SocialCommerceSettingsTest, StoredValuesReadLeniently) {
    struct Case {
        const char* what;
        Map stored;
        std::function<bool(const SocialCommerceSettings&)> holds;
    };
    // Each case stores one field and checks how it is read. Whole numbers are accepted as text,
    // but a fraction gives 0 in either form. The switch needs a real boolean, so the text "true"
    // leaves it off. The referral code is trimmed and upper-cased, while the page name keeps its
    // spaces.
    const std::vector<Case> cases{
        {"a padded lower-case code", Map{{"referral_code", " abc "}}, [](auto& s) { return s.referralCode == "ABC"; }},
        {"a count as text", Map{{"last_meta_sync_count", "7"}}, [](auto& s) { return s.lastMetaSyncCount == 7; }},
        {"a count with a fraction", Map{{"last_meta_sync_count", 7.5}}, [](auto& s) { return s.lastMetaSyncCount == 0; }},
        {"a fraction as text", Map{{"last_meta_sync_count", "7.5"}}, [](auto& s) { return s.lastMetaSyncCount == 0; }},
        {"the switch as text", Map{{"referral_enabled", "true"}}, [](auto& s) { return !s.referralEnabled; }},
        {"the switch on", Map{{"referral_enabled", true}}, [](auto& s) { return s.referralEnabled; }},
        {"a page name untrimmed", Map{{"facebook_page_name", " Page "}}, [](auto& s) { return s.facebookPageName == " Page "; }},
        {"a marker", Map{{"facebook_page_access_token_set", true}}, [](auto& s) { return s.facebookPageAccessTokenSet; }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.holds(SocialCommerceSettings::fromFirestore(c.stored))) << c.what;
    // Dates are the exception to the lenient reading: text in place of a timestamp throws instead
    // of falling back to a default.
    EXPECT_ANY_THROW(SocialCommerceSettings::fromFirestore(Map{{"last_meta_sync_at", "yesterday"}}));
}

TEST_F(SocialCommerceSettingsTest, SaveMergesAndNeverWritesATokenOrAMarker) {
    // The stored document holds a user token but no marker field. Reading it turns the token's
    // presence into a true flag, which is what the settings object exposes.
    await(world.db().doc("social_commerce/B1").set(Map{{"facebook_page_name", "Kaloum Page"}, {"meta_catalog_id", "cat-1"},
                                                       {"meta_facebook_user_access_token", "user-token"}}));
    SocialCommerceSettings s = await(settings.get("B1"));
    EXPECT_TRUE(s.metaFacebookUserAccessTokenSet);
    // A name of blanks is treated as no name: toFirestore leaves the key out, so the merge further
    // down keeps "Kaloum Page".
    s.facebookPageName = QStringLiteral("   ");
    // copyWith replaces the fields named here and keeps the others. The code is given as " awa "
    // and stored as "AWA", so the clean-up applies to writing as well as to reading.
    const SocialCommerceSettings changed = s.copyWith({.facebookPageId = QStringLiteral("page-9"), .referralCode = QStringLiteral(" awa ")});
    EXPECT_EQ(changed.metaCatalogId, QString("cat-1")) << "copyWith keeps the catalogue";
    EXPECT_TRUE(changed.metaFacebookUserAccessTokenSet) << "copyWith keeps the user token's presence";
    const Map written = changed.toFirestore();
    // Neither the tokens nor the flags about them may be sent from the device, even though the
    // user token's flag is true in this object. The page name is in the list because it is blank
    // here.
    for (const QString& key : {SocialCommerceSettingsKeys::facebookPageAccessToken, SocialCommerceSettingsKeys::metaFacebookUserAccessToken,
                               SocialCommerceSettingsKeys::facebookPageAccessTokenSet, SocialCommerceSettingsKeys::metaFacebookUserAccessTokenSet,
                               SocialCommerceSettingsKeys::facebookPageName})
        EXPECT_FALSE(written.contains(key)) << key.toStdString();
    settings.save("B1", changed);
    // save is not awaited, so the test polls. The page id is a good sign to wait for because it
    // was absent before, and the wait cannot end on the old document.
    waitOrFail([&] { return stored("social_commerce/B1").value("facebook_page_id") == Value("page-9"); }, "the save");
    const Map after = stored("social_commerce/B1");
    EXPECT_EQ(after.value("facebook_page_name"), Value("Kaloum Page")) << "a blank name leaves the stored one";
    EXPECT_EQ(after.value("referral_code"), Value("AWA"));
    // The token survives because the save merges into the document. Replacing the document would
    // lose it, as it is not among the written fields.
    EXPECT_EQ(after.value("meta_facebook_user_access_token"), Value("user-token"));
    // An empty shop id has to be tolerated: an exception here would fail the test.
    settings.save("", changed);
}

TEST_F(SocialCommerceSettingsTest, ClearingTheConnectionAsksTheBackEnd) {
    // With an empty shop id the call completes without reaching the back end. Checking this first
    // means the single recorded call below can come from B1 alone.
    await(settings.clearFacebookConnection(""));
    EXPECT_TRUE(callable.calls.empty());
    await(settings.clearFacebookConnection("B1"));
    ASSERT_EQ(callable.calls.size(), 1u);
    EXPECT_EQ(callable.calls[0].first, "clearMetaFacebookConnection");
    EXPECT_EQ(callable.calls[0].second.value("boutiqueId"), Value("B1"));
}

TEST_F(SocialCommerceSettingsTest, WatchFollowsTheDocument) {
    std::vector<SocialCommerceSettings> seen;
    auto reg = settings.watch("B1", [&](const SocialCommerceSettings& s) { seen.push_back(s); });
    waitOrFail([&] { return !seen.empty(); }, "the first snapshot");
    // A missing document is reported too, as the defaults, so a listener gets a first value
    // without waiting for someone to save.
    EXPECT_EQ(seen.back(), SocialCommerceSettings::defaults());
    await(world.db().doc("social_commerce/B1").set(Map{{"instagram_username", "kaloum"}}));
    waitOrFail([&] { return seen.back().instagramUsername == QString("kaloum"); }, "the change");
    // Ends the listening while "seen" still exists, because the callback holds a reference to that
    // local vector.
    reg.remove();
}

}  // namespace
