// The settings of a shop saved through its one service: the right, what each sheet writes, the
// device's copies, a failing write, the mobile-money pair through the back end, and the
// currency change's stand-in archive.
#include "foundation/local_keys.h"
#include "session/api_service.h"
#include "session/callable_functions.h"
#include "session/local_session.h"
#include "session/session_user_source.h"
#include "shop_admin/fake_currency_archiver.h"
#include "shop_admin/shop_settings_service.h"
#include "support/png_bytes.h"
#include "support/session_world.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;
namespace Forms = ShopSettingsForms;

namespace {

// Gives the user the same enterprise, E1, that put() gives its shops. Tests pass an empty code for
// a user who is let through without a role table, and "1234" where the role's own rights must
// decide.
Utilisateur settingsUser(const QString& code, const QString& role) {
    Map m{{"nom", "Awa"}, {"code", code}, {"role", role}, {"entreprise", Map{{"id", "E1"}}}};
    return Utilisateur::fromJson("u1", m);
}

class RecordingCallable : public CallableFunctions {
public:
    // The request is recorded before the refusal is thrown, so a refused call still shows in
    // calls. As this is a coroutine, the CallableError travels in the task and reaches whoever
    // awaits it.
    QCoro::Task<Map> call(QString name, Map request) override {
        calls.push_back({name, request});
        if (fail) throw CallableError(QStringLiteral("permission-denied"), QStringLiteral("refused by the back end"));
        co_return Map{};
    }
    std::vector<std::pair<QString, Map>> calls;
    bool fail = false;
};

class ShopSettingsTest : public ::testing::Test {
protected:
    // The body runs after all the members below have been built, the service included, so the
    // service is constructed before useSession() is called.
    ShopSettingsTest() { useSession(world); }

    // Stores the shop and returns a Boutique parsed from the same map. That object is a snapshot:
    // a later save changes the document but not the shop the test holds, so tests read results
    // through doc() or the outcome's shop.
    Boutique put(const QString& id, Map extra = {}) {
        Map m{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}, {"devise", "GNF"}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().collection("boutiques").doc(id).set(m));
        return Boutique::fromJson(id, m);
    }
    Map doc(const QString& id) { return await(world.db().collection("boutiques").doc(id).get()).data(); }

    TestWorld world;
    FixedSessionUserSource session{settingsUser(QString(), "Gerant")};
    RecordingCallable callable;
    // Filled by the archive's writer alone. An ordinary save must leave it empty, and a refused
    // currency change must not add to it.
    std::vector<Map> archiveWrites;
    int cleared = 0;
    // The first callback is the archive's write: it notes the map, then updates the real document
    // in the test database, so a test can check both the route taken and the stored result. The
    // second only counts how often the device's working state is cleared.
    FakeCurrencyArchiver archive{[this](Boutique shop, Map map) -> QCoro::Task<void> {
                                     archiveWrites.push_back(map);
                                     QCoro::Task<void> update = shop.update(world.sessionServices(), map);
                                     co_await update;
                                 },
                                 [this] { ++cleared; }};
    // Declared last because it is given the session, the callable and the archive: members are
    // built in declaration order and destroyed in reverse, so those three exist for the whole life
    // of the service.
    ShopSettingsService service{world.sessionServices(), session, callable, archive};
};

QByteArray png(int w, int h) { return pngBytes(Qt::darkBlue, QSize(w, h), QImage::Format_ARGB32); }

}  // namespace

