#pragma once

#include <QByteArray>
#include <QString>

// Files and folders that only the device's own user may read: the data and documents folders,
// databases, keys, the local store. Each is created with its final mode (0700 / 0600), never
// wider first, whatever the process umask; one left wider by an older version is narrowed.
namespace docdb::owner_only {

// Creates the folder and any missing parents 0700; narrows an existing folder to 0700.
// False when it cannot be created.
bool makeFolder(const QString& path);
// Creates an empty file 0600 when missing (an existing one keeps its content) and narrows its
// mode; the same for the -wal / -shm / -journal files beside it when they exist, since SQLite
// gives new ones the database file's mode. False when it cannot be created.
bool prepareDatabaseFile(const QString& path);
// Creates a new file 0600 holding bytes; fails when the file exists.
bool createFile(const QString& path, const QByteArray& bytes);
// Replaces (or creates) the file with bytes, atomically and durably: a 0600 temporary file
// beside it, synced, then renamed over it.
bool replaceFile(const QString& path, const QByteArray& bytes);
// Narrows an existing file to 0600 (no-op when missing).
void narrowFile(const QString& path);

}  // namespace docdb::owner_only
