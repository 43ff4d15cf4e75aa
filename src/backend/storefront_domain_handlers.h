#pragma once

#include "backend/backend_handlers.h"

namespace backend {

// The custom domain callables, by a caller of the shop's or enterprise's enterprise who holds
// gererSiteVitrine. Set-up {"boutiqueId" or "entrepriseId", "domain"} answers {"domain", "token",
// "records", "status"}; verification {"boutiqueId" or "entrepriseId"} answers {"verified",
// "status", "message"}, the records checked through the deployment's DNS-over-HTTPS resolver;
// "registerStorefrontHostingDomain" answers {"registered", "configured", "message"}, for a domain
// whose mapping the owner holds; "unregisterStorefrontHostingDomain" answers {"unregistered",
// "configured", "message"} for a dropped domain nobody else holds. A set-up that replaces a domain
// unregisters the old one. Refusals carry a business code and the owner's French text.
bool isStorefrontDomainCallable(const QString& name);
QCoro::Task<ApiAnswer> storefrontDomainCallable(std::shared_ptr<BackendContext> ctx, Caller caller, QString name, docdb::Map request);

}  // namespace backend