// One patch is saved under three users. The patch builder fills in the switches nobody touched;
// the service then decides, from the user of the moment, whether the immo key may stay. The stored
// immo value goes true, true, false, true through the steps, so a dropped key can be told from a
// written one.
TEST_F(ShopSettingsTest, OtherSettingsWriteEachShownSwitchAndImmoOnlyForThoseWhoManageTheEnterprise) {
    const Boutique shop = put("b1", Map{{"immo", true}});
    // Only immo was stored, so it is the one switch expected to read on; a key missing from the
    // document must read as off and not as an error.
    for (const Forms::Switch& s : Forms::otherSettingsSwitches())
        EXPECT_EQ(Forms::storedSwitch(shop, s.storedKey), s.storedKey == "immo") << s.storedKey.toStdString() << ": absent reads off";
    QVariantMap values;
    values.insert("commission", true);
    values.insert("immo", false);  // sent anyway: the service drops it
    QSignalSpy changed(&service, &ShopSettingsService::shopChanged);
    const auto out = await(service.save(shop, Forms::otherSettingsPatch(values, true)));
    ASSERT_TRUE(out.ok);
    const Map stored = doc("b1");
    EXPECT_EQ(stored.value("commission"), Value(true));
    // None of these keys is in values. They reach the document only because the patch holds an
    // entry for the switches shown, not just for those changed.
    for (const char* k : {"suivre_livraison", "commande_brouillon", "facture_libre", "small_price", "benefice_sur_credit",
                          "compte_client", "suivre_peremption"})
        EXPECT_EQ(stored.value(k), Value(false)) << k << ": an untouched switch writes false";
    EXPECT_EQ(stored.value("immo"), Value(true)) << "a Gerant does not manage the enterprise";
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(out.shop->commission);

    // The same values that were filtered for the Gerant now reach the document, which shows that
    // the filter sits in the service and follows the session's user at the time of the save.
    session.setUser(settingsUser(QString(), "Partenaire"));
    ASSERT_TRUE(await(service.save(shop, Forms::otherSettingsPatch(values, true))).ok);
    EXPECT_EQ(doc("b1").value("immo"), Value(false));

    // The owner as registration makes him: root, no role.
    session.setUser(Utilisateur::fromJson("u0", Map{{"nom", "Awa"}, {"is_root", true}, {"entreprise", Map{{"id", "E1"}}}}));
    EXPECT_TRUE(service.mayManageEntreprise());
    // insert() replaces the earlier false. The document holds false from the previous save, so
    // reading true afterwards proves that the root user's write went through.
    values.insert("immo", true);
    ASSERT_TRUE(await(service.save(shop, Forms::otherSettingsPatch(values, true))).ok);
    EXPECT_EQ(doc("b1").value("immo"), Value(true));
}

// Covers three ways to fail: a role without the right, no user at all, and a write that throws.
// The stored rib is read once at the end and must still be "old" after all of them.
TEST_F(ShopSettingsTest, ARefusedOrFailingSaveWritesNothingAndSaysWhy) {
    const Boutique shop = put("b1", Map{{"rib", "old"}});
    session.setUser(settingsUser("1234", "Caissier"));
    auto out = await(service.save(shop, Forms::bankPatch({{"banque", "BICIGUI"}, {"rib", "new"}})));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.errorKey, "action_not_permitted");
    session.setUser(std::nullopt);
    EXPECT_EQ(await(service.save(shop, Map{{"rib", "new"}})).errorKey, "action_not_permitted");

    session.setUser(settingsUser(QString(), "Gerant"));
    int applied = 0;
    // This service gets its own writer and its own step for the device's copies. The co_return
    // after the throw makes the lambda a coroutine, so the error sits in the task and surfaces
    // when the service awaits it, as a database failure would.
    ShopSettingsService failing(world.sessionServices(), session, callable, archive,
                                [](Boutique, Map) -> QCoro::Task<void> { throw std::runtime_error("disk full"); co_return; },
                                [&applied](const Boutique& b, const Map&) { ++applied; return b; });
    out = await(failing.save(shop, Map{{"rib", "new"}}));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.errorKey, "shop_update_failed");
    // The device's copies are touched only once the write has succeeded; otherwise the till would
    // show a value the database never took.
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(doc("b1").value("rib"), Value("old"));
}

