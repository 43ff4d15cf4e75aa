// The shops page without widgets: who sees which shop, the empty state against a list emptied
// by that rule, the view choice on a phone, the favourite's star, the pane beside the cards and
// the wizard's and the deletion dialog's states.
#include "foundation/local_keys.h"
#include "session/callable_functions.h"
#include "session/local_session.h"
#include "session/session_user_source.h"
#include "foundation/app_translations.h"
#include "shop_admin/boutique_admin_service.h"
#include "shop_admin/boutique_delete_state.h"
#include "shop_admin/boutique_page_state.h"
#include "shop_admin/boutique_wizard_state.h"
#include "shop_admin/fake_currency_archiver.h"
#include "shop_admin/shop_settings_service.h"
#include "support/session_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// An empty code gives the user who sees each of his enterprise's shops; a code such as "1234"
// narrows the list to the shop named in boutique. The enterprise is E1 in both cases.
Utilisateur pageUser(const QString& code, const QString& boutique = QStringLiteral("b1"), const QString& role = "Administrateur") {
    Map m{{"nom", "Awa"}, {"code", code}, {"role", role}, {"entreprise", Map{{"id", "E1"}}},
          {"boutique", Map{{"id", boutique}}}};
    return Utilisateur::fromJson("u1", m);
}

// Answers with an empty map, so the settings service can be built and used with no server behind
// it.
class PageNoCallable : public CallableFunctions {
public:
    QCoro::Task<Map> call(QString, Map) override { co_return Map{}; }
};

class BoutiquePageStateTest : public ::testing::Test {
protected:
    BoutiquePageStateTest() { useSession(world); }
    Map shopMap(const QString& nom, Map extra = {}) {
        Map m{{"nom", nom}, {"entreprise", Map{{"id", "E1"}}}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    }
    // Stores the map and returns a shop parsed from the same map, not from a later read. The
    // returned shop is therefore a snapshot: what a test writes to the document afterwards is not
    // in it, and the merge test at the end relies on that.
    Boutique put(const QString& id, const QString& nom, Map extra = {}) {
        const Map m = shopMap(nom, std::move(extra));
        await(world.db().collection("boutiques").doc(id).set(m));
        return Boutique::fromJson(id, m);
    }
    // b1 to b5 belong to E1 and x1 to E2. Six documents against an expected count of five is what
    // shows the enterprise filter at work.
    void fiveShops() {
        for (int i = 1; i <= 5; ++i) put(QStringLiteral("b%1").arg(i), QStringLiteral("Boutique %1").arg(i));
        await(world.db().collection("boutiques").doc("x1").set(Map{{"nom", "Ailleurs"}, {"entreprise", Map{{"id", "E2"}}}}));
    }
    // Builds a new state on each call, for the user and the stored keys of that moment, so a test
    // sets those first. The wait is needed because the shops arrive asynchronously; a row count
    // taken earlier could be zero for the wrong reason.
    std::unique_ptr<BoutiquePageState> page() {
        auto s = std::make_unique<BoutiquePageState>(session, world.kv(), settings, admin);
        EXPECT_TRUE(waitUntil([&] { return s->shops()->isLoaded(); }, "the shops read"));
        settlePosted();
        return s;
    }
    // Keeps the order of the rows, so comparing with a list checks the order too.
    static QStringList names(const BoutiquePageState& s) {
        QStringList out;
        for (int r = 0; r < s.shops()->rowCount(); ++r) out << s.shopAt(r)->nom;
        return out;
    }

    // The order of these members counts: C++ builds them from the top down, settings takes world,
    // session, callable and archive, and admin takes session and settings. Moving one below its
    // user would hand over an object not yet built.
    TestWorld world;
    FixedSessionUserSource session{pageUser(QString())};
    PageNoCallable callable;
    FakeCurrencyArchiver archive;
    ShopSettingsService settings{world.sessionServices(), session, callable, archive};
    QStringList passwords;
    bool passwordFails = false;
    std::vector<Map> created;
    bool createFails = false;
    // The two callbacks are the password check and the write of a new shop. They read the flags
    // when they run, so a test can switch passwordFails or createFails between two calls on the
    // same service.
    BoutiqueAdminService admin{session, settings,
                               [this](QString p) -> QCoro::Task<void> {
                                   // Recorded before the throw, so a failed attempt leaves its
                                   // text as well.
                                   passwords << p;
                                   if (passwordFails) throw std::runtime_error("auth/network-request-failed");
                                   co_return;
                               },
                               [this](Map values) -> QCoro::Task<void> {
                                   // Throws before recording, so created holds only the writes
                                   // that went through.
                                   if (createFails) throw std::runtime_error("write failed");
                                   created.push_back(std::move(values));
                                   co_return;
                               }};
};

}  // namespace

