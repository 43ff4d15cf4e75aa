#pragma once

#include <QString>

// The fields of an SMS request, as the till sends them and the back end reads them (one message
// and the shop's campaigns alike).
namespace SmsRequestKeys {
inline const QString purpose = QStringLiteral("purpose");
inline const QString to = QStringLiteral("to");
inline const QString message = QStringLiteral("message");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString shopText = QStringLiteral("shop_text");
inline const QString shopAccountOnly = QStringLiteral("shop_account_only");
inline const QString commande = QStringLiteral("commande");
}  // namespace SmsRequestKeys
