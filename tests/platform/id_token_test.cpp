/*
 * Checks which identity tokens are accepted, first by their signature and time claims alone, then
 * against an account's session generation. Tokens are forged here with the signer's own key, so a
 * refusal comes from the claims and not from a bad signature. Verification fills a set of claims,
 * and the account store then decides whether they are still current; a token can pass the first
 * step and fail the second. A fake clock shared by signer and store makes the limits exact to the
 * second.
 */
#include "platform/auth_service.h"
#include "clock/clock.h"
#include "platform/local_auth_admin.h"
#include "platform/id_token.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sodium.h>

using namespace platform;

namespace {
// HMAC-SHA256 in libsodium reads exactly 32 key bytes through a bare pointer, so the length must
// stay as it is.
const QByteArray kKey(32, 's');
constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// A token with any claims, signed with the issuer's own key: what a holder of a leaked token
// format, or a faulty issuer, could present.
QString signedClaims(const QJsonObject& claims) {
    // The code is computed over the encoded text, not over the JSON, and the token is that text, a
    // dot and the encoded code.
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(b64);
    QByteArray mac(crypto_auth_hmacsha256_BYTES, '\0');
    crypto_auth_hmacsha256(reinterpret_cast<unsigned char*>(mac.data()),
                           reinterpret_cast<const unsigned char*>(payload.constData()), quint64(payload.size()),
                           reinterpret_cast<const unsigned char*>(kKey.constData()));
    return QString::fromLatin1(payload + '.' + mac.toBase64(b64));
}

// Turns acceptance into "ok" and a refusal into its code, so that tables can compare both alike.
// Only AuthError is caught.
QString outcome(const IdTokenSigner& signer, const QString& token) {
    try {
        signer.verify(token);
        return QStringLiteral("ok");
    } catch (const AuthError& e) {
        return e.code();
    }
}
}  // namespace

TEST(IdTokenClaims, LifetimeAndIssueTimeBound) {
    // libsodium must be set up before its other calls. It returns 1 when that was already done, so
    // anything from 0 up is fine.
    ASSERT_GE(sodium_init(), 0);
    FakeClock fake;
    const IdTokenSigner signer(kKey, fake);
    // The clock counts milliseconds and the claims seconds.
    const qint64 now = fake.nowMs() / 1000;
    const qint64 hour = IdTokenSigner::lifetimeSeconds;
    const qint64 skew = IdTokenSigner::clockSkewSeconds;
    auto claims = [](const QJsonValue& iat, const QJsonValue& exp) {
        QJsonObject o{{QStringLiteral("uid"), QStringLiteral("u1")}, {QStringLiteral("email"), QStringLiteral("1@x.test")}};
        // An undefined value leaves the claim out altogether, which is how the cases without iat
        // or exp are made.
        if (!iat.isUndefined()) o.insert(QStringLiteral("iat"), iat);
        if (!exp.isUndefined()) o.insert(QStringLiteral("exp"), exp);
        return o;
    };
    struct Case {
        const char* name;
        QJsonObject claims;
        const char* expected;
    };
    // Three limits are probed at their edges: exp may lie at most one lifetime after iat, iat at
    // most the allowed skew ahead of now, and exp must be later than now, so an exp equal to now
    // has already expired. The far future iat keeps a normal lifetime, so only the limit on iat
    // stops it. With exp one second before iat the token is also past its time, yet it must be
    // called invalid rather than expired.
    const std::vector<Case> cases = {
        {"issued now for an hour", claims(now, now + hour), "ok"},
        {"issued a while ago, still live", claims(now - 100, now - 100 + hour), "ok"},
        {"slightly ahead (clock skew)", claims(now + skew, now + skew + hour), "ok"},
        {"a hundred years", claims(now, now + 100LL * 365 * 24 * 3600), AuthCode::InvalidIdToken},
        {"an hour and a second", claims(now, now + hour + 1), AuthCode::InvalidIdToken},
        {"issued in the future", claims(now + skew + 1, now + skew + 1 + hour), AuthCode::InvalidIdToken},
        {"far future iat to outlive revocation", claims(now + 10LL * 365 * 24 * 3600, now + 10LL * 365 * 24 * 3600 + hour),
         AuthCode::InvalidIdToken},
        {"no iat", claims(QJsonValue::Undefined, now + hour), AuthCode::InvalidIdToken},
        {"no exp", claims(now, QJsonValue::Undefined), AuthCode::InvalidIdToken},
        {"iat as text", claims(QString::number(now), now + hour), AuthCode::InvalidIdToken},
        {"fractional iat", claims(double(now) + 0.5, now + hour), AuthCode::InvalidIdToken},
        {"exp before iat", claims(now, now - 1), AuthCode::InvalidIdToken},
        {"expired", claims(now - hour, now), AuthCode::IdTokenExpired},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(signer, signedClaims(c.claims)), QString::fromLatin1(c.expected)) << c.name;

    // What the issuer makes itself passes until it expires.
    const QString own = signer.sign(AuthUser{QStringLiteral("u1"), QStringLiteral("1@x.test")});
    EXPECT_EQ(outcome(signer, own), QStringLiteral("ok"));
    // Moves the clock by exactly one lifetime, so now equals exp, the first moment at which the
    // token is refused.
    fake.advance(hour * 1000);
    EXPECT_EQ(outcome(signer, own), QString::fromLatin1(AuthCode::IdTokenExpired));
}

