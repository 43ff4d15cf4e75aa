/*
 * Checks the built-in legal texts of a shop's site: which language a locale selects, which fields
 * have a text, and what the HTML looks like. The first two tests build the templates straight from
 * a language code, while the last goes through forLocale with deployment settings that it changes
 * along the way. htmlForField returns an optional, so an unknown field is told apart from a text.
 * Each template is also run through the sanitiser and through the editor's document and back, and
 * must come out unchanged apart from its newlines.
 */
#include "storefront/storefront_legal_fields.h"
#include "storefront/storefront_legal_html.h"
#include "storefront/storefront_legal_templates.h"
#include "storefront/storefront_rich_text_html.h"

#include "platform/deployment_settings.h"

#include <gtest/gtest.h>

namespace {

// French is the fallback: "wo" gets the French notice, and only "en" gets the English one.
TEST(StorefrontLegalTemplates, EnglishOnlyForEnglishAndNothingForOtherFields) {
    const StorefrontLegalTemplates en("en", {});
    const StorefrontLegalTemplates fr("fr", {});
    const StorefrontLegalTemplates wo("wo", {});
    EXPECT_TRUE(en.htmlForField(StorefrontLegalFields::mentionsLegales)->startsWith("<h2>Legal notice</h2>\n"));
    EXPECT_TRUE(fr.htmlForField(StorefrontLegalFields::mentionsLegales)->startsWith("<h2>Mentions légales</h2>\n"));
    EXPECT_TRUE(wo.htmlForField(StorefrontLegalFields::mentionsLegales)->startsWith("<h2>Mentions légales</h2>\n"));
    EXPECT_TRUE(en.htmlForField(StorefrontLegalFields::politiqueRetours)->startsWith("<h2>Returns and refunds</h2>"));
    EXPECT_TRUE(fr.htmlForField(StorefrontLegalFields::cgv)->startsWith("<h2>Conditions générales de vente</h2>"));
    // A site field that is not a legal text and an empty name both give an empty optional, not an
    // empty string.
    for (const QString& other : {QStringLiteral("site_web_footer_texte"), QStringLiteral("")}) {
        EXPECT_FALSE(en.htmlForField(other)) << other.toStdString();
        EXPECT_FALSE(fr.htmlForField(other)) << other.toStdString();
    }
}

TEST(StorefrontLegalTemplates, EveryTemplateIsSafeStructuredAndReadsIntoTheEditor) {
    for (const QString& lang : {QStringLiteral("fr"), QStringLiteral("en")}) {
        const StorefrontLegalTemplates t(lang, {});
        for (const auto& field : StorefrontLegalFields::all()) {
            // The optional is dereferenced unchecked, so a field listed in all() needs a template
            // in both languages.
            const QString html = *t.htmlForField(field.name);
            const std::string where = (lang + " " + field.name).toStdString();
            EXPECT_TRUE(html.endsWith("\n")) << where;
            EXPECT_TRUE(html.contains("<h3>1. ")) << where;
            // What the shop has to fill in stands in bold square brackets, so each template must
            // hold at least one such gap.
            EXPECT_TRUE(html.contains("<strong>[")) << where;
            // Nothing the sanitiser would take out but the lines between blocks.
            QString joined = html;
            // The templates break lines between blocks but htmlFromDocument writes blocks back to
            // back, so newlines are dropped before comparing.
            joined.remove('\n');
            EXPECT_EQ(StorefrontLegalHtml::sanitize(html).remove('\n'), joined) << where;
            // An equal result means the template uses only markup that the editor can hold and
            // write again.
            const auto back = StorefrontRichTextHtml::htmlFromDocument(StorefrontRichTextHtml::documentFromHtml(html));
            ASSERT_TRUE(back) << where;
            EXPECT_EQ(*back, joined) << where;
        }
    }
    const QString fr = *StorefrontLegalTemplates("fr", {}).htmlForField(StorefrontLegalFields::cgv);
    EXPECT_TRUE(fr.contains("s’appliquent")) << "typographic apostrophe";
    EXPECT_FALSE(fr.contains("'"));
    EXPECT_TRUE(fr.contains("[NOM DE LA BOUTIQUE] peut modifier ses prix à tout moment ;"));
}

TEST(StorefrontLegalTemplates, TheLegalNoticeNamesTheDeploymentsHost) {
    platform::DeploymentSettings settings;
    // The settings are captured by reference and the templates rebuilt on each call, so every
    // later set() shows in the next notice.
    const auto notice = [&settings](const QString& locale) {
        return *StorefrontLegalTemplates::forLocale(locale, settings).htmlForField(StorefrontLegalFields::mentionsLegales);
    };
    EXPECT_TRUE(notice("fr_FR").contains("hébergé par <strong>[HÉBERGEUR, ADRESSE]</strong>."));
    EXPECT_TRUE(notice("en_US").contains("hosted by <strong>[HOSTING PROVIDER, ADDRESS]</strong>."));
    EXPECT_TRUE(notice("").startsWith("<h2>Mentions légales</h2>"));
    // The ampersand is deliberate: the name must reach the HTML as "&amp;", joined to the address
    // by a comma and a space.
    settings.set(platform::Setting::storefrontHostName, "Nimba Cloud & Fils");
    settings.set(platform::Setting::storefrontHostAddress, "Kaloum, Conakry");
    EXPECT_TRUE(notice("fr_FR").contains("hébergé par <strong>Nimba Cloud &amp; Fils, Kaloum, Conakry</strong>."));
    EXPECT_TRUE(notice("en_US").contains("hosted by <strong>Nimba Cloud &amp; Fils, Kaloum, Conakry</strong>."));
    EXPECT_TRUE(notice("fr_FR").contains("La plateforme de gestion est fournie par Dorvik."));
    EXPECT_TRUE(notice("en_US").contains("The management platform is provided by Dorvik."));
    // With the name set and the address empty, only the address falls back to its bracketed gap;
    // with neither set, one gap covers both.
    settings.set(platform::Setting::storefrontHostAddress, "");
    EXPECT_TRUE(notice("fr_FR").contains("<strong>Nimba Cloud &amp; Fils, [ADRESSE]</strong>"));
}

}  // namespace
