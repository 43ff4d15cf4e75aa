/*
 * Checks how an enterprise record is read from its stored map and written back, and how its copy
 * fares inside a shop. Reading is lenient for the module switches, the payslip model and the
 * storefront settings, which fall back to a default, and strict for the name and the texts, which
 * throw. Writing gives a fixed list of keys in a fixed order, with the app branding blanked.
 */
#include "session/boutique.h"
#include "session/entreprise.h"
#include "foundation/record_fields.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {
// "nom" is included because fromJson refuses a map without it; the tested key comes beside it.
Map entrepriseWithField(const QString& key, const Value& v) { return Map{{"nom", "Sow SARL"}, {key, v}}; }
}  // namespace

TEST(EntrepriseFromJson, ModeleBulletin) {
    // Text is trimmed and parsed, so " 3 " gives 3, but 2.5 is not rounded. Whatever is no whole
    // number leaves the field without a value and does not throw.
    const std::vector<std::pair<Value, std::optional<qint64>>> cases = {
        {Value("2"), 2}, {Value(7), 7}, {Value("A"), std::nullopt},
        {Value(2.5), std::nullopt}, {Value(), std::nullopt}, {Value(" 3 "), 3},
    };
    for (const auto& [stored, expected] : cases) {
        const Entreprise e = Entreprise::fromJson("E1", entrepriseWithField("modele_bulletin", stored));
        EXPECT_EQ(e.modeleBulletin, expected) << stored.debugString().toStdString();
        // With no value the key is left out of the JSON altogether, not written as null.
        EXPECT_EQ(e.toJson().contains("modele_bulletin"), expected.has_value());
    }
    EXPECT_FALSE(Entreprise::fromJson("E1", Map{{"nom", "X"}}).toJson().contains("modele_bulletin"));
}

TEST(EntrepriseFromJson, ModuleSwitches) {
    // Words are trimmed and compared without regard to case, so " YES " is on. Among numbers 1 is
    // on and 2 is not, and null or a map reads as off.
    const std::vector<std::pair<Value, bool>> cases = {
        {Value(true), true},  {Value(1), true},       {Value("oui"), true},   {Value(" YES "), true},
        {Value("1"), true},   {Value("True"), true},  {Value(false), false},  {Value(0), false},
        {Value("non"), false}, {Value(2), false},     {Value(), false},       {Value(Map{}), false},
    };
    for (const auto& [stored, on] : cases) {
        for (const char* key : {"module_rh", "module_immo", "module_reseau", "module_vitrine", "module_camions",
                                "module_product_ai", "mode_preparation"}) {
            // Going through toJson covers reading and writing at once: whatever form was stored, a
            // real boolean comes out.
            const Map json = Entreprise::fromJson("E1", entrepriseWithField(key, stored)).toJson();
            EXPECT_EQ(json.value(key), Value(on)) << key << " " << stored.debugString().toStdString();
        }
    }
    EXPECT_FALSE(Entreprise::fromJson("E1", Map{{"nom", "X"}}).moduleRh);
}

TEST(EntrepriseFromJson, StrictFields) {
    // "app_logo" and "email" may be absent, yet a value of the wrong type is refused just like a
    // bad "nom".
    const std::vector<std::pair<Map, QString>> cases = {
        {Map{}, "nom"},
        {Map{{"nom", 5}}, "nom"},
        {entrepriseWithField("app_logo", 5), "app_logo"},
        {entrepriseWithField("email", true), "email"},
    };
    for (const auto& [map, field] : cases) {
        try {
            Entreprise::fromJson("E1", map);
            ADD_FAILURE() << "built despite a bad " << field.toStdString();
        } catch (const records::RecordError& e) {
            EXPECT_EQ(e.field(), field);
        }
    }
}

TEST(EntrepriseToJson, KeyOrderWithoutAppBranding) {
    const Map stored{{"nom", "Sow SARL"},
                     {"app_logo", "logo.png"},
                     {"app_color", "#00FF00"},
                     {"modele_bulletin", 3},
                     {"site_web", Map{{"slug", "sow"}, {"actif", true}}},
                     {"search_terme", Value{"s", "so"}}};
    const Entreprise e = Entreprise::fromJson("E1", stored);
    const Map json = e.toJson();
    // The comparison covers order as well as names, so a key added to toJson must be added here at
    // the same place. The stored "search_terme" is not carried over.
    EXPECT_EQ(json.keys(), (QStringList{"id", "nom", "email", "telephone", "adresse", "logo", "entreprise", "app_logo",
                                        "app_color", "modele_bulletin", "site_web", "module_rh", "module_immo",
                                        "module_reseau", "module_vitrine", "module_camions", "module_product_ai",
                                        "mode_preparation"}));
    // Both branding keys stay present with null, although the stored map had values for them.
    EXPECT_TRUE(json.value("app_logo").isNull());
    EXPECT_TRUE(json.value("app_color").isNull());
    EXPECT_EQ(json.value("site_web"), Value(SiteWebEntreprise::fromJson(Map{{"slug", "sow"}, {"actif", true}}).toJson()));
    EXPECT_TRUE(e.siteWeb.actif);

    // What a shop embeds carries no app branding either, and survives the shop's round trip.
    const Boutique b = Boutique::fromJson("B1", Map{{"nom", "Kaloum"}, {"entreprise", json}});
    EXPECT_EQ(b.toJson().value("entreprise"), Value(json));
    // Reading the written form and writing it again changes nothing, so repeated copying cannot
    // drift.
    EXPECT_EQ(Entreprise::fromJson("E1", json).toJson(), json);
}

TEST(EntrepriseFromJson, StorefrontSettingsOnlyFromAMap) {
    const Value defaults(SiteWebEntreprise::fromJson(std::nullopt).toJson());
    // A text in place of the map gives the same settings as no map at all, instead of an
    // invalid-field error.
    EXPECT_EQ(Entreprise::fromJson("E1", entrepriseWithField("site_web", "x")).toJson().value("site_web"), defaults);
    EXPECT_EQ(Entreprise::fromJson("E1", Map{{"nom", "X"}}).toJson().value("site_web"), defaults);
}
