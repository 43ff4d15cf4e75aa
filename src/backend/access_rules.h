#pragma once

#include "docdb/types.h"
#include "module/module.h"
#include "roles/user_action.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace docdb {
struct ChangedDocument;
}
namespace platform {
class Clock;
}  // namespace platform

// Who may read and write which documents through the document API: one rule per collection
// path, as the collection's module declares it. Every read, query, change-feed entry and write of a
// device is checked against it on the server; what a rule does not allow is "permission-denied".
namespace backend::access {

// A collection's rule, as its area's module declares it (module/module.h), with what the back
// end adds: the module switches (dotted paths ending in the enterprise's own key) devices never
// turn on, except a copy following the enterprise's own switch; the enterprise's are the back end's.
struct CollectionRule : CollectionAccess {
    QStringList switchFields;
    bool ownRule = false;  // its writes are judged by a rule of its own (access_rights.h)
};

// Every module's collections (app_indexes/application_modules.h), in their order.
const std::vector<CollectionRule>& collectionRules();
// The rule of a collection path ("boutiques/b1/promotions_sociales"), or nullptr for a
// collection the API does not know. A sub-collection has a rule of its own.
const CollectionRule* ruleOf(const QString& collectionPath);

struct Rights;

// Throws Error("permission-denied") with what was refused, for every rule of the API.
[[noreturn]] void denied(const QString& what);

// The signed-in user a request acts for.
struct Caller {
    QString uid;
    QString entrepriseId;
    std::shared_ptr<const Rights> rights;  // read as a commit begins; a write without them is refused
};

// Reads a stored document (nullopt when absent), for the checks that follow a parent or a shop.
using Reader = std::function<std::optional<docdb::Map>(const QString& path)>;
// The reader that reads each document once and then answers from what it read, for checks of
// many entries or devices against the same documents at one moment.
Reader readingOnce(Reader read);

// Throws Error("permission-denied") when the caller may not read the document as stored,
// Error("invalid-argument") for a path of a collection the API does not know.
void checkRead(const Caller& caller, const QString& path, const std::optional<docdb::Map>& data, const Reader& read);

// Besides checkRead, for what a device's change feed tells it: of the collections open to every
// reader, only the caller's own documents (a deletion by the document as it last stood).
void checkFeedRead(const Caller& caller, const QString& path, const std::optional<docdb::Map>& data, const Reader& read);

// Throws as checkRead does when the caller may not make the write: both the document before
// and the document after must be the caller's, protected fields keep their value, and the
// caller's rights allow it (access_rights.h).
void checkWrite(const Caller& caller, const docdb::Write& write, const std::optional<docdb::Map>& before,
                const std::optional<docdb::Map>& after, const Reader& read);

// Throws as checkWrite does when a batch's writes, each allowed alone, do not hold together
// (access_rights.h): read gives a document as the batch leaves it; clock, the server's, dates a
// record the checks read without its date.
void checkBatch(const Caller& caller, const std::vector<docdb::ChangedDocument>& changes, const Reader& read,
                const platform::Clock& clock);

// The query the caller may run: the same query held to the caller's enterprise (its own
// filter on the rule's field is checked, or one is added). shopsOf lists the enterprise's
// shops. Throws "permission-denied" when it cannot be held so.
docdb::QuerySpec scopedQuery(const Caller& caller, docdb::QuerySpec query, const Reader& read,
                             const std::function<QStringList()>& shopsOf);

// The enterprise a document belongs to as the rules scope it (its own field, its shop's, its
// parent's, its owner's), "" for one of none (shared by every user, the server's own, or
// naming no enterprise it can be read from). Its change-log entries go in that enterprise's log.
QString enterpriseOf(const QString& path, const std::optional<docdb::Map>& data, const Reader& read);

// The document's fields without those devices never read.
docdb::Map visibleFields(const QString& path, docdb::Map data);

// The checks the document API and the device feed run: the rule table's above. A server for
// tests of the database itself over the API is given one that lets its test collections through.
class Policy {
public:
    virtual ~Policy() = default;
    virtual void checkRead(const Caller& caller, const QString& path, const std::optional<docdb::Map>& data,
                           const Reader& read) const {
        access::checkRead(caller, path, data, read);
    }
    // What a change feed tells: what the caller may read, and of the open collections his own.
    virtual void checkFeedRead(const Caller& caller, const QString& path, const std::optional<docdb::Map>& data,
                               const Reader& read) const {
        checkRead(caller, path, data, read);
        access::checkFeedRead(caller, path, data, read);
    }
    virtual void checkWrite(const Caller& caller, const docdb::Write& write, const std::optional<docdb::Map>& before,
                            const std::optional<docdb::Map>& after, const Reader& read) const {
        access::checkWrite(caller, write, before, after, read);
    }
    virtual void checkBatch(const Caller& caller, const std::vector<docdb::ChangedDocument>& changes,
                            const Reader& read, const platform::Clock& clock) const {
        access::checkBatch(caller, changes, read, clock);
    }
    virtual docdb::QuerySpec scopedQuery(const Caller& caller, docdb::QuerySpec query, const Reader& read,
                                         const std::function<QStringList()>& shopsOf) const {
        return access::scopedQuery(caller, std::move(query), read, shopsOf);
    }
    virtual docdb::Map visibleFields(const QString& path, docdb::Map data) const {
        return access::visibleFields(path, std::move(data));
    }
    // The enterprise whose change log a written document's entry goes in ("" the shared one).
    virtual QString enterpriseOf(const QString& path, const std::optional<docdb::Map>& data, const Reader& read) const {
        return access::enterpriseOf(path, data, read);
    }
};

}  // namespace backend::access
