#pragma once

#include "docdb/client.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace docdb {

// One document touched by a commit: its fields before and after (nullopt when absent).
struct ChangedDocument {
    QString path;
    QString collection;
    std::optional<Map> before;
    std::optional<Map> after;
    // A commit of another server process, read back from the change log: what the document
    // was before is not known, so every listener that may have held it looks again.
    bool beforeUnknown = false;
};

// The live listeners of one client. A commit marks only the listeners it can affect (by
// document path, by collection and, for queries with an equality, by that field's value);
// one queued pass on the event loop then brings each up to date from the changed documents
// alone, running its query again only when a limit's boundary needs documents it never held.
class ListenerHub {
public:
    using DocumentReader = std::function<std::optional<Map>(const QString& path)>;
    // Runs a query; the documents it could not read go to *skipped.
    using QueryRunner = std::function<std::vector<DocumentSnapshot>(const QuerySpec& query, const SnapshotMetadata& meta,
                                                                    std::vector<Error>* skipped)>;

    ListenerHub(DocumentReader reader, QueryRunner runner);
    ~ListenerHub();

    ListenerId addDocument(QString path, MetadataChanges changes, DocumentCallback onNext, ErrorCallback onError);
    ListenerId addQuery(QuerySpec query, MetadataChanges changes, QueryCallback onNext, ErrorCallback onError);
    // Changes only: the result is never held, each commit's changed documents are tested alone.
    ListenerId addQueryChanges(QuerySpec query, QueryCallback onChanges, ErrorCallback onError);
    void remove(ListenerId id);

    void documentsChanged(const std::vector<ChangedDocument>& changes);
    void setMetadata(const SnapshotMetadata& meta);
    int size() const { return int(entries_.size()); }
    // Query listeners brought up to date by running their query, for tests.
    qint64 reruns() const { return reruns_; }

private:
    struct Entry;
    static std::shared_ptr<Entry> queryEntry(ListenerId id, QuerySpec query, QueryCallback onNext, ErrorCallback onError);
    struct Bucket {
        QSet<ListenerId> unkeyed;
        // field -> key of the value it must equal -> listeners
        QHash<QString, QHash<QByteArray, QSet<ListenerId>>> keyed;
    };

    void index(Entry& e);
    void unindex(const Entry& e);
    void markIfTouched(ListenerId id, const std::shared_ptr<const ChangedDocument>& c);
    void touchBucket(const QString& bucketKey, const std::shared_ptr<const ChangedDocument>& c);
    bool applyChanges(const Entry& e, const std::vector<std::shared_ptr<const ChangedDocument>>& pending,
                      std::vector<DocumentSnapshot>& out) const;
    void markDirty(ListenerId id, const std::shared_ptr<const ChangedDocument>& change = {});
    void schedule();
    void flush();
    void deliver(const std::shared_ptr<Entry>& e);
    void deliverChanges(const Entry& e, const std::vector<std::shared_ptr<const ChangedDocument>>& pending) const;

    DocumentReader reader_;
    QueryRunner runner_;
    SnapshotMetadata meta_;
    ListenerId nextId_ = 0;
    std::map<ListenerId, std::shared_ptr<Entry>> entries_;
    QHash<QString, QSet<ListenerId>> byDocument_;
    QHash<QString, Bucket> buckets_;
    std::vector<ListenerId> dirty_;
    bool scheduled_ = false;
    qint64 reruns_ = 0;
    QObject context_;  // queued passes die with the hub
};

}  // namespace docdb
