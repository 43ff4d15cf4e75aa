#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class DeploymentSettings;
}

// Opens the kitchen companion application, installed beside the point of sale. On macOS the
// system finds the application by its name; elsewhere only a program the deployment names, or
// the one installed in the system's program folders, is started, and only when nobody but its
// owner (root or this user) can change it or its folder. Nothing under the user's own folders
// or on PATH is ever run.
class ExternalDisplayLauncher {
public:
    static inline const QString applicationName = QStringLiteral("Dorvik Cuisine");
    static inline const QString programName = QStringLiteral("dorvik-cuisine");
    static const QStringList& systemFolders();

    // configuredProgram: the deployment's absolute path, empty for the system's folders.
    explicit ExternalDisplayLauncher(QString configuredProgram, QStringList folders = systemFolders());
    static ExternalDisplayLauncher fromSettings(const platform::DeploymentSettings& settings);

    // True once the companion was started; false when there is none to start or it did not start.
    QCoro::Task<bool> openCuisine() const;
    // The program openCuisine starts; none when no candidate passes the checks.
    std::optional<QString> companionProgram() const;
    // An absolute path to a regular executable file owned by root or this user, neither it nor
    // its folder writable by group or others (a link is judged, and started, as its target).
    static bool trustedProgram(const QString& path);

private:
    QString configured_;
    QStringList folders_;
};
