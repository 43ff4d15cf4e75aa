/*
 * Picks the credentials for a shop's mobile money, trying the shop's record first and reading the
 * platform's stored configuration only when that falls short.
 */
#include "backend/djomy_credentials.h"

#include "backend/djomy_global_config.h"
#include "mobile_money/boutique_djomy_keys.h"

#include <QRegularExpression>

namespace backend {

namespace Source = BoutiqueDjomyKeys::CredentialsSource;

QCoro::Task<std::optional<DjomyCredentials>> resolveCredentials(std::shared_ptr<BackendContext> ctx, Boutique shop) {
    const QString id = shop.djomyClientId.value_or(QString()).trimmed();
    const QString secret = shop.djomyClientSecret.value_or(QString()).trimmed();
    const QString domain = DjomyGlobalConfig::defaultPartnerDomain(ctx->settings());
    // An id without a secret, or a value of spaces only, is no pair: the shop's half is never
    // combined with the platform's. The shop's own pair still goes with the default partner
    // domain.
    if (!id.isEmpty() && !secret.isEmpty()) co_return DjomyCredentials{id, secret, domain, Source::boutique};
    QCoro::Task<DjomyGlobalConfig> read = DjomyGlobalConfigService::get(ctx->db(), ctx->clock(), domain);
    const DjomyGlobalConfig global = co_await read;
    // This check guards the dereferences below.
    if (!global.configured()) co_return std::nullopt;
    co_return DjomyCredentials{*global.clientId, *global.clientSecret, global.partnerDomain, Source::global};
}

bool usableDjomyId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,128}$"));
    return pattern.match(id).hasMatch();
}

}  // namespace backend
