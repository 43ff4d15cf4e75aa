#pragma once

#include "docdb/database.h"
#include "real_estate/real_estate_sources.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class Boutique;

enum class StatutContrat { actif, expire, resilie };

namespace ContratLabels {
QString statut(StatutContrat s);
// "Actif", "En Cours" and any unknown text read as actif; exact and case-sensitive.
StatutContrat parseStatut(const QString& stored);
}  // namespace ContratLabels

// A lease of one property to one tenant in "contrats_location", made and ended by the lease
// service. Transactions embed toJson() as "contrat".
class ContratLocation {
public:
    QString id;
    QString reference;
    docdb::Map bien;
    docdb::Map proprietaire;  // empty without owner
    docdb::Map locataire;
    QDateTime dateDebut;
    QDateTime dateFin;
    qint64 duree = 0;
    qint64 periodicitePaiementMois = 1;
    qint64 loyerMensuel = 0;
    qint64 chargesMensuelles = 0;
    qint64 caution = 0;
    qint64 fraisAgence = 0;
    StatutContrat statut = StatutContrat::actif;
    std::optional<QString> conditionsParticulieres;
    docdb::Map boutique;
    QDateTime dateCreation;
    std::optional<QDateTime> dateResiliation;
    std::optional<QString> motifResiliation;
    QStringList documentsUrls;

    // Strict but for the payment frequency, which reads a text holding a whole number and is 1
    // for anything below 1 or unreadable. Missing dates read as now.
    static ContratLocation fromJson(const QString& id, const docdb::Map& map, const QDateTime& now = QDateTime::currentDateTime());
    // The 20 keys in their order, nulls written as null.
    docdb::Map toJson() const;

    QString statutLabel() const { return ContratLabels::statut(statut); }
    // "Mensuel", "Annuel", else "Tous les <n> mois".
    QString periodiciteLabel() const;
    // Ends in 1 to 30 whole days of 24 hours from now.
    bool estProcheExpiration(const QDateTime& now) const;
    QString boutiqueId() const;
    QString bienId() const;

    // Only the given keys, guarded; returns at once.
    void update(const ImmoSources& sources, const docdb::Map& map) const;
    // "CTR" + year + 5 digits.
    static QCoro::Task<QString> generateReference(ImmoSources sources, Boutique shop);

    static docdb::Query getByBoutique(docdb::Database db, const Boutique& shop);
    // The stored status "Actif" only.
    static docdb::Query getActifs(docdb::Database db, const Boutique& shop);
};
