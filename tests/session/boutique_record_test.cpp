/*
 * Checks how a shop record is built from its stored map and what its getters answer: defaults,
 * number readings, strict fields, activity types, payment credentials and the storefront switch.
 * The usual path is a small map that still parses, a few keys changed, Boutique::fromJson, then
 * one or two answers compared, so a failure points at one field. Tables of cases carry the rules.
 * The locale is shared state: the shown-label test switches it and ends by setting French again.
 */
#include "session/boutique.h"
#include "session/boutique_signataire.h"
#include "foundation/app_translations.h"
#include "foundation/record_fields.h"

#include <gtest/gtest.h>

namespace {

// Holds the two keys that the strict-field test shows to be required: without "nom" or
// "entreprise", fromJson throws missingField. The other maps in this file are built on top of it.
docdb::Map minimalShop() {
    return docdb::Map{{"nom", "Kaloum"}, {"entreprise", docdb::Map{{"id", "E1"}, {"nom", "Sow SARL"}}}};
}

// The map is taken by value, so the insert changes only the returned copy. An existing key is
// replaced, which lets a case turn a good "nom" into the number 12.
docdb::Map withField(docdb::Map m, const QString& key, const docdb::Value& v) {
    m.insert(key, v);
    return m;
}

// Fills many optional keys in the mixed forms they can be stored in: "taux_euro" is an integer,
// "taux_us" a text with a space between thousands and a decimal comma. NumericReadings takes both
// rates from here.
docdb::Map fullShop() {
    docdb::Map m = minimalShop();
    m.insert("telephone", "+224620000000");
    m.insert("latitude", 9.5);
    m.insert("longitude", -13.7);
    m.insert("logo", "data:image/png;base64,AAAA");
    m.insert("signature", "sig");
    m.insert("delais", 48);
    m.insert("sid", "acc-1");
    m.insert("token", "sms-secret");
    m.insert("sender_name", "KALOUM");
    m.insert("whatsapp_api_url", "https://wa.example");
    m.insert("whatsapp_api_key", "wa-secret");
    m.insert("taux_euro", 9300);
    m.insert("taux_us", "8 600,5");
    m.insert("type_activite", "Café & bar");
    m.insert("devise", "GNF");
    m.insert("taux_devises", docdb::Map{{"XOF", 14.5}});
    m.insert("tva", 18);
    m.insert("nom_gerant", "Mamadou");
    m.insert("djomy_actif", true);
    m.insert("djomy_client_id", "client-1");
    m.insert("djomy_client_secret", "djomy-secret");
    m.insert("suivre_peremption", true);
    m.insert("site_web", docdb::Map{{"actif", true}, {"slug", "kaloum"}, {"cle_inconnue", 3}});
    return m;
}

}  // namespace

TEST(BoutiqueFromJson, MissingDevise_AddsGnfToCallersMap) {
    // Must stay non-const: that selects the overload which writes the default currency back into
    // the caller's map. A caller who stores or compares the map afterwards finds a "devise" key it
    // did not put there.
    docdb::Map m = minimalShop();
    const Boutique b = Boutique::fromJson("B1", m);
    EXPECT_EQ(b.devise, "GNF");
    ASSERT_TRUE(m.contains("devise"));
    EXPECT_EQ(m.value("devise"), docdb::Value("GNF"));

    const docdb::Map untouched = minimalShop();
    Boutique::fromJson("B1", untouched);  // the const overload works on a copy
    EXPECT_FALSE(untouched.contains("devise"));
}

TEST(BoutiqueFromJson, Defaults) {
    const Boutique b = Boutique::fromJson("B1", minimalShop());
    EXPECT_EQ(b.id, "B1");
    EXPECT_TRUE(b.caisse);
    EXPECT_EQ(b.delais, 2400);
    EXPECT_EQ(b.titreGerant, "Le Gerant");
    EXPECT_EQ(b.titreCommercial, "Service commercial");
    EXPECT_EQ(b.transactionStartDate, 20250320);
    // The logo is held as a stored value, not as a string, and an absent one becomes an empty text
    // rather than null.
    EXPECT_EQ(b.logo, docdb::Value(QString()));
    EXPECT_EQ(b.tva, 0.0);
    // An absent latitude stays without a value, unlike the absent "tva" that becomes 0.0, so a
    // shop with no position differs from one at zero degrees.
    EXPECT_FALSE(b.latitude.has_value());
    EXPECT_TRUE(b.sections.empty());
    // Without a "site_web" map the settings object still exists with its own defaults: switched
    // off, yet with three offer types chosen.
    EXPECT_FALSE(b.siteWeb.actif);
    EXPECT_EQ(b.siteWeb.typesOffre, (QStringList{"physique", "digital", "service"}));
}

