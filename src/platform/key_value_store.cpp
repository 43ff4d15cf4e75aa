/*
 * Keeps the whole store in memory and answers reads from there, with a SQLite file behind it. open
 * fills the map from the data file, its backup or an earlier JSON file, and then brings the backup
 * up to date. write and remove change the map, note the key as dirty and queue one flush on the
 * event loop; flush hands just the dirty keys to StoreFile::save and keeps them when that fails.
 * An epoch number, raised by open and close, makes a flush queued before them do nothing.
 */
#include "platform/key_value_store.h"

#include "clock/clock.h"
#include "docdb/owner_only_files.h"
#include "platform/key_value_codec.h"
#include "platform/key_value_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <optional>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcKeyValueStore, "dorvik.localstore")

namespace platform {

namespace {
struct Slot {
    qint64 pos = 0;
    docdb::Value value;
};

// The single JSON file of earlier versions, rewritten whole on every save.
const QString kLegacyData = QStringLiteral("dorvik_store.json");
const QString kLegacyBackup = QStringLiteral("dorvik_store.json.bak");
}  // namespace

struct KeyValueStore::Impl {
    QString folder;
    std::unique_ptr<kvfile::StoreFile> file;
    QHash<QString, Slot> data;
    qint64 nextPos = 0;
    QSet<QString> dirty;  // written or removed since the last save
    bool flushQueued = false;
    Clock* clock = nullptr;
    quint64 epoch = 0;  // moved on by close() so that a queued flush of old data is dropped

