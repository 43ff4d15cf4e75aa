#pragma once

#include "foundation/collections.h"

#include <QString>

// One campaign sent from the social hub: "social_campaigns/<id>", written once by the device
// that sent it.
namespace SocialCampaignKeys {
inline const QString& collection = Collections::socialCampaigns;
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString segment = QStringLiteral("segment");
inline const QString channel = QStringLiteral("channel");
inline const QString message = QStringLiteral("message");
inline const QString recipientCount = QStringLiteral("recipient_count");
inline const QString successCount = QStringLiteral("success_count");
inline const QString failedCount = QStringLiteral("failed_count");
inline const QString createdAt = QStringLiteral("created_at");
inline const QString channelSms = QStringLiteral("sms");
}  // namespace SocialCampaignKeys
