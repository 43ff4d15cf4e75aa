// The shops page without widgets: who sees which shop, the VAT chip and bank line, the wizard's
// values, and the deletion guarded by its right, no personal code and the password typed again.
#include "session/site_web_boutique_keys.h"
#include "session/callable_functions.h"
#include "session/local_session.h"
#include "session/session_user_source.h"
#include "shop_admin/boutique_admin_service.h"
#include "shop_admin/boutique_list_rules.h"
#include "shop_admin/boutique_wizard_values.h"
#include "shop_admin/fake_currency_archiver.h"
#include "shop_admin/shop_settings_service.h"
#include "support/session_world.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// An empty code makes an account without a personal code. The shop key is left out altogether when
// no id is given, so such a user is bound to no shop.
Utilisateur user(const QString& code, const QString& role, const QString& boutique = QString()) {
    Map m{{"nom", "Awa"}, {"code", code}, {"role", role}, {"entreprise", Map{{"id", "E1"}}}};
    if (!boutique.isEmpty()) m.insert("boutique", Map{{"id", boutique}});
    return Utilisateur::fromJson("u1", m);
}

// Answers each call with an empty map, so the settings service can be built without a back end
// behind it.
class NoCallable : public CallableFunctions {
public:
    QCoro::Task<Map> call(QString, Map) override { co_return Map{}; }
};

// Members are built in the order they are declared. settings takes references to the world, the
// session, the callable and the archive, and service takes settings, so each must stay below what
// it uses.
class BoutiqueAdminTest : public ::testing::Test {
protected:
    BoutiqueAdminTest() { useSession(world); }
    // The record and the returned object come from the same map, so a test starts with the two in
    // agreement.
    Boutique put(const QString& id) {
        Map m{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}};
        await(world.db().collection("boutiques").doc(id).set(m));
        return Boutique::fromJson(id, m);
    }
    bool exists(const QString& id) { return await(world.db().collection("boutiques").doc(id).get()).exists(); }

    TestWorld world;
    FixedSessionUserSource session{user(QString(), "Gerant")};
    NoCallable callable;
    FakeCurrencyArchiver archive;
    ShopSettingsService settings{world.sessionServices(), session, callable, archive};
    QStringList passwords;
    bool passwordFails = false;
    // The password is noted before the failure is thrown, so a test can tell a password that was
    // refused from one that was never checked.
    BoutiqueAdminService service{session, settings, [this](QString p) -> QCoro::Task<void> {
                                     passwords << p;
                                     if (passwordFails) throw std::runtime_error("wrong-password");
                                     co_return;
                                 }};
};

}  // namespace

TEST(BoutiqueListRulesTest, AShopBoundUserSeesTheirShopAlone) {
    // A user bound to no shop sees any shop; one with a personal code and shop b1 sees b1 and not
    // b2.
    EXPECT_TRUE(BoutiqueListRules::visibleForUser(user(QString(), "Gerant"), "b1"));
    EXPECT_TRUE(BoutiqueListRules::visibleForUser(user("1234", "Caissier", "b1"), "b1"));
    EXPECT_FALSE(BoutiqueListRules::visibleForUser(user("1234", "Caissier", "b1"), "b2"));
}

TEST(BoutiqueListRulesTest, TheVatChipAndTheBankLine) {
    // The rate is a fraction shown as a percentage without trailing zeros: 0.18 gives "18" and
    // 0.075 gives "7.5". A zero rate gives an empty chip.
    EXPECT_EQ(BoutiqueListRules::vatChip(0.18), "18");
    EXPECT_EQ(BoutiqueListRules::vatChip(0.075), "7.5");
    EXPECT_EQ(BoutiqueListRules::vatChip(0), QString());
    Boutique shop;
    EXPECT_EQ(BoutiqueListRules::bankLine(shop), QString());
    shop.banque = "Ecobank";
    EXPECT_EQ(BoutiqueListRules::bankLine(shop), "Ecobank");
    // The spaces around the number are trimmed, and the bullet appears only when both parts are
    // there: with the bank removed, the line is the number alone.
    shop.rib = " 0012 ";
    EXPECT_EQ(BoutiqueListRules::bankLine(shop), "Ecobank • 0012");
    shop.banque.reset();
    EXPECT_EQ(BoutiqueListRules::bankLine(shop), "0012");
}

