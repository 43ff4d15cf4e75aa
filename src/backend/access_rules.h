#pragma once

#include "docdb/types.h"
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

// Who may read and write which documents through the document API: one rule per collection
// path, beside the index declarations. Every read, query, change-feed entry and write of a
// device is checked against it on the server; what a rule does not allow is "permission-denied".
namespace backend::access {

struct CollectionRule {
    enum class Scope {
        Entreprise,          // field holds the enterprise's id
        Boutique,            // field holds the id of a shop of the enterprise
        EntrepriseDocument,  // the document's id is the enterprise's id
        BoutiqueDocument,    // the document's id is the id of a shop of the enterprise
        Parent,              // a sub-collection: the parent document's rule decides
        Owner,               // field holds the id of the user the document is for
        SignedIn,            // shared by every signed-in user (global counters)
        ServerOnly,          // payment ledgers, platform credentials: the back end's alone
    };
    // The collection's path with its documents' ids as "*": "produits", "produits/*/cles_digitales".
    QString path;
    Scope scope = Scope::Entreprise;
    QString field;                // Entreprise, Boutique, Owner: the dotted path of the id
    QStringList protectedFields;  // fields devices may not change (user roles)
    QStringList hiddenFields;     // fields devices never read (shop secrets)
    // Hidden fields whose presence devices are told by "<field>_set", the secret staying here.
    QStringList markedFields;
    // A read needs one of these rights besides the scope; the change feed tells such documents
    // to a device whose user holds one as the entry is told.
    std::vector<UserAction> readRights;
    bool readOnly = false;        // devices read, the back end alone writes (payment ledgers)
    bool createdByServer = false; // devices change and delete, the back end alone creates
    QString counterField;         // a number devices only count up by one (numbering series)
    // Module switches (dotted paths ending in the enterprise's own key): devices never turn one
    // on, except a copy following the enterprise's own switch; the enterprise's are the back end's.
    QStringList switchFields;
};

const std::vector<CollectionRule>& collectionRules();
// The rule of a collection path ("boutiques/b1/promotions_sociales"), or nullptr for a
// collection the API does not know. A sub-collection has a rule of its own.
const CollectionRule* ruleOf(const QString& collectionPath);

struct Rights;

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

// Throws as checkRead does when the caller may not make the write: both the document before
// and the document after must be the caller's, protected fields keep their value, and the
// caller's rights allow it (access_rights.h).
void checkWrite(const Caller& caller, const docdb::Write& write, const std::optional<docdb::Map>& before,
                const std::optional<docdb::Map>& after, const Reader& read);

// Throws as checkWrite does when a batch's writes, each allowed alone, do not hold together
// (access_rights.h): read gives a document as the batch leaves it.
void checkBatch(const Caller& caller, const std::vector<docdb::ChangedDocument>& changes, const Reader& read);

// The query the caller may run: the same query held to the caller's enterprise (its own
// filter on the rule's field is checked, or one is added). shopsOf lists the enterprise's
// shops. Throws "permission-denied" when it cannot be held so.
docdb::QuerySpec scopedQuery(const Caller& caller, docdb::QuerySpec query, const Reader& read,
                             const std::function<QStringList()>& shopsOf);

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
    virtual void checkWrite(const Caller& caller, const docdb::Write& write, const std::optional<docdb::Map>& before,
                            const std::optional<docdb::Map>& after, const Reader& read) const {
        access::checkWrite(caller, write, before, after, read);
    }
    virtual void checkBatch(const Caller& caller, const std::vector<docdb::ChangedDocument>& changes,
                            const Reader& read) const {
        access::checkBatch(caller, changes, read);
    }
    virtual docdb::QuerySpec scopedQuery(const Caller& caller, docdb::QuerySpec query, const Reader& read,
                                         const std::function<QStringList()>& shopsOf) const {
        return access::scopedQuery(caller, std::move(query), read, shopsOf);
    }
    virtual docdb::Map visibleFields(const QString& path, docdb::Map data) const {
        return access::visibleFields(path, std::move(data));
    }
};

}  // namespace backend::access
