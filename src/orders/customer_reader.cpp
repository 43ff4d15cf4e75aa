/*
 * Decodes stored customer documents into Customer values, one at a time or for a whole query
 * result. The list goes through the single decoder and drops a document it rejects, so that one
 * bad record does not cost the others.
 */
#include "orders/customer.h"

#include "foundation/record_fields.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCustomer, "dorvik.orders.customer")

Customer Customer::fromDocument(const QString& id, const docdb::Map& map) {
    Customer c;
    c.id = id;
    c.nom = records::requiredText(map, ClientKeys::nom);
    c.telephone = records::optionalText(map, ClientKeys::telephone);
    c.telephoneDestinataire = records::optionalText(map, ClientKeys::telephoneDestinataire);
    c.nomDestinataire = records::optionalText(map, ClientKeys::nomDestinataire);
    c.adresse = records::optionalText(map, ClientKeys::adresse);
    c.carteReduction = records::intOr(map, ClientKeys::carteReduction, 0);
    c.soldeCompte = records::wholeNumber(map.value(ClientKeys::soldeCompte));
    return c;
}

// Keeps the snapshot's order but may return fewer entries: three documents with an unreadable
// second give two customers. Exceptions other than RecordError still reach the caller.
std::vector<Customer> Customer::fromSnapshot(const docdb::QuerySnapshot& snapshot) {
    std::vector<Customer> out;
    out.reserve(snapshot.docs().size());
    for (const docdb::DocumentSnapshot& d : snapshot.docs()) {
        try {
            out.push_back(fromDocument(d.id(), d.data()));
        } catch (const records::RecordError& e) {
            qCWarning(lcCustomer) << "skipped unreadable customer" << d.id() << "field" << e.field();
        }
    }
    return out;
}
