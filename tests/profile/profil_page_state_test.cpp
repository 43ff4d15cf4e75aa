/*
 * Checks the profile page's state object directly, with no widget: its text and field rules, the
 * password change, the notification choices, the language and the selected panel. ProfilWorld
 * signs up a user and hands the state its sources, with the push token sync replaced by a
 * recorder. Tasks are run to their end with await, after which the tests read the outcome, the
 * stored document or the key-value store.
 */
#include "profile/profil_page_state.h"

#include "catalogue/catalogue_world.h"
#include "roles/permission_labels.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "platform/auth_service.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;

// A world with one cashier who exists in three places under the same uid: the sign-in account, the
// utilisateurs document and the stored session user. The uid comes from the sign-up, so that step
// has to precede the other two.
struct ProfilWorld {
    ProfilWorld() {
        useSession(cw.world);
        uid = cw.world.signUp("224620000001@signin.test", "secret-1");
        cw.put("utilisateurs/" + uid, Map{{"nom", "Awa"}, {"role", "Caissier"}, {"telephone", "620000001"}});
        Utilisateur u;
        u.id = uid;
        u.nom = "Awa";
        LocalSession::setSessionUser(cw.world.kv(), u);
    }
    ProfilPageSources sources() {
        return ProfilPageSources{cw.world.db(), session, TestWorld::auth(), TestWorld::kv(), cw.guard(),
                                 [this](OrderNotificationPrefs p) -> QCoro::Task<void> {
                                     synced.push_back(p);
                                     co_return;
                                 },
                                 {}};
    }
    // Declared before session, which is a reference into this world.
    CatalogueWorld cw;
    QString uid;
    const LocalSessionUserSource& session = cw.world.session();
    std::vector<OrderNotificationPrefs> synced;
};

TEST(ProfilPageState, TheHeaderInitialRoleAndPasswordFieldRules) {
    // Blanks around the name are ignored and the letter is raised, so " awa" gives "A". A name
    // with nothing left gives "?".
    EXPECT_EQ(ProfilPageState::initial(" awa"), "A");
    EXPECT_EQ(ProfilPageState::initial("  "), "?");
    EXPECT_EQ(ProfilPageState::initial(""), "?");
    EXPECT_EQ(ProfilPageState::roleLine(QStringLiteral("Caissier")), PermissionLabels::role("Caissier"));
    EXPECT_FALSE(ProfilPageState::roleLine(QStringLiteral("Caissier")).isEmpty());
    EXPECT_EQ(ProfilPageState::roleLine(std::nullopt), "");
    // The limit lies between five characters, refused, and six, accepted. Six blanks are refused
    // although they are long enough.
    struct Case {
        QString value;
        bool passes;
    } cases[] = {{"12345", false}, {"123456", true}, {"      ", false}, {"", false}, {"abcdefgh", true}};
    for (const Case& c : cases) EXPECT_EQ(ProfilPageState::passwordFieldError(c.value).isEmpty(), c.passes) << c.value.toStdString();
    EXPECT_FALSE(ProfilPageState::nameFieldError("   ").isEmpty()) << "a user never ends nameless";
    EXPECT_TRUE(ProfilPageState::nameFieldError("Awa").isEmpty());
}

// The three attempts share one account, so the two failures must leave "secret-1" valid for the
// last one to succeed.
TEST(ProfilPageState, ThePasswordChangeReauthenticatesAndTellsAWrongCurrentPassword) {
    ProfilWorld w;
    ProfilPageState s(w.sources());
    ProfilPageState::Outcome o = await(s.changePassword("wrong-1", "nouveau-1", "nouveau-1"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, tr("incorrect_password"));
    EXPECT_EQ(o.title, tr("error_exclamation"));
    EXPECT_FALSE(o.clearPasswords) << "the fields keep their values";

    // Here the current password is right and the two new ones differ. Unlike the case above, the
    // fields are to be emptied.
    o = await(s.changePassword("secret-1", "nouveau-1", "nouveau-2"));
    EXPECT_EQ(o.message, tr("passwords_do_not_match"));
    EXPECT_TRUE(o.clearPasswords);

    o = await(s.changePassword("secret-1", "nouveau-1", "nouveau-1"));
    EXPECT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.message, tr("user_info_updated"));
    // Signing in afresh shows that the account itself took the new password, beyond the success
    // message.
    await(TestWorld::auth().signOut());
    EXPECT_NO_THROW(await(TestWorld::auth().signIn("224620000001@signin.test", "nouveau-1")));
}

TEST(ProfilPageState, TurningTillOrdersOnWritesBothChoicesAndSyncsThePushTokens) {
    ProfilWorld w;
    ProfilPageState s(w.sources());
    await(s.reload());
    ASSERT_EQ(s.load(), ProfilPageState::Load::ready);
    // The document holds no notification_prefs yet, so these are the defaults: site orders on,
    // till orders off.
    EXPECT_TRUE(s.prefs().ordersSite());
    EXPECT_FALSE(s.prefs().ordersCaisse());
    const ProfilPageState::Outcome o = await(s.setOrdersCaisse(true));
    EXPECT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.message, tr("account_notifications_saved"));
    CatalogueWorld::spin();
    // Only the till choice was changed, yet the stored map must hold both, so the site default
    // becomes an explicit value.
    EXPECT_EQ(w.cw.data("utilisateurs/" + w.uid).value("notification_prefs"),
              docdb::Value(Map{{"orders_site", true}, {"orders_caisse", true}}));
    ASSERT_EQ(w.synced.size(), 1u);
    EXPECT_EQ(w.synced[0], OrderNotificationPrefs(true, true));
    EXPECT_TRUE(s.prefs().ordersCaisse());
}

TEST(ProfilPageState, TheLanguageIsSetForTheWholeApplicationAndKept) {
    ProfilWorld w;
    ProfilPageState s(w.sources());
    ProfilPageState::Outcome o = s.changeLanguage(AppTranslations::englishLocale);
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::locale).toString(), "en_US");
    // The message is expected in the language just chosen and not in the one being left.
    EXPECT_EQ(o.message, AppTranslations::trIn("en_US", "language_changed"));
    EXPECT_FALSE(s.frenchSelected());
    o = s.changeLanguage(AppTranslations::fallbackLocale);
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::locale).toString(), "fr_FR");
    EXPECT_EQ(o.message, AppTranslations::trIn("fr_FR", "language_changed"));
    EXPECT_TRUE(s.frenchSelected());
}

// Printing and sending are actions without a panel of their own, so selecting them must leave the
// password panel selected.
TEST(ProfilPageState, TheTwoActionsLeaveTheSelectedPanelAndAMissingUserIsSaid) {
    ProfilWorld w;
    ProfilPageState s(w.sources());
    s.select(ProfilPageState::password);
    s.select(ProfilPageState::printReport);
    s.select(ProfilPageState::sendSmsReport);
    EXPECT_EQ(s.selected(), ProfilPageState::password);

    await(w.cw.world.db().doc("utilisateurs/" + w.uid).remove());
    // A new state is made after the removal, so its first load is the one that finds no document.
    ProfilPageState missing(w.sources());
    await(missing.reload());
    EXPECT_EQ(missing.load(), ProfilPageState::Load::notFound);
    // A document with only a name is enough for the load to be ready. The same state object is
    // reloaded, as a retry would do.
    w.cw.put("utilisateurs/" + w.uid, Map{{"nom", "Awa"}});
    await(missing.reload());
    EXPECT_EQ(missing.load(), ProfilPageState::Load::ready) << "the retry reads it again";
}

}  // namespace
