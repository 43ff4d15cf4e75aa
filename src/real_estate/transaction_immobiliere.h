#pragma once

#include "docdb/database.h"

#include <QDateTime>
#include <QString>

#include <optional>

class Boutique;

enum class TypeTransaction { loyer, charges, caution, penalite, remboursement, frais };
enum class StatutTransaction { paye, enAttente, enRetard, annule };

namespace TransactionLabels {
QString type(TypeTransaction t);
QString statut(StatutTransaction s);
TypeTransaction parseType(const QString& label);          // loyer
StatutTransaction parseStatut(const QString& label);      // enAttente
}  // namespace TransactionLabels

// One amount owed or paid under a lease in "transactions_immobilieres": a due date of its
// schedule while pending or late, the record of a payment once paid. Written by the schedule
// and payment services; the record only reads.
class TransactionImmobiliere {
public:
    QString id;
    QString reference;
    docdb::Map contrat;
    docdb::Map bien;
    docdb::Map locataire;
    TypeTransaction type = TypeTransaction::loyer;
    qint64 montant = 0;
    QDateTime datePrevue;
    std::optional<QDateTime> datePaiement;
    StatutTransaction statut = StatutTransaction::enAttente;
    std::optional<QString> modePaiement;
    std::optional<QString> remarques;
    docdb::Map boutique;
    QDateTime dateCreation;
    std::optional<qint64> numeroEcheance;
    std::optional<qint64> periodiciteMois;
    std::optional<QDateTime> periodeDebut;
    std::optional<QDateTime> periodeFin;
    std::optional<qint64> montantLoyer;
    std::optional<qint64> montantCharges;
    std::optional<QString> commandeId;
    std::optional<QString> numeroCommande;

    // "montant" strict; the schedule numbers read a whole number or a text holding one, else
    // none; the order's id and number the text of whatever they hold. Missing dates read as now.
    static TransactionImmobiliere fromJson(const QString& id, const docdb::Map& map,
                                           const QDateTime& now = QDateTime::currentDateTime());
    // The 14 keys always, then each schedule and order key only when set.
    docdb::Map toJson() const;

    // "Loyer + charges" for a rent with charges above 0, else the kind's label.
    QString typeLabel() const;
    QString statutLabel() const { return TransactionLabels::statut(statut); }
    // Pending and due before now: a late one not yet swept.
    bool estEnRetard(const QDateTime& now) const;
    QString contratId() const;

    // The shop's transactions, of the status when given, newest due date first.
    static docdb::Query getByBoutique(docdb::Database db, const Boutique& shop, std::optional<StatutTransaction> statut = std::nullopt);
    // One lease's, newest due date first; named with its shop, as the shared server scopes them.
    static docdb::Query getByContrat(docdb::Database db, const Boutique& shop, const QString& contratId);
};
