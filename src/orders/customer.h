#pragma once

#include "docdb/database.h"
#include "docdb/value.h"
#include "orders/client_keys.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class Boutique;

// The customer as orders embed it under "client". The customers area adds its own
// operations to this record.
class Customer {
public:
    QString id;
    QString nom;
    std::optional<QString> telephone;
    std::optional<QString> telephoneDestinataire;
    std::optional<QString> nomDestinataire;
    std::optional<QString> adresse;
    qint64 carteReduction = 0;  // the voucher balance, money
    qint64 soldeCompte = 0;

    // Lenient: texts as text, amounts with the order's money reading.
    static Customer fromJson(const QString& id, const docdb::Map& map);
    // {id, nom, telephone, telephone_destinataire, nom_destinataire, adresse, carte_reduction,
    // solde_compte}
    docdb::Map toJson() const;

    // ---- Data operations (customer_data.cpp), on "clients" ----
    static inline const QString& collection = ClientKeys::collection;
    static docdb::DocumentReference doc(const QString& id);
    // The customer's document, server first then the cache; it may not exist.
    static QCoro::Task<docdb::DocumentSnapshot> find(QString id);
    // A guarded update of those fields; the search terms follow a new "nom". Completes when
    // the write is handed over, never waiting for the network.
    static QCoro::Task<void> update(Customer customer, docdb::Map fields);
    // The voucher balance moved by amount (negative takes back) as an atomic increment, so two
    // tills crediting at once add up. Returns at once; a later refusal goes to the guard.
    static void ajouterBonAchat(const Customer& customer, qint64 amount);
    // A new customer of the shop under a fresh UUID, written with a guarded set so it is in
    // the shop's query from the local cache at once, online or not. Throws before writing when
    // "nom" is not a text.
    static QString offlineCreate(const Boutique& shop, docdb::Map fields);
    // The picker's text for a chosen customer: "name (phone)", the brackets empty without one.
    QString searchText() const;
};
