/*
 * Hands the enterprise's sources, settings and change callback to a new section state, which the
 * shared section base receives together with the toasts; the class itself adds just its object
 * name.
 */
#include "storefront/ui/site_web_entreprise_domain_section.h"

SiteWebEntrepriseDomainSection::SiteWebEntrepriseDomainSection(SiteWebDomainSources sources, SiteWebEntreprise settings,
                                                               std::function<void(const SiteWebEntreprise&)> onChanged, ToastCenter& toasts,
                                                               QWidget* parent)
    : SiteWebDomainSection(new SiteWebDomainSectionState(std::move(sources), std::move(settings), std::move(onChanged)), toasts, parent) {
    setObjectName(QStringLiteral("SiteWebEntrepriseDomainSection"));
}
