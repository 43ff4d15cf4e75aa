/*
 * Makes and checks Argon2id password hashes with libsodium; each hash string carries its own salt
 * and costs, so hashes made with other cost settings still match.
 */
#include "platform/password_hash.h"

#include "platform/auth_service.h"
#include "platform/sodium_init.h"

#include <sodium.h>

namespace platform {

QByteArray hashPassword(const QString& password, quint64 opsLimit, size_t memLimit) {
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const quint64 ops = opsLimit ? opsLimit : crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE;
    const size_t mem = memLimit ? memLimit : crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw AuthError(AuthCode::Internal, QStringLiteral("out of memory while hashing"));
    // The text ends at its null, so this copies only the hash and not the rest of the fixed-size
    // buffer.
    return QByteArray(out);
}

bool passwordMatches(const QByteArray& storedHash, const QString& password) {
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(storedHash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

}  // namespace platform
