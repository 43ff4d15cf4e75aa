#include "meta/meta_client_error.h"

MetaClientError::MetaClientError(QString message)
    : dorvik::Error(QStringLiteral("meta-client"), QString(), std::move(message), QStringLiteral("meta")) {}
