/*
 * Finds the kitchen companion and starts it as a separate process. Away from macOS, openCuisine
 * asks companionProgram for a path; that takes the configured program or else goes through the
 * folders in order, and a candidate must pass trustedProgram before its canonical path is
 * returned. On macOS neither is consulted: the system's open command gets the application's name,
 * and its exit decides the answer.
 */
#include "restaurant/external_display_launcher.h"

#include "platform/deployment_settings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_MACOS
#include <QCoro/QCoroProcess>
#endif

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writable by nobody but the owner, and the owner root or this user.
bool ownerOnlyWritable(const struct stat& st) {
    // Mode 0755 passes, while 0775 fails on the group's write bit. The user compared is the
    // effective one.
    const bool owner = st.st_uid == 0 || st.st_uid == ::geteuid();
    return owner && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// stat follows links, so st describes the target. On false, st holds nothing to rely on.
bool statOf(const QString& path, struct stat& st) { return ::stat(QFile::encodeName(path).constData(), &st) == 0; }

bool folderSafe(const QString& file) {
    struct stat st {};
    return statOf(QFileInfo(file).absolutePath(), st) && S_ISDIR(st.st_mode) && ownerOnlyWritable(st);
}

}  // namespace

const QStringList& ExternalDisplayLauncher::systemFolders() {
    static const QStringList folders{QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin")};
    return folders;
}

// Trimming makes a setting of blanks count as none, which leaves the search to the folders.
ExternalDisplayLauncher::ExternalDisplayLauncher(QString configuredProgram, QStringList folders)
    : configured_(configuredProgram.trimmed()), folders_(std::move(folders)) {}

ExternalDisplayLauncher ExternalDisplayLauncher::fromSettings(const platform::DeploymentSettings& settings) {
    return ExternalDisplayLauncher(settings.value(platform::Setting::kitchenCompanionProgram));
}

bool ExternalDisplayLauncher::trustedProgram(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    // The link's own folder too: whoever may write there may point the link elsewhere.
    if (!folderSafe(path)) return false;
    // Resolves every link on the way and is empty when nothing exists at the end, so a dangling
    // link stops here.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty()) return false;
    struct stat st {};
    if (!statOf(target, st) || !S_ISREG(st.st_mode) || !ownerOnlyWritable(st)) return false;
    if (::access(QFile::encodeName(target).constData(), X_OK) != 0) return false;
    // The target may lie in another folder than the link: for /usr/local/bin/x pointing to
    // /opt/x/x, both /usr/local/bin and /opt/x are checked.
    return folderSafe(target);
}

std::optional<QString> ExternalDisplayLauncher::companionProgram() const {
    // A configured program that fails the check ends the search. The folders are not tried in its
    // place, so another program than the one named is never started.
    if (!configured_.isEmpty()) {
        if (trustedProgram(configured_)) return QFileInfo(configured_).canonicalFilePath();
        qWarning() << "kitchen companion: the configured program is not started (relative, missing, or writable by others):"
                   << configured_;
        return std::nullopt;
    }
    for (const QString& folder : folders_) {
        const QString path = QDir(folder).filePath(programName);
        // Only an absent file moves the search on. One that exists but fails ends it: a refused
        // file in /usr/local/bin is not passed over for the one in /usr/bin.
        if (!QFileInfo::exists(path)) continue;
        if (trustedProgram(path)) return QFileInfo(path).canonicalFilePath();
        qWarning() << "kitchen companion: not started, it or its folder is writable by others:" << path;
        return std::nullopt;
    }
    return std::nullopt;
}

QCoro::Task<bool> ExternalDisplayLauncher::openCuisine() const {
#ifdef Q_OS_MACOS
    // The installed application, found by the system by its name.
    QProcess open;
    open.setProgram(QStringLiteral("/usr/bin/open"));
    open.setArguments({QStringLiteral("-a"), applicationName});
    if (!co_await qCoro(open).start()) co_return false;
    co_await qCoro(open).waitForFinished(std::chrono::seconds(30));
    // A crash or a non-zero exit code, as open gives for an application it cannot find, counts as
    // not started.
    co_return open.exitStatus() == QProcess::NormalExit && open.exitCode() == 0;
#else
    const std::optional<QString> program = companionProgram();
    if (!program) co_return false;
    // Program and arguments apart, no shell, none of our arguments, in its own folder.
    co_return QProcess::startDetached(*program, {}, QFileInfo(*program).absolutePath());
#endif
}
