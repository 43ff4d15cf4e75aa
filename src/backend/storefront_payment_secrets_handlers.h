#pragma once

#include "backend/backend_handlers.h"

namespace backend {

// "saveStorefrontPaymentSecrets" {"boutiqueId", "djomyClientId", "djomyClientSecret", "clear"}:
// a shop's own mobile-money pair, trimmed, into the shop's document where devices never read
// the secret; by a caller of the shop's enterprise (of that shop, with a personal code) who may
// change its settings.
QCoro::Task<ApiAnswer> saveStorefrontPaymentSecrets(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);

}  // namespace backend
