// Everything the authentication service keeps on disk is for the device's own user only.
#include "platform/deployment_settings.h"
#include "platform/id_token.h"
#include "platform/local_auth_service.h"

#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sodium.h>

#include <sys/stat.h>

using namespace platform;

namespace {
int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
}  // namespace

TEST(AuthFileModes, DataFolderAccountsSessionAndKeyAreOwnerOnly_UnderAWideUmask) {
    const mode_t previous = ::umask(022);
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath("data");
    DeploymentSettings::instance().set(Setting::authIdTokenKey, QString());
    {
        LocalAuthService::Options o;
        o.folder = folder;
        o.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
        o.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
        LocalAuthService auth(o);
        await(auth.createAccount(QStringLiteral("224620000001@signin.test"), QStringLiteral("Kaloum-7731")));
        IdTokenSigner::fromSettingsOrFolder(folder);  // makes the key file
        EXPECT_EQ(modeOf(folder), 0700);
        EXPECT_EQ(modeOf(auth.sessionFilePath()), 0600);
        EXPECT_EQ(modeOf(QDir(folder).filePath(LocalAuthService::accountsFileName())), 0600);
        EXPECT_EQ(modeOf(QDir(folder).filePath(IdTokenSigner::keyFileName())), 0600);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        for (const QString& f : files) EXPECT_EQ(modeOf(QDir(folder).filePath(f)), 0600) << f.toStdString();
    }
    ::umask(previous);
}
