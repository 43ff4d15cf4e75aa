/*
 * Makes and checks tokens of two base64url parts joined by a dot: a JSON payload and an
 * HMAC-SHA256 over that encoded payload. Signing goes through signWith and checking through
 * verifyWith, with separate keys and lifetimes for id and refresh tokens. Both take their keys
 * from keys(), which holds either one fixed key, from the settings or a key file, or a rotating
 * set read from the database, where the newest key signs and all of them verify. Issued tokens are
 * not recorded here; the generation is carried in the payload and handed back, not compared.
 */
#include "platform/id_token.h"

#include "clock/clock.h"
#include "docdb/owner_only_files.h"
#include "platform/deployment_settings.h"
#include "platform/server_state_db.h"
#include "platform/sodium_init.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

#include <cmath>
#include <mutex>
#include <stdexcept>

namespace platform {

namespace {
// This alphabet has no ".", so the dot between the two parts can't occur inside either.
constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// libsodium takes no key length and reads crypto_auth_hmacsha256_KEYBYTES bytes, so key must have
// that size; keysOf sees to it.
QByteArray mac(const QByteArray& key, const QByteArray& payload) {
    QByteArray out(crypto_auth_hmacsha256_BYTES, '\0');
    crypto_auth_hmacsha256(reinterpret_cast<unsigned char*>(out.data()),
                           reinterpret_cast<const unsigned char*>(payload.constData()),
                           quint64(payload.size()), reinterpret_cast<const unsigned char*>(key.constData()));
    return out;
}

QByteArray readOrMakeKeyFile(const QString& folder) {
    docdb::owner_only::makeFolder(folder);
    const QString path = QDir(folder).filePath(IdTokenSigner::keyFileName());
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("id token key file unreadable");
        const QByteArray key = file.readAll();
        // A file of another size is an error and is not replaced: a new key would silently void
        // every token signed with the old one.
        if (key.size() == IdTokenSigner::keyBytes) return key;
        throw std::runtime_error("id token key file is damaged");
    }
    QByteArray key(IdTokenSigner::keyBytes, '\0');
    randombytes_buf(key.data(), size_t(key.size()));
    // Created owner-only: the key is never readable by others, not even for a moment.
    if (!docdb::owner_only::createFile(path, key)) throw std::runtime_error("id token key file can't be created");
    return key;
}
}  // namespace

// Several keys when they are shared: loaded by load (newest first) when it is set, kept for
// reloadSeconds, read again sooner for a token none of them signed.
struct IdTokenSigner::KeySet {
    // Held through a whole reload, so callers arriving together wait for one database read instead
    // of each starting their own.
    std::mutex mutex;
    std::vector<Keys> keys;
    // Unset for a fixed key, whose set then never changes.
    std::function<std::vector<QByteArray>(qint64 nowMs)> load;
    // Also moved on after a failed reload, so it marks the last attempt that left usable keys.
    qint64 loadedAtMs = 0;
};