// Tokens carry the account's session generation; those of earlier builds have none and count
// as generation 0, so the first ending of the account's sessions ends them as well.
TEST(IdTokenClaims, SessionGenerationOfNewAndEarlierTokens) {
    ASSERT_GE(sodium_init(), 0);
    FakeClock fake;
    QTemporaryDir dir;
    LocalAuthAdmin::Options o;
    o.folder = dir.path();
    o.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
    o.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
    LocalAuthAdmin admin(o, fake);
    const AuthUser user = admin.createAccount(QStringLiteral("1@x.test"), QStringLiteral("secret-1"));
    const IdTokenSigner signer(kKey, fake);
    const qint64 now = fake.nowMs() / 1000;
    auto withGeneration = [&](const QJsonValue& gen) {
        QJsonObject c{{QStringLiteral("uid"), user.uid}, {QStringLiteral("email"), user.email},
                      {QStringLiteral("iat"), now}, {QStringLiteral("exp"), now + IdTokenSigner::lifetimeSeconds}};
        if (!gen.isUndefined()) c.insert(QStringLiteral("gen"), gen);
        return signedClaims(c);
    };
    // Only an absent generation counts as 0. A null, negative, fractional or textual one is
    // refused instead of being read as 0.
    for (const QJsonValue& bad : {QJsonValue(-1), QJsonValue(1.5), QJsonValue(QStringLiteral("1")), QJsonValue(QJsonValue::Null)})
        EXPECT_EQ(outcome(signer, withGeneration(bad)), QString::fromLatin1(AuthCode::InvalidIdToken)) << bad.toVariant().toString().toStdString();

    // Both steps a token has to pass: verify checks signature and times and fills the claims, then
    // the store compares them with the account. A token that fails verify throws here instead of
    // giving false.
    const auto current = [&](const QString& token) {
        IdTokenSigner::Claims claims;
        signer.verify(token, &claims);
        return admin.isCurrent(user.uid, claims);
    };
    const QString earlier = withGeneration(QJsonValue::Undefined);
    const QString own = signer.sign(user, admin.sessionGeneration(user.uid));
    EXPECT_TRUE(current(earlier));
    EXPECT_TRUE(current(own));

    // Puts the ending of the sessions two seconds after both tokens were issued, far too little
    // for them to expire, so what refuses them below is the ending alone.
    fake.advance(2000);
    // Returns the account's new generation, 1, while both tokens above belong to generation 0.
    EXPECT_EQ(admin.revokeSessions(user.uid), 1);
    EXPECT_FALSE(current(earlier));
    EXPECT_FALSE(current(own));
    // Issued in the same second as the ending, a token of the new generation counts.
    EXPECT_TRUE(current(signer.sign(user, 1)));
    // A change of password raises the generation too, from 1 to 2.
    EXPECT_EQ(admin.setPassword(user.uid, QStringLiteral("secret-2")), 2);
    // Signed only now and still refused: a fresh issue time does not make up for an old
    // generation.
    EXPECT_FALSE(current(signer.sign(user, 1)));
}
