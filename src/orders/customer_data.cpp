/*
 * Turns a map of customer fields into writes on the customer's document. An edit and a creation
 * share the same preparation: balances are vetted, phone texts converted, and the search terms
 * rebuilt from the name, all on a private copy of the map before anything is written. They differ
 * on balances, where an edit may carry increments and a new record may carry none. newDocument
 * only prepares the map; offlineCreate checks the rights before calling it and then does the
 * write.
 */
#include "orders/customer.h"

#include "catalogue/catalogue_rights.h"
#include "session/session_user_source.h"
#include "foundation/offline_safe.h"
#include "foundation/phone_number.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "orders/client_keys.h"
#include "session/boutique.h"

#include <QUuid>

using docdb::Array;
using docdb::Map;

namespace {

docdb::Array searchTerms(const QString& nom) {
    Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(t);
    return terms;
}

// The balances move by increments only; a value written over them would lose what another
// till added meanwhile.
void refuseBalanceValues(const Map& fields, bool incrementsAllowed) {
    // A plain number is refused on both paths: soldeCompte = 500 throws in update and in
    // newDocument, while increment(500) passes the first and throws in the second. The error
    // carries the offending key.
    for (const QString& key : {ClientKeys::carteReduction, ClientKeys::soldeCompte}) {
        if (!fields.contains(key)) continue;
        const docdb::Value v = fields.value(key);
        if (incrementsAllowed && v.isTransform() && v.toTransform().kind == docdb::Transform::Kind::Increment) continue;
        throw records::RecordError(records::ErrorKeys::invalidField, key);
    }
}

// Whatever form a screen or an imported sheet gives, the record keeps the international one.
void storePhones(Map& fields) {
    for (const QString& key : {ClientKeys::telephone, ClientKeys::telephoneDestinataire})
        if (const docdb::Value v = fields.value(key); v.isString()) fields.insert(key, PhoneNumbers::stored(v.toString()));
}

// The checkout's recipient edit: what a seller may change on a customer without the right
// to edit customers.
bool onlyRecipient(const Map& fields) {
    // An empty map is not a recipient edit, so it falls under the stricter right.
    if (fields.isEmpty()) return false;
    for (const auto& [key, value] : fields)
        if (key != ClientKeys::nomDestinataire && key != ClientKeys::telephoneDestinataire && key != ClientKeys::adresse)
            return false;
    return true;
}

// The second right is consulted only when the first is missing, so a refusal comes from require on
// the second.
void requireEither(const SessionUserSource& session, UserAction first, UserAction second) {
    if (!session.can(first)) CatalogueRights::require(session, second);
}

}  // namespace

docdb::DocumentReference Customer::doc(const docdb::Database& db, const QString& id) {
    return db.collection(collection).doc(id);
}

// The database and the id are taken by value because the coroutine may suspend; the guard is a
// reference and must outlive the task.
QCoro::Task<docdb::DocumentSnapshot> Customer::find(docdb::Database db, WriteGuardService& guard, QString id) {
    docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(guard, doc(db, id));
    co_return snap;
}

QCoro::Task<void> Customer::update(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, Customer customer, Map fields) {
    // One extra field is enough to lose the exemption: an address sent together with a name needs
    // the right to edit customers.
    if (onlyRecipient(fields)) requireEither(session, UserAction::ajouterModifierClients, UserAction::vendreDesProduits);
    else CatalogueRights::require(session, UserAction::ajouterModifierClients);
    refuseBalanceValues(fields, true);
    storePhones(fields);
    // The terms derive from the name and must change with it; an edit without a name leaves the
    // stored ones alone.
    if (fields.contains(ClientKeys::nom))
        fields.insert(ClientKeys::searchTerme, searchTerms(records::requiredText(fields, ClientKeys::nom)));
    guardedUpdate(guard, doc(db, customer.id), fields);
    co_return;
}

void Customer::ajouterBonAchat(const docdb::Database& db, WriteGuardService& guard, const Customer& customer, qint64 amount) {
    // A negative amount goes through and lowers the voucher balance; increments of 25 and -10 from
    // two tills end at +15 in either order.
    if (customer.id.isEmpty() || amount == 0) return;
    guardedUpdate(guard, doc(db, customer.id), Map{{ClientKeys::carteReduction, docdb::FieldValue::increment(amount)}});
}

Map Customer::newDocument(const Boutique& shop, Map fields) {
    const QString nom = records::requiredText(fields, ClientKeys::nom);
    refuseBalanceValues(fields, false);
    storePhones(fields);
    // Inserted after the caller's fields, so a shop or search terms given among them are replaced.
    fields.insert(ClientKeys::boutique, shop.toEmbeddedJson());
    fields.insert(ClientKeys::searchTerme, searchTerms(nom));
    return fields;
}

QString Customer::offlineCreate(const SessionUserSource& session, const docdb::Database& db, WriteGuardService& guard, const Boutique& shop, Map fields) {
    requireEither(session, UserAction::ajouterModifierClients, UserAction::vendreDesProduits);
    const Map stored = newDocument(shop, std::move(fields));
    // The id is made locally, so it can be returned without waiting for a server's answer.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    guardedSet(guard, doc(db, id), stored);
    return id;
}

// Without a phone the brackets stay, giving the name followed by " ()".
QString Customer::searchText() const {
    return nom + QStringLiteral(" (") + telephone.value_or(QString()) + QStringLiteral(")");
}