// The stored default keeps its form; paper prints it with its accent, and a blank title the caller's.
TEST(BoutiqueGetters, SignatoryTitleAsPrinted) {
    // The accent is added only when the whole title is "Le Gerant"; "Le Gerant adjoint" is printed
    // as stored. Blanks around a title are trimmed, and a title made of blanks alone gives way to
    // the second argument, here "Directeur".
    const struct {
        docdb::Value stored;
        const char* printed;
    } cases[] = {{docdb::Value(), "Le Gérant"}, {"Le Gerant", "Le Gérant"}, {"  ", "Directeur"},
                 {" La Gérante ", "La Gérante"}, {"Le Gerant adjoint", "Le Gerant adjoint"}};
    for (const auto& k : cases) {
        docdb::Map m = minimalShop();
        // The null row leaves the key out, so it covers an absent title: fromJson fills in "Le
        // Gerant", which is then printed as "Le Gérant".
        if (!k.stored.isNull()) m.insert("titre_gerant", k.stored);
        EXPECT_EQ(BoutiqueSignataire::titreImprime(Boutique::fromJson("B1", m), "Directeur"), k.printed) << k.printed;
    }
}

TEST(BoutiqueFromJson, NumericReadings) {
    // Each row brings its own reader, so one table can cover a plain double and an optional one.
    struct Case {
        const char* key;
        docdb::Value stored;
        std::function<double(const Boutique&)> read;
        double expected;
    };
    const auto tva = [](const Boutique& b) { return b.tva; };
    // The -1 stands for a missing latitude: no row expects it, so a value that was not read fails
    // the comparison.
    const auto lat = [](const Boutique& b) { return b.latitude.value_or(-1); };
    // The two fields treat text differently. "tva" takes only numbers, so "18" and true both read
    // as 0.0, while "latitude" parses "9.5" into 9.5. A rate stored as 0.18 is kept as it is and
    // not scaled to 18.
    const std::vector<Case> cases = {
        {"tva", 18, tva, 18.0},
        {"tva", 0.18, tva, 0.18},
        {"tva", "18", tva, 0.0},
        {"tva", true, tva, 0.0},
        {"latitude", "9.5", lat, 9.5},
        {"latitude", 9, lat, 9.0},
        {"latitude", 9.25, lat, 9.25},
    };
    for (const Case& c : cases) {
        const Boutique b = Boutique::fromJson("B", withField(minimalShop(), c.key, c.stored));
        EXPECT_DOUBLE_EQ(c.read(b), c.expected) << c.key << " " << c.stored.debugString().toStdString();
    }
    const Boutique rates = Boutique::fromJson("B", fullShop());
    // The rate keeps the kind of number it was stored with: the integer 9300 is still an integer
    // after reading.
    EXPECT_TRUE(rates.tauxEuro.isInt());
    // "8 600,5" becomes 8600.5: the space is dropped and the comma taken as the decimal point.
    EXPECT_DOUBLE_EQ(rates.tauxUs.toDouble(), 8600.5);
}

TEST(BoutiqueFromJson, StrictFieldsFailWithTranslationKey) {
    struct Case {
        docdb::Map map;
        QString field;
        QString key;
    };
    // The whole key is removed here, because an absent key and a key of the wrong type are
    // reported with different error keys.
    docdb::Map noNom = minimalShop();
    noNom.remove("nom");
    docdb::Map noEntreprise = minimalShop();
    noEntreprise.remove("entreprise");
    // Wrong types are refused, not repaired: 24.5 is not cut to 24 for "delais", "oui" is no
    // boolean for "caisse", and one text among the "sections" makes the array invalid. "latitude"
    // accepts text, but only text that reads as a number, so "nord" fails.
    const std::vector<Case> cases = {
        {noNom, "nom", records::ErrorKeys::missingField},
        {withField(minimalShop(), "nom", 12), "nom", records::ErrorKeys::invalidField},
        {noEntreprise, "entreprise", records::ErrorKeys::missingField},
        {withField(minimalShop(), "entreprise", "E1"), "entreprise", records::ErrorKeys::invalidField},
        {withField(minimalShop(), "latitude", "nord"), "latitude", records::ErrorKeys::invalidField},
        {withField(minimalShop(), "caisse", "oui"), "caisse", records::ErrorKeys::invalidField},
        {withField(minimalShop(), "delais", 24.5), "delais", records::ErrorKeys::invalidField},
        {withField(minimalShop(), "sections", docdb::Array{docdb::Value("salle")}), "sections",
         records::ErrorKeys::invalidField},
    };
    for (const Case& c : cases) {
        try {
            Boutique::fromJson("B", c.map);
            // Reached only when fromJson did not throw; without it a record built from bad data
            // would pass the test unnoticed.
            ADD_FAILURE() << "built despite a bad " << c.field.toStdString();
        } catch (const records::RecordError& e) {
            // The error names the stored key at fault and carries a translation key, so the caller
            // can show the message in the user's language.
            EXPECT_EQ(e.field(), c.field);
            EXPECT_EQ(e.messageKey(), c.key);
        }
    }
}

