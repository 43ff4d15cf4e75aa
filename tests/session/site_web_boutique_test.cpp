/*
 * Pins down how a shop's website settings travel from a stored map to SiteWebBoutique and back.
 * Most tests build settings with siteOf, then look at the fields read, at the map toJson writes,
 * or at values derived from the fields. Reading is lenient for many keys, falling back to a
 * default or to no value, while a few typed keys throw a RecordError that Boutique::fromJson turns
 * into default settings and a flag. The later tests cover the parts the settings lean on: message
 * templates, banners, legal texts, kinds of offer, the gift composer and fonts.
 */
#include "foundation/record_fields.h"
#include "session/boutique.h"
#include "session/cadeau_role.h"
#include "session/site_web_boutique.h"
#include "session/site_web_boutique_keys.h"
#include "session/storefront_gift_composer.h"
#include "session/storefront_typography.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace SWK = SiteWebBoutiqueKeys;

namespace {

// The legacy flag is fixed to false here, so tests that depend on it call fromJson themselves or
// go through Boutique.
SiteWebBoutique siteOf(const Map& stored, const std::optional<QString>& type = std::nullopt) {
    return SiteWebBoutique::fromJson(stored, type, false);
}

QStringList kindsOf(std::initializer_list<const char*> kinds) {
    QStringList out;
    for (const char* k : kinds) out << QString::fromUtf8(k);
    return out;
}

}  // namespace

TEST(SiteWebBoutiqueTest, AShopWithoutSettingsReadsTheDefaultsAndWritesEveryKeyInOrder) {
    // The expectations are the same in both passes except for djomyActif, which takes the legacy
    // flag when nothing is stored.
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy);
        const SiteWebBoutique s = SiteWebBoutique::fromJson(std::nullopt, std::nullopt, legacy);
        EXPECT_FALSE(s.actif);
        EXPECT_EQ(s.slug, "");
        EXPECT_EQ(s.couleurPrincipale, "#006633");
        EXPECT_EQ(s.modeCommande, "whatsapp");
        EXPECT_TRUE(s.retraitMagasinActif);
        EXPECT_FALSE(s.livraisonActif);
        EXPECT_FALSE(s.paiementLivraisonActif);
        EXPECT_TRUE(s.commandeSansPaiementActif);
        EXPECT_EQ(s.themeStyle, "aurora");
        EXPECT_EQ(s.typesOffre, kindsOf({"physique", "digital", "service"}));
        EXPECT_EQ(s.djomyActif, legacy);
        const Map written = s.toJson();
        // The key list is compared in order, so a key added to the written map must also be added
        // to SWK::all at the same position. Unset optional fields are written as null rather than
        // left out, which keeps the size at 39 even for a shop without settings.
        EXPECT_EQ(written.keys(), SWK::all);
        EXPECT_EQ(written.size(), 39);
        EXPECT_TRUE(written.value(SWK::titre).isNull());
        EXPECT_TRUE(written.value(SWK::logoLargeur).isNull());
    }
    // The shop's legacy flag: "djomy_vitrine_actif" when present, else "djomy_actif", exactly true.
    struct Legacy {
        Map shop;
        bool on;
    };
    // In the last case the first key holds the text "true". Being present, it hides djomy_actif,
    // and being text it is not exactly true, so the result is off.
    for (const Legacy& c : {Legacy{Map{{"djomy_actif", true}}, true}, Legacy{Map{{"djomy_vitrine_actif", false}, {"djomy_actif", true}}, false},
                            Legacy{Map{{"djomy_vitrine_actif", true}}, true}, Legacy{Map{{"djomy_vitrine_actif", "true"}, {"djomy_actif", true}}, false}}) {
        Map doc{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}};
        for (const auto& [k, v] : c.shop) doc.insert(k, v);
        EXPECT_EQ(Boutique::fromJson("b1", doc).siteWeb.djomyActif, c.on) << Value(c.shop).debugString().toStdString();
    }
}