// The same five shops seen by three users: without a code, with the code of an existing shop, and
// with a shop that matches none.
TEST_F(BoutiquePageStateTest, ACodedUserSeesHisShopAloneAndAnUnknownShopIsNoEmptyEnterprise) {
    fiveShops();
    {
        auto s = page();
        EXPECT_EQ(names(*s).size(), 5);
        EXPECT_FALSE(s->showsEmptyState());
    }
    // The user is changed before the next page is built, and the braces end the former page first.
    session.setUser(pageUser("1234", "b3"));
    {
        auto s = page();
        EXPECT_EQ(names(*s), QStringList{"Boutique 3"});
    }
    session.setUser(pageUser("1234", "nowhere"));
    auto s = page();
    // The list is empty because the rule removed all five rows, not because the enterprise has
    // none. The empty state must therefore look at what the query returned and not at the visible
    // rows.
    EXPECT_EQ(s->shops()->rowCount(), 0);
    EXPECT_FALSE(s->showsEmptyState()) << "the query holds shops: no \"no_shop_found\"";
    EXPECT_EQ(s->rightPane(), BoutiquePageState::Pane::hint);
}

// Here the query itself returns nothing. That is the difference from the user with the unknown
// shop above, who gets the hint pane and no empty state.
TEST_F(BoutiquePageStateTest, NoShopAtAllGivesTheEmptyStateAndABlankPane) {
    auto s = page();
    EXPECT_TRUE(s->showsEmptyState());
    EXPECT_EQ(s->rightPane(), BoutiquePageState::Pane::blank);
}

TEST_F(BoutiquePageStateTest, APhoneDrawsCardsAndKeepsTheStoredTable) {
    world.kv().write(LocalKeys::viewTypeBoutique, "table");
    auto s = page();
    // The argument tells whether the screen is a phone. A phone gets cards whatever is stored, and
    // asking must not change the stored choice, which the read below confirms.
    EXPECT_TRUE(s->showTable(false));
    EXPECT_FALSE(s->showTable(true));
    EXPECT_EQ(world.kv().read(LocalKeys::viewTypeBoutique), Value("table"));
    s->toggleView();
    EXPECT_EQ(world.kv().read(LocalKeys::viewTypeBoutique), Value("grid"));
    // A second page reads the key anew, so the choice outlives the page that made it.
    EXPECT_FALSE(page()->isTableView());
    world.kv().remove(LocalKeys::viewTypeBoutique);
    EXPECT_TRUE(page()->isTableView()) << "an absent key is the table";
}

// There is one favourite at a time: a star on another shop moves it, and a star on the favourite
// itself clears it.
TEST_F(BoutiquePageStateTest, TheFavouritesStarClearsItOrMovesIt) {
    const Boutique a = put("b1", "Kaloum"), b = put("b2", "Kipé");
    auto s = page();
    s->toggleFavorite(a);
    EXPECT_TRUE(s->isFavorite("b1"));
    s->toggleFavorite(b);
    EXPECT_FALSE(s->isFavorite("b1"));
    EXPECT_TRUE(s->isFavorite("b2"));
    s->toggleFavorite(b);
    // Read from the store and not from the page, so the clearing is shown to have been written.
    EXPECT_FALSE(LocalSession::getFavorisStore(TestWorld::kv()));
}

