#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QString>

// Gap-free counters in "sequences"/<series>, one per numbered series, with one integer field
// "value": the last number handed out (a series starts at 1).
//
// Online the next number is taken inside a transaction. When the transaction cannot run (no
// network interface, or it failed) the number comes from the local cache and the counter is
// moved on by an atomic increment, never by writing a value computed from the cache: a device
// whose cache is behind must not lower the shared counter, or the next online numbers would
// repeat ones already handed out. Offline numbers are still only unique on their device.
namespace SequenceCounter {

inline const QString collection = QStringLiteral("sequences");
inline const QString valueKey = QStringLiteral("value");

// The numbered series and how their numbers are shown.
inline const QString bonsCommande = QStringLiteral("bons_commande");
inline const QString livraisonsFournisseur = QStringLiteral("livraisons_fournisseur");
inline const QString bonCommandePrefix = QStringLiteral("BC");
inline const QString livraisonFournisseurPrefix = QStringLiteral("LF");
inline constexpr int numeroMinDigits = 6;

// "BC000042"; a number past 999999 keeps all its digits.
QString formatNumero(const QString& prefix, qint64 number);

}  // namespace SequenceCounter

// The next number of a series, ≥ 1. Never fails: database failures lead to the cache, cache
// failures to 1.
QCoro::Task<qint64> getNextSequenceNumber(QString name);
QCoro::Task<qint64> getNextSequenceNumber(docdb::Database db, QString name);