TEST(SiteWebBoutiqueTest, LenientReadingsOfTheSwitchTheThemeAndTheLogoSize) {
    struct Switch {
        Value stored;
        bool on;
    };
    // Text is trimmed and compared without regard to case, so "Oui " switches on. Among the
    // numbers tried only 1 does: 2 and 1.5 read as off, and so does an array even when it holds
    // true.
    for (const Switch& c : {Switch{Value("Oui "), true}, Switch{Value("YES"), true}, Switch{Value(1), true}, Switch{Value("1"), true},
                            Switch{Value("non"), false}, Switch{Value(2), false}, Switch{Value(1.5), false},
                            Switch{Value(Array{Value(true)}), false}})
        EXPECT_EQ(siteOf(Map{{SWK::actif, c.stored}}).actif, c.on) << c.stored.debugString().toStdString();

    // A theme name is trimmed and lowercased before it is looked up, and a name outside the known
    // styles falls back to the default instead of failing.
    EXPECT_EQ(siteOf(Map{{SWK::themeStyle, " Bloom "}}).themeStyle, "bloom");
    EXPECT_EQ(siteOf(Map{{SWK::themeStyle, "dark"}}).themeStyle, "aurora");
    EXPECT_EQ(SWK::themeStyles.size(), 37);

    struct Size {
        Value stored;
        std::optional<qint64> read;
    };
    // Sizes may be stored as text or as an integer and are held between 16 and 256: "8" is raised
    // to 16, "400" is lowered to 256, and 120 stays. A negative size is not raised to the minimum
    // but reads as no size, as does text that is not a number. The double 120.0 is refused too,
    // although its value is whole.
    for (const Size& c : {Size{Value("8"), 16}, Size{Value("400"), 256}, Size{Value("-5"), std::nullopt},
                          Size{Value("abc"), std::nullopt}, Size{Value(120), 120}, Size{Value(120.0), std::nullopt}}) {
        EXPECT_EQ(siteOf(Map{{SWK::logoLargeur, c.stored}}).logoLargeur, c.read) << c.stored.debugString().toStdString();
        EXPECT_EQ(siteOf(Map{{SWK::logoHauteur, c.stored}}).logoHauteur, c.read) << c.stored.debugString().toStdString();
    }
}

TEST(SiteWebBoutiqueTest, TextsAreNormalisedOnWriting) {
    // Only the last entry survives writing: the first is not a map and the second has no host. The
    // kept record gets empty text for its missing type and value.
    const Array dns{Value("txt"), Value(Map{{"type", "CNAME"}, {"value", "x"}}), Value(Map{{"host", "www"}})};
    const Map written = siteOf(Map{{SWK::slug, " Ma-Boutique "},
                                   {SWK::domainePersonnalise, " Shop.TEST "},
                                   {SWK::delaiLivraisonDefaut, "   "},
                                   {SWK::footerTexte, "  Merci "},
                                   {SWK::domaineDnsRecords, dns}})
                            .toJson();
    // The slug and the domain are trimmed and lowercased, while the footer is only trimmed and
    // keeps its capital. Text made of spaces alone is written as null.
    EXPECT_EQ(written.value(SWK::slug).toString(), "ma-boutique");
    EXPECT_EQ(written.value(SWK::domainePersonnalise).toString(), "shop.test");
    EXPECT_TRUE(written.value(SWK::delaiLivraisonDefaut).isNull());
    EXPECT_EQ(written.value(SWK::footerTexte).toString(), "Merci");
    EXPECT_EQ(written.value(SWK::domaineDnsRecords), Value(Array{Value(Map{{"type", ""}, {"host", "www"}, {"value", ""}})}));
    // The default slug comes from the stored slug first, then from the title, and from the name
    // passed in only when both are blank. The next two lines show the blank title skipped and the
    // filled one preferred.
    EXPECT_EQ(siteOf(Map{{SWK::slug, " Ma-Boutique "}}).slugParDefaut("Autre"), "ma-boutique");
    EXPECT_EQ(siteOf(Map{{SWK::titre, "  "}}).slugParDefaut("Épicerie du Marché"), "epicerie-du-marche");
    EXPECT_EQ(siteOf(Map{{SWK::titre, " Chez Awa "}}).slugParDefaut("Kaloum"), "chez-awa");

    struct Slug {
        const char* text;
        const char* slug;
    };
    // Accented letters lose their accent, and a run of spaces or signs becomes one hyphen with
    // none left at the ends, so "a - b" gives "a-b". Text with no usable character gives an empty
    // slug, which callers must expect. The ligature in the last case has no plain base letter and
    // drops out, leaving "uf-2".
    for (const Slug& c : {Slug{"  Café de l Étoile !! ", "cafe-de-l-etoile"}, Slug{"Crème  brûlée", "creme-brulee"}, Slug{"---", ""},
                          Slug{"!!!", ""}, Slug{"a - b", "a-b"}, Slug{"Œuf 2", "uf-2"}})
        EXPECT_EQ(SiteWebBoutique::slugify(QString::fromUtf8(c.text)), QString::fromUtf8(c.slug)) << c.text;
}

