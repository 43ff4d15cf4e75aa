/*
 * Opens the local key-value store at start-up and, when that fails, moves its files aside and
 * tries once more. init finds the folder, creates it, opens the store and only then records the
 * success in a process-wide state, which isInitialized and openCount read. The folder override
 * lives in the same state, so it must be set before init runs to have an effect.
 */
#include "foundation/dorvik_key_value_store.h"

#include "clock/clock.h"
#include "docdb/owner_only_files.h"
#include "platform/key_value_file.h"
#include "platform/key_value_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <exception>

Q_LOGGING_CATEGORY(lcLocalStore, "dorvik.localstore")

namespace {
struct StoreState {
    bool initialized = false;
    int opens = 0;
    QString overrideFolder;
};
StoreState& state() {
    static StoreState s;
    return s;
}
}  // namespace

bool DorvikKeyValueStore::isInitialized() { return state().initialized; }
int DorvikKeyValueStore::openCount() { return state().opens; }

void DorvikKeyValueStore::setStorageDirectoryOverride(const QString& folder) { state().overrideFolder = folder; }

// The folder override is kept, so an init after this opens in the same test folder.
void DorvikKeyValueStore::resetForTests(platform::KeyValueStore& store) {
    state().initialized = false;
    state().opens = 0;
    store.close();
}

QCoro::Task<QString> DorvikKeyValueStore::storageDirectoryPath() {
    // A copy: gcc 12 moves from a co_returned member expression, emptying the override.
    QString folder = state().overrideFolder;
    if (!folder.isEmpty()) co_return folder;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    co_return QDir(docs).filePath(kSubfolder);
}

QCoro::Task<void> DorvikKeyValueStore::setStorageFilesAside(QString folder, QDateTime now) {
    const QStringList names{platform::KeyValueStore::dataFileName(), platform::KeyValueStore::backupFileName()};
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        const QString aside = platform::kvfile::setAside(path, QStringLiteral("damaged"), now);
        // An empty result does not by itself mean failure: only a file still present at its path
        // is reported as not moved.
        if (!aside.isEmpty()) qCWarning(lcLocalStore) << "kept aside:" << path << "as" << aside;
        else if (QFile::exists(path)) qCWarning(lcLocalStore) << "could not move aside" << path;
    }
    co_return;
}

QCoro::Task<void> DorvikKeyValueStore::init(platform::KeyValueStore& store, platform::Clock& clock) {
    if (state().initialized) co_return;
    const QString folder = co_await storageDirectoryPath();
    if (!docdb::owner_only::makeFolder(folder)) throw std::runtime_error("Cannot create the local store folder " + folder.toStdString());

    // The repair has to await, which C++ does not allow inside a catch handler, so the handler
    // only logs and this flag carries the outcome out.
    bool opened = false;
    try {
        store.open(folder);
        opened = true;
    } catch (const std::exception& e) {
        qCWarning(lcLocalStore) << "local store cannot be opened, its files are moved aside:" << e.what();
    }
    if (!opened) {
        co_await setStorageFilesAside(folder, clock.now());
        store.open(folder);  // a second failure goes to the caller
    }
    // Reached only after a successful open. If the second attempt throws, the flag stays false and
    // a later init tries again.
    ++state().opens;
    state().initialized = true;
}