TEST_F(BoutiquePageStateTest, TheSelectedShopShowsItsHubAndFollowsASave) {
    const Boutique a = put("b1", "Kaloum");
    auto s = page();
    EXPECT_EQ(s->rightPane(), BoutiquePageState::Pane::hint);
    s->select(a);
    EXPECT_EQ(s->rightPane(), BoutiquePageState::Pane::hub);
    // Counts the announcements: one save must lead to exactly one, or the hub would be rebuilt
    // twice or not at all.
    int rebuilt = 0;
    QObject::connect(s.get(), &BoutiquePageState::shopChanged, [&] { ++rebuilt; });
    const auto out = await(settings.save(a, Map{{"nom", "Kaloum centre"}}));
    ASSERT_TRUE(out.ok) << out.errorKey.toStdString();
    // The page was given the shop under its former name, so the new name can only come from
    // following the save.
    EXPECT_EQ(s->selected()->nom, "Kaloum centre");
    EXPECT_EQ(rebuilt, 1);
}

TEST_F(BoutiquePageStateTest, TheChipsOfACard) {
    // The tax is stored as a fraction and shown as a percentage with a decimal comma: 0.075
    // becomes "7,5 %" and 0.18 becomes "18 %" without decimals. A zero tax or rate gives no chip,
    // a shop without a currency shows GNF, and the rates are quoted in the shop's currency with a
    // decimal point.
    struct Case {
        Map fields;
        QStringList chips;
    } cases[] = {
        {Map{{"tva", 0.18}}, {"GNF", "TVA 18 %"}},
        {Map{{"tva", 0.075}}, {"GNF", "TVA 7,5 %"}},
        {Map{{"tva", 0}, {"taux_us", 0}}, {"GNF"}},
        {Map{{"devise", "XOF"}, {"taux_us", 600}, {"taux_euro", 655.957}}, {"XOF", "USD 600 XOF", "EUR 655.957 XOF"}},
    };
    for (const Case& c : cases) {
        Map m = shopMap("Kaloum", c.fields);
        EXPECT_EQ(BoutiquePageState::chips(Boutique::fromJson("b1", m)), c.chips) << c.chips.join('|').toStdString();
    }
}

TEST_F(BoutiquePageStateTest, OnlyACodedUserIsRefusedTheDeletionDialog) {
    auto s = page();
    EXPECT_FALSE(s->deleteRefusal());
    // The role stays the same, so the code alone causes the refusal. The page built before the
    // change must notice it, since the session is asked at each call.
    session.setUser(pageUser("1234"));
    EXPECT_EQ(s->deleteRefusal(), BoutiquePageState::deleteRefused);
}

TEST_F(BoutiquePageStateTest, ACreateWithTheDefaultsWritesTheNewStorefront) {
    // No shop given means a creation; the editing tests pass one.
    BoutiqueWizardState w(admin, std::nullopt);
    EXPECT_EQ(w.typesOffre(), (QStringList{"physique", "digital", "service"}));
    // The form hands over text. "9,5" is read with its decimal comma as 9.5, while "abc" is no
    // number and the key is left out of the written map.
    const QVariantMap values{{"nom", "Kaloum"}, {"type_activite", "Restauration"}, {"telephone", "620000000"},
                             {"adresse", "Kaloum"}, {"delais", "24"}, {"latitude", "9,5"}, {"longitude", "abc"}};
    const auto out = await(w.submit(values));
    ASSERT_TRUE(out.ok) << out.errorKey.toStdString();
    ASSERT_EQ(created.size(), 1u);
    const Map& v = created.front();
    EXPECT_DOUBLE_EQ(v.value("latitude").toDouble(), 9.5);
    EXPECT_FALSE(v.contains("longitude"));
    EXPECT_FALSE(v.contains("logo"));
    // The form sent no such key, so the wizard adds the value itself.
    EXPECT_EQ(v.value("caisse"), Value(false));
    EXPECT_EQ(v.value("delais").toInt(), 24);
    // None of the storefront's values were typed: they are the defaults a new shop gets, with the
    // three offer types the wizard starts with.
    const Map site = v.value("site_web").toMap();
    EXPECT_EQ(site.value("types_offre"), Value(Array{Value("physique"), Value("digital"), Value("service")}));
    EXPECT_TRUE(site.value("retrait_magasin_actif").toBool());
    EXPECT_FALSE(site.value("livraison_actif").toBool());
    EXPECT_FALSE(site.value("composer_cadeau_actif").toBool());
    EXPECT_EQ(site.value("theme_style"), Value("aurora"));
    EXPECT_EQ(site.value("couleur_principale"), Value("#006633"));
    EXPECT_EQ(site.value("mode_commande"), Value("whatsapp"));
    EXPECT_EQ(site.value("actif"), Value(false));
}

