#include "platform/id_token.h"

#include "clock/clock.h"
#include "docdb/owner_only_files.h"
#include "platform/deployment_settings.h"
#include "platform/sodium_init.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

#include <cmath>
#include <stdexcept>

namespace platform {

namespace {
constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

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

IdTokenSigner::IdTokenSigner(QByteArray key, Clock& clock) : clock_(&clock), key_(std::move(key)) {
    ensureSodium();
    if (key_.size() < keyBytes) throw std::runtime_error("id token key shorter than 32 bytes");
    if (key_.size() != crypto_auth_hmacsha256_KEYBYTES) {
        // Longer configured keys are folded to the MAC's key size.
        QByteArray folded(crypto_auth_hmacsha256_KEYBYTES, '\0');
        crypto_generichash(reinterpret_cast<unsigned char*>(folded.data()), size_t(folded.size()),
                           reinterpret_cast<const unsigned char*>(key_.constData()), quint64(key_.size()),
                           nullptr, 0);
        key_ = folded;
    }
    static const QByteArray purpose = QByteArrayLiteral("dorvik refresh token");
    refreshKey_ = QByteArray(crypto_auth_hmacsha256_KEYBYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(refreshKey_.data()), size_t(refreshKey_.size()),
                       reinterpret_cast<const unsigned char*>(purpose.constData()), quint64(purpose.size()),
                       reinterpret_cast<const unsigned char*>(key_.constData()), size_t(key_.size()));
}

IdTokenSigner IdTokenSigner::fromSettingsOrFolder(const DeploymentSettings& settings, const QString& dataFolder,
                                                  Clock& clock) {
    ensureSodium();
    const QString configured = settings.value(Setting::authIdTokenKey);
    if (!configured.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(configured.trimmed().toLatin1());
        if (!decoded || decoded.decoded.size() < keyBytes)
            throw std::runtime_error("configured id token key must be base64 of at least 32 bytes");
        return IdTokenSigner(decoded.decoded, clock);
    }
    return IdTokenSigner(readOrMakeKeyFile(dataFolder), clock);
}

QString IdTokenSigner::sign(const AuthUser& user, qint64 generation) const {
    return signWith(key_, user, lifetimeSeconds, generation);
}
AuthUser IdTokenSigner::verify(const QString& token, Claims* claims) const {
    return verifyWith(key_, token, lifetimeSeconds, claims);
}
QString IdTokenSigner::signRefresh(const AuthUser& user, qint64 generation) const {
    return signWith(refreshKey_, user, refreshLifetimeSeconds, generation);
}
AuthUser IdTokenSigner::verifyRefresh(const QString& token, Claims* claims) const {
    return verifyWith(refreshKey_, token, refreshLifetimeSeconds, claims);
}

QString IdTokenSigner::signWith(const QByteArray& key, const AuthUser& user, int lifetime, qint64 generation) const {
    const qint64 now = clock_->nowMs() / 1000;
    QJsonObject claims{{QStringLiteral("uid"), user.uid},
                       {QStringLiteral("email"), user.email},
                       {QStringLiteral("iat"), now},
                       {QStringLiteral("exp"), now + lifetime},
                       {QStringLiteral("gen"), generation}};
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(b64);
    return QString::fromLatin1(payload + '.' + mac(key, payload).toBase64(b64));
}

AuthUser IdTokenSigner::verifyWith(const QByteArray& key, const QString& token, int lifetime, Claims* out) const {
    const QByteArray raw = token.toLatin1();
    const QList<QByteArray> parts = raw.split('.');
    if (parts.size() != 2) throw AuthError(AuthCode::InvalidIdToken);
    const auto sig = QByteArray::fromBase64Encoding(parts[1], QByteArray::Base64UrlEncoding);
    if (!sig || sig.decoded.size() != crypto_auth_hmacsha256_BYTES ||
        crypto_auth_hmacsha256_verify(reinterpret_cast<const unsigned char*>(sig.decoded.constData()),
                                      reinterpret_cast<const unsigned char*>(parts[0].constData()),
                                      quint64(parts[0].size()),
                                      reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        throw AuthError(AuthCode::InvalidIdToken);
    const auto payload = QByteArray::fromBase64Encoding(parts[0], QByteArray::Base64UrlEncoding);
    const QJsonObject payloadClaims = QJsonDocument::fromJson(payload.decoded).object();
    const QString uid = payloadClaims.value(QStringLiteral("uid")).toString();
    if (!payload || uid.isEmpty()) throw AuthError(AuthCode::InvalidIdToken);
    // Only what this issuer makes is accepted: whole-second times, at most one lifetime apart,
    // issued no later than now (give or take the skew of two clocks on one network).
    const QJsonValue iatValue = payloadClaims.value(QStringLiteral("iat"));
    const QJsonValue expValue = payloadClaims.value(QStringLiteral("exp"));
    if (!iatValue.isDouble() || !expValue.isDouble()) throw AuthError(AuthCode::InvalidIdToken);
    const double iatRaw = iatValue.toDouble(), expRaw = expValue.toDouble();
    if (iatRaw != std::floor(iatRaw) || expRaw != std::floor(expRaw) || std::abs(iatRaw) > 1e15 || std::abs(expRaw) > 1e15)
        throw AuthError(AuthCode::InvalidIdToken);
    const qint64 iat = qint64(iatRaw), exp = qint64(expRaw);
    std::optional<qint64> generation;
    if (const QJsonValue g = payloadClaims.value(QStringLiteral("gen")); !g.isUndefined()) {
        const double genRaw = g.toDouble(-1);
        if (!g.isDouble() || genRaw < 0 || genRaw != std::floor(genRaw) || genRaw > 1e15) throw AuthError(AuthCode::InvalidIdToken);
        generation = qint64(genRaw);
    }
    const qint64 now = clock_->nowMs() / 1000;
    if (exp <= iat || exp - iat > lifetime || iat > now + clockSkewSeconds) throw AuthError(AuthCode::InvalidIdToken);
    if (now >= exp) throw AuthError(AuthCode::IdTokenExpired);
    if (out) *out = Claims{iat, generation};
    return AuthUser{uid, payloadClaims.value(QStringLiteral("email")).toString()};
}

}  // namespace platform
