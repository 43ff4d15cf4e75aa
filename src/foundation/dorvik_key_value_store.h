#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// Opens the device's local key-value store once at start-up, in the application's documents
// folder. The store itself falls back on its backup when its data file is unreadable; when it
// still cannot open, both files are moved aside (never deleted) and the store starts empty (the
// device then behaves as a fresh installation). Afterwards the application hands the store to
// whoever needs it.
class DorvikKeyValueStore {
public:
    // Opens store once per process; later calls return at once. Throws when the store still
    // cannot be opened after the repair (files set aside are named by clock's time).
    static QCoro::Task<void> init(platform::KeyValueStore& store, platform::Clock& clock);
    static bool isInitialized();

    // The documents folder the platform reports, plus the application's own subfolder.
    static QCoro::Task<QString> storageDirectoryPath();
    // Moves the data file, then the backup file, in folder aside ("<name>.damaged-<time>");
    // a failed move is logged and the next file still tried.
    static QCoro::Task<void> setStorageFilesAside(QString folder, QDateTime now);

    static inline const QString kSubfolder = QStringLiteral("Dorvik");

    // Tests: store in this folder instead (empty restores the platform folder).
    static void setStorageDirectoryOverride(const QString& folder);
    // Tests: forget the initialised flag and close the store (files are left alone).
    static void resetForTests(platform::KeyValueStore& store);
    // How many times init() opened the store in this process.
    static int openCount();
};
