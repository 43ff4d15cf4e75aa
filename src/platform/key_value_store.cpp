#include "platform/key_value_store.h"

#include "platform/key_value_codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

#include <stdexcept>

namespace platform {

struct KeyValueStore::Impl {
    QString folder;
    bool open = false;
    docdb::Map data;
    bool dirty = false;
    bool flushQueued = false;
    quint64 epoch = 0;      // moved on by close() so that a queued flush of old data is dropped
    QByteArray onDisk;      // the last good content of the data file, the next backup
};

KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore store;
    return store;
}

KeyValueStore::KeyValueStore() : d(new Impl) {
    // Writes made just before the process quits still reach the file.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &KeyValueStore::flush);
}

KeyValueStore::~KeyValueStore() {
    flush();
    delete d;
}

QString KeyValueStore::dataFileName() { return QStringLiteral("dorvik_store.json"); }
QString KeyValueStore::backupFileName() { return QStringLiteral("dorvik_store.json.bak"); }

namespace {
QByteArray readWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("Local store file cannot be read: " + path.toStdString());
    return f.readAll();
}

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}
}  // namespace

void KeyValueStore::open(const QString& folder) {
    const QDir dir(folder);
    const QString dataPath = dir.filePath(dataFileName());
    const QString backupPath = dir.filePath(backupFileName());

    // A missing data file with a backup beside it means a save was cut short: the backup is the
    // last good copy. A data file that exists but does not decode is an error for the caller.
    docdb::Map loaded;
    QByteArray bytes;
    if (QFile::exists(dataPath)) {
        bytes = readWhole(dataPath);
    } else if (QFile::exists(backupPath)) {
        bytes = readWhole(backupPath);
    }
    if (!bytes.isNull()) {
        for (auto& [k, v] : kvcodec::decode(bytes)) loaded.insert(k, std::move(v));
    }

    ++d->epoch;
    d->folder = folder;
    d->data = std::move(loaded);
    d->onDisk = QFile::exists(dataPath) ? bytes : QByteArray();
    d->open = true;
    d->dirty = false;
    d->flushQueued = false;
}

bool KeyValueStore::isOpen() const { return d->open; }
QString KeyValueStore::folder() const { return d->folder; }

void KeyValueStore::close() {
    ++d->epoch;
    d->open = false;
    d->folder.clear();
    d->data.clear();
    d->onDisk.clear();
    d->dirty = false;
    d->flushQueued = false;
}

docdb::Value KeyValueStore::read(const QString& key) const { return d->data.value(key); }

void KeyValueStore::write(const QString& key, const docdb::Value& value) {
    d->data.insert(key, value);
    scheduleFlush();
    emit changed(key);
}

void KeyValueStore::remove(const QString& key) {
    if (!d->data.remove(key)) return;
    scheduleFlush();
    emit changed(key);
}

void KeyValueStore::scheduleFlush() {
    d->dirty = true;
    // Many writes in one turn of the event loop reach the disk as one save.
    if (d->flushQueued || !d->open) return;
    d->flushQueued = true;
    const quint64 epoch = d->epoch;
    QMetaObject::invokeMethod(
        this,
        [this, epoch] {
            if (epoch != d->epoch) return;
            d->flushQueued = false;
            flush();
        },
        Qt::QueuedConnection);
}

bool KeyValueStore::hasData(const QString& key) const { return d->data.has(key); }

QStringList KeyValueStore::keys() const { return d->data.keys(); }

void KeyValueStore::flush() {
    if (!d->open || !d->dirty) return;
    const QDir dir(d->folder);
    kvcodec::Entries entries;
    entries.reserve(size_t(d->data.size()));
    for (const auto& e : d->data) entries.push_back(e);
    const QByteArray bytes = kvcodec::encode(entries);
    // The backup is always a complete earlier save; each file is replaced atomically.
    if (!d->onDisk.isEmpty() && d->onDisk != bytes)
        writeAtomically(dir.filePath(backupFileName()), d->onDisk);
    if (writeAtomically(dir.filePath(dataFileName()), bytes)) {
        d->onDisk = bytes;
        d->dirty = false;
    } else {
        qWarning("Local store: saving %s failed", qPrintable(dir.filePath(dataFileName())));
    }
}

}  // namespace platform
