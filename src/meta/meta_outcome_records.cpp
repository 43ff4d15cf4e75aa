// The Meta outcome records and slides as the back end answers them and the device reads them.
#include "foundation/record_fields.h"
#include "meta/facebook_carousel_result.h"
#include "meta/facebook_carousel_slide.h"
#include "meta/instagram_connection_result.h"
#include "meta/instagram_publish_result.h"
#include "meta/meta_callable_keys.h"

namespace {
namespace McK = MetaCallableKeys;

// A null value gives nullopt and anything else its text form, so optional fields can stay unset,
// while the callers below turn nullopt into "" with value_or for the texts they must have.
std::optional<QString> metaOutcomeText(const docdb::Map& m, const QString& key) {
    const docdb::Value v = m.value(key);
    if (v.isNull()) return std::nullopt;
    return records::textForm(v);
}
// Params that are not a map give an empty set, not an error. A value without a text form is kept
// under its key as "", so the key is not lost to the message that uses it.
TrParams metaOutcomeParams(const docdb::Map& m) {
    TrParams out;
    const docdb::Value v = m.value(McK::params);
    if (!v.isMap()) return out;
    const docdb::Map p = v.toMap();
    for (const QString& k : p.keys()) out.insert(k, records::textForm(p.value(k)).value_or(QString()));
    return out;
}
// The part the three toMap() methods share. ok, the message key and params are written in every
// case, params even when empty; rawError is written only when it is set. Each caller then adds its
// own fields.
docdb::Map metaOutcomeMap(bool ok, const QString& key, const std::optional<QString>& rawError, const TrParams& params) {
    docdb::Map m;
    m.insert(McK::ok, ok);
    m.insert(McK::messageKey, key);
    if (rawError) m.insert(McK::rawError, *rawError);
    docdb::Map p;
    for (auto it = params.begin(); it != params.end(); ++it) p.insert(it.key(), it.value());
    m.insert(McK::params, p);
    return m;
}
// An unset value leaves its key out of the map altogether, so no "" stands in for it.
void metaOutcomePut(docdb::Map& m, const QString& key, const std::optional<QString>& v) {
    if (v) m.insert(key, *v);
}
}  // namespace

docdb::Map FacebookCarouselSlide::toMap() const {
    return docdb::Map{{McK::slideLink, link}, {McK::slidePicture, picture}, {McK::slideName, name}, {McK::slideDescription, description}};
}
// The four texts are passed by position: link, picture, name, description. Two of them swapped
// would still compile, as they have the same type. An unset text becomes "".
FacebookCarouselSlide FacebookCarouselSlide::fromMap(const docdb::Map& map) {
    return {metaOutcomeText(map, McK::slideLink).value_or(QString()), metaOutcomeText(map, McK::slidePicture).value_or(QString()),
            metaOutcomeText(map, McK::slideName).value_or(QString()), metaOutcomeText(map, McK::slideDescription).value_or(QString())};
}

// Sets only the key and the raw error; ok and the other fields stay as the type makes them.
FacebookCarouselResult FacebookCarouselResult::refused(const QString& key, std::optional<QString> rawError) {
    FacebookCarouselResult r;
    r.messageKey = key;
    r.rawError = std::move(rawError);
    return r;
}
FacebookCarouselResult FacebookCarouselResult::fromMap(const docdb::Map& map) {
    FacebookCarouselResult r;
    // Only a real boolean true counts as success: the text "true" or the number 1 gives false. The
    // type is tested first, so toBool() runs on nothing but a boolean.
    r.ok = map.value(McK::ok).isBool() && map.value(McK::ok).toBool();
    r.messageKey = metaOutcomeText(map, McK::messageKey).value_or(QString());
    r.postId = metaOutcomeText(map, McK::postId);
    r.rawError = metaOutcomeText(map, McK::rawError);
    r.params = metaOutcomeParams(map);
    return r;
}
docdb::Map FacebookCarouselResult::toMap() const {
    docdb::Map m = metaOutcomeMap(ok, messageKey, rawError, params);
    metaOutcomePut(m, McK::postId, postId);
    return m;
}

InstagramConnectionResult InstagramConnectionResult::refused(const QString& key, std::optional<QString> rawError) {
    InstagramConnectionResult r;
    r.messageKey = key;
    r.rawError = std::move(rawError);
    return r;
}
InstagramConnectionResult InstagramConnectionResult::fromMap(const docdb::Map& map) {
    InstagramConnectionResult r;
    // The same strict reading as for the carousel: a value of another type counts as not ok.
    r.ok = map.value(McK::ok).isBool() && map.value(McK::ok).toBool();
    r.messageKey = metaOutcomeText(map, McK::messageKey).value_or(QString());
    r.username = metaOutcomeText(map, McK::username);
    r.accountId = metaOutcomeText(map, McK::accountId);
    r.rawError = metaOutcomeText(map, McK::rawError);
    r.params = metaOutcomeParams(map);
    return r;
}
// The account's name and id go out only when set, each on its own, so one may be there without the
// other.
docdb::Map InstagramConnectionResult::toMap() const {
    docdb::Map m = metaOutcomeMap(ok, messageKey, rawError, params);
    metaOutcomePut(m, McK::username, username);
    metaOutcomePut(m, McK::accountId, accountId);
    return m;
}

InstagramPublishResult InstagramPublishResult::refused(const QString& key, std::optional<QString> rawError) {
    InstagramPublishResult r;
    r.messageKey = key;
    r.rawError = std::move(rawError);
    return r;
}
InstagramPublishResult InstagramPublishResult::fromMap(const docdb::Map& map) {
    InstagramPublishResult r;
    r.ok = map.value(McK::ok).isBool() && map.value(McK::ok).toBool();
    r.messageKey = metaOutcomeText(map, McK::messageKey).value_or(QString());
    r.mediaId = metaOutcomeText(map, McK::mediaId);
    r.rawError = metaOutcomeText(map, McK::rawError);
    return r;
}
docdb::Map InstagramPublishResult::toMap() const {
    docdb::Map m = metaOutcomeMap(ok, messageKey, rawError, {});
    metaOutcomePut(m, McK::mediaId, mediaId);
    return m;
}
