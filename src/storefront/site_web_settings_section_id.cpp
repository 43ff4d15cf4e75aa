/*
 * Describes the sections of the storefront settings page: their label and subtitle keys, their
 * icons, the order in which a shop or an entreprise shows them, and the way back from a name to an
 * id. The text functions return translation keys, which the caller still has to translate. A new
 * section needs a case in each of the three switches, a place in the name table and an entry in
 * the lists that should show it.
 */
#include "storefront/site_web_settings_section_id.h"

#include "foundation/app_translations.h"

#include <iterator>

using Sid = SiteWebSettingsSectionId;

// The switch has no default, so the compiler can warn when a section is added without a label. The
// empty return after it is only for a value outside the enum.
QString SiteWebSettingsSections::labelKey(SiteWebSettingsSectionId id) {
    switch (id) {
    case Sid::publication: return trKey("public_website_section_publication");
    case Sid::identity: return trKey("public_website_section_identity");
    case Sid::appearance: return trKey("public_website_section_appearance");
    case Sid::orders: return trKey("public_website_section_orders");
    case Sid::logo: return trKey("public_website_logo_section");
    case Sid::hero: return trKey("public_website_hero_section");
    case Sid::banners: return trKey("public_website_banners_section");
    case Sid::footer: return trKey("public_website_footer_section");
    case Sid::legalMentions: return trKey("public_website_legal_mentions");
    case Sid::legalCgv: return trKey("public_website_legal_cgv");
    case Sid::legalPrivacy: return trKey("public_website_legal_privacy");
    case Sid::legalReturns: return trKey("public_website_legal_returns");
    case Sid::domain: return trKey("public_website_domain_section");
    case Sid::livreurs: return trKey("public_website_section_livreurs");
    case Sid::smsTemplates: return trKey("public_website_section_sms_templates");
    }
    return {};
}

// An empty result means the section has no subtitle, as for the first four cases. The four legal
// sections share one hint.
QString SiteWebSettingsSections::subtitleKey(SiteWebSettingsSectionId id, const QString& domainSubtitleKey) {
    switch (id) {
    case Sid::publication:
    case Sid::identity:
    case Sid::appearance:
    case Sid::orders: return {};
    case Sid::logo: return trKey("public_website_logo_section_hint");
    case Sid::hero: return trKey("public_website_hero_section_hint");
    case Sid::banners: return trKey("public_website_banners_section_hint");
    case Sid::footer: return trKey("public_website_footer_section_hint");
    case Sid::legalMentions:
    case Sid::legalCgv:
    case Sid::legalPrivacy:
    case Sid::legalReturns: return trKey("public_website_legal_fields_hint");
    // The caller may pass a key that suits the domain's present state; it replaces the general
    // hint. With an empty key the hint is used, and for other sections the argument is ignored.
    case Sid::domain: return domainSubtitleKey.isEmpty() ? trKey("public_website_domain_section_hint") : domainSubtitleKey;
    case Sid::livreurs: return trKey("public_website_section_livreurs_hint");
    case Sid::smsTemplates: return trKey("public_website_section_sms_templates_hint");
    }
    return {};
}

// Returns an icon's name, not a picture; the caller has to find the drawing for it.
QString SiteWebSettingsSections::iconName(SiteWebSettingsSectionId id) {
    switch (id) {
    case Sid::publication: return QStringLiteral("language");
    case Sid::identity: return QStringLiteral("storefront");
    case Sid::appearance: return QStringLiteral("tune");
    case Sid::orders: return QStringLiteral("shopping_cart");
    case Sid::logo: return QStringLiteral("image");
    case Sid::hero: return QStringLiteral("layers");
    case Sid::banners: return QStringLiteral("view_module");
    case Sid::footer: return QStringLiteral("arrow_downward");
    case Sid::legalMentions: return QStringLiteral("account_balance");
    case Sid::legalCgv: return QStringLiteral("description");
    case Sid::legalPrivacy: return QStringLiteral("lock");
    case Sid::legalReturns: return QStringLiteral("undo");
    case Sid::domain: return QStringLiteral("link");
    case Sid::livreurs: return QStringLiteral("delivery_dining");
    case Sid::smsTemplates: return QStringLiteral("sms");
    }
    return {};
}

// The order here is the order of the list and differs from that of the enum: orders comes after
// the legal pages, and domain is last. All fifteen sections are present. The vector is built once
// and returned by reference, so it can be kept.
const std::vector<SiteWebSettingsSectionId>& SiteWebSettingsSections::shopSections() {
    static const std::vector<Sid> list{Sid::publication, Sid::identity,     Sid::appearance,   Sid::logo,
                                       Sid::hero,        Sid::banners,      Sid::footer,       Sid::legalMentions,
                                       Sid::legalCgv,    Sid::legalPrivacy, Sid::legalReturns, Sid::orders,
                                       Sid::livreurs,    Sid::smsTemplates, Sid::domain};
    return list;
}

// The ten sections that apply to an entreprise. Appearance, banners, orders, livreurs and SMS
// templates are left out.
const std::vector<SiteWebSettingsSectionId>& SiteWebSettingsSections::entrepriseSections() {
    static const std::vector<Sid> list{Sid::publication,   Sid::identity, Sid::logo,         Sid::hero,         Sid::footer,
                                       Sid::legalMentions, Sid::legalCgv, Sid::legalPrivacy, Sid::legalReturns, Sid::domain};
    return list;
}

// Finds a section by its exact name, case included; an unknown or empty name gives nullopt, so the
// caller chooses the fallback.
std::optional<SiteWebSettingsSectionId> SiteWebSettingsSections::fromName(const QString& name) {
    // The position in this table becomes the enum value, so the names must stand in the enum's
    // declaration order. "hero" is at index 5 and gives the section with value 5; a name inserted
    // out of place would shift those after it to the wrong sections without any error.
    static const char* const names[] = {"publication",  "identity", "appearance",   "orders",       "logo",
                                        "hero",         "banners",  "footer",       "legalMentions", "legalCgv",
                                        "legalPrivacy", "legalReturns", "domain",   "livreurs",     "smsTemplates"};
    for (int i = 0; i < int(std::size(names)); ++i)
        if (name == QLatin1String(names[i])) return SiteWebSettingsSectionId(i);
    return std::nullopt;
}