TEST_F(BoutiquePageStateTest, ANewShopStartsWithTheDefaultDeadlineAndAMissingFieldIsNamed) {
    BoutiqueWizardState w(admin, std::nullopt);
    QVariantMap values = w.initialValues();
    EXPECT_EQ(values.value("delais").toString(), "2400") << "a shop without a deadline reads as 2400 hours";
    values.insert("nom", "Kaloum");
    values.insert("type_activite", "Restauration");
    values.insert("telephone", "620000000");
    const auto missing = await(w.submit(values));
    // Ends the test when no field is named, because the next line dereferences it.
    ASSERT_EQ(missing.field, QString("adresse"));
    const QString label = AppTranslations::tr(BoutiqueWizardState::fieldLabelKey(*missing.field));
    // A label equal to the key would mean that no translation was found.
    EXPECT_NE(label, "address") << "a translated label, no raw key";
    values.insert("adresse", "Kaloum");
    ASSERT_TRUE(await(w.submit(values)).ok);
    // One entry after two submits: the first stopped at the missing field and never reached the
    // write.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created.front().value("delais").toInt(), 2400);
}

// next returns the name of the field that blocks, or nothing when the step is passed. submit
// checks again by itself, whatever the step.
TEST_F(BoutiquePageStateTest, TheWizardsStepsAndItsChecks) {
    BoutiqueWizardState w(admin, std::nullopt);
    EXPECT_EQ(w.next({{"type_activite", "Restauration"}, {"telephone", "62"}}), QString("nom"));
    // A blocked step does not advance.
    EXPECT_EQ(w.step(), 0);
    EXPECT_EQ(w.next({{"nom", "K"}, {"type_activite", "Restauration"}, {"telephone", "62"}, {"email", ""}}), std::nullopt)
        << "an empty e-mail and merchant code do not block";
    EXPECT_EQ(w.step(), 1);
    w.setTypesOffre({});
    // The wizard already held three types, so after the empty list it must still hold them; a shop
    // cannot end up offering nothing.
    EXPECT_EQ(w.typesOffre().size(), 3) << "the picker never hands over an empty list";
    const QVariantMap base{{"nom", "K"}, {"type_activite", "Restauration"}, {"telephone", "62"}, {"adresse", "A"}};
    QVariantMap letters = base;
    // A deadline that is not wholly a number is refused by name. An unreadable longitude is
    // treated differently: it is dropped and the save goes on.
    letters.insert("delais", "2h");
    EXPECT_EQ(await(w.submit(letters)).field, QString("delais"));
    EXPECT_TRUE(created.empty());
    // A failed write keeps the values and says so.
    createFails = true;
    QVariantMap ok = base;
    ok.insert("delais", "5");
    const auto failed = await(w.submit(ok));
    EXPECT_FALSE(failed.ok);
    // The exception of the write does not escape submit; it comes back as an error key.
    EXPECT_EQ(failed.errorKey, "shop_update_failed");
    // The step is kept and busy is released, so the same wizard can be submitted again.
    EXPECT_EQ(w.step(), 1);
    EXPECT_FALSE(w.busy());
    // Without the right the service refuses.
    createFails = false;
    // createFails was reset first, so this refusal can only come from the user's rights. The
    // values are those that passed the checks a moment ago.
    session.setUser(pageUser("1234", "b1", "Caissier"));
    const auto refused = await(w.submit(ok));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errorKey, "action_not_permitted");
    // Refused before the write callback was called.
    EXPECT_TRUE(created.empty());
}

