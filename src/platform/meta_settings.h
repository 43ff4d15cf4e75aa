#pragma once

#include <QString>

namespace platform::Setting {
// The Meta Graph API's host ("https://…"), whose versioned address a shop's WhatsApp settings keep.
inline const QString metaGraphApiHost = QStringLiteral("meta/graph_api_host");
}  // namespace platform::Setting