TEST(SiteWebBoutiqueTest, DerivedValues) {
    struct Domain {
        Map stored;
        bool live;
    };
    // A domain counts as live only with both a name that is not blank and a status of verified or
    // active.
    for (const Domain& c : {Domain{Map{{SWK::domainePersonnalise, "shop.test"}, {SWK::domaineStatut, "pending"}}, false},
                            Domain{Map{{SWK::domainePersonnalise, "shop.test"}, {SWK::domaineStatut, "verified"}}, true},
                            Domain{Map{{SWK::domainePersonnalise, "shop.test"}, {SWK::domaineStatut, "active"}}, true},
                            Domain{Map{{SWK::domainePersonnalise, "  "}, {SWK::domaineStatut, "active"}}, false}})
        EXPECT_EQ(siteOf(c.stored).domaineActif(), c.live) << Value(c.stored).debugString().toStdString();

    struct Order {
        bool paymentReady, tracked, livraison, paiementLivraison, expected;
    };
    // Orders without payment are off by default once payment is ready. Otherwise they are off only
    // when the shop is tracked and both delivery and payment on delivery are on: the second case
    // has all three and gives false, while the last three each lack one and give true.
    for (const Order& c : {Order{true, true, true, false, false}, Order{false, true, true, true, false},
                           Order{false, true, true, false, true}, Order{false, true, false, true, true},
                           Order{false, false, true, true, true}}) {
        SiteWebBoutique s;
        s.livraisonActif = c.livraison;
        s.paiementLivraisonActif = c.paiementLivraison;
        EXPECT_EQ(s.commandeSansPaiementParDefaut(c.paymentReady, c.tracked), c.expected)
            << c.paymentReady << c.tracked << c.livraison << c.paiementLivraison;
    }

    SiteWebBoutique s = siteOf(Map{{SWK::titre, "  "}});
    // The blank title is ignored and the shop's own name is used, trimmed. Without a name to fall
    // back on, titreAffiche returns empty text.
    EXPECT_EQ(s.nomAffiche(" Kaloum "), "Kaloum");
    EXPECT_EQ(s.titreAffiche(), "");
    // copyWith keeps a field for a null argument; the domain is emptied only on purpose.
    s = s.copyWith({.domainePersonnalise = QString("shop.test"), .domaineStatut = QString("active")});
    // The domain survives a copy that names only another field, which is why clearing it needs
    // withoutCustomDomain. That call empties the domain, its status and its DNS records together.
    EXPECT_EQ(s.copyWith({.actif = true}).domainePersonnalise, "shop.test");
    const SiteWebBoutique cleared = s.withoutCustomDomain();
    EXPECT_FALSE(cleared.domainePersonnalise);
    EXPECT_FALSE(cleared.domaineStatut);
    EXPECT_TRUE(cleared.domaineDnsRecords.empty());
}

TEST(SiteWebBoutiqueTest, MapsMergeDeeplyAndOnlyMaps) {
    // Under "a" both sides are maps, so x stays 1 and y becomes 3. Under "b" the overlay's array
    // replaces the base's instead of being appended. The null under "c" is an ordinary value: it
    // is added to the result rather than skipped or taken as a removal.
    const Map base{{"a", Map{{"x", 1}, {"y", 2}}}, {"b", Array{Value(1)}}};
    const Map overlay{{"a", Map{{"y", 3}}}, {"b", Array{Value(2)}}, {"c", Value()}};
    const Map merged = SiteWebBoutique::mergeJsonMaps(base, overlay);
    EXPECT_EQ(merged, (Map{{"a", Map{{"x", 1}, {"y", 3}}}, {"b", Array{Value(2)}}, {"c", Value()}}));
    EXPECT_EQ(merged.keys(), (QStringList{"a", "b", "c"}));
}

