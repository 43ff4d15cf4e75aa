#pragma once

#include "docdb/value.h"

#include <QObject>
#include <QString>

namespace platform {

class Clock;

// The device's local key-value store: one data file with a backup beside it in a folder.
// Reads see every earlier write of the process at once; the file catches up shortly after
// (flush() forces it), writing only the keys that changed. Values are texts, numbers,
// booleans, lists and maps (docdb::Value, so maps keep their key order and integers stay
// integers).
//
// A data file that cannot be read (damaged, empty, not ours) is moved aside, never deleted,
// and the backup is loaded in its place; the backup is brought up to the data file at each
// open. An earlier version's JSON file is taken over on the first open.
class KeyValueStore : public QObject {
    Q_OBJECT
public:
    // Closed until open(); clock names the damaged files set aside, and outlives the store.
    explicit KeyValueStore(Clock& clock, QObject* parent = nullptr);
    ~KeyValueStore() override;

    // Opens the container at folder, loading its data file (or its backup when the data file
    // is missing or unreadable). Throws std::runtime_error when no data file can be made.
    void open(const QString& folder);
    bool isOpen() const;
    QString folder() const;
    void close();  // tests only: forgets the in-memory data without touching the files

    static QString dataFileName();
    static QString backupFileName();

    docdb::Value read(const QString& key) const;
    void write(const QString& key, const docdb::Value& value);
    void remove(const QString& key);
    // Present and not null.
    bool hasData(const QString& key) const;
    QStringList keys() const;

    // Writes pending changes to disk now (normally done shortly after each write). Before
    // open() writes are kept in memory only.
    void flush();

signals:
    void changed(const QString& key);

private:
    void scheduleFlush();
    struct Impl;
    Impl* d;
};

}  // namespace platform
