#pragma once

#include "docdb/value.h"
#include "roles/user_action.h"
#include "session/utilisateur.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class SessionUserSource;

// What the numbered supplier documents (purchase orders, deliveries) share when written.
namespace FournisseurDocument {

// The signed-in user when he may do action; else SupplierError "access_denied", before the
// caller writes anything (nobody signed in is refused too).
Utilisateur allowed(const SessionUserSource& session, UserAction action);
// yyyymmdd of the day of at, in local time: 20240305.
qint64 dateOnly(const QDateTime& at);
// The search prefixes of the number and the supplier's name: found by the beginning of either.
docdb::Array searchTerms(const QString& numero, const docdb::Map& fournisseur);
// The enterprise whose counters number the document: the shop copy's, else the user's.
QString entrepriseId(const docdb::Map& boutique, const Utilisateur& user);
// "id" of an embedded map as text, empty when it has none.
QString idOf(const docdb::Map& embedded);

}  // namespace FournisseurDocument