TEST(BoutiqueType, LabelsAndHospitality) {
    struct Case {
        const char* label;
        std::optional<BoutiqueType> type;
        bool restaurant;
        bool hospitality;
    };
    // Labels match exactly, accents and capitals included: "Cafe & bar" and "restauration" give no
    // type. Hospitality is the wider notion, since a "Café & bar" belongs to it without being a
    // restaurant.
    const std::vector<Case> cases = {
        {"Restauration", BoutiqueType::restauration, true, true},
        {"Café & bar", BoutiqueType::cafeBar, false, true},
        {"Cafe & bar", std::nullopt, false, false},
        {"Entreprise de cargo", BoutiqueType::entrepriseCargo, false, false},
        {"Pressing & blanchisserie", BoutiqueType::pressingBlanchisserie, false, false},
        {"Automobile (pièces & réparation)", BoutiqueType::automobilePiecesReparation, false, false},
        {"restauration", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        const Boutique b = Boutique::fromJson("B", withField(minimalShop(), "type_activite", c.label));
        EXPECT_EQ(b.boutiqueType(), c.type) << c.label;
        EXPECT_EQ(b.isRestaurant(), c.restaurant) << c.label;
        EXPECT_EQ(b.isHospitality(), c.hospitality) << c.label;
    }
    EXPECT_FALSE(Boutique::fromJson("B", minimalShop()).boutiqueType().has_value());
    // Walks the enum by number, so it relies on values without gaps and on entrepriseCargo being
    // the last. A new type is covered here only if it comes before that one or the bound moves.
    for (int i = 0; i <= int(BoutiqueType::entrepriseCargo); ++i)
        EXPECT_EQ(BoutiqueTypes::fromLabel(BoutiqueTypes::label(BoutiqueType(i))), BoutiqueType(i));
}

// The stored label stays French; a person reads it in the screen's language.
TEST(BoutiqueType, ShownLabelFollowsTheScreenLocale) {
    struct Case { QString stored, fr, en; };
    const std::vector<Case> cases = {
        {"Commerce générale", "Commerce générale", "General store"},
        {"Restauration", "Restauration", "Restaurant"},
        {"Entreprise de cargo", "Entreprise de cargo", "Cargo company"},
        {"Boutique bio", "Boutique bio", "Boutique bio"},  // a label of no type: as stored
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Set before each lookup, because shownLabel answers in the locale current at the time of
        // the call.
        AppTranslations::setLocale("fr_FR");
        EXPECT_EQ(BoutiqueTypes::shownLabel(c.stored), c.fr);
        AppTranslations::setLocale("en_US");
        EXPECT_EQ(BoutiqueTypes::shownLabel(c.stored), c.en);
    }
    // Every type: French reads as stored, English has a text of its own.
    for (int i = 0; i <= int(BoutiqueType::entrepriseCargo); ++i) {
        const QString stored = BoutiqueTypes::label(BoutiqueType(i));
        AppTranslations::setLocale("fr_FR");
        EXPECT_EQ(BoutiqueTypes::shownLabel(stored), stored);
        AppTranslations::setLocale("en_US");
        // A text that still begins with "business_type_" is a translation key and not a label, so
        // this catches a type that lacks its English text.
        EXPECT_FALSE(BoutiqueTypes::shownLabel(stored).startsWith("business_type_")) << stored.toStdString();
    }
    // The locale outlives the test, so French is set again for whatever runs next in the same
    // process.
    AppTranslations::setLocale("fr_FR");
}

TEST(BoutiqueGetters, DjomyCredentials) {
    struct Case {
        docdb::Value id;
        docdb::Value secret;
        bool actif;
        bool ready;
        bool configured;
    };
    // "ready" looks at the pair alone, while "configured" also needs the switch: the last row has
    // both credentials but is switched off, so it is ready and not configured. A secret without an
    // id is a half-filled pair and is not ready.
    const std::vector<Case> cases = {
        {"client", "", true, false, false},
        {"client", "secret", true, true, true},
        {"  ", docdb::Value(), true, true, true},  // both blank: the platform's credentials
        {docdb::Value(), "secret", true, false, false},
        {"client", "secret", false, true, false},
    };
    for (const Case& c : cases) {
        docdb::Map m = minimalShop();
        m.insert("djomy_client_id", c.id);
        m.insert("djomy_client_secret", c.secret);
        m.insert("djomy_actif", c.actif);
        const Boutique b = Boutique::fromJson("B", m);
        EXPECT_EQ(b.djomyCredentialsReady(), c.ready) << c.id.debugString().toStdString();
        EXPECT_EQ(b.djomyConfigured(), c.configured) << c.id.debugString().toStdString();

        // A shop rebuilt from its embedded copy answers the same without holding the secret.
        const Boutique embedded = Boutique::fromJson("B", b.toJson());
        EXPECT_FALSE(embedded.djomyClientSecret.has_value());
        EXPECT_FALSE(embedded.hasServiceSecrets());
        // With the secret gone, the id "client" alone cannot prove a complete pair. toJson
        // therefore has to carry the answer in some other form, or the second row would turn from
        // ready to not ready.
        EXPECT_EQ(embedded.djomyCredentialsReady(), c.ready);
        EXPECT_EQ(embedded.djomyConfigured(), c.configured);
    }
}

TEST(BoutiqueGetters, DeviseFournisseurAndStorefrontSwitch) {
    // With no supplier currency of its own the shop uses "devise", which fromJson has defaulted to
    // "GNF" here.
    EXPECT_EQ(Boutique::fromJson("B", minimalShop()).deviseFournisseurEffective(), "GNF");
    EXPECT_EQ(Boutique::fromJson("B", withField(minimalShop(), "devise_fournisseur", "")).deviseFournisseurEffective(),
              "GNF");
    EXPECT_EQ(Boutique::fromJson("B", withField(minimalShop(), "devise_fournisseur", "USD")).deviseFournisseurEffective(),
              "USD");

    // The storefront's own switch, else the legacy "djomy_vitrine_actif", else "djomy_actif".
    struct Case {
        docdb::Map extra;
        bool vitrine;
    };
    // The first source present decides, even when it says no: a false in "site_web" or in the
    // legacy key beats a true "djomy_actif". A "site_web" map without its own "djomy_actif" falls
    // through to the legacy key, and the text "true" does not switch anything on.
    const std::vector<Case> cases = {
        {docdb::Map{{"djomy_actif", true}}, true},
        {docdb::Map{{"djomy_actif", true}, {"djomy_vitrine_actif", false}}, false},
        {docdb::Map{{"djomy_vitrine_actif", "true"}}, false},
        {docdb::Map{{"djomy_actif", true}, {"site_web", docdb::Map{{"djomy_actif", false}}}}, false},
        {docdb::Map{{"site_web", docdb::Map{{"djomy_actif", true}}}}, true},
        {docdb::Map{{"site_web", docdb::Map{{"actif", true}}}, {"djomy_vitrine_actif", true}}, true},
    };
    for (const Case& c : cases) {
        docdb::Map m = minimalShop();
        for (const auto& [k, v] : c.extra) m.insert(k, v);
        const Boutique b = Boutique::fromJson("B", m);
        EXPECT_EQ(b.siteWeb.djomyActif, c.vitrine) << docdb::Value(c.extra).debugString().toStdString();
        // toJson writes the resolved answer under the legacy key, so a reader of that key agrees
        // with the record whichever source decided.
        EXPECT_EQ(b.toJson().value("djomy_vitrine_actif"), docdb::Value(c.vitrine));
        // None of these maps holds an id or a secret, which counts as ready, so the result depends
        // on the switch alone.
        EXPECT_EQ(b.djomyVitrineConfigured(), c.vitrine);
    }
}