    void load(const kvfile::Entries& entries) {
        data.clear();
        nextPos = 0;
        for (const auto& e : entries) {
            data.insert(e.key, Slot{e.pos, e.value});
            // Removals leave gaps, so the next place comes from the highest one, not from the
            // count: places 0, 1 and 5 give 6.
            nextPos = std::max(nextPos, e.pos + 1);
        }
    }
};

KeyValueStore::KeyValueStore(Clock& clock, QObject* parent) : QObject(parent), d(new Impl) { d->clock = &clock; }

KeyValueStore::~KeyValueStore() {
    // Saves directly, because Qt drops calls still queued for an object that is destroyed.
    flush();
    delete d;
}

QString KeyValueStore::dataFileName() { return QStringLiteral("dorvik_store.sqlite"); }
QString KeyValueStore::backupFileName() { return QStringLiteral("dorvik_store.sqlite.bak"); }

namespace {

void warnAside(const QString& path, const char* why, const QString& aside) {
    if (aside.isEmpty())
        qCWarning(lcKeyValueStore, "local store file %s is unreadable (%s) and could not be moved aside",
                  qPrintable(path), why);
    else
        qCWarning(lcKeyValueStore, "local store file %s is unreadable (%s); kept aside as %s", qPrintable(path), why,
                  qPrintable(aside));
}

// The entries of an earlier version's JSON file, or of its backup when it is unreadable;
// nullopt when there is neither. Unreadable legacy files are moved aside.
std::optional<kvfile::Entries> readLegacy(const QDir& dir, const QDateTime& now) {
    for (const QString& name : {kLegacyData, kLegacyBackup}) {
        const QString path = dir.filePath(name);
        if (!QFile::exists(path)) continue;
        try {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot be read");
            kvfile::Entries out;
            qint64 pos = 0;
            for (auto& [k, v] : kvcodec::decode(f.readAll())) out.push_back(kvfile::Entry{k, pos++, std::move(v)});
            return out;
        } catch (const std::exception& e) {
            warnAside(path, e.what(), kvfile::setAside(path, QStringLiteral("damaged"), now));
        }
    }
    return std::nullopt;
}

}  // namespace

// Collects everything in locals and changes the members at the very end, so a throw on the way
// leaves the object as it was, with its earlier file still open if it had one.
void KeyValueStore::open(const QString& folder) {
    if (!docdb::owner_only::makeFolder(folder))
        throw std::runtime_error("local store: cannot create the folder " + folder.toStdString());
    const QDir dir(folder);
    const QString dataPath = dir.filePath(dataFileName());
    const QString backupPath = dir.filePath(backupFileName());
    const QDateTime now = d->clock->now();  // names the files set aside
    QStringList skipped;

    std::unique_ptr<kvfile::StoreFile> file;
    kvfile::Entries entries;
    if (QFile::exists(dataPath)) {
        try {
            file = kvfile::StoreFile::openExisting(dataPath);
            entries = file->readAll(&skipped);
        } catch (const kvfile::Unreadable& e) {
            // readAll can fail on a file that opened, so the connection is closed before the file
            // is renamed.
            file.reset();
            entries.clear();
            warnAside(dataPath, e.what(), kvfile::setAside(dataPath, QStringLiteral("damaged"), now));
        }
    }
    if (!file) {
        // The backup is the last good copy; failing that, an earlier version's file.
        int saves = 0;
        bool migrated = false;
        if (QFile::exists(backupPath)) {
            try {
                auto backup = kvfile::StoreFile::openExisting(backupPath, true);
                entries = backup->readAll(&skipped);
                saves = backup->saves();
                qCWarning(lcKeyValueStore, "local store restored from its backup %s", qPrintable(backupPath));
            } catch (const kvfile::Unreadable& e) {
                entries.clear();
                warnAside(backupPath, e.what(), kvfile::setAside(backupPath, QStringLiteral("damaged"), now));
            }
        } else if (auto legacy = readLegacy(dir, now)) {
            entries = std::move(*legacy);
            migrated = true;
        }
        file = kvfile::StoreFile::create(dataPath, entries, saves);  // a failure goes to the caller
        // The old files move aside once the new one is in place; had create thrown, the next open
        // would find them where they were.
        if (migrated) {
            for (const QString& name : {kLegacyData, kLegacyBackup}) kvfile::setAside(dir.filePath(name), QStringLiteral("migrated"), now);
            qCInfo(lcKeyValueStore, "local store moved from %s into %s (%d keys)", qPrintable(kLegacyData),
                   qPrintable(dataPath), int(entries.size()));
        }
    }
    for (const QString& key : std::as_const(skipped))
        qCWarning(lcKeyValueStore, "local store: the value of \"%s\" no longer reads and was dropped", qPrintable(key));

    // Bring the backup up to this file, keeping a damaged one aside rather than overwriting it.
    const int backupSaves = kvfile::savesOf(backupPath);
    // save does not touch the backup, so it is brought up here, at opening: 57 against 41 means a
    // copy, 41 against 41 none. The test is for inequality because the counter wraps and -1 stands
    // for missing or unreadable.
    if (backupSaves != file->saves()) {
        if (backupSaves < 0 && QFile::exists(backupPath))
            warnAside(backupPath, "damaged", kvfile::setAside(backupPath, QStringLiteral("damaged"), now));
        try {
            file->copyTo(backupPath);
        } catch (const std::exception& e) {
            qCWarning(lcKeyValueStore, "local store backup %s not refreshed: %s", qPrintable(backupPath), e.what());
        }
    }

    ++d->epoch;
    d->folder = folder;
    d->file = std::move(file);
    d->load(entries);
    d->dirty.clear();
    // A dirty key that data lacks is what flush takes for a removal. Nothing is queued here, so
    // the row goes with the next flush.
    for (const QString& key : std::as_const(skipped)) d->dirty.insert(key);  // removed from the file too
    d->flushQueued = false;
}

bool KeyValueStore::isOpen() const { return d->file != nullptr; }
QString KeyValueStore::folder() const { return d->folder; }

// Changes not yet saved are dropped, so call flush first to keep them.
void KeyValueStore::close() {
    ++d->epoch;
    d->file.reset();
    d->folder.clear();
    d->data.clear();
    d->nextPos = 0;
    d->dirty.clear();
    d->flushQueued = false;
}

// A missing key and a stored null both read as a null value.
docdb::Value KeyValueStore::read(const QString& key) const {
    auto it = d->data.constFind(key);
    return it == d->data.constEnd() ? docdb::Value() : it->value;
}

// With no file open the value stays in memory, and the next successful open discards it. changed
// is emitted last, so a directly connected slot that reads the key sees the new value.
void KeyValueStore::write(const QString& key, const docdb::Value& value) {
    auto it = d->data.find(key);
    if (it == d->data.end()) d->data.insert(key, Slot{d->nextPos++, value});
    else it->value = value;  // keeps its place
    d->dirty.insert(key);
    scheduleFlush();
    emit changed(key);
}

void KeyValueStore::remove(const QString& key) {
    if (!d->data.remove(key)) return;
    d->dirty.insert(key);
    scheduleFlush();
    emit changed(key);
}

void KeyValueStore::scheduleFlush() {
    // Many writes in one turn of the event loop reach the disk as one save.
    if (d->flushQueued || !d->file) return;
    d->flushQueued = true;
    const quint64 epoch = d->epoch;
    QMetaObject::invokeMethod(
        this,
        [this, epoch] {
            // The epoch differs if close or open ran after the call was queued. Returning before
            // flushQueued is touched leaves alone a flush that was queued since then.
            if (epoch != d->epoch) return;
            // Lowered before the flush, so that after a failed save the next write can queue
            // another.
            d->flushQueued = false;
            flush();
        },
        Qt::QueuedConnection);
}

bool KeyValueStore::hasData(const QString& key) const {
    auto it = d->data.constFind(key);
    return it != d->data.constEnd() && !it->value.isNull();
}

QStringList KeyValueStore::keys() const {
    std::vector<std::pair<qint64, QString>> order;
    order.reserve(size_t(d->data.size()));
    for (auto it = d->data.cbegin(); it != d->data.cend(); ++it) order.emplace_back(it->pos, it.key());
    // Sorts by place, as the hash yields its keys in no set order.
    std::sort(order.begin(), order.end());
    QStringList out;
    out.reserve(qsizetype(order.size()));
    for (auto& [pos, key] : order) out << key;
    return out;
}

void KeyValueStore::flush() {
    if (!d->file || d->dirty.isEmpty()) return;
    kvfile::Entries set;
    QStringList removed;
    // What counts is the state at this moment: a key written five times becomes one row, and one
    // written then removed a deletion, which does no harm if the file never had it.
    for (const QString& key : std::as_const(d->dirty)) {
        auto it = d->data.constFind(key);
        if (it == d->data.constEnd()) removed << key;
        else set.push_back(kvfile::Entry{key, it->pos, it->value});
    }
    try {
        d->file->save(set, removed);
        // Reached once save has committed; on a throw it has rolled back, so the full set is still
        // right to write again.
        d->dirty.clear();
    } catch (const std::exception& e) {
        // Kept pending: the next write or flush tries again.
        qCWarning(lcKeyValueStore, "local store: saving in %s failed: %s", qPrintable(d->folder), e.what());
    }
}

}  // namespace platform
