/*
 * Checks the two JSON forms of a shop: the document form, which carries its service secrets, and
 * the embedded form, which replaces or drops them before the shop is copied into other records.
 * One sample document is parsed by Boutique::fromJson and written back in either form, then
 * compared for key order, optional keys, round trips and leaks. The leak search walks nested maps
 * and arrays, since sections and users carry shop copies of their own.
 */
#include "session/boutique.h"
#include "session/site_web_boutique_keys.h"
#include "session/entreprise.h"
#include "session/utilisateur.h"

#include <gtest/gtest.h>

namespace {

// The sample has no id of its own; fromJson receives it separately. Every secret value contains
// the word "secret", so a leak shows even under another key, and the section's shop repeats the
// token to cover nested copies. No longitude is given, and cle_inconnue is a key the settings
// record does not know.
docdb::Map shopDocument() {
    return docdb::Map{
        {"nom", "Kaloum"},
        {"entreprise", docdb::Map{{"id", "E1"}, {"nom", "Sow SARL"}}},
        {"telephone", "+224620000000"},
        {"latitude", 9.5},
        {"logo", "data:image/png;base64,AAAA"},
        {"signature", "sig"},
        {"signature_commercial", "sig2"},
        {"sid", "acc-1"},
        {"token", "sms-secret"},
        {"whatsapp_api_key", "wa-secret"},
        {"djomy_client_id", "client-1"},
        {"djomy_client_secret", "djomy-secret"},
        {"djomy_actif", true},
        {"taux_euro", 9300},
        {"tva", 18},
        {"nom_gerant", "Mamadou"},
        {"type_activite", "Restauration"},
        {"sections", docdb::Array{docdb::Value(docdb::Map{
                         {"id", "S1"},
                         {"nom", "Terrasse"},
                         {"boutique", docdb::Map{{"id", "B1"}, {"nom", "Kaloum"},
                                                 {"entreprise", docdb::Map{{"id", "E1"}}},
                                                 {"token", "sms-secret"}}}})}},
        {"site_web", docdb::Map{{"actif", true}, {"slug", "kaloum"}, {"cle_inconnue", 3}}},
    };
}

// The map is taken by value, so the id goes into a copy and the caller's document stays as it was.
docdb::Map withId(docdb::Map m) {
    m.insert("id", "B1");
    return m;
}

// Names are matched whole, so the markers "token_set" and "djomy_client_secret_set" do not count
// as secrets.
const QStringList kSecrets = {"djomy_client_secret", "token", "whatsapp_api_key"};

// Every key at any depth, so that nested shop copies (sections) are searched too.
bool holdsSecret(const docdb::Value& v) {
    // A map fails on a forbidden key whatever its value, even null; otherwise the search goes down
    // into the value.
    if (v.isMap()) {
        for (const auto& [k, inner] : v.toMap()) {
            if (kSecrets.contains(k) || holdsSecret(inner)) return true;
        }
    } else if (v.isArray()) {
        for (const auto& e : v.toArray())
            if (holdsSecret(e)) return true;
    } else if (v.isString()) {
        // This catches a secret stored under a harmless key. It depends on the sample's wording,
        // so a new secret in the sample needs "secret" in its value.
        return v.toString().contains("secret");
    }
    return false;
}

}  // namespace

TEST(BoutiqueToJson, DocumentFormKeyOrder) {
    const Boutique b = Boutique::fromJson("B1", shopDocument());
    const QStringList expected = {
        "commande_brouillon", "suivre_livraison", "id", "small_price", "nom", "code_marchand",
        "djomy_actif", "djomy_vitrine_actif", "djomy_client_id", "djomy_client_secret", "djomy_carte_actif",
        "entreprise", "email", "telephone", "adresse", "latitude", "logo", "signature",
        "signature_commercial", "titre_commercial", "caisse", "delais", "modele_message_achat",
        "modele_message_expedition", "modele_message_pret", "sender_name", "sid", "token", "auto_sms",
        "whatsapp_api_url", "whatsapp_api_key", "whatsapp_phone_number_id", "modele_message_whatsapp",
        "auto_whatsapp", "taux_euro", "taux_us", "banque", "rib", "sections", "type_activite",
        "pied_facture", "devise", "devise_fournisseur", "taux_devises", "commission", "tva",
        "titre_gerant", "nom_gerant", "transaction_start_date", "salle_gym", "immo", "facture_libre",
        "benefice_sur_credit", "compte_client", "suivre_peremption", "site_web"};
    EXPECT_EQ(b.toDocumentJson().keys(), expected);

    // The embedded form: the same order with the secrets left out and the payment secret's
    // and the SMS token's markers in their place.
    QStringList embedded = expected;
    // Each marker takes the exact position of the key it replaces, so the order around it is
    // unchanged. The WhatsApp key is removed without a marker.
    embedded.replace(embedded.indexOf("djomy_client_secret"), "djomy_client_secret_set");
    embedded.replace(embedded.indexOf("token"), "token_set");
    embedded.removeAll("whatsapp_api_key");
    EXPECT_EQ(b.toJson().keys(), embedded);
    EXPECT_EQ(b.toEmbeddedJson(), b.toJson());
}

