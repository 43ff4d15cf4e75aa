#pragma once

#include <QString>
#include <QStringList>

class QTextStream;
namespace platform {
class DeploymentSettings;
}  // namespace platform

// dorvik --modules <enterprise id or owner's phone> [+rh -camions …]: on a single-machine
// install, whose owner is its operator, lists or switches the enterprise's modules in the
// till's data folder while the till is closed; its next start shows them.
namespace ModulesCommand {

inline const QString kOption = QStringLiteral("--modules");

// Whether the process was started for the command (its first argument).
bool asked(int argc, char** argv);

// The command on a data folder: refused while a till holds the folder, and on a device of a
// shared server, whose documents are the server's. 0 done, 1 failed or refused, 2 bad arguments.
int run(const QString& dataFolder, const platform::DeploymentSettings& settings, const QStringList& arguments,
        QTextStream& out, QTextStream& err);

// The process's entry: no window, the till's name, settings and data folder.
int main(int argc, char** argv);

}  // namespace ModulesCommand