TEST_F(BoutiquePageStateTest, AnEditOpensOnTheStoredValuesAndAnOldTypeFirst) {
    const Boutique b = put("b1", "Kaloum",
                           Map{{"type_activite", "Quincaillerie"}, {"latitude", 9.5}, {"delais", 12}, {"caisse", false},
                               {"site_web", Map{{"types_offre", Array{Value("digital")}}}}});
    BoutiqueWizardState w(admin, b);
    EXPECT_TRUE(w.isUpdate());
    // The stored type heads the choices, so opening the edit shows it and saving does not silently
    // change it.
    EXPECT_EQ(w.businessTypes().first(), "Quincaillerie");
    const QVariantMap v = w.initialValues();
    EXPECT_EQ(v.value("type_activite").toString(), "Quincaillerie");
    // Numbers are turned back into text for the form, here with a decimal point, though typing a
    // comma is accepted too.
    EXPECT_EQ(v.value("latitude").toString(), "9.5");
    EXPECT_EQ(v.value("delais").toString(), "12");
    EXPECT_FALSE(v.value("caisse").toBool());
    // The stored list replaces the three defaults of a creation.
    EXPECT_EQ(w.typesOffre(), QStringList{"digital"});
}

TEST_F(BoutiquePageStateTest, TheDeletionDialogsGuards) {
    const Boutique b = put("b1", "Kaloum");
    // A product and an order of the same shop, there to show at the end that the deletion does not
    // spread to them.
    await(world.db().collection("produits").doc("p1").set(Map{{"nom", "Riz"}, {"boutique", Map{{"id", "b1"}}}}));
    await(world.db().collection("commandes").doc("c1").set(Map{{"total", 5000}, {"boutique", Map{{"id", "b1"}}}}));
    BoutiqueDeleteState d(admin, b, "SUPPRIMER");
    // The phrase is compared with its capitals but without the spaces around it: "  SUPPRIMER "
    // passes and "supprimer" does not. The password is not trimmed, so a single space counts as
    // one.
    const struct {
        QString phrase, password;
        bool can;
    } cases[] = {{"supprimer", "pw", false}, {"SUPPRIMER", "", false}, {"  SUPPRIMER ", "pw", true}, {"SUPPRIMER", " ", true}};
    for (const auto& c : cases) {
        d.setTypedPhrase(c.phrase);
        d.setPassword(c.password);
        EXPECT_EQ(d.canDelete(), c.can) << c.phrase.toStdString() << "/" << c.password.toStdString();
    }
    d.setTypedPhrase("SUPPRIMER");
    d.setPassword(" pw ");
    passwordFails = true;  // wrong, or the service unreachable
    EXPECT_FALSE(await(d.confirm()));
    // The callback threw a network error, yet the dialog reports a wrong password: both failures
    // share this key.
    EXPECT_EQ(d.errorKey(), "incorrect_password");
    EXPECT_EQ(d.password(), " pw ");
    EXPECT_EQ(passwords, QStringList{" pw "}) << "the password as typed";
    // The password is checked before anything is deleted, so a failure leaves the shop in place.
    EXPECT_TRUE(await(world.db().collection("boutiques").doc("b1").get()).exists());
    d.setPassword(" pw");
    // Typing again clears the message of the last attempt.
    EXPECT_TRUE(d.errorKey().isEmpty());
    passwordFails = false;
    EXPECT_TRUE(await(d.confirm()));
    EXPECT_FALSE(await(world.db().collection("boutiques").doc("b1").get()).exists());
    EXPECT_TRUE(await(world.db().collection("produits").doc("p1").get()).exists()) << "only the shop goes";
    EXPECT_TRUE(await(world.db().collection("commandes").doc("c1").get()).exists()) << "only the shop goes";
}

