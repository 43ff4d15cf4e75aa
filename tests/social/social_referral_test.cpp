// The referral programme: its code, link and message, and its card's switch, reward, copy and
// share over the shop's stored settings; and the bio-link card's copy and share.
#include "coupon_fixture.h"

#include "foundation/app_translations.h"
#include "social/social_bio_link_section_state.h"
#include "social/social_referral_section_state.h"
#include "social/social_referral_service.h"

#include <QCoroTimer>
#include <QRegularExpression>
#include <QTimer>

using docdb::Map;

namespace {

// A share sheet the person keeps open for a moment.
class SlowShareSheet : public platform::ShareSheet {
public:
    QStringList shared;
    // The text is kept when the timer ends and not when the sheet opens, so for 100 ms a share is
    // under way with nothing in shared.
    QCoro::Task<void> shareText(QString text) override {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(100);
        co_await timer;
        shared << text;
    }
};

class SocialReferralTest : public CouponFixture {
protected:
    void SetUp() override { AppTranslations::setLocale("fr_FR"); }
    // Returns once the settings document has been read, so a test starts from the stored values
    // and not from the state's first ones. The state works on the fixture's services and must not
    // outlive it.
    std::unique_ptr<SocialReferralSectionState> section(const Boutique& b = kaloum()) {
        auto s = std::make_unique<SocialReferralSectionState>(settings, presence, share, session, b);
        waitOrFail([&] { return s->loaded(); }, "the settings document");
        return s;
    }
    static Boutique kaloum() { return shop(Map{{"slug", "kaloum"}}); }
    // Reads the document and not the section's state, so a check shows what was really saved.
    Map storedSettings() { return stored("social_commerce/B1"); }
    QString storedCode() { return storedSettings().value("referral_code").toString(); }
    SocialReferralService referral{settings, presence, share};
};

// Letters and digits outside ASCII are dropped, as are spaces and dashes, before the first four
// are taken: "é1 a-b2" leaves 1, a, b, 2 and gives "1AB2". With fewer than four left the whole
// prefix becomes "SHOP", so "Ab" isn't padded. The end differs from code to code, so it is checked
// as four upper-case hexadecimal digits.
TEST_F(SocialReferralTest, CodesTakeFourAsciiLettersOrDigitsOfTheNameElseShop) {
    struct Case {
        QString name, prefix;
    };
    const std::vector<Case> cases{
        {"Ab", "SHOP"},           {QString::fromUtf8("Éàüô"), "SHOP"}, {"chez-awa", "CHEZ"},
        {"Ma Boutique", "MABO"},  {QString::fromUtf8("é1 a-b2"), "1AB2"}, {"", "SHOP"},
    };
    for (const Case& c : cases) {
        const QString code = SocialReferralService::generateCode(c.name);
        EXPECT_TRUE(QRegularExpression("^" + c.prefix + "[0-9A-F]{4}$").match(code).hasMatch()) << c.name.toStdString() << " → " << code.toStdString();
    }
}

TEST_F(SocialReferralTest, TheLinkIsTaggedWithTheLowerCasedCodeAndTheMessageFallsBackToTheDefaultReward) {
    EXPECT_EQ(referral.referralUrl(kaloum(), "CHEZ1A2B"),
              "https://shops.test/b/kaloum?utm_source=referral&utm_medium=social&utm_campaign=chez1a2b&utm_content=parrainage");
    SocialCommerceSettings s;
    s.referralCode = "CHEZ1A2B";
    // A label of blanks counts as none and brings the default reward; a real one is trimmed, as
    // the second message shows. The code keeps its capitals in the message and is in lower case
    // just inside the link.
    s.referralRewardLabel = "   ";
    EXPECT_EQ(referral.buildReferralMessage(kaloum(), s),
              QString::fromUtf8("Parrainez vos amis chez Boutique Kaloum !\nUne remise pour vous et votre filleul\nCode : CHEZ1A2B\n"
                                "https://shops.test/b/kaloum?utm_source=referral&utm_medium=social&utm_campaign=chez1a2b&utm_content=parrainage"));
    s.referralRewardLabel = "  Un jus offert ";
    EXPECT_TRUE(referral.buildReferralMessage(kaloum(), s).contains("\nUn jus offert\n"));
    // No storefront address yet: the link is whatever the shop's address is, never a failure.
    world.setSetting(platform::Setting::storefrontPublicHost, QString());
    // The same services now give an empty link, so the setting is read at each call. The tags are
    // left off as well: a query without an address would be no link.
    EXPECT_EQ(referral.referralUrl(kaloum(), "CHEZ1A2B"), "");
}

TEST_F(SocialReferralTest, SwitchingOnStoresOneCodeThatOffAndOnAgainKeep) {
    auto s = section();
    EXPECT_FALSE(s->canCopy()) << "no code yet";
    // Copying without a code must do nothing, as the message would have no code to give.
    await(s->copy());
    EXPECT_TRUE(clipboard.texts.isEmpty());
    EXPECT_EQ(await(s->setEnabled(true)), SocialReferralSectionState::Outcome::done);
    // The state follows the stored document, so the new code can reach it after setEnabled has
    // answered.
    waitOrFail([&] { return !s->settings().referralCode.isEmpty(); }, "the new code");
    const QString code = s->settings().referralCode;
    // Four characters from the name "Boutique Kaloum", hence "BOUT", and four generated ones.
    EXPECT_EQ(code.size(), 8);
    EXPECT_TRUE(code.startsWith("BOUT"));
    EXPECT_EQ(storedCode(), code);
    EXPECT_TRUE(storedSettings().value("referral_enabled").toBool());
    EXPECT_EQ(s->codeLine(), "Code parrainage: " + code);

    await(s->setEnabled(false));
    // Waiting for the switch to show before turning it on again makes sure that the second change
    // starts from the stored "off".
    waitOrFail([&] { return !s->settings().referralEnabled; }, "the programme off");
    EXPECT_EQ(storedCode(), code) << "off keeps the code";
    await(s->setEnabled(true));
    waitOrFail([&] { return s->settings().referralEnabled; }, "the programme on again");
    EXPECT_EQ(storedCode(), code) << "on again keeps the same code";
}

TEST_F(SocialReferralTest, TheRewardIsSavedOnlyWhenSubmittedAndCopyingRecordsNothing) {
    // The sync count is not part of the card. It is stored here to show that saving the reward
    // changes its own field and doesn't write the document anew.
    await(world.db().doc("social_commerce/B1").set(Map{{"referral_enabled", true}, {"referral_code", "KALO00AA"}, {"last_meta_sync_count", 4}}));
    auto s = section();
    // The outcome comes back at once, without an await, and the write is seen later through the
    // state. That is why the test waits for the trimmed label.
    EXPECT_EQ(s->submitReward("  Un jus offert "), SocialReferralSectionState::Outcome::done);
    waitOrFail([&] { return s->settings().referralRewardLabel == "Un jus offert"; }, "the reward stored trimmed");
    EXPECT_EQ(storedSettings().value("last_meta_sync_count").toInt(), 4) << "the fields the card does not show stay";
    ASSERT_TRUE(s->canCopy());
    await(s->copy());
    ASSERT_EQ(clipboard.texts.size(), 1);
    EXPECT_TRUE(clipboard.texts.last().contains("Code : KALO00AA"));
    EXPECT_EQ(toasts, QStringList{QString::fromUtf8("Texte copié.")});
    // The clock moves on before the check, so a record that was merely late would not pass for
    // none.
    world.clock.advance(2000);
    EXPECT_TRUE(events().empty()) << "a copy records no share";
}

TEST_F(SocialReferralTest, SharingWithoutAStoredCodeStoresOneFirstAndASecondTapIsIgnored) {
    // Written elsewhere: the programme on, no code.
    await(world.db().doc("social_commerce/B1").set(Map{{"referral_enabled", true}}));
    SlowShareSheet slow;
    // Built over the slow sheet, so the share stays open while the second tap comes. It has no
    // toast callback, since no toast is checked here.
    SocialShareService slowShare{presence, analytics, slow, clipboard, browser, world.settings(), {}};
    SocialReferralSectionState s(settings, presence, slowShare, session, kaloum());
    waitOrFail([&] { return s.loaded(); }, "the settings document");
    // Not awaited yet: the call has marked the section busy by the time it returns, and the next
    // share is answered with ignored while this one is still open.
    auto first = s.share();
    EXPECT_TRUE(s.busy());
    EXPECT_EQ(await(s.share()), SocialReferralSectionState::Outcome::ignored);
    EXPECT_EQ(await(std::move(first)), SocialReferralSectionState::Outcome::done);
    EXPECT_FALSE(s.busy());
    // Read from the store and then looked for in the shared text, both as the code and as the
    // link's campaign. This shows that the message was built with the code that was saved.
    const QString code = storedCode();
    ASSERT_EQ(code.size(), 8);
    // One text in the sheet: the ignored tap opened nothing.
    ASSERT_EQ(slow.shared.size(), 1);
    EXPECT_TRUE(slow.shared.first().contains("Code : " + code));
    EXPECT_TRUE(slow.shared.first().contains("utm_campaign=" + code.toLower()));
    waitOrFail([&] { return events().size() == 1; }, "the share recorded");
    EXPECT_EQ(events().front().get("source").toString(), "referral");
}

TEST_F(SocialReferralTest, AStoredCodeIsNeverReplacedEvenFromStaleSettings) {
    await(world.db().doc("social_commerce/B1").set(Map{{"referral_code", "KALO1234"}}));
    // The settings passed in are the defaults and carry no code, while the document has one. The
    // stored code must win, otherwise links already handed out would stop matching. The answer
    // also has the programme on, which the document did not say.
    const SocialCommerceSettings got = await(referral.ensureReferralCode("B1", "Boutique Kaloum", SocialCommerceSettings::defaults()));
    EXPECT_EQ(got.referralCode, "KALO1234");
    EXPECT_TRUE(got.referralEnabled);
    EXPECT_EQ(storedCode(), "KALO1234");
}

TEST_F(SocialReferralTest, WithoutTheRightToManageTheNetworksNothingChanges) {
    // Signed in before the section is made, so that its rights are those of this role.
    signInAs(QStringLiteral("Collaborateur"));
    auto s = section();
    EXPECT_FALSE(s->canManage());
    EXPECT_EQ(await(s->setEnabled(true)), SocialReferralSectionState::Outcome::denied);
    EXPECT_EQ(s->submitReward("x"), SocialReferralSectionState::Outcome::denied);
    // Sharing is refused here because it would first have to store a code, which needs the same
    // right as the switch.
    EXPECT_EQ(await(s->share()), SocialReferralSectionState::Outcome::denied) << "no code to share and none may be made";
    world.clock.advance(500);
    // The document must not exist at all: a refused change may not leave even an empty one behind.
    EXPECT_FALSE(exists("social_commerce/B1"));
    EXPECT_TRUE(sheet.shared.isEmpty());
}

TEST_F(SocialReferralTest, BioLinkIsCopiedWithoutARecordAndSharedAsBio) {
    // The colour is part of the storefront's settings and gives the card its tint.
    SocialBioLinkSectionState bio(presence, share, shop(Map{{"slug", "kaloum"}, {"couleur_principale", "#1E88E5"}}));
    EXPECT_EQ(bio.text(), QString::fromUtf8("🛍 Boutique Kaloum\n📦 Catalogue : https://shops.test/b/kaloum\n📱 Contact : 620000001"));
    EXPECT_EQ(bio.tint(), QColor("#1E88E5"));
    await(bio.copy());
    EXPECT_EQ(clipboard.texts, QStringList{bio.text()});
    EXPECT_EQ(toasts, QStringList{QString::fromUtf8("Texte bio copié.")});
    world.clock.advance(1000);
    // Checked before the share below, whose own record would hide one made by the copy.
    EXPECT_TRUE(events().empty());
    // The copy and the share use the same text, and just the share leaves an event, with "bio" as
    // its source.
    await(bio.share());
    EXPECT_EQ(sheet.shared, QStringList{bio.text()});
    waitOrFail([&] { return events().size() == 1; }, "the share recorded");
    EXPECT_EQ(events().front().get("source").toString(), "bio");
}

}  // namespace
