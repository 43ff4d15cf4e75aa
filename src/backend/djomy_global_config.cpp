/*
 * Turns one stored settings document into a credentials record and back, tolerating loosely typed
 * contents on the way in. A read runs through get(), readDocument(), fromJson() and normalize(); a
 * write runs through save() and toJson(). get() asks the server first, tries the default source
 * when that throws, and ends with defaults(), which hold no credentials, so configured() is then
 * false. A successful server read can itself trigger a write through save().
 */
#include "backend/djomy_global_config.h"

#include "backend/djomy_global_config_keys.h"
#include "clock/clock.h"
#include "foundation/record_fields.h"
#include "platform/deployment_settings.h"

using docdb::Map;
using docdb::Value;

namespace backend {

namespace {
// Absent, null, without a text form or only whitespace all come out as none, so callers have a
// single missing case to test.
std::optional<QString> trimmedText(const Value* v) {
    if (!v || v->isNull()) return std::nullopt;
    const auto t = records::textForm(*v);
    if (!t || t->trimmed().isEmpty()) return std::nullopt;
    return t->trimmed();
}

// The first key unless it is absent or null; a blank first key does not fall back.
std::optional<QString> credential(const Map& m, const QString& key, const QString& fallback) {
    // With "djomy_client_id" blank and "client_id" set to "X" the result is none, not "X".
    // toJson() writes an empty text for a missing credential, so once saved that blank hides the
    // older name.
    const Value* v = m.find(key);
    if (v && !v->isNull()) return trimmedText(v);
    return trimmedText(m.find(fallback));
}

bool blank(const std::optional<QString>& t) { return !t || t->trimmed().isEmpty(); }

DjomyGlobalConfig readDocument(const Map& data, const QString& defaultDomain, bool* storedFalse) {
    DjomyGlobalConfig read = DjomyGlobalConfig::fromJson(data, defaultDomain);
    // The raw value is examined because parseBool() also turns 0, null and "no" into false, and
    // normalize() may then turn the flag on. Only a real bool false is reported to get().
    const Value* e = data.find(DjomyGlobalConfigKeys::enabled);
    *storedFalse = e && e->isBool() && !e->toBool();
    return DjomyGlobalConfig::normalize(read);
}
}  // namespace

QString DjomyGlobalConfig::defaultPartnerDomain(const platform::DeploymentSettings& settings) {
    return settings.value(platform::Setting::mobileMoneyPartnerDomain).trimmed();
}

// Any non-zero number is true, so 0.5 counts as on. Text is trimmed and lowercased first: " Yes "
// is true, while "on" and everything else outside the three words is false.
bool DjomyGlobalConfig::parseBool(const Value& v) {
    if (v.isBool()) return v.toBool();
    if (v.isNull()) return false;
    if (v.isNumber()) return v.toDouble() != 0;
    const QString t = records::textForm(v).value_or(QString()).trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
}

std::optional<QDateTime> DjomyGlobalConfig::parseDate(const Value& v) {
    if (!v.isString()) return std::nullopt;
    const QDateTime t = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
    if (t.isValid()) return t;
    const QDateTime t2 = QDateTime::fromString(v.toString().trimmed(), Qt::ISODate);
    return t2.isValid() ? std::optional<QDateTime>(t2) : std::nullopt;
}

DjomyGlobalConfig DjomyGlobalConfig::defaults(const QString& defaultDomain) {
    DjomyGlobalConfig c;
    c.partnerDomain = defaultDomain;
    return c;
}

DjomyGlobalConfig DjomyGlobalConfig::fromJson(const Map& map, const QString& defaultDomain) {
    DjomyGlobalConfig c;
    // A missing flag means on, whereas a flag that is present but unrecognised means off until
    // normalize() looks at the credentials.
    c.enabled = map.has(DjomyGlobalConfigKeys::enabled) ? parseBool(map.value(DjomyGlobalConfigKeys::enabled)) : true;
    c.clientId = credential(map, DjomyGlobalConfigKeys::clientId, DjomyGlobalConfigKeys::fallbackClientId);
    c.clientSecret = credential(map, DjomyGlobalConfigKeys::clientSecret, DjomyGlobalConfigKeys::fallbackClientSecret);
    c.partnerDomain = trimmedText(map.find(DjomyGlobalConfigKeys::partnerDomain)).value_or(defaultDomain);
    c.updatedAt = parseDate(map.value(DjomyGlobalConfigKeys::updatedAt));
    return c;
}

Map DjomyGlobalConfig::toJson(const QDateTime& now, const QString& defaultDomain) const {
    Map m;
    m.insert(DjomyGlobalConfigKeys::enabled, enabled);
    m.insert(DjomyGlobalConfigKeys::clientId, clientId.value_or(QString()).trimmed());
    m.insert(DjomyGlobalConfigKeys::clientSecret, clientSecret.value_or(QString()).trimmed());
    const QString domain = partnerDomain.trimmed();
    m.insert(DjomyGlobalConfigKeys::partnerDomain, domain.isEmpty() ? defaultDomain : domain);
    // The text carries no UTC offset, and Qt reads such a text as local time. The conversion to
    // local time therefore has to stay for parseDate() to get the same instant back under the same
    // time zone.
    m.insert(DjomyGlobalConfigKeys::updatedAt, now.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    return m;
}

bool DjomyGlobalConfig::hasCredentials() const { return !blank(clientId) && !blank(clientSecret); }

DjomyGlobalConfig DjomyGlobalConfig::normalize(DjomyGlobalConfig config) {
    // Afterwards a full pair of credentials implies enabled, so configured() depends on the
    // credentials alone. A false flag survives only when the id or the secret is missing.
    if (!config.enabled && config.hasCredentials()) config.enabled = true;
    return config;
}

namespace DjomyGlobalConfigService {

QCoro::Task<DjomyGlobalConfig> get(docdb::Database db, platform::Clock& clock, QString defaultDomain) {
    const docdb::DocumentReference ref = db.doc(DjomyGlobalConfig::kPath);
    std::optional<docdb::DocumentSnapshot> snap;
    try {
        QCoro::Task<docdb::DocumentSnapshot> read = ref.get(docdb::Source::Server);
        snap = co_await read;
    } catch (const std::exception&) {
        // C++ forbids co_await inside a catch handler, so the failure is only noted here as an
        // empty snap and the second read happens after the handler.
        snap.reset();
    }
    if (snap) {
        if (!snap->exists() || snap->data().isEmpty()) co_return DjomyGlobalConfig::defaults(defaultDomain);
        bool storedFalse = false;
        const DjomyGlobalConfig config = readDocument(snap->data(), defaultDomain, &storedFalse);
        // A stored text "false" with credentials is returned as enabled but not written back,
        // since storedFalse covers bools only. The write also puts credentials found under the
        // older names under the first ones.
        if (storedFalse && config.enabled && config.hasCredentials()) {
            try {
                QCoro::Task<void> write = save(db, config, clock.now(), defaultDomain);
                co_await write;
            } catch (const std::exception&) {
                // the reading stands; the next one tries again
            }
        }
        co_return config;
    }
    try {
        QCoro::Task<docdb::DocumentSnapshot> read = ref.get(docdb::Source::Default);
        const docdb::DocumentSnapshot again = co_await read;
        if (!again.exists() || again.data().isEmpty()) co_return DjomyGlobalConfig::defaults(defaultDomain);
        // Needed only to satisfy readDocument(); this path writes nothing back.
        bool storedFalse = false;
        co_return readDocument(again.data(), defaultDomain, &storedFalse);
    } catch (const std::exception&) {
        co_return DjomyGlobalConfig::defaults(defaultDomain);
    }
}

QCoro::Task<void> save(docdb::Database db, DjomyGlobalConfig config, QDateTime now, QString defaultDomain) {
    docdb::SetOptions merge;
    // Merging leaves stored fields that toJson() does not produce, such as the older credential
    // names, in place.
    merge.merge = true;
    QCoro::Task<void> write = db.doc(DjomyGlobalConfig::kPath).set(config.toJson(now, defaultDomain), merge);
    co_await write;
}

}  // namespace DjomyGlobalConfigService

}  // namespace backend
