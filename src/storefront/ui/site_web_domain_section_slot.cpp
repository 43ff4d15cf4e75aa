/*
 * Builds a parentless card with a title and one translated note; the caller takes ownership by
 * placing it in a page.
 */
#include "storefront/ui/site_web_domain_section_slot.h"

#include "foundation/app_translations.h"
#include "storefront/ui/site_web_settings_section.h"

QWidget* siteWebDomainSectionSlot(const QString& noteKey) {
    auto* card = new SiteWebSettingsSection(T("public_website_domain_section"), QString());
    card->setObjectName(QStringLiteral("SiteWebDomainSection"));
    card->addNote(T(noteKey));
    return card;
}
