#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// Starts the writer of tests/platform/shared_file_writer on the given shared folder, which it
// is told as a deployment would tell it.
inline bool startSharedFileWriter(QProcess& writer, const QString& folder, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DORVIK_SHARED_FOLDER"), folder);
    writer.setProcessEnvironment(env);
    writer.start(QStringLiteral(DORVIK_SHARED_FILE_WRITER_EXE), args);
    return writer.waitForStarted();
}
