#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A shop's social and Meta settings as a device holds them: the connected page and Instagram
// account, the referral programme and the last Meta synchronisation and posts. The access
// tokens stay on the server: a device knows only whether each is stored.
class SocialCommerceSettings {
public:
    std::optional<QString> metaCatalogId;
    std::optional<QString> metaBusinessId;
    std::optional<QString> metaBusinessName;
    std::optional<QString> facebookPageId;
    bool facebookPageAccessTokenSet = false;
    std::optional<QString> facebookPageName;
    bool metaFacebookUserAccessTokenSet = false;
    std::optional<QString> instagramBusinessAccountId;
    std::optional<QString> instagramUsername;
    bool referralEnabled = false;
    QString referralRewardLabel;
    QString referralCode;
    std::optional<QDateTime> lastMetaSyncAt;
    qint64 lastMetaSyncCount = 0;
    std::optional<QDateTime> lastFacebookCarouselAt;
    std::optional<QDateTime> lastInstagramPostAt;

    // What a missing document, shop id or map reads as.
    static const SocialCommerceSettings& defaults();
    // Throws records::RecordError when a date field holds something other than a timestamp.
    static SocialCommerceSettings fromFirestore(const std::optional<docdb::Map>& data);
    // The map merged into the document: blank optional texts left out (the stored ones stay),
    // never a token or a token's marker, "updated_at" the server's time.
    docdb::Map toFirestore() const;

    // A field given replaces the value's; none keeps it, so nothing is cleared this way.
    struct Changes {
        std::optional<QString> facebookPageId;
        std::optional<QString> facebookPageName;
        std::optional<QString> instagramBusinessAccountId;
        std::optional<QString> instagramUsername;
        std::optional<bool> referralEnabled;
        std::optional<QString> referralRewardLabel;
        std::optional<QString> referralCode;
        std::optional<QDateTime> lastFacebookCarouselAt;
        std::optional<QDateTime> lastInstagramPostAt;
    };
    SocialCommerceSettings copyWith(const Changes& changes) const;

    bool operator==(const SocialCommerceSettings&) const = default;
};
