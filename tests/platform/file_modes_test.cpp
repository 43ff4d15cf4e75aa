// Everything the authentication service keeps on disk is for the device's own user only.
#include "clock/clock.h"
#include "platform/deployment_settings.h"
#include "platform/id_token.h"
#include "platform/local_auth_service.h"

#include "support/file_modes.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sodium.h>

using namespace platform;

TEST(AuthFileModes, DataFolderAccountsSessionAndKeyAreOwnerOnly_UnderAWideUmask) {
    // With this mask a plain create gives 0644 for a file and 0755 for a folder, so 0600 and 0700
    // can only come from the service's own care. The mask belongs to the whole process and is put
    // back at the end.
    const mode_t previous = ::umask(022);
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath("data");
    const DeploymentSettings settings;
    SystemClock clock;
    {
        LocalAuthService::Options o;
        o.folder = folder;
        // The lowest cost keeps the password hash quick; file modes do not depend on it.
        o.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
        o.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
        LocalAuthService auth(o, clock);
        await(auth.createAccount(QStringLiteral("224620000001@signin.test"), QStringLiteral("Kaloum-7731")));
        IdTokenSigner::fromSettingsOrFolder(settings, folder, clock);  // makes the key file
        EXPECT_EQ(fileModeOf(folder), 0700);
        EXPECT_EQ(fileModeOf(auth.sessionFilePath()), 0600);
        EXPECT_EQ(fileModeOf(QDir(folder).filePath(LocalAuthService::accountsFileName())), 0600);
        EXPECT_EQ(fileModeOf(QDir(folder).filePath(IdTokenSigner::keyFileName())), 0600);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        // Covers files that the lines above do not name, so one added later must be owner-only as
        // well.
        for (const QString& f : files) EXPECT_EQ(fileModeOf(QDir(folder).filePath(f)), 0600) << f.toStdString();
    }
    ::umask(previous);
}
