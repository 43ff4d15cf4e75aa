#pragma once

#include "foundation/collections.h"

#include <QString>
#include <QStringList>

// A shop's social and Meta settings: "social_commerce/<shop id>".
namespace SocialCommerceSettingsKeys {
inline const QString& collection = Collections::socialCommerce;
inline const QString metaCatalogId = QStringLiteral("meta_catalog_id");
inline const QString metaBusinessId = QStringLiteral("meta_business_id");
inline const QString metaBusinessName = QStringLiteral("meta_business_name");
inline const QString facebookPageId = QStringLiteral("facebook_page_id");
inline const QString facebookPageAccessToken = QStringLiteral("facebook_page_access_token");
inline const QString facebookPageName = QStringLiteral("facebook_page_name");
inline const QString metaFacebookUserAccessToken = QStringLiteral("meta_facebook_user_access_token");
inline const QString instagramBusinessAccountId = QStringLiteral("instagram_business_account_id");
inline const QString instagramUsername = QStringLiteral("instagram_username");
inline const QString referralEnabled = QStringLiteral("referral_enabled");
inline const QString referralRewardLabel = QStringLiteral("referral_reward_label");
inline const QString referralCode = QStringLiteral("referral_code");
inline const QString lastMetaSyncAt = QStringLiteral("last_meta_sync_at");
inline const QString lastMetaSyncCount = QStringLiteral("last_meta_sync_count");
inline const QString lastFacebookCarouselAt = QStringLiteral("last_facebook_carousel_at");
inline const QString lastInstagramPostAt = QStringLiteral("last_instagram_post_at");
inline const QString updatedAt = QStringLiteral("updated_at");
inline const QString facebookOauthConnectedAt = QStringLiteral("facebook_oauth_connected_at");
// What the server tells a device in place of each token: whether it is stored.
inline const QString facebookPageAccessTokenSet = QStringLiteral("facebook_page_access_token_set");
inline const QString metaFacebookUserAccessTokenSet = QStringLiteral("meta_facebook_user_access_token_set");
// The back end's callable that drops a shop's Facebook connection.
inline const QString clearConnectionCallable = QStringLiteral("clearMetaFacebookConnection");

// The tokens: the back end's alone, never read or written by a device.
inline QStringList tokens() { return {facebookPageAccessToken, metaFacebookUserAccessToken}; }
}  // namespace SocialCommerceSettingsKeys
