#pragma once

#include "docdb/database.h"
#include "docdb/value.h"
#include "orders/client_keys.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class Boutique;
class SessionUserSource;
class WriteGuardService;

// One customer of one shop: its "clients" document, and the copy orders, drafts and free
// invoices embed under "client". The customers area (src/customers/) holds the shop's directory
// over this record (CustomerDirectory).
class Customer {
public:
    QString id;
    QString nom;
    std::optional<QString> telephone;
    std::optional<QString> telephoneDestinataire;
    std::optional<QString> nomDestinataire;
    std::optional<QString> adresse;
    qint64 carteReduction = 0;  // the voucher balance, money
    qint64 soldeCompte = 0;     // the prepaid account balance, money

    friend bool operator==(const Customer&, const Customer&) = default;

    // The copy embedded under "client", as orders, drafts and free invoices read it back (the
    // checkout, the selling screen, the free invoice, order management): lenient, texts as
    // text and amounts with the order's money reading, since older tills wrote what they had.
    static Customer fromJson(const QString& id, const docdb::Map& map);
    // A "clients" document, as the picker and every customer list read it: "nom" a text, the
    // phones, address and recipient texts or null, "carte_reduction" a whole number (absent
    // or null 0), anything else throws records::RecordError; "solde_compte" is read leniently
    // (a number truncated, a text parsed as a whole number, else 0).
    static Customer fromDocument(const QString& id, const docdb::Map& map);
    // The customers of a query result read with fromDocument; a document it refuses is
    // skipped and logged, so one damaged customer does not empty a shop's list.
    static std::vector<Customer> fromSnapshot(const docdb::QuerySnapshot& snapshot);
    // {id, nom, telephone, telephone_destinataire, nom_destinataire, adresse, carte_reduction,
    // solde_compte}, nulls included
    docdb::Map toJson() const;

    // ---- Data operations (customer_data.cpp), on "clients" ----
    // Each checks the session user's right before anything is written and raises
    // dorvik::Error "action_not_permitted" (code permission-denied) without it. None writes a
    // balance as a value: the balances move only by increments.
    static inline const QString& collection = ClientKeys::collection;
    static docdb::DocumentReference doc(const docdb::Database& db, const QString& id);
    // The customer's document, server first then the cache; it may not exist.
    static QCoro::Task<docdb::DocumentSnapshot> find(docdb::Database db, WriteGuardService& guard, QString id);
    // A guarded update of those fields; the search terms follow a new "nom". Needs
    // ajouterModifierClients, or vendreDesProduits for the checkout's recipient edit (the
    // recipient's name and phone and the address only). Completes when the write is handed
    // over, never waiting for the network; a non-text "nom" throws before writing.
    static QCoro::Task<void> update(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, Customer customer, docdb::Map fields);
    // The voucher balance moved by amount (negative takes back) as an atomic increment, so two
    // tills crediting at once add up. Returns at once; a later refusal goes to the guard.
    static void ajouterBonAchat(const docdb::Database& db, WriteGuardService& guard, const Customer& customer, qint64 amount);
    // A new customer of the shop registered during a sale, under a fresh UUID, written with a
    // guarded set so it is in the shop's query from the local cache at once, online or not.
    // Needs ajouterModifierClients or vendreDesProduits; throws before writing when "nom" is
    // not a text.
    static QString offlineCreate(const SessionUserSource& session, const docdb::Database& db, WriteGuardService& guard, const Boutique& shop, docdb::Map fields);
    // The map a new customer is stored with: the fields, "boutique" and "search_terme".
    // Throws records::RecordError when "nom" is not a text or a balance is given.
    static docdb::Map newDocument(const Boutique& shop, docdb::Map fields);

    // The shop's directory (search, add, delete) is CustomerDirectory (src/customers/).

    // The picker's text for a chosen customer: "name (phone)", the brackets empty without one.
    QString searchText() const;
};
