#pragma once

#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace platform {

class DeploymentSettings;

// What a read of a shared file found. Reads never fail but for a missing HOME.
struct SharedFileRead {
    enum class State { missing, unreadable, text };
    State state = State::missing;
    QString text;  // the whole file, when state is text
};

// A shared file read as a JSON object, or why it is none.
struct SharedJsonRead {
    enum class State { missing, unreadable, notJson, notObject, newer, object };
    State state = State::missing;
    QString text;        // the file's text, when there was one
    docdb::Map object;   // when state is object
};

// Small whole-text files that the application's windows, its second processes and companion
// applications on the same computer read and write by name, in one shared folder: the only
// channel between them besides the database. A write replaces the file whole and at once
// (written beside it, then renamed over it), so a reader sees the old text or the new one.
class DorvikSharedStorage {
public:
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    // The version of the JSON objects this build writes; a newer one is not read.
    static constexpr qint64 kSchemaVersion = 1;
    static inline const QString schemaVersionKey = QStringLiteral("schema_version");

    // folder: the deployment's override; empty: the platform's place for the bundle identifier.
    explicit DorvikSharedStorage(QString folder = {});
    static DorvikSharedStorage fromSettings(const DeploymentSettings& settings);
    static QString bundleIdentifier();

    // Throws dorvik::Error "HOME not set" when there is no override and no HOME. Creates nothing.
    QString sharedDirectory() const;
    // Throws only as sharedDirectory does.
    SharedFileRead read(const QString& name) const;
    // A text is stored as it is, any other value as its JSON. Creates the folder when missing;
    // throws on any failure.
    void writeSync(const QString& name, const docdb::Value& value) const;
    QCoro::Task<void> write(QString name, QString text) const;

    // The object with "schema_version" last, as every JSON object of the folder is written.
    void writeJson(const QString& name, docdb::Map object) const;
    SharedJsonRead readJson(const QString& name) const;
    // A text already read, judged as readJson judges it; name only says which file a log is about.
    static SharedJsonRead decodeJson(const SharedFileRead& read, const QString& name);

private:
    QString folder_;
};

}  // namespace platform
