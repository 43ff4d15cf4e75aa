/*
 * Checks which modules and drawer features are on, and which shop they are judged by. The answers
 * are drawn from the signed-in user's record, a shop passed by the caller and the last cash
 * session kept in the local store. For the module switches, the shop's copy of the enterprise is
 * laid over the user's copy, and the merged value is then read as a lenient switch. Tests sign in
 * first, because the DrawerMenuConfig calls read the current user through the session; signing in
 * again replaces that user.
 */
#include "shell/drawer_menu_config.h"

#include "foundation/record_fields.h"
#include "shell_fixture.h"

namespace DC = DrawerMenuConfig;
using F = DrawerMenuFeature;

namespace {

// Builds the passed shop through fromJson, with the given enterprise copy nested in it. Its id b-9
// differs from the ids used for session and cash shops here, so a result's id tells which source
// won.
Boutique shopWith(Map entrepriseCopy, Map extra = {}) {
    Map m = ShellTest::shop("b-9", "Dixinn", extra);
    m.insert("entreprise", entrepriseCopy);
    return Boutique::fromJson("b-9", m);
}

TEST(DrawerSwitch, ReadsLenientlyLikeTheEnterpriseRecord) {
    struct Case {
        Value value;
        bool on;
    };
    // Text is trimmed and compared without case, so "OUI " is on. The numbers 1 and 1.0 are on,
    // but the text "2", null and both container kinds are off rather than errors.
    const std::vector<Case> cases = {
        {Value("OUI "), true}, {Value("Oui"), true},   {Value(1), true},      {Value(1.0), true},
        {Value(true), true},   {Value("yes"), true},   {Value("2"), false},   {Value(Map{}), false},
        {Value(), false},      {Value("non"), false},  {Value(0), false},     {Value(docdb::Array{}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(records::parseSwitch(c.value), c.on) << c.value.debugString().toStdString();
        // The switch as a module reads it, through the user's enterprise copy.
        EXPECT_EQ(DC::entrepriseModuleRhEnabledFor(Map{{"module_rh", c.value}}), c.on);
    }
    EXPECT_FALSE(DC::entrepriseModuleRhEnabledFor(Map{}));
    // Having no enterprise at all gives the same answer as an enterprise without the key.
    EXPECT_FALSE(DC::entrepriseModuleRhEnabledFor(std::nullopt));
}

class DrawerConfigTest : public ShellTest {};

TEST_F(DrawerConfigTest, ShopCopyDecidesTheModuleSwitches) {
    struct Case {
        const char* name;
        Map userCopy;
        std::optional<Map> shopCopy;
        const char* key;
        bool on;
    };
    // What matters is whether the shop's copy has the key, not whether its value is useful. With
    // user true and shop null, the merged value is null and the module is off; with the key absent
    // from the shop, the user's true stands.
    const std::vector<Case> cases = {
        {"shop false beats user true", entreprise({{"module_camions", Value(true)}}),
         entreprise({{"module_camions", Value(false)}}), "module_camions", false},
        {"shop without the key: user decides", entreprise({{"module_camions", Value(true)}}), entreprise(),
         "module_camions", true},
        {"shop none beats user true", entreprise({{"module_rh", Value(true)}}), entreprise({{"module_rh", Value()}}),
         "module_rh", false},
        {"shop true, user silent", entreprise(), entreprise({{"module_rh", Value("oui")}}), "module_rh", true},
        {"assistant: OUI with a blank", entreprise(), entreprise({{"module_product_ai", Value("OUI ")}}), "module_product_ai", true},
        {"assistant absent", entreprise(), entreprise(), "module_product_ai", false},
    };
    for (const Case& c : cases) {
        signIn(owner({{"entreprise", Value(c.userCopy)}}));
        // Each row fills shopCopy, which is what allows this dereference; a row without one would
        // need a check first.
        const Boutique b = shopWith(*c.shopCopy);
        const auto resolved = DC::resolvedEntrepriseMap(session.get(), b);
        ASSERT_TRUE(resolved) << c.name;
        EXPECT_EQ(records::parseSwitch(resolved->value(c.key)), c.on) << c.name;
        // Each module has its own function, so the key selects which one to call. A key that is
        // not named here falls to the lorry module's check, so a row for a new module needs its
        // own branch.
        if (QString(c.key) == "module_rh") EXPECT_EQ(DC::isRhModuleEnabled(session.get(), b), c.on) << c.name;
        else if (QString(c.key) == "module_product_ai") EXPECT_EQ(DC::isProductAiModuleEnabled(session.get(), b), c.on) << c.name;
        else EXPECT_EQ(DC::isCamionsModuleEnabled(session.get(), b), c.on) << c.name;
    }
}

TEST_F(DrawerConfigTest, EmptyCopiesResolveToNothingAndEveryModuleIsOff) {
    signIn(owner({{"entreprise", Value(Map{})}, {"boutique", Value(Map{})}}));
    const Boutique b = shopWith(Map{});
    // Two empty copies resolve to no map at all, not to an empty one, so callers must test the
    // result before reading from it.
    EXPECT_FALSE(DC::resolvedEntrepriseMap(session.get(), b));
    for (F f : {F::hrModule, F::immoModule, F::camionsModule, F::reseauModule}) EXPECT_FALSE(DC::isFeatureEnabled(session.get(), f, b));
    EXPECT_FALSE(DC::isProductAiModuleEnabled(session.get(), b));
}

TEST_F(DrawerConfigTest, WithoutAShopTheUsersShopCopyIsLaidOver) {
    Map own = shop("b-1", "Madina");
    // The switch sits in the enterprise copy nested inside the user's own shop. No shop is passed
    // below, so that copy has to be reached through the session.
    own.insert("entreprise", entreprise({{"module_rh", Value(true)}}));
    signIn(owner({{"boutique", Value(own)}}));
    EXPECT_TRUE(DC::isRhModuleEnabled(session.get()));
    EXPECT_TRUE(DC::isFeatureEnabled(session.get(), F::hrModule));
}

TEST_F(DrawerConfigTest, RealEstateNeedsTheShopsOwnSwitchWhenAShopIsGiven) {
    signIn(owner({{"entreprise", Value(entreprise({{"module_immo", Value(true)}}))}}));
    // The enterprise switch is on in all three checks. A passed shop must also have immo on;
    // without a passed shop the enterprise switch alone decides.
    EXPECT_FALSE(DC::isImmoModuleEnabled(session.get(), shopWith(entreprise(), {{"immo", Value(false)}})));
    EXPECT_TRUE(DC::isImmoModuleEnabled(session.get(), shopWith(entreprise(), {{"immo", Value(true)}})));
    EXPECT_TRUE(DC::isImmoModuleEnabled(session.get()));
}

TEST_F(DrawerConfigTest, ElectronicPayment_FollowsTheShopOrItsStorefront) {
    signIn(owner({{"boutique", Value(Map{})}}));
    // No shop anywhere: no session shop, no last cash session.
    EXPECT_FALSE(DC::contextBoutique(session.get()));
    EXPECT_FALSE(DC::isFeatureEnabled(session.get(), F::boutiqueDjomy));
    EXPECT_FALSE(DC::isFeatureEnabled(session.get(), F::boutiqueDjomy, shopWith(entreprise())));
    // The flag may stand on the shop itself or inside its site_web map; either place is enough.
    EXPECT_TRUE(DC::isFeatureEnabled(session.get(), F::boutiqueDjomy, shopWith(entreprise(), {{"djomy_actif", Value(true)}})));
    EXPECT_TRUE(DC::isFeatureEnabled(session.get(), 
        F::boutiqueDjomy, shopWith(entreprise(), {{"site_web", Value(Map{{"djomy_actif", Value(true)}})}})));
    // The last cash session's shop is the fallback.
    kv().write(LocalKeys::lastCaisse, shop("b-7", "Kaloum", {{"djomy_actif", Value(true)}}));
    // Asserting first stops the test before the next line would dereference an empty optional.
    ASSERT_TRUE(DC::contextBoutique(session.get()));
    EXPECT_EQ(DC::contextBoutique(session.get())->id, "b-7");
    EXPECT_TRUE(DC::isFeatureEnabled(session.get(), F::boutiqueDjomy));
}

TEST_F(DrawerConfigTest, ContextShop_FillsDefaultsAndTakesTheOverride) {
    signIn(owner({{"boutique", Value(Map{{"id", Value("b-5")}})}}));
    const auto context = DC::contextBoutique(session.get());
    ASSERT_TRUE(context);
    EXPECT_EQ(context->id, "b-5");
    // The stored shop has nothing but an id, and is still usable because the currency and the name
    // are filled in.
    EXPECT_EQ(context->devise, "GNF");
    EXPECT_EQ(context->nom, "");
    const Boutique other = shopWith(entreprise());
    // A shop passed by the caller wins over the session's b-5.
    EXPECT_EQ(DC::contextBoutique(session.get(), other)->id, "b-9");
    // A session shop that cannot be read falls back to the last cash session.
    signIn(owner({{"boutique", Value(Map{{"id", Value("b-5")}, {"nom", Value(12)}})}}));
    kv().write(LocalKeys::lastCaisse, shop("b-7", "Kaloum"));
    EXPECT_EQ(DC::contextBoutique(session.get())->id, "b-7");
    // The session's shop is still the unreadable one, and a cash shop with an empty id does not
    // count either, so no source is left.
    kv().write(LocalKeys::lastCaisse, Map{{"id", Value("")}});
    EXPECT_FALSE(DC::contextBoutique(session.get()));
}

TEST_F(DrawerConfigTest, FixedAnswers) {
    signIn(owner({{"entreprise", Value(entreprise({{"module_vitrine", Value(false)}}))}}));
    // The answer is on although module_vitrine is false in the user's enterprise: that switch does
    // not govern this entry.
    EXPECT_TRUE(DC::isFeatureEnabled(session.get(), F::vitrineModule));
    EXPECT_TRUE(DC::isFeatureEnabled(session.get(), F::logout));
    EXPECT_TRUE(DC::isFeatureEnabled(session.get(), F::myAccount));
    EXPECT_FALSE(DC::isFeatureEnabled(session.get(), F::customerDisplay));
    EXPECT_FALSE(DC::isFeatureEnabled(session.get(), F::globalConfig));
    EXPECT_FALSE(DC::isFeatureEnabled(session.get(), F::djomyPaymentsMonitor));
    EXPECT_FALSE(DC::isFeatureEnabled(session.get(), F::companies));
    // The list of companies was refused to the same owner just above; is_root is what opens it.
    signIn(owner({{"is_root", Value(true)}}));
    EXPECT_TRUE(DC::isFeatureEnabled(session.get(), F::companies));
}

TEST_F(DrawerConfigTest, PreparationMode_ReadsTheUsersOwnEnterpriseMap) {
    signIn(owner());
    EXPECT_FALSE(DC::isPreparationMode(session.get()));
    signIn(owner({{"entreprise", Value(entreprise({{"mode_preparation", Value("Oui")}}))}}));
    EXPECT_TRUE(DC::isPreparationMode(session.get()));
    Map u = owner();
    u.remove("entreprise");
    signIn(u);
    EXPECT_FALSE(DC::isPreparationMode(session.get()));
    // With the stored user gone, the answer must be a plain false rather than a failure.
    kv().remove(LocalKeys::user);
    EXPECT_FALSE(DC::isPreparationMode(session.get()));
}

}  // namespace