TEST_F(BoutiquePageStateTest, AnEditMergesItsStorefrontOverTheStoredOne) {
    const Boutique read = put("b1", "Kaloum", Map{{"site_web", Map{{"slug", "kaloum"}, {"types_offre", Array{Value("physique")}}}}});
    // Another screen wrote to the storefront since the shop was read.
    await(world.db().collection("boutiques").doc("b1").update(Map{{"site_web.hero_titre", "Bienvenue"}}));
    // The wizard gets the shop as it was before the other write, so it does not know hero_titre.
    // Writing its own copy of the whole storefront would erase that title.
    BoutiqueWizardState w(admin, read);
    w.setTypesOffre({"digital"});
    QVariantMap values = w.initialValues();
    // The stored shop has no type, telephone or address, and submit requires all three.
    values.insert("type_activite", "Restauration");
    values.insert("telephone", "620");
    values.insert("adresse", "Kaloum");
    const auto out = await(w.submit(values));
    ASSERT_TRUE(out.ok) << out.errorKey.toStdString();
    // Read back from the store: the other screen's title and the slug remain, and only what the
    // wizard sets is replaced.
    const Map site = await(world.db().collection("boutiques").doc("b1").get()).data().value("site_web").toMap();
    EXPECT_EQ(site.value("hero_titre"), Value("Bienvenue"));
    EXPECT_EQ(site.value("slug"), Value("kaloum"));
    EXPECT_EQ(site.value("types_offre"), Value(Array{Value("digital")}));
    EXPECT_FALSE(site.value("livraison_actif").toBool());
}

TEST_F(BoutiquePageStateTest, AnEditKeepsTheStoredLatitudeForNoNumberAndTheLogoWithoutAPick) {
    // Text that is no number, or none at all, keeps the stored 9.5. " 10,25 " is trimmed and read
    // with its comma as 10.25.
    const struct {
        QString typed;
        double stored;
    } cases[] = {{"abc", 9.5}, {"", 9.5}, {" 10,25 ", 10.25}};
    for (const auto& c : cases) {
        // Stores the shop afresh on each turn, so the 10.25 of one case cannot become the starting
        // value of another.
        const Boutique b = put("b1", "Kaloum", Map{{"latitude", 9.5}, {"logo", "aGVsbG8="}});
        BoutiqueWizardState w(admin, b);
        QVariantMap values = w.initialValues();
        values.insert("type_activite", "Restauration");
        values.insert("telephone", "620");
        values.insert("adresse", "Kaloum");
        values.insert("latitude", c.typed);
        const auto out = await(w.submit(values));
        ASSERT_TRUE(out.ok) << out.errorKey.toStdString();
        const Map stored = await(world.db().collection("boutiques").doc("b1").get()).data();
        EXPECT_DOUBLE_EQ(stored.value("latitude").toDouble(), c.stored) << c.typed.toStdString();
        EXPECT_EQ(stored.value("logo"), Value("aGVsbG8=")) << c.typed.toStdString();
    }
}

// Storefront settings another tool left unreadable do not stop the shop's own edit; they stay as
// stored for the storefront's pages to rewrite.
TEST_F(BoutiquePageStateTest, AnEditOfAShopWithUnreadableStorefrontSettingsStillSavesTheShop) {
    // A number where the title's text is expected makes the storefront unreadable.
    const Map site{{"titre", 42}, {"slug", "kaloum"}};
    const Boutique read = put("b1", "Kaloum", Map{{"site_web", site}});
    // Checks the starting point: with readable settings the test would only go through the
    // ordinary merge.
    ASSERT_TRUE(read.siteWebUnreadable());
    BoutiqueWizardState w(admin, read);
    QVariantMap values = w.initialValues();
    values.insert("nom", "Kaloum 2");
    values.insert("type_activite", "Restauration");
    values.insert("telephone", "620");
    values.insert("adresse", "Kaloum");
    const auto out = await(w.submit(values));
    ASSERT_TRUE(out.ok) << out.errorKey.toStdString();
    const Map stored = await(world.db().collection("boutiques").doc("b1").get()).data();
    EXPECT_EQ(stored.value("nom"), Value("Kaloum 2"));
    // The whole map is compared, so the edit may neither add a default to it nor drop a key.
    EXPECT_EQ(stored.value("site_web"), Value(site));
}