TEST(BoutiqueWizardValuesTest, AStoredTypeOutsideTheListStaysSelectable) {
    const QStringList plain = BoutiqueWizardValues::businessTypes(std::nullopt);
    EXPECT_EQ(plain.size(), 23);
    const QStringList withOld = BoutiqueWizardValues::businessTypes(QString("Quincaillerie ancienne"));
    // A type that is not among the 23 is added in front, making 24, so an old shop's value can
    // still be shown and kept. A type already in the list adds no duplicate.
    EXPECT_EQ(withOld.size(), 24);
    EXPECT_EQ(withOld.first(), "Quincaillerie ancienne");
    EXPECT_EQ(BoutiqueWizardValues::businessTypes(plain.at(3)).size(), 23);
}

TEST(BoutiqueWizardValuesTest, DigitalGoodsAloneHaveNoPickUpDeliveryOrGiftComposer) {
    const Map digital = BoutiqueWizardValues::siteWebPatch({OffreTypes::digital}, QString(), std::nullopt);
    EXPECT_FALSE(digital.value("retrait_magasin_actif").toBool());
    EXPECT_FALSE(digital.value("livraison_actif").toBool());
    EXPECT_FALSE(digital.value("paiement_livraison_actif").toBool());
    EXPECT_FALSE(digital.value(SiteWebBoutiqueKeys::composerCadeauActif).toBool());
    // One physical kind beside the digital one is enough to bring pick-up in the shop back.
    const Map both = BoutiqueWizardValues::siteWebPatch({OffreTypes::digital, OffreTypes::physique}, QString(), std::nullopt);
    EXPECT_TRUE(both.value("retrait_magasin_actif").toBool());
}

TEST(BoutiqueWizardValuesTest, GpsTextsWithACommaAndEmptyOnesLeaveNoKey) {
    Map v{{BoutiqueKeys::latitude, "9,5"}, {BoutiqueKeys::longitude, ""}};
    // The map is changed in place: the text "9,5" becomes the number 9.5, with the comma read as a
    // decimal point, and the empty longitude loses its key instead of turning into zero.
    BoutiqueWizardValues::applyGpsFields(v);
    EXPECT_DOUBLE_EQ(v.value(BoutiqueKeys::latitude).toDouble(), 9.5);
    EXPECT_FALSE(v.contains(BoutiqueKeys::longitude));
}

TEST(BoutiqueWizardValuesTest, AnEditKeepsTheStoredStorefrontAndAPickedLogoIsBounded) {
    Map stored{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}, {"site_web", Map{{"slug", "kaloum"}, {"actif", true}}}};
    const Boutique edited = Boutique::fromJson("b1", stored);
    // Wider than the bound on purpose: the 1600 pixels must come out as 512 in the logo checked
    // below.
    QImage image(1600, 800, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Raw field texts as typed: the name is trimmed, "3" becomes a number, and the phone loses its
    // inner spaces as well before +224 is put in front.
    const QVariantMap form{{"nom", " Kaloum 2 "}, {"telephone", " 620 00 01 02 "}, {"delais", "3"}, {"caisse", true}};
    const auto built = BoutiqueWizardValues::build(form, {OffreTypes::physique}, bytes, edited);
    ASSERT_TRUE(built.values);
    EXPECT_EQ(built.values->value("nom").toString(), "Kaloum 2");
    EXPECT_EQ(built.values->value("delais").toInt(), 3);
    EXPECT_EQ(built.values->value("telephone").toString(), "+224620000102") << "stored with its country code";
    const Map site = built.values->value("site_web").toMap();
    // Only the kinds of offer: SiteWebPersist lays them over the stored settings.
    EXPECT_EQ(site, (Map{{"types_offre", docdb::Array{docdb::Value("physique")}}}));
    QImage logo;
    // The logo is stored as base64 text, so it is decoded and loaded again to measure the picture
    // that was really kept.
    ASSERT_TRUE(logo.loadFromData(QByteArray::fromBase64(built.values->value("logo").toString().toLatin1())));
    EXPECT_EQ(logo.width(), 512);
    // Bytes that are no picture give no values at all, so nothing can be saved from that form. No
    // picked picture is no error: the values are built and simply have no logo key.
    EXPECT_FALSE(BoutiqueWizardValues::build(form, {}, QByteArray("not a picture"), edited).values);
    EXPECT_FALSE(BoutiqueWizardValues::build(form, {}, std::nullopt, edited).values->contains("logo"));
}

