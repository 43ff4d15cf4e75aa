#pragma once

#include "docdb/index_table.h"
#include "roles/user_action.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <vector>

// Who may make one kind of write from a device: any user of the enterprise (nothing listed), a
// user holding one of the actions, or no device at all (the back end's own writes, and those no
// screen makes).
struct Writers {
    Writers() = default;
    Writers(std::initializer_list<UserAction> list) : actions(list) {}
    Writers(std::vector<UserAction> list) : actions(std::move(list)) {}
    static Writers noDevice() {
        Writers w;
        w.device = false;
        return w;
    }
    std::vector<UserAction> actions;
    bool device = true;
};

// A change to one of the fields needs one of the actions instead of the update's; without them
// it still passes when the field is kept equal to what it copies (the shop's copy of its
// enterprise, as the back end reads the enterprise).
struct FieldWriters {
    enum class KeptEqual { never, toEntreprise };
    QStringList fields;
    std::vector<UserAction> actions;
    KeptEqual keptEqual = KeptEqual::never;
};

// Who creates, updates and deletes a collection's documents, by right.
struct WriteRights {
    Writers create, update, remove;
    std::vector<FieldWriters> fields;
};

// Who may read and write a collection's documents on the shared server: the scope that keeps
// enterprises apart and the fields and writes kept from devices.
struct CollectionAccess {
    enum class Scope {
        Entreprise,          // field holds the enterprise's id
        Boutique,            // field holds the id of a shop of the enterprise
        EntrepriseDocument,  // the document's id is the enterprise's id
        BoutiqueDocument,    // the document's id is the id of a shop of the enterprise
        Parent,              // a sub-collection: the parent document's rule decides
        Owner,               // field holds the id of the user the document is for
        SignedIn,            // shared by every signed-in user (global counters)
        // field holds the id of a shop of the enterprise, or entrepriseField the enterprise's
        // id (what names either owner: a custom domain's mapping)
        BoutiqueOrEntreprise,
        ServerOnly,          // payment ledgers, platform credentials: the back end's alone
    };
    // The collection's path with its documents' ids as "*": "produits", "produits/*/cles_digitales".
    QString path;
    Scope scope = Scope::Entreprise;
    QString field;                // Entreprise, Boutique, Owner, BoutiqueOrEntreprise: the dotted path of the id
    QString entrepriseField;      // BoutiqueOrEntreprise: the dotted path of the enterprise's id
    // Read and queried by anyone, signed in or not, of any enterprise (what the outside
    // storefront reads); writes keep the scope and the write rights, and a device's change feed
    // tells it only of its own enterprise's documents.
    bool publicReads = false;
    QStringList protectedFields;  // fields devices may not change (user roles)
    // Protected counts a device's creation may start at 0 (a terminal's punches received).
    QStringList protectedCountsFromZero;
    QStringList hiddenFields;     // fields devices never read (shop secrets)
    // Hidden fields whose presence devices are told by "<field>_set", the secret staying on the server.
    QStringList markedFields;
    // A read needs one of these rights besides the scope; the change feed tells such documents
    // to a device whose user holds one as the entry is told.
    std::vector<UserAction> readRights;
    // Without a read right, a user still reads what is his own: a document whose
    // ownUserField holds his id, or whose ownEmployeeField (with "id", the document's own id)
    // holds the employee his user record names. A query of his must be held to one of them.
    QString ownUserField;
    QString ownEmployeeField;
    bool readOnly = false;        // devices read, the back end alone writes (payment ledgers)
    bool createdByServer = false; // devices change and delete, the back end alone creates
    bool appendOnly = false;      // devices create, never change or delete (audit trails)
    QString counterField;         // a number devices only count up by one (numbering series)
    // Dotted paths that a written document must fill with the id of a shop of the caller's
    // enterprise (a transfer's receiving shop, beside the scope's field).
    QStringList shopFields;
    // A public collection's fields, as its publisher writes them: a device's write bringing any
    // other is refused, and a read is served these alone.
    QStringList publishedFields;
};

// What a collection's documents record of the ledger's: orders, stock, a till's cash, or
// another kind of money. Every write to a collection of a kind goes through a LedgerBatch, and
// the build's writers check (cmake/check_ledger_writers.cmake) reads these from the module
// sources, so a kind is written as "LedgerKind::<name>" in the collection's declaration.
enum class LedgerKind {
    none,
    order,            // a sale or an order, its payments and statuses
    stock,            // movements, lots, a document's stock mark, a place's stock
    tillCash,         // a cash session, its transactions, the expenses and entries that move it
    customerAccount,  // a movement of a customer's prepaid account
    truckOperation,   // a truck's takings and spendings
    rent,             // a lease's due dates and rent payments
    supplierPayment,  // a purchase order's payments to its supplier
    payroll,          // a payslip
};

// One collection of an area: its access on the shared server and who writes it. A collection
// devices may write has its rights here, or is judged by a rule of the back end's own (user
// records, cash sessions, expenses) that reads more than the write; without either, every
// device write to it is refused.
struct ModuleCollection {
    CollectionAccess access;
    std::optional<WriteRights> rights;
    bool ownRule = false;
    LedgerKind ledger = LedgerKind::none;
};

// One folder of the server's file storage, beside the collections' rules.
struct StorageFolder {
    enum class Scope {
        Document,    // the object belongs to the document its next segment names ("<id>.jpg", "<id>/...")
        Entreprise,  // the next segment is the enterprise's id
        Boutique,    // the next segment names a shop of the enterprise, a folder of its files
    };
    QString prefix;  // "images/produits/"
    Scope scope = Scope::Document;
    QString collection;  // Document: where the named document is; Boutique: the shops
    // Who may put and remove its objects, besides the scope's rule (any user the scope lets
    // read, when nothing is listed); describing and downloading follow the scope alone.
    Writers writers = {};
};

// What one area declares of its stored data, in one place: the application declares its
// indexes on every database it opens, and the back end builds its access rules, write rights
// and storage rules from the same list, so no collection exists on a device unknown to the
// server.
struct Module {
    QString name;
    docdb::IndexTable indexes;
    std::vector<ModuleCollection> collections;
    std::vector<StorageFolder> storage;
};
