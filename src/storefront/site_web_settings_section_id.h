#pragma once

#include <QString>

#include <optional>
#include <vector>

// The sections of the storefront settings pages, in declaration order; each page lists its own
// in its own order.
enum class SiteWebSettingsSectionId {
    publication,
    identity,
    appearance,
    orders,
    logo,
    hero,
    banners,
    footer,
    legalMentions,
    legalCgv,
    legalPrivacy,
    legalReturns,
    domain,
    livreurs,
    smsTemplates,
};

namespace SiteWebSettingsSections {
// The label key, also the section card's title.
QString labelKey(SiteWebSettingsSectionId id);
// The subtitle key, the empty text for none; the domain's is domainSubtitleKey when given.
QString subtitleKey(SiteWebSettingsSectionId id, const QString& domainSubtitleKey = QString());
// The icon's name in the view kit's icon set.
QString iconName(SiteWebSettingsSectionId id);
// The id named as in the declaration ("smsTemplates"), none for another name.
std::optional<SiteWebSettingsSectionId> fromName(const QString& name);
// The shop page's fifteen, in its order.
const std::vector<SiteWebSettingsSectionId>& shopSections();
// The enterprise page's ten, in its order.
const std::vector<SiteWebSettingsSectionId>& entrepriseSections();
}  // namespace SiteWebSettingsSections