TEST_F(ShopSettingsTest, ASavedShopReachesTheDevicesCopiesAtOnce) {
    const Boutique shop = put("b1");
    // Both local copies, the shop list and the favourite, are filled before the save. They
    // therefore hold a shop without bank details, and the checks below pass only if the save
    // itself refreshes them. The spaces around " BICIGUI " also show that the patch trims.
    await(LocalSession::saveBoutiqueToLocal(world.sessionServices()));
    LocalSession::setFavorisStore(TestWorld::kv(), shop, true);
    ASSERT_TRUE(await(service.save(shop, Forms::bankPatch({{"banque", " BICIGUI "}, {"rib", "GN01"}}))).ok);
    EXPECT_EQ(LocalSession::getFavorisStore(TestWorld::kv())->banque, "BICIGUI");
    const auto local = LocalSession::getLocalBoutiqueById(TestWorld::kv(), "b1");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->rib, "GN01");
}

// Three inputs must be kept apart: no pick gives a patch without the signature key, a readable
// picture gives a patch with it, and unreadable bytes give no patch at all, so nothing of the
// footer is saved.
TEST_F(ShopSettingsTest, TheSignatureIsAPngOfBoundedSizeAndAnUnreadableOneShowsNone) {
    EXPECT_FALSE(Forms::invoiceFooterPatch({{"titre_gerant", "Le Gerant"}}, std::nullopt)->contains("signature"))
        << "no pick keeps the stored signature";
    const auto patch = Forms::invoiceFooterPatch({{"titre_gerant", "Le Gerant"}}, png(2000, 1000));
    ASSERT_TRUE(patch);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(QByteArray::fromBase64(patch->value("signature").toString().toLatin1()), "PNG"));
    // The picture is scaled with its proportions kept: 2000 by 1000 times 0.4 is 800 by 400. It is
    // stored as Base64 text of a PNG.
    EXPECT_EQ(stored.size(), QSize(800, 400));
    EXPECT_FALSE(Forms::invoiceFooterPatch({}, QByteArray("not a picture")));

    Boutique shop = put("b1");
    // The last entry has the shape of Base64, so text that merely decodes is not enough: the bytes
    // must also load as a picture.
    for (const char* bad : {"", "   ", "%%% not base64", "aGVsbG8="}) {
        shop.signature = QString::fromLatin1(bad);
        EXPECT_FALSE(Forms::signatureBytes(shop)) << bad;
    }
    shop.signature = patch->value("signature").toString();
    EXPECT_TRUE(Forms::signatureBytes(shop));
}