// The five typed keys fail the settings; the shop itself is still read, with default settings.
TEST(SiteWebBoutiqueTest, AValueOfTheWrongKindFailsTheSettingsButNotTheShop) {
    for (const auto& [key, bad] : std::vector<std::pair<QString, Value>>{{SWK::titre, Value(5)},
                                                                          {SWK::description, Value(Array{})},
                                                                          {SWK::couleurPrincipale, Value(true)},
                                                                          {SWK::modeCommande, Value(1)},
                                                                          {SWK::afficherPrix, Value("oui")}}) {
        SCOPED_TRACE(key.toStdString());
        // The valid switch and slug are there on purpose: reading them back as off and empty from
        // the shop shows that one bad key discards the whole settings map, not just that key.
        const Map site{{SWK::actif, true}, {SWK::slug, "kaloum"}, {key, bad}};
        try {
            siteOf(site);
            // Reached only when the bad value was accepted without an exception.
            ADD_FAILURE() << "read";
        } catch (const records::RecordError& e) {
            // The error has to name the offending key, not merely be thrown.
            EXPECT_EQ(e.field(), key);
        }
        const Boutique shop = Boutique::fromJson("b1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}, {"site_web", site}});
        EXPECT_TRUE(shop.siteWebUnreadable());
        EXPECT_FALSE(shop.siteWeb.actif);
        EXPECT_EQ(shop.siteWeb.slug, "");
    }
    // A readable title leaves the flag unset, so the flag does not simply follow from settings
    // being stored.
    EXPECT_FALSE(Boutique::fromJson("b1", Map{{"nom", "K"}, {"entreprise", Map{{"id", "E1"}}}, {"site_web", Map{{SWK::titre, "T"}}}})
                     .siteWebUnreadable());
}

TEST(SiteWebPartsTest, SmsTemplatesCopyBannersAndLegalTexts) {
    const SiteWebBoutique s = siteOf(Map{
        {SWK::smsTemplates, Map{{SWK::SmsTemplates::fulfillment, "  Bonjour $client  "}, {SWK::SmsTemplates::livreurProposition, "  "}}},
        {SWK::vitrineCopy, Map{{SWK::VitrineCopy::ctaPrimaire, "   "},
                               {SWK::VitrineCopy::banniere1, Map{{SWK::StoryBanner::action, " Composer "}}},
                               {SWK::VitrineCopy::banniere2, Map{{SWK::StoryBanner::action, "catalog"}}}}},
        {SWK::cgv, "<p>&nbsp;</p>"},
        {SWK::mentionsLegales, "<br/>"},
        {SWK::politiqueRetours, " <p> Texte </p> "}});
    // Templates keep their surrounding spaces when read and lose them only when written.
    EXPECT_EQ(s.smsTemplates.fulfillment, "  Bonjour $client  ");
    const Map sms = s.toJson().value(SWK::smsTemplates).toMap();
    EXPECT_EQ(sms.value(SWK::SmsTemplates::fulfillment).toString(), "Bonjour $client");
    // A template stored as blanks is written as empty text, whereas one that was never stored is
    // written as null, so the two cases remain distinct.
    EXPECT_EQ(sms.value(SWK::SmsTemplates::livreurProposition), Value(""));
    EXPECT_TRUE(sms.value(SWK::SmsTemplates::commandeConfirmee).isNull());
    // Text in place of the template map is read as having no templates and does not throw.
    EXPECT_FALSE(siteOf(Map{{SWK::smsTemplates, "texte"}}).smsTemplates.fulfillment);

    // A blank label counts as unset. Banner actions are trimmed, lowercased and checked against
    // the accepted ones, so " Composer " is kept as "composer" while "catalog" leaves the action
    // unset.
    EXPECT_FALSE(s.vitrineCopy.ctaPrimaire);
    EXPECT_EQ(s.vitrineCopy.banniere1.action, "composer");
    EXPECT_FALSE(s.vitrineCopy.banniere2.action);
    EXPECT_EQ(siteOf(Map{{SWK::vitrineCopy, Array{}}}).toJson().value(SWK::vitrineCopy).toMap().keys().size(), 6);

    // Markup with nothing to show, such as an empty paragraph around a non-breaking space or a
    // lone line break, counts as no text. Where there is text, only the outer spaces go and those
    // inside the tags stay.
    EXPECT_FALSE(s.cgv);
    EXPECT_FALSE(s.mentionsLegales);
    EXPECT_EQ(s.politiqueRetours, "<p> Texte </p>");
    // Unlike the settings map, this one leaves out the texts that are not set instead of writing
    // them as null.
    EXPECT_EQ(s.legal().toJson(), (Map{{SWK::politiqueRetours, "<p> Texte </p>"}}));
    EXPECT_TRUE(s.legal().hasReturns());
    EXPECT_FALSE(s.legal().hasCgv());
}

TEST(SiteWebPartsTest, KindsOfOfferAndTheirOrderDefaults) {
    struct Kinds {
        Value stored;
        QStringList read;
    };
    const QStringList all = kindsOf({"physique", "digital", "service"});
    // Entries are trimmed but matched with their exact case, so "Digital" is dropped. Duplicates
    // are removed and the stored order is kept. When nothing valid remains, or the value is not a
    // list, the result is the full set rather than an empty one.
    for (const Kinds& c : {Kinds{Value(Array{Value(" physique"), Value("Digital"), Value("physique"), Value("service")}),
                                 kindsOf({"physique", "service"})},
                           Kinds{Value(Array{Value("service"), Value("digital")}), kindsOf({"service", "digital"})},
                           Kinds{Value(Array{}), all}, Kinds{Value("physique"), all}, Kinds{Value(Array{Value("autre")}), all}})
        EXPECT_EQ(SiteWebOffreProduits::parseList(c.stored), c.read) << c.stored.debugString().toStdString();
    // Here the order is fixed instead of following the argument: physical goods come before
    // services.
    EXPECT_EQ(SiteWebOffreProduits::allowedLivraisonTypes(kindsOf({"service", "physique"})), kindsOf({"physique", "service"}));

    SiteWebBoutique on;
    on.livraisonActif = on.paiementLivraisonActif = on.composerCadeauActif = true;
    const auto withKinds = [&on](QStringList k) {
        // Each call starts from a fresh copy of the fully enabled settings, so switches turned off
        // for one set of kinds do not carry over to the next. Store pickup is already on by
        // default.
        SiteWebBoutique s = on;
        s.typesOffre = std::move(k);
        return SiteWebOffreProduits::applyOrderDefaults(s);
    };
    // Digital goods alone switch off pickup, delivery, payment on delivery and the gift composer.
    // Adding services keeps the four on, while services alone keep delivery but lose the composer.
    const SiteWebBoutique digital = withKinds(kindsOf({"digital"}));
    EXPECT_FALSE(digital.retraitMagasinActif || digital.livraisonActif || digital.paiementLivraisonActif || digital.composerCadeauActif);
    const SiteWebBoutique both = withKinds(kindsOf({"digital", "service"}));
    EXPECT_TRUE(both.retraitMagasinActif && both.livraisonActif && both.paiementLivraisonActif && both.composerCadeauActif);
    const SiteWebBoutique services = withKinds(kindsOf({"service"}));
    EXPECT_TRUE(services.livraisonActif);
    EXPECT_FALSE(services.composerCadeauActif);
}

TEST(SiteWebPartsTest, GiftComposerRolesAndFonts) {
    const QString florist = QStringLiteral("Fleuriste & jardinerie");
    // A florist shop gets the composer even against a stored false. For other shops the stored
    // switch decides, and the bloom theme turns the composer on only when no switch is stored.
    EXPECT_TRUE(siteOf(Map{{SWK::composerCadeauActif, false}}, florist).composerCadeauActif);
    EXPECT_TRUE(siteOf(Map{{SWK::themeStyle, "bloom"}}, QString("Quincaillerie")).composerCadeauActif);
    EXPECT_FALSE(siteOf(Map{{SWK::themeStyle, "aurora"}}, QString("Quincaillerie")).composerCadeauActif);
    EXPECT_FALSE(siteOf(Map{{SWK::themeStyle, "bloom"}, {SWK::composerCadeauActif, false}}).composerCadeauActif);
    EXPECT_TRUE(siteOf(Map{{SWK::composerCadeauActif, true}}).composerCadeauActif);
    EXPECT_TRUE(isStorefrontFloristGiftType(QString(" Boutique de cadeaux ")));
    EXPECT_FALSE(isStorefrontFloristGiftType(std::nullopt));

    EXPECT_EQ(CadeauRole::parse(Value(" composant ")), "composant");
    // A value that is not accepted reads as empty text, not as an error.
    EXPECT_EQ(CadeauRole::parse(Value("Base")), "");

    EXPECT_EQ(StorefrontTypography::normalizePoliceId(QString(" Roboto ")), "roboto");
    // The id "theme" and an unknown font both normalise to empty text, so neither selects a font.
    // Looking up the family of an unknown id gives no value.
    EXPECT_EQ(StorefrontTypography::normalizePoliceId(QString("theme")), "");
    EXPECT_EQ(StorefrontTypography::normalizePoliceId(QString("arial")), "");
    EXPECT_EQ(StorefrontTypography::familyForPoliceId(QString("dm_sans")), "DM Sans");
    EXPECT_FALSE(StorefrontTypography::familyForPoliceId(QString("arial")));
    EXPECT_EQ(siteOf(Map{{SWK::police, " Poppins "}}).police, "poppins");
}
