#pragma once

#include "docdb/database.h"
#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

class Utilisateur;
namespace platform {
class Clock;
}

// Why the goods came back, in the order the screens list them.
enum class MotifRetourDefectueux { defautUsine, neSallumePas, ecran, batterie, autre };
// How a defective product's return is made good.
enum class CompensationRetourDefectueux { echange, avoir, remboursement };
// Every return written is compensated; a refused one is only ever read.
enum class StatutRetourDefectueux { compense, refuse };

// One return of defective goods on a sales order, a document of "retours_defectueux" under
// its own id (a UUID, also the refund's line, cash transaction and account movement). Written
// once, never changed.
struct RetourDefectueux {
    QString id;
    QString numero;
    QString commandeId;
    QString commandeNumero;
    QString boutiqueId;
    QString entrepriseId;
    QString produitId;
    QString produitNom;
    qint64 quantite = 0;
    qint64 montant = 0;
    MotifRetourDefectueux motif = MotifRetourDefectueux::autre;
    CompensationRetourDefectueux compensation = CompensationRetourDefectueux::echange;
    StatutRetourDefectueux statut = StatutRetourDefectueux::compense;
    QDateTime date;
    std::optional<QString> commentaire;
    std::optional<QString> clientId;
    std::optional<QString> clientNom;
    std::optional<QString> operateurId;
    std::optional<QString> operateurNom;
    bool suivreStock = false;

    // Never fails: texts by their text form, amounts truncated or parsed, an unknown reason as
    // autre, an unknown compensation as echange, a date that cannot be read as now.
    static RetourDefectueux fromJson(const QString& id, const docdb::Map& map, const platform::Clock& clock);
    // The stored keys in their order; the comment trimmed and left out when blank, the
    // customer and operator only when known.
    docdb::Map toJson() const;

    // The stored names, which are also the translation keys' suffixes ("retour_def_motif_" +,
    // "retour_def_comp_" +).
    static QString motifName(MotifRetourDefectueux motif);
    static QString compensationName(CompensationRetourDefectueux compensation);
    static QString statutName(StatutRetourDefectueux statut);
    // Exact names only; anything else gives the fallback.
    static MotifRetourDefectueux motifFrom(const docdb::Value& stored);
    static CompensationRetourDefectueux compensationFrom(const docdb::Value& stored);

    // The returns of one order; no order, no limit.
    static docdb::Query queryByCommande(const docdb::Database& db, const QString& commandeId);
    // A shop's returns of whole days, newest first: the user's enterprise ("" without one), the
    // first day from 00:00:00.000 to the last day's 23:59:59.999, whatever times the bounds carry.
    static docdb::Query queryRapport(const docdb::Database& db, const std::optional<Utilisateur>& user, const QString& boutiqueId,
                                     const QDateTime& premierJour, const QDateTime& dernierJour);
    static std::pair<QDateTime, QDateTime> rapportBounds(const QDateTime& premierJour, const QDateTime& dernierJour);
    // The id of the user's enterprise map, "" without one.
    static QString entrepriseOf(const std::optional<Utilisateur>& user);
};