// The five texts of the form are, in order, the dollar rate, the euro rate, the VAT percentage,
// the shop's currency and the supplier's currency. A blank rate is stored as 0 in its own field,
// while the taux_devises map changes only for a rate that was given.
TEST_F(ShopSettingsTest, RatesAndVatAreReadLenientlyAndARateOfNoneKeepsItsDisplayEntry) {
    const Boutique shop = put("b1", Map{{"taux_devises", Map{{"USD", 600}, {"XOF", 1.5}}}});
    Forms::CurrencyPlan plan = Forms::currencyPlan(shop, {"650", "", "18", "GNF", ""});
    EXPECT_FALSE(plan.currencyChanges);
    EXPECT_EQ(plan.map.value("taux_us"), Value(650));
    EXPECT_EQ(plan.map.value("taux_euro"), Value(0));
    // The dollar entry follows the new rate, XOF is carried over untouched, and the blank euro
    // rate adds no entry of its own.
    EXPECT_EQ(plan.map.value("taux_devises"), Value(Map{{"USD", 650}, {"XOF", 1.5}}));
    EXPECT_EQ(plan.map.value("devise_fournisseur"), Value("GNF")) << "no supplier currency: the shop's";

    // The space is dropped and the comma read as the decimal point, giving 1250.5. The text shown
    // back drops needless decimals, so 655 stays "655", unlike the VAT text below, which writes
    // 0.18 as "18.0".
    plan = Forms::currencyPlan(shop, {"1 250,5", "", "18", "GNF", "EUR"});
    EXPECT_EQ(plan.map.value("taux_us"), Value(1250.5));
    EXPECT_EQ(Forms::rateText(plan.map.value("taux_us")), "1250.5");
    EXPECT_EQ(Forms::rateText(Value(655)), "655");
    EXPECT_EQ(plan.map.value("devise_fournisseur"), Value("EUR"));

    plan = Forms::currencyPlan(shop, {"", "", "0", "GNF", ""});
    EXPECT_EQ(plan.map.value("taux_us"), Value(0));
    EXPECT_EQ(plan.map.value("taux_devises").toMap().value("USD"), Value(600)) << "a cleared rate keeps the old entry";

    struct Vat {
        const char* text;
        std::optional<double> fraction;
    };
    // The percentage becomes a fraction, with both ends of 0 to 100 accepted: "7,5" gives 0.075,
    // while "150" and "-1" give none. A blank text is refused too; it does not count as 0.
    for (const Vat& c : {Vat{"18", 0.18}, Vat{"7,5", 0.075}, Vat{"18.0", 0.18}, Vat{"0", 0.0}, Vat{"100", 1.0},
                         Vat{"abc", std::nullopt}, Vat{"150", std::nullopt}, Vat{"-1", std::nullopt}, Vat{"", std::nullopt}}) {
        // The comparison has no tolerance, so the computed fraction must be the very same double
        // as the literal, which 18 divided by 100 is.
        EXPECT_EQ(Forms::tvaFraction(c.text), c.fraction) << c.text;
        EXPECT_EQ(Forms::currencyPlan(shop, {"", "", c.text, "GNF", ""}).tvaError.isEmpty(), c.fraction.has_value()) << c.text;
    }
    EXPECT_EQ(Forms::tvaText(0.18), "18.0");
    EXPECT_EQ(Forms::tvaText(0.075), "7.5");
    // A bad VAT empties the whole map, so the rates typed beside it cannot be saved on their own.
    EXPECT_TRUE(Forms::currencyPlan(shop, {"", "", "abc", "GNF", ""}).map.isEmpty());

    ASSERT_TRUE(await(service.save(shop, Forms::currencyPlan(shop, {"650", "", "7,5", "GNF", ""}).map)).ok);
    EXPECT_EQ(doc("b1").value("tva"), Value(0.075));
    EXPECT_TRUE(archiveWrites.empty()) << "no archive for the same currency";
}

// The plan compares EUR with the stored GNF and reports a change, which sends the caller to
// applyCurrencyChange() instead of save(). The second half repeats this on another shop with the
// archive refusing.
TEST_F(ShopSettingsTest, ACurrencyChangeGoesThroughTheArchiveAndARefusalKeepsTheShopAsItWas) {
    const Boutique shop = put("b1");
    const Forms::CurrencyPlan plan = Forms::currencyPlan(shop, {"", "", "18", "EUR", ""});
    ASSERT_TRUE(plan.currencyChanges);
    archive.summary.commandesTotalCount = 4;
    EXPECT_TRUE(await(service.previewCurrencyChange(shop)).hasData());
    const auto out = await(service.applyCurrencyChange(shop, plan.map, plan.newDevise));
    ASSERT_TRUE(out.ok) << out.errorKey.toStdString();
    EXPECT_EQ(doc("b1").value("devise"), Value("EUR"));
    EXPECT_EQ(out.shop->devise, "EUR");
    EXPECT_EQ(cleared, 1) << "the cart, edited order and cash session go";

    const Boutique other = put("b2");
    archive.refusalKey = QStringLiteral("currency_change_error");
    const auto refused = await(service.applyCurrencyChange(other, plan.map, plan.newDevise));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errorKey, "currency_change_error");
    EXPECT_EQ(doc("b2").value("devise"), Value("GNF"));
    // The one entry comes from b1: the refusal for b2 came before the archive's write was reached.
    EXPECT_EQ(archiveWrites.size(), 1u);
}

