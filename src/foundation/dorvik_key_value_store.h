#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Opens the device's local key-value store (platform::KeyValueStore::instance()) once at
// start-up, in the application's documents folder. The store itself falls back on its backup
// when its data file is unreadable; when it still cannot open, both files are moved aside
// (never deleted) and the store starts empty (the device then behaves as a fresh
// installation). Afterwards everyone uses platform::KeyValueStore::instance() directly.
class DorvikKeyValueStore {
public:
    // Opens the store once per process; later calls return at once. Throws when the store
    // still cannot be opened after the repair.
    static QCoro::Task<void> init();
    static bool isInitialized();

    // The documents folder the platform reports, plus the application's own subfolder.
    static QCoro::Task<QString> storageDirectoryPath();
    // Moves the data file, then the backup file, in folder aside ("<name>.damaged-<time>");
    // a failed move is logged and the next file still tried.
    static QCoro::Task<void> setStorageFilesAside(QString folder);

    static inline const QString kSubfolder = QStringLiteral("Dorvik");

    // Tests: store in this folder instead (empty restores the platform folder).
    static void setStorageDirectoryOverride(const QString& folder);
    // Tests: forget the initialised flag and close the store (files are left alone).
    static void resetForTests();
    // How many times init() opened the store in this process.
    static int openCount();
};
