#pragma once

#include <QString>

#include <functional>

// What a failed start-up tells the user: the window draws it, the process then ends with
// exitCode so that nothing is left running unseen.
struct StartupFailure {
    enum class Step { LocalStore, Database, Services };
    QString title;
    QString message;  // what is wrong and where the file is
    QString file;
    int exitCode = 1;
};

// file: the file (or folder) the failing step works on; error: the step's own error text.
StartupFailure describeStartupFailure(StartupFailure::Step step, const QString& file, const QString& error);

// Shows the failure in a window of its own; closing it calls exit(failure.exitCode).
void showStartupFailure(const StartupFailure& failure, std::function<void(int)> exit);