// The last argument of saveDjomy() says whether a secret is already stored. The steps build on
// each other: b1 gets "id", is cleared, then gets "id2", and that is the value which must survive
// the refused call at the end.
TEST_F(ShopSettingsTest, TheMobileMoneyPairGoesToTheBackEndAndTheTillWritesOnlyTheId) {
    const Boutique shop = put("b1");
    auto out = await(service.saveDjomy(shop, {true, false, " id ", " secret "}, false));
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(callable.calls.size(), 1u);
    EXPECT_EQ(callable.calls[0].first, "saveStorefrontPaymentSecrets");
    const Map req = callable.calls[0].second;
    EXPECT_EQ(req.value("boutiqueId"), Value("b1"));
    EXPECT_EQ(req.value("djomyClientId"), Value("id"));
    EXPECT_EQ(req.value("djomyClientSecret"), Value("secret"));
    EXPECT_EQ(req.value("clear"), Value(false));
    EXPECT_EQ(doc("b1").value("djomy_client_id"), Value("id"));
    EXPECT_FALSE(doc("b1").contains("djomy_client_secret")) << "the till never writes the secret";
    EXPECT_TRUE(out.shop->djomyConfigured()) << "the device's copy knows the pair is whole";

    // Both fields blank over a stored pair mean removal: the back end is told to clear, and the id
    // in the shop's document becomes null.
    out = await(service.saveDjomy(shop, {true, false, "", ""}, true));
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(callable.calls.back().second.value("clear"), Value(true));
    EXPECT_TRUE(doc("b1").value("djomy_client_id").isNull());

    // An id alone pairs with a stored secret only.
    EXPECT_TRUE(await(service.saveDjomy(shop, {true, false, "id2", ""}, true)).ok);
    callable.calls.clear();
    // Half a pair with nothing stored is turned away before the back end is called, hence the
    // emptied list, which must stay empty.
    for (const Forms::DjomyForm& f : {Forms::DjomyForm{true, false, "id3", ""}, Forms::DjomyForm{true, false, "", "s"}}) {
        out = await(service.saveDjomy(shop, f, false));
        EXPECT_EQ(out.errorKey, "djomy_credentials_incomplete");
    }
    EXPECT_TRUE(callable.calls.empty());

    // "id4" and "s4" are a whole pair, so the local check passes and the failure comes from the
    // back end. The outcome carries the message of the CallableError, not its code, and the
    // document is left alone because the back end is asked first.
    callable.fail = true;
    out = await(service.saveDjomy(shop, {false, false, "id4", "s4"}, false));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.errorKey, "refused by the back end");
    EXPECT_EQ(doc("b1").value("djomy_client_id"), Value("id2")) << "a refused pair writes nothing";
}

TEST_F(ShopSettingsTest, MessagingPatchesKeepStoredSecretsAndTheirShopsTemplates) {
    ApiService::setBaseUrl("http://127.0.0.1:8480/api/");
    // The base address is shared by the whole process, so it is emptied again when the world ends;
    // otherwise later tests would inherit it.
    world.atEnd([] { ApiService::setBaseUrl(QString()); });
    EXPECT_EQ(Forms::djomyWebhookUrl(), "http://127.0.0.1:8480/api/djomy-webhook");
    // The trailing slash of the given address is absorbed before the version is added, so no
    // double slash appears.
    Map wa = Forms::whatsappPatch({}, true, "https://graph.example/");
    EXPECT_EQ(wa.value("whatsapp_api_url"), Value("https://graph.example/v18.0")) << "written on every save";
    EXPECT_FALSE(wa.contains("whatsapp_api_key")) << "an empty key keeps the stored one";
    EXPECT_EQ(Forms::whatsappPatch({{"whatsapp_api_key", " k "}}, true, "https://graph.example").value("whatsapp_api_key"), Value("k"));

    const Boutique plain = put("b1");
    // The last argument tells whether a token is already stored. With true, a blank token is left
    // out of the patch and the stored one survives; with false, as for the cargo shop below, the
    // key is written as an empty text.
    Map sms = Forms::smsPatch(plain, {{"sid", "AC1"}, {"token", ""}}, true);
    EXPECT_FALSE(sms.contains("modele_message_expedition"));
    EXPECT_FALSE(sms.contains("modele_message_pret"));
    EXPECT_FALSE(sms.contains("token"));
    // The shop's type decides which template key is written: a cargo shop gets the expedition one
    // and a pressing the "pret" one, while the plain shop above, which has no type, gets neither.
    const Boutique cargo = put("b2", Map{{"type_activite", "Entreprise de cargo"}});
    sms = Forms::smsPatch(cargo, {}, false);
    EXPECT_EQ(sms.value("modele_message_expedition"), Value(""));
    EXPECT_EQ(sms.value("token"), Value(""));
    const Boutique pressing = put("b3", Map{{"type_activite", "Pressing & blanchisserie"}});
    EXPECT_TRUE(Forms::smsPatch(pressing, {}, false).contains("modele_message_pret"));
}