TEST_F(BoutiqueAdminTest, AWrongPasswordDeletesNothing) {
    const Boutique shop = put("b1");
    passwordFails = true;
    const auto out = await(service.remove(shop, "nope"));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.errorKey, BoutiqueAdminService::incorrectPassword);
    EXPECT_TRUE(exists("b1"));
    // Checked once and with the text as typed, so the refusal came from the password and not from
    // the rights.
    EXPECT_EQ(passwords, QStringList{"nope"});
}

TEST_F(BoutiqueAdminTest, TheRightPasswordDeletesTheShopAndItsFavourite) {
    const Boutique shop = put("b1");
    // Made the favourite first, so the last check shows that the deletion cleared it and not that
    // it was never set.
    LocalSession::setFavorisStore(TestWorld::kv(), shop, true);
    const auto out = await(service.remove(shop, "secret"));
    EXPECT_TRUE(out.ok) << out.errorKey.toStdString();
    EXPECT_FALSE(exists("b1"));
    EXPECT_FALSE(LocalSession::getFavorisStore(TestWorld::kv()));
}

TEST_F(BoutiqueAdminTest, APersonalCodeMayNotDelete) {
    const Boutique shop = put("b1");
    // The role is the same as the default user's, who may delete in the test above, and the shop
    // is the user's own. What is new is the personal code with its binding to a shop.
    session.setUser(user("1234", "Gerant", "b1"));
    EXPECT_FALSE(service.mayDelete());
    EXPECT_FALSE(await(service.remove(shop, "secret")).ok);
    session.setUser(user(QString(), "Administrateur"));
    EXPECT_TRUE(service.mayDelete());  // an account without a personal code holds every right
    // Still empty after the refused removal: the right is checked first, and a user without it
    // never gets as far as the password.
    EXPECT_TRUE(passwords.isEmpty());
    EXPECT_TRUE(exists("b1"));
}

TEST(BoutiqueListRulesTest, FloristsAndGiftShopsAlone) {
    const auto shopOf = [](std::optional<QString> type) {
        Boutique b;
        b.typeActivite = std::move(type);
        return b;
    };
    EXPECT_TRUE(BoutiqueListRules::isFleuristeCadeauBoutique(shopOf(QString("Fleuriste & jardinerie"))));
    EXPECT_TRUE(BoutiqueListRules::isFleuristeCadeauBoutique(shopOf(QString("Boutique de cadeaux"))));
    EXPECT_FALSE(BoutiqueListRules::isFleuristeCadeauBoutique(shopOf(QString("Commerce générale"))));
    // The match is exact: the same type that passes above is refused with spaces around it. A shop
    // without a type is refused too.
    EXPECT_FALSE(BoutiqueListRules::isFleuristeCadeauBoutique(shopOf(QString(" Boutique de cadeaux "))));
    EXPECT_FALSE(BoutiqueListRules::isFleuristeCadeauBoutique(shopOf(std::nullopt)));
}
