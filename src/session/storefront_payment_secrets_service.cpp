#include "session/storefront_payment_secrets_service.h"

namespace StorefrontPaymentSecretsService {

QCoro::Task<void> saveDjomySecrets(CallableFunctions& callable, QString boutiqueId, QString clientId, QString clientSecret) {
    namespace K = StorefrontPaymentSecretsKeys;
    // Sent as typed: the back end trims and checks them; only the clearing is decided here.
    const bool clear = clientId.trimmed().isEmpty() && clientSecret.trimmed().isEmpty();
    docdb::Map request;
    request.insert(K::boutiqueId, boutiqueId);
    request.insert(K::djomyClientId, clientId);
    request.insert(K::djomyClientSecret, clientSecret);
    request.insert(K::clear, clear);
    QCoro::Task<docdb::Map> call = callable.call(K::callable, std::move(request));
    co_await call;
}

}  // namespace StorefrontPaymentSecretsService
