#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace platform::kvfile {

// A key, its place in the store's order and its value.
struct Entry {
    QString key;
    qint64 pos = 0;
    docdb::Value value;
};
using Entries = std::vector<Entry>;

// A store file that is missing, empty, not ours or damaged.
class Unreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The local store's file: a SQLite table of key, place and encoded value, so that a save
// writes only the keys that changed. "user_version" counts the saves, which tells whether the
// backup is behind.
class StoreFile {
public:
    // Opens an existing file and checks it (ours, structurally sound). Throws Unreadable.
    static std::unique_ptr<StoreFile> openExisting(const QString& path, bool readOnly = false);
    // Builds a complete file under a temporary name and moves it into place, so that a file
    // at path is never half made. Throws std::runtime_error.
    static std::unique_ptr<StoreFile> create(const QString& path, const Entries& entries, int saves);
    ~StoreFile();

    // Every entry, ordered by place. Throws Unreadable; a value that no longer decodes is
    // skipped and named in `skipped`.
    Entries readAll(QStringList* skipped = nullptr) const;
    int saves() const;
    // One transaction: writes `set`, deletes `removed`, counts a save.
    // Throws std::runtime_error; nothing is written then.
    void save(const Entries& set, const QStringList& removed);
    // A checked, synced copy at path (replacing it only once complete).
    void copyTo(const QString& path) const;

private:
    explicit StoreFile(sqlite3* db);
    // The statements of a save, prepared at the first: the till saves at every scan, and each
    // save parsed its five statements again.
    struct SaveStatements;
    sqlite3* db_;
    std::unique_ptr<SaveStatements> saving_;
};

// The save counter of the file at path, or -1 when it is missing or unreadable.
int savesOf(const QString& path);

// Moves a file (and its -wal / -shm) aside as "<name>.<tag>-<time>", never deleting anything;
// returns the new name, empty when nothing was there.
QString setAside(const QString& path, const QString& tag, const QDateTime& now);

}  // namespace platform::kvfile