// Turns one secret into the pair of keys for id and refresh tokens. A 32-byte key is used as it
// is, a 48-byte one is hashed down to 32. The steps must stay deterministic, as each server and
// each restart has to reach the same pair.
IdTokenSigner::Keys IdTokenSigner::keysOf(QByteArray key) {
    ensureSodium();
    if (key.size() < keyBytes) throw std::runtime_error("id token key shorter than 32 bytes");
    if (key.size() != crypto_auth_hmacsha256_KEYBYTES) {
        // Longer configured keys are folded to the MAC's key size.
        QByteArray folded(crypto_auth_hmacsha256_KEYBYTES, '\0');
        crypto_generichash(reinterpret_cast<unsigned char*>(folded.data()), size_t(folded.size()),
                           reinterpret_cast<const unsigned char*>(key.constData()), quint64(key.size()),
                           nullptr, 0);
        key = folded;
    }
    // The refresh key is a hash of this text keyed with the id key, so one stored secret serves
    // both kinds and neither token passes as the other. Changing the text would void the refresh
    // tokens already issued.
    static const QByteArray purpose = QByteArrayLiteral("dorvik refresh token");
    QByteArray refreshKey(crypto_auth_hmacsha256_KEYBYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(refreshKey.data()), size_t(refreshKey.size()),
                       reinterpret_cast<const unsigned char*>(purpose.constData()), quint64(purpose.size()),
                       reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
    return Keys{key, refreshKey};
}

IdTokenSigner::IdTokenSigner(QByteArray key, Clock& clock) : clock_(&clock), set_(std::make_shared<KeySet>()) {
    set_->keys.push_back(keysOf(std::move(key)));
}

// Returns a copy, so the caller can go on using the keys after the lock is released and another
// thread has reloaded the set. missed means that a token matched none of the keys held.
std::vector<IdTokenSigner::Keys> IdTokenSigner::keys(bool missed) const {
    std::lock_guard lock(set_->mutex);
    if (set_->load) {
        const qint64 now = clock_->nowMs();
        const qint64 age = now - set_->loadedAtMs;
        // A negative age means the clock was set back. The one-second floor for a miss keeps a run
        // of bad tokens from causing a database read each: after a load at 10000 ms, a miss at
        // 10400 is answered from the kept set and one at 11000 reads again.
        if (set_->keys.empty() || age >= qint64(reloadSeconds) * 1000 || age < 0 || (missed && age >= 1000)) {
            std::vector<Keys> loaded;
            try {
                // Collected aside, so a failure halfway leaves the keys in use untouched.
                for (QByteArray& k : set_->load(now)) loaded.push_back(keysOf(std::move(k)));
            } catch (const std::exception& e) {
                // The database out of reach for a while: the keys read last go on serving.
                if (set_->keys.empty()) throw;
                qWarning("id token: the key set could not be read again: %s", e.what());
                // Counts as a load, so that during an outage the database is tried once per
                // interval and not on every call.
                set_->loadedAtMs = now;
                return set_->keys;
            }
            // Thrown outside the try, so the old keys don't cover for an empty set; signWith
            // relies on there being a first key.
            if (loaded.empty()) throw std::runtime_error("the deployment's id token key set is empty");
            set_->keys = std::move(loaded);
            set_->loadedAtMs = now;
        }
    }
    return set_->keys;
}

namespace {
// The shared key set as it stands at now, newest first, after making the next key when the
// newest is due and dropping those whose every token has expired. One server at a time.
std::vector<QByteArray> loadSharedKeys(ServerStateDb& db, qint64 now) {
    return db.inTransaction([now](docdb::store::SqlEngine& e) {
        // Taken before the read: this lock excludes itself, so a second server waits here and then
        // finds the key the first one made instead of adding another. Plain reads of the table go
        // on.
        e.exec(QStringLiteral("LOCK TABLE server_token_keys IN SHARE ROW EXCLUSIVE MODE"));
        struct Row {
            qint64 id, createdAt;
            QByteArray key;
        };
        std::vector<Row> rows;
        auto read = e.prepare(QStringLiteral("SELECT id, created_at, key FROM server_token_keys ORDER BY created_at DESC, id DESC"));
        while (read->step()) rows.push_back(Row{read->integer(0), read->integer(1), read->blob(2)});
        // The emptiness test guards front(). The product is in milliseconds and passes the 32-bit
        // range at 25 days (2,160,000,000), hence the qint64 cast.
        if (rows.empty() || rows.front().createdAt <= now - qint64(IdTokenSigner::keyRotationDays) * 86'400'000) {
            QByteArray key(IdTokenSigner::keyBytes, '\0');
            randombytes_buf(key.data(), size_t(key.size()));
            auto add = e.prepare(QStringLiteral("INSERT INTO server_token_keys(key, created_at) VALUES (?1, ?2) RETURNING id"));
            add->bindBlob(1, key);
            add->bind(2, now);
            add->step();
            // Put in front to keep the newest-first order, on which both the signing key and the
            // loop below depend.
            rows.insert(rows.begin(), Row{add->integer(0), now, key});
        }
        // A key stopped signing when the one after it was made; its last refresh tokens expire
        // a lifetime later (a day more for the clocks of the servers and the set's reloads).
        const qint64 keptFor = (qint64(IdTokenSigner::refreshLifetimeSeconds) + 86'400) * 1000;
        std::vector<QByteArray> out{rows.front().key};
        for (size_t i = 1; i < rows.size(); ++i) {
            // rows[i - 1] is the next newer key, and its creation is the moment key i stopped
            // signing. If, say, refresh tokens lasted 60 days and the newer key was made on day
            // 30, key i would go at the first load after day 91.
            if (rows[i - 1].createdAt + keptFor < now) {
                auto drop = e.prepare(QStringLiteral("DELETE FROM server_token_keys WHERE id = ?1"));
                drop->bind(1, rows[i].id);
                drop->step();
            } else {
                out.push_back(rows[i].key);
            }
        }
        return out;
    });
}

// A key file of the server's data folder joins the set once: the newest when the set is
// empty, else the oldest (it verifies, the set's newest signs).
void importKeyFile(ServerStateDb& db, const QString& folder, qint64 now) {
    // QDir takes an empty name as the working directory, where a key file must not be looked for.
    if (folder.isEmpty()) return;
    const QString path = QDir(folder).filePath(IdTokenSigner::keyFileName());
    QFile file(path);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("id token key file unreadable");
    const QByteArray key = file.readAll();
    // Closed here because some platforms refuse to delete an open file, and it is deleted below.
    file.close();
    if (key.size() != IdTokenSigner::keyBytes) throw std::runtime_error("id token key file is damaged");
    // The file is deleted only after this returns; an exception leaves the key on disk for the
    // next start.
    db.inTransaction([&](docdb::store::SqlEngine& e) {
        e.exec(QStringLiteral("LOCK TABLE server_token_keys IN SHARE ROW EXCLUSIVE MODE"));
        // This return leaves only the lambda, so the deletion below still runs: a file that was
        // imported earlier but could not be deleted then is tried again.
        if (!ServerStateDb::firstImport(e, QStringLiteral("token key ") + QFileInfo(path).absoluteFilePath(), now)) return;
        auto oldest = e.prepare(QStringLiteral("SELECT MIN(created_at) FROM server_token_keys"));
        qint64 at = now;
        // MIN over an empty table still gives a row, holding null, hence both tests. With an
        // oldest key made at 5000 this one gets 4999 and sorts last, so it never becomes the
        // signing key while the others exist.
        if (oldest->step() && !oldest->isNull(0)) at = oldest->integer(0) - 1;
        auto add = e.prepare(QStringLiteral("INSERT INTO server_token_keys(key, created_at) VALUES (?1, ?2)"));
        add->bindBlob(1, key);
        add->bind(2, at);
        add->step();
    });
    // In the database now: no copy of a signing key stays on this machine's disk.
    if (!QFile::remove(path)) qWarning("id token: the imported key file could not be deleted");
}
}  // namespace

IdTokenSigner IdTokenSigner::shared(const DeploymentSettings& settings, std::shared_ptr<ServerStateDb> db,
                                    const QString& dataFolder, Clock& clock) {
    // A key in the settings wins over the database, which is then neither read nor given the key
    // file.
    if (!settings.value(Setting::authIdTokenKey).isEmpty()) return fromSettingsOrFolder(settings, dataFolder, clock);
    ensureSodium();
    importKeyFile(*db, dataFolder, clock.nowMs());
    IdTokenSigner signer(QByteArray(keyBytes, '\0'), clock);
    // The constructor demands a key, but this signer must not keep it. An empty set makes the next
    // keys() call load from the database and, if that fails, throw instead of falling back.
    signer.set_->keys.clear();
    // Capturing the shared pointer keeps the database object alive as long as the key set may need
    // to reload.
    signer.set_->load = [db](qint64 now) { return loadSharedKeys(*db, now); };
    signer.keys(false);  // an unreachable database fails the start, not the first sign-in
    return signer;
}

IdTokenSigner IdTokenSigner::fromSettingsOrFolder(const DeploymentSettings& settings, const QString& dataFolder,
                                                  Clock& clock) {
    ensureSodium();
    const QString configured = settings.value(Setting::authIdTokenKey);
    if (!configured.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(configured.trimmed().toLatin1());
        // The minimum counts decoded bytes, not characters: 32 bytes take 44 characters of padded
        // base64.
        if (!decoded || decoded.decoded.size() < keyBytes)
            throw std::runtime_error("configured id token key must be base64 of at least 32 bytes");
        return IdTokenSigner(decoded.decoded, clock);
    }
    return IdTokenSigner(readOrMakeKeyFile(dataFolder), clock);
}

QString IdTokenSigner::sign(const AuthUser& user, qint64 generation) const {
    return signWith(false, user, lifetimeSeconds, generation);
}
AuthUser IdTokenSigner::verify(const QString& token, Claims* claims) const {
    return verifyWith(false, token, lifetimeSeconds, claims);
}
QString IdTokenSigner::signRefresh(const AuthUser& user, qint64 generation) const {
    return signWith(true, user, refreshLifetimeSeconds, generation);
}
AuthUser IdTokenSigner::verifyRefresh(const QString& token, Claims* claims) const {
    return verifyWith(true, token, refreshLifetimeSeconds, claims);
}

QString IdTokenSigner::signWith(bool refresh, const AuthUser& user, int lifetime, qint64 generation) const {
    // Copied, not bound to a reference, because the vector returned by keys() is gone at the end
    // of this statement.
    const Keys newest = keys(false).front();
    const QByteArray& key = refresh ? newest.refresh : newest.id;
    const qint64 now = clock_->nowMs() / 1000;
    // Times are whole seconds: signed at 1000 with a lifetime of 3600, a token has iat 1000 and
    // exp 4600.
    QJsonObject claims{{QStringLiteral("uid"), user.uid},
                       {QStringLiteral("email"), user.email},
                       {QStringLiteral("iat"), now},
                       {QStringLiteral("exp"), now + lifetime},
                       {QStringLiteral("gen"), generation}};
    // The signature covers the encoded text and not the JSON, so verifyWith can check the received
    // bytes before it parses them.
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(b64);
    return QString::fromLatin1(payload + '.' + mac(key, payload).toBase64(b64));
}

// Checks run from form to signature to content to time. Expiry comes last, so IdTokenExpired is
// thrown only for a token that passed everything else; all other refusals are InvalidIdToken.
AuthUser IdTokenSigner::verifyWith(bool refresh, const QString& token, int lifetime, Claims* out) const {
    const QByteArray raw = token.toLatin1();
    const QList<QByteArray> parts = raw.split('.');
    if (parts.size() != 2) throw AuthError(AuthCode::InvalidIdToken);
    const auto sig = QByteArray::fromBase64Encoding(parts[1], QByteArray::Base64UrlEncoding);
    // The verify call below reads a fixed number of signature bytes, so the size must be right
    // before it.
    if (!sig || sig.decoded.size() != crypto_auth_hmacsha256_BYTES) throw AuthError(AuthCode::InvalidIdToken);
    const auto signedBy = [&](const std::vector<Keys>& set) {
        // Each key is tried because the token doesn't say which one signed it, and one signed
        // before a rotation has to stay valid. The libsodium call returns 0 for a match.
        for (const Keys& k : set) {
            const QByteArray& key = refresh ? k.refresh : k.id;
            if (crypto_auth_hmacsha256_verify(reinterpret_cast<const unsigned char*>(sig.decoded.constData()),
                                              reinterpret_cast<const unsigned char*>(parts[0].constData()),
                                              quint64(parts[0].size()),
                                              reinterpret_cast<const unsigned char*>(key.constData())) == 0)
                return true;
        }
        return false;
    };
    // A key another server made since this one last read the set: read it again.
    if (!signedBy(keys(false)) && !(set_->load && signedBy(keys(true)))) throw AuthError(AuthCode::InvalidIdToken);
    const auto payload = QByteArray::fromBase64Encoding(parts[0], QByteArray::Base64UrlEncoding);
    const QJsonObject payloadClaims = QJsonDocument::fromJson(payload.decoded).object();
    const QString uid = payloadClaims.value(QStringLiteral("uid")).toString();
    // A payload that is no JSON object ends here as well, since its uid reads as empty.
    if (!payload || uid.isEmpty()) throw AuthError(AuthCode::InvalidIdToken);
    // Only what this issuer makes is accepted: whole-second times, at most one lifetime apart,
    // issued no later than now (give or take the skew of two clocks on one network).
    const QJsonValue iatValue = payloadClaims.value(QStringLiteral("iat"));
    const QJsonValue expValue = payloadClaims.value(QStringLiteral("exp"));
    if (!iatValue.isDouble() || !expValue.isDouble()) throw AuthError(AuthCode::InvalidIdToken);
    const double iatRaw = iatValue.toDouble(), expRaw = expValue.toDouble();
    // JSON numbers arrive as doubles. Up to 1e15 they hold whole numbers exactly, so the casts
    // below neither round nor overflow.
    if (iatRaw != std::floor(iatRaw) || expRaw != std::floor(expRaw) || std::abs(iatRaw) > 1e15 || std::abs(expRaw) > 1e15)
        throw AuthError(AuthCode::InvalidIdToken);
    const qint64 iat = qint64(iatRaw), exp = qint64(expRaw);
    std::optional<qint64> generation;
    // A token without a generation is accepted and reported as having none; one with a negative,
    // fractional or non-numeric generation is refused. A non-number reads as -1 here.
    if (const QJsonValue g = payloadClaims.value(QStringLiteral("gen")); !g.isUndefined()) {
        const double genRaw = g.toDouble(-1);
        if (!g.isDouble() || genRaw < 0 || genRaw != std::floor(genRaw) || genRaw > 1e15) throw AuthError(AuthCode::InvalidIdToken);
        generation = qint64(genRaw);
    }
    const qint64 now = clock_->nowMs() / 1000;
    // lifetime acts as a ceiling, so lowering it also voids tokens issued earlier with a longer
    // span. The skew is granted to iat only.
    if (exp <= iat || exp - iat > lifetime || iat > now + clockSkewSeconds) throw AuthError(AuthCode::InvalidIdToken);
    // exp is the first second that no longer counts: with exp 4600 a token passes at 4599 and has
    // expired at 4600.
    if (now >= exp) throw AuthError(AuthCode::IdTokenExpired);
    // Written only after every check, so a refused token leaves the caller's Claims as they were.
    if (out) *out = Claims{iat, generation};
    return AuthUser{uid, payloadClaims.value(QStringLiteral("email")).toString()};
}

}  // namespace platform
