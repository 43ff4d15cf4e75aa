#pragma once

#include "session/callable_functions.h"

#include <QCoro/QCoroTask>
#include <QString>

// The request of the back end's "saveStorefrontPaymentSecrets": a shop's own mobile-money pair,
// kept where the back end reads it and never written by a till.
namespace StorefrontPaymentSecretsKeys {
inline const QString callable = QStringLiteral("saveStorefrontPaymentSecrets");
inline const QString boutiqueId = QStringLiteral("boutiqueId");
inline const QString djomyClientId = QStringLiteral("djomyClientId");
inline const QString djomyClientSecret = QStringLiteral("djomyClientSecret");
inline const QString clear = QStringLiteral("clear");
}  // namespace StorefrontPaymentSecretsKeys

namespace StorefrontPaymentSecretsService {
// Sends the pair unchanged, with "clear" when both are blank after trimming (the shop goes back
// to the platform's pair); the back end keeps the stored secret beside an id alone. The reply
// is not read; the callable's refusal is raised (CallableError).
QCoro::Task<void> saveDjomySecrets(CallableFunctions& callable, QString boutiqueId, QString clientId, QString clientSecret);
}  // namespace StorefrontPaymentSecretsService