TEST(BoutiqueToJson, ImagesAndOptionalKeys) {
    const Boutique b = Boutique::fromJson("B1", shopDocument());
    const docdb::Map m = b.toJson();
    // An image that was not asked for keeps its key with a null value, unlike an absent
    // coordinate, whose key is left out.
    EXPECT_TRUE(m.contains("logo") && m.value("logo").isNull());
    EXPECT_TRUE(m.value("signature").isNull());
    EXPECT_TRUE(m.value("signature_commercial").isNull());
    EXPECT_FALSE(m.contains("longitude"));  // absent coordinates are left out
    // The sample holds the integer 18; it comes back as the double 18.0, and the type is checked
    // separately.
    EXPECT_EQ(m.value("tva"), docdb::Value(18.0));
    EXPECT_TRUE(m.value("tva").isDouble());
    EXPECT_EQ(m.value("nom_gerant"), docdb::Value("Mamadou"));

    const docdb::Map withImages = b.toJson({.withLogo = true, .withSignature = true});
    EXPECT_EQ(withImages.value("logo"), docdb::Value("data:image/png;base64,AAAA"));
    EXPECT_EQ(withImages.value("signature"), docdb::Value("sig"));

    docdb::Map blanks = shopDocument();
    // A name made only of blanks counts as absent and loses its key, while the number 42 below is
    // kept as the text "42".
    blanks.insert("nom_gerant", "   ");
    EXPECT_FALSE(Boutique::fromJson("B1", blanks).toJson().contains("nom_gerant"));
    blanks.insert("nom_gerant", 42);
    EXPECT_EQ(Boutique::fromJson("B1", blanks).toJson().value("nom_gerant"), docdb::Value("42"));
}

// The shop writes its settings record; keys the record does not know are kept by the storefront
// writers, which merge over a fresh read.
TEST(BoutiqueToJson, StorefrontMapIsTheSettingsRecord) {
    const docdb::Map site = Boutique::fromJson("B1", shopDocument()).toJson().value("site_web").toMap();
    // The sample supplies only two known keys, yet the record writes its full list, in order.
    EXPECT_EQ(site.keys(), SiteWebBoutiqueKeys::all);
    EXPECT_FALSE(site.contains("cle_inconnue"));
    EXPECT_EQ(site.value("djomy_actif"), docdb::Value(true));  // seeded from the shop's switch
}

TEST(BoutiqueToJson, RoundTripKeepsEveryField) {
    const Boutique b = Boutique::fromJson("B1", shopDocument());
    // Images are requested on both sides; without the options they would be null in both results,
    // and a lost logo would go unnoticed.
    const Boutique again = Boutique::fromJson("B1", b.toDocumentJson({.withLogo = true, .withSignature = true}));
    EXPECT_EQ(again.toDocumentJson({.withLogo = true, .withSignature = true}),
              b.toDocumentJson({.withLogo = true, .withSignature = true}));
    EXPECT_EQ(again.token, b.token);
    ASSERT_EQ(again.sections.size(), 1u);
    EXPECT_EQ(again.sections[0].nom, "Terrasse");
    ASSERT_TRUE(again.sections[0].boutique);
    EXPECT_EQ(again.sections[0].boutique->id, "B1");

    // Through the embedded form everything but the secrets survives.
    const Boutique embedded = Boutique::fromJson("B1", b.toJson());
    // The markers are part of this comparison, so fromJson has to read them back even though the
    // secrets they stand for are gone.
    EXPECT_EQ(embedded.toJson(), b.toJson());
}

TEST(BoutiqueSecrets, NoEmbeddedCopyHoldsAServiceSecret) {
    docdb::Map doc = shopDocument();
    const Boutique b = Boutique::fromJson("B1", doc);
    ASSERT_TRUE(holdsSecret(docdb::Value(b.toDocumentJson())));  // the search works

    EXPECT_FALSE(holdsSecret(docdb::Value(b.toJson())));
    EXPECT_FALSE(holdsSecret(docdb::Value(b.toJson({.withLogo = true, .withSignature = true}))));
    // embeddedCopy works on the raw map, without a Boutique in between, and must remove the same
    // secrets, including those inside sections.
    EXPECT_FALSE(holdsSecret(docdb::Value(Boutique::embeddedCopy(doc))));

    // A user whose shop map was copied from the raw document (as a repair may do).
    docdb::Map userMap{{"nom", "Awa"}, {"code", "1234"}, {"boutique", withId(doc)}};
    // The raw shop map still holds every secret when it goes in. The marker checked below is in
    // u.boutique itself, so the conversion happens on reading and not only when the user is
    // written.
    const Utilisateur u = Utilisateur::fromJson("U1", userMap);
    EXPECT_FALSE(holdsSecret(docdb::Value(u.toJson())));
    EXPECT_EQ(u.boutique.value("djomy_client_secret_set"), docdb::Value(true));
    EXPECT_EQ(u.boutique.value("sid"), docdb::Value("acc-1"));  // identifiers stay

    // A section's shop, embedded inside the shop's own document, is an embedded copy too.
    const docdb::Map sectionShop =
        b.toDocumentJson().value("sections").toArray().at(0).toMap().value("boutique").toMap();
    EXPECT_FALSE(holdsSecret(docdb::Value(sectionShop)));
}
