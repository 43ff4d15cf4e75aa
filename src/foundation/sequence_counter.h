#pragma once

#include "docdb/database.h"
#include "foundation/collections.h"

#include <QCoro/QCoroTask>
#include <QString>

class WriteGuardService;

// Gap-free counters in "entreprises"/<id>/"compteurs"/<series>, one per enterprise and numbered
// series, with one integer field "value": the last number handed out. A series starts at 1, or
// past the former counter all enterprises shared ("sequences"/<series>), which is only read, so
// that no number it gave comes again. The server takes a counter's writes only as counts by one.
//
// Online the next number is taken inside a transaction. When the transaction cannot run (no
// network interface, or it failed) the number comes from the local cache and the counter is
// moved on by an atomic increment, never by writing a value computed from the cache: a device
// whose cache is behind must not lower the shared counter, or the next online numbers would
// repeat ones already handed out. Offline numbers are still only unique on their device.
namespace SequenceCounter {

inline const QString& collection = Collections::compteurs;
inline const QString& sharedCollection = Collections::sequences;
inline const QString valueKey = QStringLiteral("value");

// "entreprises/<entrepriseId>/compteurs/<series>".
QString counterPath(const QString& entrepriseId, const QString& series);

// The numbered series and how their numbers are shown.
inline const QString bonsCommande = QStringLiteral("bons_commande");
inline const QString livraisonsFournisseur = QStringLiteral("livraisons_fournisseur");
inline const QString bonCommandePrefix = QStringLiteral("BC");
inline const QString livraisonFournisseurPrefix = QStringLiteral("LF");
inline constexpr int numeroMinDigits = 6;

// "BC000042"; a number past 999999 keeps all its digits.
QString formatNumero(const QString& prefix, qint64 number);

}  // namespace SequenceCounter

// The next number of the enterprise's series, ≥ 1. Never fails: database failures lead to the
// cache, cache failures to 1. The database is the caller's.
// The increment made offline is reported to guard should the server refuse it.
QCoro::Task<qint64> getNextSequenceNumber(docdb::Database db, WriteGuardService& guard, QString entrepriseId, QString name);

// The next number of the enterprise's series, drawn only in a transaction, however long the
// server takes: a number it gives was committed once, and no other caller gets it. Fails as
// the transaction does (the server out of reach, the counter not a whole number).
QCoro::Task<qint64> drawSequenceNumber(docdb::Database db, QString entrepriseId, QString name);

// The next number of the enterprise's series, drawn only in a transaction within a sale's wait:
// never from the cache. Fails with dorvik::Error unavailable "sequence_unavailable" when the
// transaction cannot run in time (the shared server out of reach), or with the counter's own
// error (failed-precondition) when its value is not a whole number; nothing is written then.
QCoro::Task<qint64> getNextSequenceNumberStrict(docdb::Database db, WriteGuardService& guard, QString entrepriseId, QString name);
