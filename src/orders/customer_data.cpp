#include "orders/customer.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "orders/client_keys.h"
#include "session/boutique.h"

#include <QUuid>

using docdb::Array;
using docdb::Map;

docdb::DocumentReference Customer::doc(const QString& id) {
    return docdb::Database::instance().collection(collection).doc(id);
}

QCoro::Task<docdb::DocumentSnapshot> Customer::find(QString id) {
    docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(doc(id));
    co_return snap;
}

QCoro::Task<void> Customer::update(Customer customer, Map fields) {
    const QString& nomKey = ClientKeys::nom;
    if (fields.contains(nomKey)) {
        Array terms;
        for (const QString& t : SearchTerms::setSearchParam(fields.value(nomKey).toString())) terms.push_back(t);
        fields.insert(ClientKeys::searchTerme, std::move(terms));
    }
    guardedUpdate(doc(customer.id), fields);
    co_return;
}

void Customer::ajouterBonAchat(const Customer& customer, qint64 amount) {
    if (customer.id.isEmpty() || amount == 0) return;
    guardedUpdate(doc(customer.id), Map{{ClientKeys::carteReduction, docdb::FieldValue::increment(amount)}});
}

QString Customer::offlineCreate(const Boutique& shop, Map fields) {
    const QString nom = records::requiredText(fields, ClientKeys::nom);
    fields.insert(ClientKeys::boutique, shop.toEmbeddedJson());
    Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(t);
    fields.insert(ClientKeys::searchTerme, std::move(terms));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    guardedSet(doc(id), fields);
    return id;
}

QString Customer::searchText() const {
    return nom + QStringLiteral(" (") + telephone.value_or(QString()) + QStringLiteral(")");
}