namespace {
// "Immo" holds the real-estate documents' right alone, "Boutique" the shop settings' alone, any
// other role nothing.
class ImmoDocumentsRole : public RolePermissions {
public:
    // Looks at the role and the action and ignores the other arguments. A missing role equals
    // neither name, so it falls through to false.
    bool can(UserAction action, const QString&, bool, const std::optional<QString>& role) const override {
        if (role == QStringLiteral("Immo")) return action == UserAction::genererDocumentsImmobiliers;
        if (role == QStringLiteral("Boutique")) return action == UserAction::ajouterModifierPointDeVente;
        return false;
    }
};
}  // namespace

// Each case starts from the same stored document and saves under one role. Either right is enough
// for the three invoice keys; a single other key, here rib, needs the shop settings' right, and
// without it the whole patch is refused, title included.
TEST_F(ShopSettingsTest, TheInvoiceKeysAloneAreSavedWithEitherRightAndNothingElseRidesWithThem) {
    const Boutique shop = put("b1", Map{{"titre_gerant", "Le Gerant"}, {"rib", "old"}});
    const Map invoice{{"titre_gerant", "La Gérante"}, {"nom_gerant", "Awa"}, {"pied_facture", "Merci\nà bientôt"}};
    ImmoDocumentsRole roles;
    session.setRoles(&roles);
    struct Case {
        const char* role;
        Map patch;
        bool saved;
    };
    Map withRib = invoice;
    withRib.insert("rib", "new");
    const std::vector<Case> cases{
        {"Immo", invoice, true},  {"Boutique", invoice, true}, {"Caissier", invoice, false},
        {"Immo", withRib, false}, {"Boutique", withRib, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role) + (c.patch.contains("rib") ? " with the bank" : ""));
        // Puts the old values back before each case; without this, a title saved by the previous
        // role would make the next check pass or fail for the wrong reason.
        put("b1", Map{{"titre_gerant", "Le Gerant"}, {"rib", "old"}});
        session.setUser(settingsUser("1234", c.role));
        // The right to edit depends on the role alone. For "Immo" with the bank it is still true,
        // and the refusal comes from what the patch contains.
        EXPECT_EQ(service.mayEditInvoiceSettings(), std::string(c.role) != "Caissier");
        const auto out = await(service.saveInvoiceSettings(shop, c.patch));
        EXPECT_EQ(out.ok, c.saved) << out.errorKey.toStdString();
        EXPECT_EQ(doc("b1").value("titre_gerant"), Value(c.saved ? "La Gérante" : "Le Gerant"));
        EXPECT_EQ(doc("b1").value("rib"), Value(c.saved && c.patch.contains("rib") ? "new" : "old"));
        if (c.saved) {
            ASSERT_TRUE(out.shop);
            EXPECT_EQ(out.shop->piedFacture, QStringLiteral("Merci\nà bientôt"));
        } else {
            EXPECT_EQ(out.errorKey, "action_not_permitted");
        }
    }
    // roles is a local object and dies before the fixture's session, so the session must let go of
    // its pointer here.
    session.setRoles(nullptr);
}
