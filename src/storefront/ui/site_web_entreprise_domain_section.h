#pragma once

#include "session/site_web_entreprise.h"
#include "storefront/ui/site_web_domain_section.h"

// The enterprise's custom-domain section, the shop's twin: the enterprise id as owner, its
// settings record, its own availability test, set-up and verification, and its public address.
class SiteWebEntrepriseDomainSection : public SiteWebDomainSection {
    Q_OBJECT
public:
    SiteWebEntrepriseDomainSection(SiteWebDomainSources sources, SiteWebEntreprise settings,
                                   std::function<void(const SiteWebEntreprise&)> onChanged, ToastCenter& toasts, QWidget* parent = nullptr);
};
