#pragma once

#include "backend/backend_context.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace backend {

// The provider credentials a shop's mobile money runs on, which no device holds.
struct DjomyCredentials {
    QString clientId, clientSecret, partnerDomain;
    QString source;  // "boutique": the shop's own pair; "global": the platform's
};

// The shop's own pair when both are set, else the platform's when it is configured; none else.
QCoro::Task<std::optional<DjomyCredentials>> resolveCredentials(std::shared_ptr<BackendContext> ctx, Boutique shop);

// Whether a shop id or payment reference may name a document: letters, digits, ".", "_", "-".
bool usableDjomyId(const QString& id);

}  // namespace backend
