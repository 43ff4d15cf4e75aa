/*
 * Converts a shop's social settings between a stored map and a typed value. Reading is lenient
 * with texts, flags and the count, turning odd kinds into text, false or 0, but a date of the
 * wrong kind throws. Writing is meant for a merge: what is left out of the map keeps its stored
 * value, so blank optional texts and absent dates are omitted. The two directions are not mirror
 * images, since the token flags are read but not written and the update time is written but not
 * read.
 */
#include "social/social_commerce_settings.h"

#include "foundation/record_fields.h"
#include "social/social_commerce_settings_keys.h"

namespace {
namespace ScsK = SocialCommerceSettingsKeys;

// Reads any scalar as text, so an id stored as the number 123 gives "123". A missing or null field
// gives nullopt, while a stored empty string stays an engaged, empty text.
std::optional<QString> scsText(const docdb::Map& data, const QString& key) {
    const docdb::Value v = data.value(key);
    if (v.isNull()) return std::nullopt;
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    if (v.isDouble()) return QString::number(v.toDouble());
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.debugString();
}

// Null means no date; any other kind that is not a timestamp throws with the key, which ends the
// whole fromFirestore() call.
std::optional<QDateTime> scsDate(const docdb::Map& data, const QString& key) {
    const docdb::Value v = data.value(key);
    if (v.isNull()) return std::nullopt;
    if (!v.isTimestamp()) throw records::RecordError(records::ErrorKeys::invalidField, key);
    return v.toDateTime();
}

// A whole number as text: "7" and 7 read 7; 7.5, "7.5" and anything else 0.
qint64 scsWholeNumber(const docdb::Value& v) {
    if (v.isInt()) return v.toInt();
    QString text;
    if (v.isString()) text = v.toString();
    else if (v.isDouble()) text = QString::number(v.toDouble(), 'g', 17);
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Leaves the key out for a missing or blank value instead of writing an empty string, which in a
// merge would replace the stored text.
void scsPutText(docdb::Map& out, const QString& key, const std::optional<QString>& value) {
    if (value && !value->trimmed().isEmpty()) out.insert(key, value->trimmed());
}
}  // namespace

const SocialCommerceSettings& SocialCommerceSettings::defaults() {
    // Built on the first call and shared from then on, so callers get a reference that stays valid
    // until the program ends.
    static const SocialCommerceSettings value;
    return value;
}

SocialCommerceSettings SocialCommerceSettings::fromFirestore(const std::optional<docdb::Map>& data) {
    if (!data) return defaults();
    const docdb::Map& d = *data;
    SocialCommerceSettings s;
    s.metaCatalogId = scsText(d, ScsK::metaCatalogId);
    s.metaBusinessId = scsText(d, ScsK::metaBusinessId);
    s.metaBusinessName = scsText(d, ScsK::metaBusinessName);
    s.facebookPageId = scsText(d, ScsK::facebookPageId);
    s.facebookPageName = scsText(d, ScsK::facebookPageName);
    s.instagramBusinessAccountId = scsText(d, ScsK::instagramBusinessAccountId);
    s.instagramUsername = scsText(d, ScsK::instagramUsername);
    // The server tells a device only whether a token is stored; a map that still holds one (the
    // embedded engine's own) says so by holding it.
    s.facebookPageAccessTokenSet = d.value(ScsK::facebookPageAccessTokenSet).toBool()
                                   || !d.value(ScsK::facebookPageAccessToken).toString().trimmed().isEmpty();
    // Same rule as for the page token: the marker or a non-blank token gives true, and the token's
    // text is not kept in the settings.
    s.metaFacebookUserAccessTokenSet = d.value(ScsK::metaFacebookUserAccessTokenSet).toBool()
                                       || !d.value(ScsK::metaFacebookUserAccessToken).toString().trimmed().isEmpty();
    const docdb::Value enabled = d.value(ScsK::referralEnabled);
    // Only a stored boolean true switches it on; the text "true" or the number 1 reads as false.
    s.referralEnabled = enabled.isBool() && enabled.toBool();
    s.referralRewardLabel = scsText(d, ScsK::referralRewardLabel).value_or(QString());
    // Codes are held trimmed and in capitals, so " abc10 " becomes "ABC10". toFirestore() and
    // copyWith() apply the same form, which keeps codes comparable wherever they came from.
    s.referralCode = scsText(d, ScsK::referralCode).value_or(QString()).trimmed().toUpper();
    s.lastMetaSyncAt = scsDate(d, ScsK::lastMetaSyncAt);
    s.lastMetaSyncCount = scsWholeNumber(d.value(ScsK::lastMetaSyncCount));
    s.lastFacebookCarouselAt = scsDate(d, ScsK::lastFacebookCarouselAt);
    s.lastInstagramPostAt = scsDate(d, ScsK::lastInstagramPostAt);
    return s;
}

docdb::Map SocialCommerceSettings::toFirestore() const {
    docdb::Map out;
    scsPutText(out, ScsK::metaCatalogId, metaCatalogId);
    scsPutText(out, ScsK::metaBusinessId, metaBusinessId);
    scsPutText(out, ScsK::metaBusinessName, metaBusinessName);
    scsPutText(out, ScsK::facebookPageId, facebookPageId);
    scsPutText(out, ScsK::facebookPageName, facebookPageName);
    scsPutText(out, ScsK::instagramBusinessAccountId, instagramBusinessAccountId);
    scsPutText(out, ScsK::instagramUsername, instagramUsername);
    out.insert(ScsK::referralEnabled, referralEnabled);
    // Unlike the optional texts, the label and the code are written even when empty, so emptying
    // one of them does overwrite the stored value.
    out.insert(ScsK::referralRewardLabel, referralRewardLabel.trimmed());
    out.insert(ScsK::referralCode, referralCode.trimmed().toUpper());
    if (lastMetaSyncAt) out.insert(ScsK::lastMetaSyncAt, docdb::Value(*lastMetaSyncAt));
    // Zero is written too, whereas a missing date next to it leaves the stored date in place.
    out.insert(ScsK::lastMetaSyncCount, lastMetaSyncCount);
    if (lastFacebookCarouselAt) out.insert(ScsK::lastFacebookCarouselAt, docdb::Value(*lastFacebookCarouselAt));
    if (lastInstagramPostAt) out.insert(ScsK::lastInstagramPostAt, docdb::Value(*lastInstagramPostAt));
    out.insert(ScsK::updatedAt, docdb::FieldValue::serverTimestamp());
    return out;
}

// Each test asks whether a value was given, not what it is: referralEnabled holding false switches
// the programme off, and an empty text replaces the current one. For the optional texts, such an
// emptied value is then omitted by toFirestore(), so it does not empty the stored field.
SocialCommerceSettings SocialCommerceSettings::copyWith(const Changes& c) const {
    SocialCommerceSettings s = *this;
    if (c.facebookPageId) s.facebookPageId = c.facebookPageId;
    if (c.facebookPageName) s.facebookPageName = c.facebookPageName;
    if (c.instagramBusinessAccountId) s.instagramBusinessAccountId = c.instagramBusinessAccountId;
    if (c.instagramUsername) s.instagramUsername = c.instagramUsername;
    if (c.referralEnabled) s.referralEnabled = *c.referralEnabled;
    if (c.referralRewardLabel) s.referralRewardLabel = *c.referralRewardLabel;
    if (c.referralCode) s.referralCode = c.referralCode->trimmed().toUpper();
    if (c.lastFacebookCarouselAt) s.lastFacebookCarouselAt = c.lastFacebookCarouselAt;
    if (c.lastInstagramPostAt) s.lastInstagramPostAt = c.lastInstagramPostAt;
    return s;
}
