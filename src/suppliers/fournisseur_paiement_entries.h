#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A supplier payment as the payment forms and the account service give it. montant is in the
// shop currency's stored units and alone counts against what is owed; the three currency
// fields come together, for a payment in another currency only.
struct NouveauPaiement {
    qint64 montant = 0;
    QString methode;
    std::optional<QString> reference;
    std::optional<QString> note;
    std::optional<QString> devise;
    std::optional<qint64> montantDevise;
    std::optional<double> taux;
};

// The payment and receipt entries of a supplier document as its operations change them: the
// list is rewritten whole from the copy read, entries are marked deleted and never removed.
namespace FournisseurPaiementEntries {

// "id", "montant", "methode", "reference", "note", "date", "utilisateur", "supprime" false,
// then the currency fields that are given; a new random id.
docdb::Map paiement(const NouveauPaiement& p, const QDateTime& now, const docdb::Map& user);
// A payment entry's key: its "id" as text, or "legacy_" and its index when it has none.
QString clePaiement(const docdb::Map& entry, int index);
// A receipt entry's key: its "id", or its "url" when it has none.
QString cleRecu(const docdb::Map& entry);

enum class Sorte { paiement, recu };

// The list with every entry of that key marked "supprime", "date_suppression" and
// "supprime_par"; the first such entry before and after its marking.
struct Marquage {
    docdb::Array list;
    std::optional<docdb::Map> avant;
    std::optional<docdb::Map> apres;
};
Marquage marquer(const docdb::Array& list, Sorte sorte, const QString& key, const QDateTime& now, const docdb::Map& user);

// {"paiements", "montant_paye": the active sum, "montant_restant": total minus it, floored at
// 0}: what every payment change writes.
docdb::Map montants(const docdb::Array& paiements, qint64 total);

}  // namespace FournisseurPaiementEntries
